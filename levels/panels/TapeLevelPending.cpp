// Pending work of a tape level: gets, puts and new folders are recorded
// instead of performed, shown as virtual files in their destination folders,
// and dropped on Shift+F2 or when the panel closes.
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "common/Common.hpp"
#include "config/ConfigU.hpp"
#include "host/FARLang.hpp"
#include "lang/Msg.hpp"
#include "levels/dialogs/TapeDialogs.hpp"
#include "levels/panels/TapeLevelU.hpp"
#include "levels/panels/TapeWork.hpp"
#include "library/work/WorkAcceptance.hpp"
#include "platform/System.hpp"

bool TTapeLevel::PutFiles(PluginPanelItem* panelItem, int itemsNumber, int move, int opMode) {
  if (opMode != 0) return false;
  if (const std::optional<Refusal> refusal = AcceptChangesTo(tape_->IsCD())) {
    ShowRefusal(*refusal);
    return false;
  }
  std::string sourceDir = sys::GetCurrentDirectory();
  if (SubstituteOrWarn(sourceDir).empty()) return false;
  AddBackslash(sourceDir);
  const std::span<const PluginPanelItem> items(panelItem, static_cast<std::size_t>(itemsNumber));
  if (const std::optional<Refusal> refusal = AcceptPut(items, sourceDir, currentDir_, CurrentDriveRules())) {
    ShowRefusal(*refusal);
    return false;
  }
  PendingWork added;
  std::vector<std::string> queuedAlready;
  for (const PluginPanelItem& item : items) {
    if (FromCatalogue(item)) continue;
    if (tape_->Work().HasPut(item, sourceDir, currentDir_) || added.HasPut(item, sourceDir, currentDir_)) {
      queuedAlready.push_back(FieldText(item.FindData.cFileName));
    } else {
      added.AddPut(item, sourceDir, currentDir_);
    }
  }
  if (!FitsInRequest(added)) return false;
  // One change: the journal is written once whatever the number of items.
  ShowJournalOutcome(*tape_, tape_->Queue(added));
  ShowAlreadyQueued(queuedAlready);
  // The tape never takes the originals: the host leaves deleting a moved
  // item to the plug-in, which keeps it.
  if (move != 0 && !added.Empty()) ShowQueuedAsCopy();
  return true;
}

bool TTapeLevel::GetFiles(PluginPanelItem* panelItem, int itemsNumber, int move, const std::string& destPath,
                          int opMode) {
  if ((opMode & OPM_VIEW) != 0) {
    ShowCannotView();
    return false;
  }
  if ((opMode & OPM_EDIT) != 0) {
    ShowNotOnTape(NotOnTape::Edit);
    return false;
  }
  if (opMode != 0) return false;
  if (move != 0) {
    ShowNotOnTape(NotOnTape::Move);
    return false;
  }
  std::string destination = destPath;
  if (!AskDestination(destination)) return false;
  if (SubstituteOrWarn(destination).empty()) return true;
  AddBackslash(destination);
  const std::string tapeDir = currentDir_.empty() ? std::string() : currentDir_ + "\\";
  GetsSession session = NewGetsSession(plugin_);
  return QueueGets(*tape_, std::span<const PluginPanelItem>(panelItem, static_cast<std::size_t>(itemsNumber)), tapeDir,
                   destination, session);
}

bool TTapeLevel::FitsInRequest(const PendingWork& added) {
  const std::optional<Refusal> refusal = tape_->FitsInRequest(added, CurrentWorkRules());
  if (refusal) ShowRefusal(*refusal);
  return !refusal;
}

int TTapeLevel::MakeDirectory(std::string& name, int opMode) {
  if ((opMode & OPM_SILENT) != 0) return 0;
  // Refused here with our own message: -1 keeps the host from adding its own.
  if (const std::optional<Refusal> refusal = AcceptFolderIn(currentDir_, tape_->IsCD())) {
    ShowRefusal(*refusal);
    return -1;
  }
  std::string folder;
  if (!AskFolderName(folder)) return -1;
  folder = OemUpperCase(folder);
  // The host's name buffer holds NM bytes with the terminator: a longer
  // name is refused, never cut into another.
  if (folder.size() >= static_cast<std::size_t>(NM)) {
    ShowTooLong(folder, NM - 1);
    return -1;
  }
  // Entered, the folder's path is the panel's, which the host keeps: it
  // must fit whole, or the host would go to another folder by it.
  const std::string panelPath = plugin_.Path.empty() ? folder : plugin_.Path + "\\" + folder;
  if (panelPath.size() >= kCurrentDirBuffer) {
    ShowTooLong(panelPath, kCurrentDirBuffer - 1);
    return -1;
  }
  if (const std::optional<Refusal> refusal = AcceptFolderName(folder)) {
    ShowRefusal(*refusal);
    return -1;
  }
  if (tape_->Work().HasFolder(folder, currentDir_)) {
    ShowAlreadyQueued({folder});
    return -1;
  }
  PendingWork added;
  added.AddFolder(folder, currentDir_);
  if (!FitsInRequest(added)) return -1;
  name = folder;
  ShowJournalOutcome(*tape_, tape_->Queue(added));
  return 1;
}

bool TTapeLevel::GetVirtualFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, const std::string& path) {
  std::unordered_set<std::string> listed = ListedNames(*pPanelItem, *pItemsNumber);
  AddQueuedGets(*tape_, pPanelItem, pItemsNumber, path, listed);
  return true;
}

void TTapeLevel::CancelRequest() {
  if (PendingCount() == 0) return;
  if (ConfirmCancelRequest()) ClearPending();
}

void TTapeLevel::ClearPending() {
  ShowJournalOutcome(*tape_, tape_->Clear());
  // A queued folder the panel stands in is no longer queued: the catalogue
  // holds it now (the request made it), or it is gone.
  if (!inCatalogue_) {
    inCatalogue_ = true;
    if (tape_->Held() != nullptr) StandInExistingDirectory();
  }
  // Nothing keeps the catalogue of a tape that is not shown now.
  ReleaseWhenIdle();
  RefreshPanels();
}

void TTapeLevel::RefreshPanels() { RefreshBothPanels(plugin_.PanelHandle()); }

bool TTapeLevel::CloseQuery() {
  if (PendingCount() == 0) return true;
  switch (AskBeforeClose(tape_->Name())) {
    case CloseAnswer::Place:
      return PlaceRequest();
    case CloseAnswer::Discard:
      ClearPending();
      return true;
    case CloseAnswer::Stay:
      return false;
  }
  return false;
}
