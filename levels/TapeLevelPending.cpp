// Pending work of a tape level: gets, puts and new folders are recorded
// instead of performed, shown as virtual files in their destination folders,
// and dropped on Shift+F2 or when the panel closes.
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "common/Common.hpp"
#include "config/DriveLetterRules.hpp"
#include "host/FARLang.hpp"
#include "lang/Msg.hpp"
#include "levels/TapeDialogs.hpp"
#include "levels/TapeLevelU.hpp"
#include "levels/WorkAcceptance.hpp"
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
  if (move != 0 || opMode != 0) return false;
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
  for (const PluginPanelItem& item : items) {
    if (!FromCatalogue(item)) work_.AddPut(item, sourceDir, currentDir_);
  }
  return true;
}

bool TTapeLevel::GetFiles(PluginPanelItem* panelItem, int itemsNumber, int move, const std::string& destPath,
                          int opMode) {
  if (move != 0 || opMode != 0) {
    if ((opMode & OPM_VIEW) != 0) ShowCannotView();
    return false;
  }
  std::string destination = destPath;
  if (!AskDestination(destination)) return false;
  if (SubstituteOrWarn(destination).empty()) return true;
  AddBackslash(destination);
  const std::string tapeDir = currentDir_.empty() ? std::string() : currentDir_ + "\\";
  return QueueGets(std::span<const PluginPanelItem>(panelItem, static_cast<std::size_t>(itemsNumber)), tapeDir,
                   destination);
}

bool TTapeLevel::QueueGets(std::span<const PluginPanelItem> items, const std::string& tapeDir,
                           const std::string& destination) {
  if (const std::optional<Refusal> refusal = AcceptGet(items, destination, tapeDir, CurrentDriveRules())) {
    ShowRefusal(*refusal);
    return false;
  }
  for (const PluginPanelItem& item : items) {
    if (FromCatalogue(item)) work_.AddGet(item, tapeDir, destination);
  }
  return true;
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
  // The host's name buffer holds NM bytes with the terminator: a longer name
  // is cut, and recorded as the host sees it.
  if (folder.size() >= static_cast<std::size_t>(NM)) folder.resize(NM - 1);
  if (const std::optional<Refusal> refusal = AcceptFolderName(folder)) {
    ShowRefusal(*refusal);
    return -1;
  }
  name = folder;
  work_.AddFolder(folder, currentDir_);
  return 1;
}

bool TTapeLevel::GetVirtualFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, const std::string& path) {
  const std::string wanted = OemUpperCase(path);
  std::vector<const PendingGet*> matching;
  for (const PendingGet& get : work_.Gets()) {
    if (OemUpperCase(get.destination) == wanted) matching.push_back(&get);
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
