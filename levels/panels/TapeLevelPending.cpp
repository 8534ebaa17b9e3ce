// Pending work of a tape level: gets, puts and new folders are recorded
// instead of performed, shown as virtual files in their destination folders,
// and dropped on Shift+F2 or when the panel closes.
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "common/Common.hpp"
#include "config/ConfigU.hpp"
#include "config/DriveLetterRules.hpp"
#include "host/FARLang.hpp"
#include "lang/Msg.hpp"
#include "levels/dialogs/TapeDialogs.hpp"
#include "levels/panels/TapeLevelU.hpp"
#include "library/work/WorkAcceptance.hpp"
#include "platform/System.hpp"

namespace {

// Makes room for more items at the end of an array handed to the host; the
// new records are zero.
void GrowPanelItems(PluginPanelItem** items, int count, int more) {
  const std::size_t size = static_cast<std::size_t>(count + more) * sizeof(PluginPanelItem);
  void* grown = std::realloc(*items, size);
  if (grown == nullptr) throw std::bad_alloc();
  *items = static_cast<PluginPanelItem*>(grown);
  std::memset(*items + count, 0, static_cast<std::size_t>(more) * sizeof(PluginPanelItem));
}

}  // namespace

bool TTapeLevel::PutFiles(PluginPanelItem* panelItem, int itemsNumber, int move, int opMode) {
  if (opMode != 0) return false;
  if (const std::optional<Refusal> refusal = AcceptChangesTo(isCD_)) {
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
    if (work_.HasPut(item, sourceDir, currentDir_) || added.HasPut(item, sourceDir, currentDir_)) {
      queuedAlready.push_back(FieldText(item.FindData.cFileName));
    } else {
      added.AddPut(item, sourceDir, currentDir_);
    }
  }
  if (!FitsInRequest(added)) return false;
  // One change: the journal is written once whatever the number of items.
  if (!added.Empty()) work_.Append(added);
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
  GetsSession session;
  return QueueGets(std::span<const PluginPanelItem>(panelItem, static_cast<std::size_t>(itemsNumber)), tapeDir,
                   destination, session);
}

bool TTapeLevel::QueueGets(std::span<const PluginPanelItem> items, const std::string& tapeDir,
                           const std::string& destination, GetsSession& session) {
  if (session.cancelled) return false;
  if (const std::optional<Refusal> refusal = AcceptGet(items, destination, tapeDir, CurrentDriveRules())) {
    ShowRefusal(*refusal);
    return false;
  }
  PendingWork fresh;
  std::vector<std::string> queuedAlready;
  for (const PluginPanelItem& item : items) {
    if (!FromCatalogue(item)) continue;
    if (work_.HasGet(item, tapeDir, destination) || fresh.HasGet(item, tapeDir, destination)) {
      queuedAlready.push_back(FieldText(item.FindData.cFileName));
    } else {
      fresh.AddGet(item, tapeDir, destination);
    }
  }
  // Refused whole before anything is asked.
  if (!FitsInRequest(fresh)) return false;

  const std::optional<PendingWork> added = OverWhatIsThere(fresh, destination, session);
  if (!added) return false;
  // One change: the journal is written once whatever the number of items.
  if (!added->Empty()) work_.Append(*added);
  ShowAlreadyQueued(queuedAlready);
  return true;
}

// A get that would list a second item of a name in its destination asks
// first: the host's delete, view and edit must only meet real files.
std::optional<PendingWork> TTapeLevel::OverWhatIsThere(const PendingWork& gets, const std::string& destination,
                                                       GetsSession& session) {
  PendingWork taken;
  if (gets.Empty()) return taken;
  // Gathered once per copy: asking every tape costs what they hold.
  if (!session.queuedThere) session.queuedThere = QueuedNamesIn(destination);
  std::unordered_set<std::string>& queuedThere = *session.queuedThere;
  for (const PendingGet& get : gets.Gets()) {
    const std::string name = FieldText(get.item.FindData.cFileName);
    const std::string key = LocalNameKey(name);
    bool take = true;
    if (queuedThere.contains(key) || sys::NameExists(destination + name)) {
      if (!session.restoreAll) {
        switch (AskAlreadyThere(destination + name)) {
          case AlreadyThereAnswer::Restore:
            break;
          case AlreadyThereAnswer::RestoreAll:
            session.restoreAll = true;
            break;
          case AlreadyThereAnswer::Skip:
            take = false;
            break;
          case AlreadyThereAnswer::SkipAll:
            session.restoreAll = false;
            break;
          case AlreadyThereAnswer::Cancel:
            session.cancelled = true;
            return std::nullopt;
        }
      }
      if (session.restoreAll) take = *session.restoreAll;
    }
    if (take) {
      taken.AddGet(get.item, get.tapeDir, get.destination);
      queuedThere.insert(key);
    }
  }
  return taken;
}

