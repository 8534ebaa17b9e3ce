// far2l's MB entry points: each converts its records and texts, calls the
// product's own export (built into this module under a Murvek_ name) and
// converts the answer back. Only these names are visible (exports.map).
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "common/CommandTool.hpp"
#include "common/Common.hpp"
#include "common/ScreenPath.hpp"
#include "config/ConfigU.hpp"
#include "far2l/Adapter.hpp"
#include "far2l/EscapeCheck.hpp"
#include "far2l/Exports.hpp"
#include "far2l/Records.hpp"
#include "far2l/ScreenSize.hpp"
#include "far2l/Text.hpp"
#include "host/HelpTopic.hpp"
#include "host/HostText.hpp"
#include "platform/System.hpp"

namespace {

using namespace f2l;

// What the adapter keeps for one open panel.
struct Instance {
  HostPanelInfo info;
  struct List {
    std::unique_ptr<HostItems> items;
    int findDepth;  // the search depth it was read at; -1 outside a search
  };
  std::vector<List> lists;  // item arrays far2l holds
  int findDepth = 0;
};

std::unordered_map<HANDLE, std::unique_ptr<Instance>> instances;
std::vector<PendingNote> startNotes;  // shown once, at the first panel or dialog

// A search asks for the same instance at every folder: the last one found
// is kept at hand.
HANDLE lastHandle = nullptr;
Instance* lastInstance = nullptr;

Instance& InstanceOf(HANDLE handle) {
  if (handle == lastHandle && lastInstance != nullptr) return *lastInstance;
  std::unique_ptr<Instance>& instance = instances[handle];
  if (!instance) instance = std::make_unique<Instance>();
  lastHandle = handle;
  lastInstance = instance.get();
  return *instance;
}

void Forget(HANDLE handle) {
  lastHandle = nullptr;
  lastInstance = nullptr;
  instances.erase(handle);
}

// A catalogue file (".tdr", the header size 116 first) whose path holds a
// '\': the product would read it as a folder separator and name another
// file, so it cannot open it.
bool IsCatalogueWithBackslash(std::string_view path, const unsigned char* data, int dataSize) {
  const std::string_view name = path.substr(path.rfind('/') + 1);
  if (path.find('\\') == std::string_view::npos || name.size() < 4) return false;
  std::string extension(name.substr(name.size() - 4));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension != ".tdr" || data == nullptr || dataSize < 4) return false;
  return (data[0] | (data[1] << 8) | (data[2] << 16) | (std::uint32_t{data[3]} << 24)) == 116;
}

// Printable ASCII without '/' reads the same in the product: no copy needed.
bool SameForProduct(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text < 0x20 || *text > 0x7E || *text == '/') return false;
  }
  return true;
}

template <class Result, class Work>
Result Guarded(Result failure, Work&& work) {
  try {
    return work();
  } catch (...) {
    return failure;
  }
}

void ShowStartNotesOnce() {
  const std::vector<PendingNote> notes = std::move(startNotes);
  startNotes.clear();
  for (const PendingNote& note : notes) ShowNote(note.note, note.detail);
}

// The product's configuration entries come first; the adapter's own follows.
int ProductConfigCount() {
  PluginInfo product{};
  Murvek_GetPluginInfo(&product);
  return product.PluginConfigStrings != nullptr ? std::max(0, product.PluginConfigStringsNumber) : 0;
}

// Hands an item array to far2l and remembers it until far2l gives it back.
void HandOver(Instance& instance, std::unique_ptr<HostItems> items, int findDepth, mb::PluginPanelItem** pItems,
              int* pNumber) {
  *pItems = items->Data();
  *pNumber = items->Count();
  instance.lists.push_back({std::move(items), findDepth});
}

void TakeBack(HANDLE handle, mb::PluginPanelItem* items) {
  auto found = instances.find(handle);
  if (found == instances.end()) return;
  auto& lists = found->second->lists;
  const auto list =
      std::find_if(lists.begin(), lists.end(), [&](const Instance::List& l) { return l.items->Data() == items; });
  if (list != lists.end()) lists.erase(list);
}

}  // namespace

