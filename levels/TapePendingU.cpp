// Pending work of a tape level: gets, puts and new folders are recorded
// instead of performed, shown as virtual files in their destination folders,
// and dropped on Shift+F2 or when the panel closes.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "common/Common.hpp"
#include "common/ScreenPath.hpp"
#include "config/SubstitutionU.hpp"
#include "host/FARLang.hpp"
#include "lang/Msg.hpp"
#include "levels/RequestArguments.hpp"
#include "levels/TapeLevelU.hpp"
#include "platform/System.hpp"

namespace {

// The "Delayed" dialog of a get (destination) or a new folder (its name):
// the edit line is bound to text and changes only when confirmed.
bool DelayedDialog(int title, int label, const char* history, int confirm, std::string& text) {
  const FarValues dialog = {
      // clang-format off
      DI_DOUBLEBOX, 3, 1, 72, kNoFocus, kOff,    0,            title,
      DI_TEXT,      5, 2, 0,  kNoFocus, kOff,    0,            label,
      DI_EDIT,      5, 3, 70, kFocus,   history, kHistoryEdit, &text,
      DI_TEXT,      5, 4, 0,  kNoFocus, kOff,    kSeparator,   nullptr,
      DI_BUTTON,    0, 5, 0,  kNoFocus, kOff,    kButtonRow,   confirm,
      DI_BUTTON,    0, 5, 0,  kNoFocus, kOff,    kButtonRow,   int{msg::Cancel},
      // clang-format on
  };
  return FarDialog("Delayed", dialog);
}

// Why an entry is not queued: the reason, the value on a line of its own
// and the rule it breaks.
void RefuseEntry(int reason, const std::string& value, int rule) {
  FarMessage(FMSG_WARNING, "Delayed", {int{msg::NotQueuedTitle}, reason, value, rule, int{msg::Ok}}, 1);
}

void RefuseOnCD() {
  FarMessage(FMSG_WARNING, "Delayed", {int{msg::NotQueuedTitle}, int{msg::NotQueuedCD}, int{msg::Ok}}, 1);
}

// A local folder of a request as stored and as the tool's machine will see
// it; false after the refusal was shown.
bool LocalFolderTaken(const std::string& local) {
  std::string seen = local;
  if (IsToolLocalDirectory(local)) {
    seen = SubstituteDrive(local);
    if (IsToolLocalDirectory(seen)) return true;
  }
  RefuseEntry(msg::NotQueuedFolder, ScreenPath(seen), msg::NotQueuedFolderRule);
  return false;
}

bool TapeFolderTaken(const std::string& tapeDir) {
  if (IsToolTapeDirectory(tapeDir)) return true;
  RefuseEntry(msg::NotQueuedTapeFolder, ScreenPath(tapeDir), msg::NotQueuedNameRule);
  return false;
}

bool NameTaken(const std::string& name) {
  if (IsToolName(name)) return true;
  RefuseEntry(msg::NotQueuedName, name, msg::NotQueuedNameRule);
  return false;
}

// The name a request gives an item: its short name when it has one.
std::string RequestNameOf(const PluginPanelItem& item) {
  return ShortNameOf(item.FindData.cFileName, item.FindData.cAlternateFileName);
}

// Gets take the catalogue's items, puts every other one.
bool Takes(const PluginPanelItem& item, bool catalogueItems) {
  return ((item.Flags & CatalogueEntryFlag) != 0) == catalogueItems;
}

bool TakesAny(const PluginPanelItem* items, int count, bool catalogueItems) {
  for (int i = 0; i < count; ++i) {
    if (Takes(items[i], catalogueItems)) return true;
  }
  return false;
}

// Whether a request can carry the folders and every item that a call takes;
// the first that it cannot is refused with its message. All of the call or
// nothing: a refusal leaves the queue as it was.
bool CallTaken(const PluginPanelItem* items, int count, bool catalogueItems, const std::string& localFolder,
               const std::string& tapeFolder) {
  if (!TakesAny(items, count, catalogueItems)) return true;
  if (!LocalFolderTaken(localFolder) || !TapeFolderTaken(tapeFolder)) return false;
  for (int i = 0; i < count; ++i) {
    if (Takes(items[i], catalogueItems) && !NameTaken(RequestNameOf(items[i]))) return false;
  }
  return true;
}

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
  if (isCD_) {
    RefuseOnCD();
    return false;
  }
  std::string sourceDir = sys::GetCurrentDirectory();
  if (SubstituteOrWarn(sourceDir).empty()) return false;
  AddBackslash(sourceDir);
  if (!CallTaken(panelItem, itemsNumber, false, sourceDir, currentDir_)) return false;
  for (int i = 0; i < itemsNumber; ++i) {
    if (Takes(panelItem[i], false)) work_.AddPut(panelItem[i], sourceDir, currentDir_);
  }
  return true;
}

bool TTapeLevel::GetFiles(PluginPanelItem* panelItem, int itemsNumber, int move, const std::string& destPath,
                          int opMode) {
  if (move != 0 || opMode != 0) {
    if ((opMode & OPM_VIEW) != 0) {
      FarMessage(FMSG_WARNING, "CantViewFile", {int{msg::CantViewTitle}, int{msg::CantViewLine}, int{msg::Ok}}, 1);
    }
    return false;
  }
  std::string destination = destPath;
  if (!DelayedDialog(msg::DelayedGetTitle, msg::DelayedGetLabel, "MURVEK-DestinationPath", msg::DelayedGetButton,
                     destination)) {
    return false;
  }
  if (SubstituteOrWarn(destination).empty()) return true;
  AddBackslash(destination);
  const std::string tapeDir = currentDir_.empty() ? std::string() : currentDir_ + "\\";
  if (!CallTaken(panelItem, itemsNumber, true, destination, tapeDir)) return false;
  for (int i = 0; i < itemsNumber; ++i) {
    if (Takes(panelItem[i], true)) work_.AddGet(panelItem[i], tapeDir, destination);
  }
  return true;
}

int TTapeLevel::MakeDirectory(std::string& name, int opMode) {
  if ((opMode & OPM_SILENT) != 0) return 0;
  // Refused here with our own message: -1 keeps the host from adding its own.
  if (isCD_) {
    RefuseOnCD();
    return -1;
  }
  if (!TapeFolderTaken(currentDir_)) return -1;
  std::string folder;
  if (!DelayedDialog(msg::DelayedFolderTitle, msg::DelayedFolderLabel, "MURVEK-FolderName", msg::Ok, folder)) {
    return -1;
  }
  folder = OemUpperCase(folder);
  // The host's name buffer holds NM bytes with the terminator: a longer name
  // is cut, and recorded as the host sees it.
  if (folder.size() >= static_cast<std::size_t>(NM)) folder.resize(NM - 1);
  if (!NameTaken(folder)) return -1;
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
  const int button = FarMessage(
      0, "CancelRequest",
      {int{msg::CancelRequestTitle}, int{msg::CancelRequestLine}, int{msg::CancelRequestDiscard}, int{msg::Cancel}}, 2);
  if (button == 0) ClearPending();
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
  const int button = FarMessage(FMSG_WARNING, "CloseQuery",
                                {int{msg::CloseQueryTitle}, FormatMsg(msg::CloseQueryLine, {tapeName_}),
                                 int{msg::CloseQueryPlace}, int{msg::CloseQueryDiscard}, int{msg::Cancel}},
                                3);
  switch (button) {
    case 0:
      return PlaceRequest();
    case 1:
      ClearPending();
      return true;
    default:
      return false;
  }
}