std::unordered_set<std::string> TTapeLevel::QueuedNamesIn(const std::string& folder) {
  std::unordered_set<std::string> names;
  PluginPanelItem* items = nullptr;
  int count = 0;
  if (!plugin_.GetVirtualFindData(&items, &count, folder)) return names;
  for (int i = 0; i < count; ++i) names.insert(LocalNameKey(FieldText(items[i].FindData.cFileName)));
  FreePanelItems(items, count);
  return names;
}

bool TTapeLevel::FitsInRequest(const PendingWork& added) {
  const std::optional<Refusal> refusal =
      AcceptInRequest(work_, added, RequestPatterns(), CurrentDriveRules(), Settings.AddDismount);
  if (refusal) ShowRefusal(*refusal);
  return !refusal;
}

int TTapeLevel::MakeDirectory(std::string& name, int opMode) {
  if ((opMode & OPM_SILENT) != 0) return 0;
  // Refused here with our own message: -1 keeps the host from adding its own.
  if (const std::optional<Refusal> refusal = AcceptFolderIn(currentDir_, isCD_)) {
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
  if (work_.HasFolder(folder, currentDir_)) {
    ShowAlreadyQueued({folder});
    return -1;
  }
  PendingWork added;
  added.AddFolder(folder, currentDir_);
  if (!FitsInRequest(added)) return -1;
  name = folder;
  work_.AddFolder(folder, currentDir_);
  return 1;
}

bool TTapeLevel::GetVirtualFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, const std::string& path) {
  std::vector<const PendingGet*> matching;
  // One row per name: a real item of the name, or a get of it listed
  // before (of this tape or another), shows it already.
  std::unordered_set<std::string> listed;
  for (int i = 0; i < *pItemsNumber; ++i) listed.insert(LocalNameKey(FieldText((*pPanelItem)[i].FindData.cFileName)));
  for (const PendingGet& get : work_.Gets()) {
    if (!SameLocalName(get.destination, path)) continue;
    const std::string name = FieldText(get.item.FindData.cFileName);
    if (!listed.insert(LocalNameKey(name)).second || sys::NameExists(path + name)) continue;
    matching.push_back(&get);
  }
  if (matching.empty()) return true;

  const std::string description = FormatMsg(msg::PendingGetDescription, {tapeName_});
  GrowPanelItems(pPanelItem, *pItemsNumber, static_cast<int>(matching.size()));
  for (const PendingGet* get : matching) {
    char* text = NewPanelText(description);
    PluginPanelItem& item = (*pPanelItem)[*pItemsNumber];
    item = get->item;
    item.Description = text;
    ++*pItemsNumber;
  }
  return true;
}

void TTapeLevel::CancelRequest() {
  if (PendingCount() == 0) return;
  if (ConfirmCancelRequest()) ClearPending();
}

void TTapeLevel::ClearPending() {
  work_.Clear();
  // A queued folder the panel stands in is no longer queued: the catalogue
  // holds it now (the request made it), or it is gone.
  if (!inCatalogue_) {
    inCatalogue_ = true;
    if (catalogue_) StandInExistingDirectory();
  }
  // Nothing keeps the catalogue of a tape that is not shown now.
  ReleaseWhenIdle();
  RefreshPanels();
}

void TTapeLevel::RefreshPanels() { RefreshBothPanels(plugin_.PanelHandle()); }

bool TTapeLevel::CloseQuery() {
  if (PendingCount() == 0) return true;
  switch (AskBeforeClose(tapeName_)) {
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