extern "C" {

void SetStartupInfo(const mb::PluginStartupInfo* Info) {
  if (Info == nullptr) return;
  Guarded(0, [&] {
    KeepFarStartupInfo(*Info);
    // Before anything else: the settings choose the code page of every text.
    startNotes = StartSettings(ConfigFolder(ProfileVariablesOfThisRun()));
    // Defaults in the product's code page, which the settings have just set.
    const char* home = std::getenv("HOME");
    UseSettingDefaults(LinuxSettingDefaults(home != nullptr ? home : ""));
    UseCommandRunner(RunCommandInFar2l);
    UseHelpTopicViewer(ShowHelpInFar2l);
    // far2l never reads a disks menu line's digit.
    OfferDisksMenuDigit(false);
    ShowPathsWithSlashes(true);
    // far2l owns the terminal's input; Esc stops a long search through it.
    sys::UseEscapeCheck(Far2lEscapeCheck());
    // Boxes and menus fit far2l's screen, which only far2l can tell.
    sys::UseScreenInfo(Far2lScreenInfo());
    static PluginStartupInfo product;
    product = MakeProductStartupInfo();
    Murvek_SetStartupInfo(&product);
    // Queued work is journaled beside the settings, in far2l's profile.
    UseJournalFolder(JournalFolderOf(SettingsFile()));
    return 0;
  });
}

void GetPluginInfo(mb::PluginInfo* Info) {
  if (Info == nullptr) return;
  Guarded(0, [&] {
    PluginInfo product{};
    Murvek_GetPluginInfo(&product);
    FillHostPluginInfo(product, *Info, {CodePageConfigLine()});
    return 0;
  });
}

HANDLE OpenPlugin(int OpenFrom, mb::INT_PTR Item) {
  return Guarded(mb::kInvalidHandle, [&] {
    ShowStartNotesOnce();
    // A command line's text is a pointer, which the product's int cannot
    // hold: the product gets it as the command event of the new panel.
    const int item = OpenFrom == mb::OPEN_COMMANDLINE ? 0 : static_cast<int>(Item);
    HANDLE handle = Murvek_OpenPlugin(OpenFrom, item);
    if (handle != kInvalidHandle) InstanceOf(handle);
    if (handle != kInvalidHandle && OpenFrom == mb::OPEN_COMMANDLINE && Item != 0) {
      if (std::optional<std::string> command = ProductText(reinterpret_cast<const char*>(Item))) {
        if (!command->empty()) Murvek_ProcessEvent(handle, FE_COMMAND, command->data());
      }
    }
    return handle;
  });
}

HANDLE OpenFilePlugin(char* Name, const unsigned char* Data, int DataSize, int) {
  return Guarded(mb::kInvalidHandle, [&]() -> HANDLE {
    if (Name == nullptr) return mb::kInvalidHandle;
    std::optional<std::string> name = ProductName(Name);
    if (!name) return mb::kInvalidHandle;  // not a file the product could name: not ours
    if (IsCatalogueWithBackslash(Name, Data, DataSize)) {
      ShowNote(Note::PathWithBackslash, Name);
      return mb::kInvalidHandle;
    }
    HANDLE handle = Murvek_OpenFilePlugin(name->data(), Data, DataSize);
    if (handle != kInvalidHandle) {
      ShowStartNotesOnce();
      InstanceOf(handle);
    }
    return handle;
  });
}

void ClosePlugin(HANDLE hPlugin) {
  Guarded(0, [&] {
    Murvek_ClosePlugin(hPlugin);
    Forget(hPlugin);
    return 0;
  });
}

void GetOpenPluginInfo(HANDLE hPlugin, mb::OpenPluginInfo* Info) {
  if (Info == nullptr) return;
  Guarded(0, [&] {
    OpenPluginInfo product{};
    product.StructSize = sizeof product;
    Murvek_GetOpenPluginInfo(hPlugin, &product);
    InstanceOf(hPlugin).info.Fill(product, *Info);
    return 0;
  });
}

int GetFindData(HANDLE hPlugin, mb::PluginPanelItem** pPanelItem, int* pItemsNumber, int OpMode) {
  if (pPanelItem == nullptr || pItemsNumber == nullptr) return 0;
  *pPanelItem = nullptr;
  *pItemsNumber = 0;
  return Guarded(0, [&] {
    PluginPanelItem* items = nullptr;
    int count = 0;
    if (Murvek_GetFindData(hPlugin, &items, &count, OpMode) == 0) return 0;
    // Converted at once: the product's array goes back right away.
    auto host = std::make_unique<HostItems>(items, count);
    Murvek_FreeFindData(hPlugin, items, count);
    Instance& instance = InstanceOf(hPlugin);
    HandOver(instance, std::move(host), (OpMode & mb::OPM_FIND) != 0 ? instance.findDepth : -1, pPanelItem,
             pItemsNumber);
    return 1;
  });
}

void FreeFindData(HANDLE hPlugin, mb::PluginPanelItem* PanelItem, int) {
  Guarded(0, [&] {
    TakeBack(hPlugin, PanelItem);
    return 0;
  });
}

int SetDirectory(HANDLE hPlugin, const char* Dir, int OpMode) {
  return Guarded(0, [&] {
    if (Dir == nullptr) return 0;
    const bool same = SameForProduct(Dir);
    const std::optional<std::string> converted = same ? std::nullopt : ProductName(Dir);
    if (!same && !converted) {
      if ((OpMode & (mb::OPM_SILENT | mb::OPM_FIND)) == 0) ShowNote(Note::NameNotInCodePage, Dir);
      return 0;
    }
    const std::string_view dir = same ? std::string_view(Dir) : std::string_view(*converted);
    if (Murvek_SetDirectory(hPlugin, same ? Dir : converted->c_str(), OpMode) == 0) return 0;
    if ((OpMode & mb::OPM_FIND) != 0) {
      // far2l's search hands back only the innermost lists: a level's list
      // is done with once the search leaves that level.
      Instance& instance = InstanceOf(hPlugin);
      if (dir == "..") {
        std::erase_if(instance.lists,
                      [&](const Instance::List& l) { return l.findDepth >= instance.findDepth && l.findDepth >= 0; });
        instance.findDepth = std::max(0, instance.findDepth - 1);
      } else {
        ++instance.findDepth;
      }
    }
    return 1;
  });
}

int GetVirtualFindData(HANDLE hPlugin, mb::PluginPanelItem** pPanelItem, int* pItemsNumber, const char* Path) {
  if (pPanelItem == nullptr || pItemsNumber == nullptr) return 0;
  *pPanelItem = nullptr;
  *pItemsNumber = 0;
  return Guarded(0, [&] {
    // A folder the code page cannot name holds nothing queued.
    const std::optional<std::string> path = Path != nullptr ? ProductName(Path) : std::nullopt;
    if (!path) return 0;
    PluginPanelItem* items = nullptr;
    int count = 0;
    if (Murvek_GetVirtualFindData(hPlugin, &items, &count, path->c_str()) == 0) return 0;
    auto host = std::make_unique<HostItems>(items, count);
    Murvek_FreeVirtualFindData(hPlugin, items, count);
    HandOver(InstanceOf(hPlugin), std::move(host), -1, pPanelItem, pItemsNumber);
    return 1;
  });
}

void FreeVirtualFindData(HANDLE hPlugin, mb::PluginPanelItem* PanelItem, int) {
  Guarded(0, [&] {
    TakeBack(hPlugin, PanelItem);
    return 0;
  });
}

int GetFiles(HANDLE hPlugin, mb::PluginPanelItem* PanelItem, int ItemsNumber, int Move, char* DestPath, int OpMode) {
  return Guarded(0, [&] {
    const std::optional<std::string> dest = ProductName(DestPath != nullptr ? DestPath : "");
    if (!dest) {
      ShowNote(Note::NameNotInCodePage, DestPath);
      return 0;
    }
    if (dest->size() >= static_cast<std::size_t>(NM)) {
      ShowNote(Note::PathTooLong, DestPath);
      return 0;
    }
    std::string badName;
    ProductItems items(PanelItem, ItemsNumber, badName);
    if (!badName.empty()) {
      ShowNote(Note::NameNotInCodePage, badName);
      return 0;
    }
    std::string destination = *dest;
    const int result = Murvek_GetFiles(hPlugin, items.Data(), items.Count(), Move, destination.data(), OpMode);
    return result != 0 ? 1 : 0;
  });
}

int PutFiles(HANDLE hPlugin, mb::PluginPanelItem* PanelItem, int ItemsNumber, int Move, int OpMode) {
  return Guarded(0, [&] {
    std::string badName;
    ProductItems items(PanelItem, ItemsNumber, badName);
    if (!badName.empty()) {
      ShowNote(Note::NameNotInCodePage, badName);
      return 0;
    }
    return Murvek_PutFiles(hPlugin, items.Data(), items.Count(), Move, OpMode) != 0 ? 1 : 0;
  });
}

int MakeDirectory(HANDLE hPlugin, char* Name, int OpMode) {
  return Guarded(-1, [&] {
    const std::optional<std::string> given = ProductName(Name != nullptr ? Name : "");
    if (!given) {
      ShowNote(Note::NameNotInCodePage, Name);
      return -1;
    }
    char name[NM] = {};
    CopyToField(name, *given);
    const int result = Murvek_MakeDirectory(hPlugin, name, OpMode);
    if (Name != nullptr) CopyUtf8Field(Name, mb::NM, HostName(FieldView(name, sizeof name)));
    return result;
  });
}

int ProcessKey(HANDLE hPlugin, int Key, unsigned int ControlState) {
  return Guarded(0, [&] {
    // Every key comes twice, first with the preprocess bit: the product
    // sees it once, on the plain pass (which pseudo keys such as the
    // console-resize 0x08 never reach).
    if ((Key & mb::PKF_PREPROCESS) != 0) return 0;
    return Murvek_ProcessKey(hPlugin, Key, ControlState) != 0 ? 1 : 0;
  });
}

int ProcessEvent(HANDLE hPlugin, int Event, void* Param) {
  return Guarded(0, [&] {
    switch (Event) {
      case mb::FE_GOTFOCUS:
      case mb::FE_KILLFOCUS:
        return 0;  // far2l's own events
      case mb::FE_COMMAND:
      case mb::FE_CHANGEVIEWMODE: {
        std::optional<std::string> text =
            Param != nullptr ? ProductText(static_cast<const char*>(Param)) : std::nullopt;
        if (!text) return 0;
        return Murvek_ProcessEvent(hPlugin, Event, text->data()) != 0 ? 1 : 0;
      }
      default:
        return Murvek_ProcessEvent(hPlugin, Event, Param) != 0 ? 1 : 0;
    }
  });
}

int Configure(int ItemNumber) {
  return Guarded(0, [&] {
    ShowStartNotesOnce();
    if (ItemNumber == ProductConfigCount()) return ConfigureCodePage() ? 1 : 0;
    return Murvek_Configure(ItemNumber) != 0 ? 1 : 0;
  });
}

}  // extern "C"
