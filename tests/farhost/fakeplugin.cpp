// A small plug-in module of farhost's own tests: it calls every service
// farhost offers in the ways the host's plug-ins do, so that the host
// stand-in is tested without the real plug-in. It lacks MakeDirectory,
// GetVirtualFindData and FreeVirtualFindData on purpose: the host treats a
// missing export as an absent capability.
//
// Keys: F2 dialog, F9 menu, F8 warning box, Shift+F3 viewer of the other
// panel's LOG.TXT, Ctrl+Z shows the current item, F7 updates and redraws
// both panels, F6 saves a screen and never restores it, F5 calls Message
// with a wrong module number (a box without buttons), F4 asks to close its panel (FCTL_CLOSEPLUGIN).
// A box without buttons reports what happened ("shown only" by the host).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/FARIntf.hpp"

namespace {

// Copy of the host's startup block, filled by SetStartupInfo; every service call below goes
// through it, so SetStartupInfo has to come before any of them.
PluginStartupInfo g_info;

// State of one open panel: allocated in OpenPlugin or OpenFilePlugin, handed to the host as the
// HANDLE, and deleted in ClosePlugin.
struct Instance {
  std::string dir;  // "" at the top, else "SUB"
};

// Cuts text to N - 1 bytes so the terminator always fits; for a char[5] field and "abcdefgh" it
// stores "abcd".
template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// Looks up message id among this module's messages through the host.
const char* Msg(int id) { return g_info.GetMsg(g_info.ModuleNumber, id); }

// A box with no buttons: shown, not answered.
void Report(const std::vector<std::string>& lines) {
  // The title comes first, then one item per line; the last argument, 0 buttons, makes a box that
  // is only shown, and the pointers borrow from lines for the length of the call.
  std::vector<const char*> items{"Report"};
  for (const auto& line : lines) items.push_back(line.c_str());
  g_info.Message(g_info.ModuleNumber, 0, "Report", items.data(), static_cast<int>(items.size()), 0);
}

PluginPanelItem Item(const char* name, DWORD attributes, DWORD size, const char* description) {
  PluginPanelItem item;
  // Zeroing leaves every unset pointer null, so an item without a description has a null
  // Description for FreeItems.
  std::memset(&item, 0, sizeof item);
  item.FindData.dwFileAttributes = attributes;
  item.FindData.nFileSizeLow = size;
  // 2001-02-03T04:05:06Z
  item.FindData.ftLastWriteTime = MakeFileTime(126256467060000000ull);
  Put(item.FindData.cFileName, name);
  item.Flags = 1;
  if (description) {
    // Allocated with new[] so FreeFindData can release it with delete[].
    item.Description = new char[std::strlen(description) + 1];
    std::strcpy(item.Description, description);
  }
  return item;
}

void FreeItems(PluginPanelItem* items, int count) {
  // delete[] on a null Description does nothing, so items without one need no check.
  for (int i = 0; i < count; ++i) delete[] items[i].Description;
  delete[] items;
}

int RunDialog() {
  static const char* const kHistory = "FAKE-Folder";
  // Nine items: frame, checkbox, history edit, fixed edit, a two-button radio group, CP866 text,
  // then OK at index 7 and Cancel; callers compare the result with 7 to see OK.
  FarDialogItem items[9];
  std::memset(items, 0, sizeof items);
  // Sets position, flags and text of item i; Put cuts the text to the Data field's size.
  auto set = [&](int i, int type, int x1, int y1, int x2, unsigned flags, const char* data) {
    items[i].Type = type;
    items[i].X1 = x1;
    items[i].Y1 = y1;
    items[i].X2 = x2;
    items[i].Flags = flags;
    Put(items[i].Data, data);
  };
  set(0, DI_DOUBLEBOX, 3, 1, 40, 0, "Fake dialog");
  set(1, DI_CHECKBOX, 5, 2, 0, 0, "Check");
  set(2, DI_EDIT, 5, 3, 30, DIF_HISTORY, "C:\\OLD");
  items[2].History = kHistory;
  set(3, DI_FIXEDIT, 5, 4, 5, 0, "4");
  // Focus starts on the fixed edit, and the first radio of the group is selected.
  items[3].Focus = 1;
  set(4, DI_RADIOBUTTON, 5, 5, 0, DIF_GROUP, "Here");
  items[4].Selected = 1;
  set(5, DI_RADIOBUTTON, 5, 6, 0, 0, "There");
  set(6, DI_TEXT, 5, 7, 0, 0, "\x84\x8E\x8A");  // "ДОК" in CP866
  set(7, DI_BUTTON, 0, 8, 0, DIF_CENTERGROUP, "OK");
  items[7].DefaultButton = 1;
  set(8, DI_BUTTON, 0, 8, 0, DIF_CENTERGROUP, "Cancel");
  int result = g_info.Dialog(g_info.ModuleNumber, -1, -1, 44, 11, "FakeDialog", items, 9);
  // After Dialog returns the items hold the user's changes, so the report reads the checkbox, both
  // edits and both radio states from them.
  Report({"result " + std::to_string(result), "check " + std::to_string(items[1].Selected),
          "folder " + std::string(items[2].Data), "digit " + std::string(items[3].Data),
          "radio " + std::to_string(items[4].Selected) + std::to_string(items[5].Selected)});
  return result;
}

}  // namespace

extern "C" {

void WINAPI SetStartupInfo(const PluginStartupInfo* info) { g_info = *info; }

void WINAPI GetPluginInfo(PluginInfo* info) {
  // The arrays are static so the pointers stored in info stay valid after return; the strings are
  // fetched anew on each call.
  static const char* disks[1];
  static int numbers[1] = {3};
  static const char* plugins[1];
  static const char* config[1];
  disks[0] = Msg(0);
  plugins[0] = Msg(1);
  config[0] = Msg(2);
  info->StructSize = sizeof *info;
  info->DiskMenuStrings = disks;
  info->DiskMenuNumbers = numbers;
  info->DiskMenuStringsNumber = 1;
  info->PluginMenuStrings = plugins;
  info->PluginMenuStringsNumber = 1;
  info->PluginConfigStrings = config;
  info->PluginConfigStringsNumber = 1;
}

HANDLE WINAPI OpenPlugin(int, int item) {
  // Returning kInvalidHandle for item 99 reports a failed open, and no instance is allocated.
  if (item == 99) return kInvalidHandle;
  auto* instance = new Instance;
  // The host shows the instance only once OpenPlugin has returned.
  PanelInfo other;
  // The other panel's data is fetched and not used.
  g_info.Control(instance, FCTL_GETANOTHERPANELINFO, &other);
  return instance;
}

HANDLE WINAPI OpenFilePlugin(char* name, const unsigned char* data, int dataSize) {
  // Only data beginning with the four bytes FAKE is claimed; shorter or other data is declined.
  if (dataSize < 4 || std::memcmp(data, "FAKE", 4) != 0) return kInvalidHandle;
  auto* instance = new Instance;
  // Reads every byte it was given, so that a short buffer would be noticed.
  unsigned sum = 0;
  for (int i = 0; i < dataSize; ++i) sum += data[i];
  Report({std::string("file ") + name, "sum " + std::to_string(sum)});
  return instance;
}

void WINAPI ClosePlugin(HANDLE plugin) { delete static_cast<Instance*>(plugin); }

void WINAPI GetOpenPluginInfo(HANDLE plugin, OpenPluginInfo* info) {
  // Static because CurDir, InfoLines and KeyBar point into them after return; curDir is
  // overwritten on each call, so the text behind an earlier CurDir can change.
  static std::string curDir;
  static InfoPanelLine lines[2];
  static KeyBarTitles keyBar;
  static char place[] = "Place";
  curDir = static_cast<Instance*>(plugin)->dir;
  std::memset(lines, 0, sizeof lines);
  Put(lines[0].Text, "Tape");
  Put(lines[0].Data, "T1");
  lines[1].Separator = 1;
  std::memset(&keyBar, 0, sizeof keyBar);
  // Only the second key bar title is set; the others stay null from the memset.
  keyBar.Titles[1] = place;
  info->StructSize = sizeof *info;
  info->Flags = OPIF_ADDDOTS | OPIF_SHOWPRESERVECASE;
  info->CurDir = curDir.c_str();
  info->Format = "Fake";
  info->PanelTitle = " Fake ";
  info->InfoLines = lines;
  info->InfoLinesNumber = 2;
  info->KeyBar = &keyBar;
}

int WINAPI SetDirectory(HANDLE plugin, const char* dir, int) {
  auto* instance = static_cast<Instance*>(plugin);
  std::string name = dir;
  // '..' returns from SUB to the top and fails at the top; an empty name or a backslash goes to
  // the top from anywhere; of other names only SUB is entered.
  if (name == "..") {
    if (instance->dir.empty()) return 0;
    instance->dir.clear();
    return 1;
  }
  if (name.empty() || name == "\\") {
    instance->dir.clear();
    return 1;
  }
  if (name != "SUB") return 0;
  instance->dir = name;
  return 1;
}

int WINAPI GetFindData(HANDLE plugin, PluginPanelItem** items, int* count, int) {
  auto* instance = static_cast<Instance*>(plugin);
  // Inside SUB the listing is one file; at the top it is a file, the SUB directory (attribute
  // 0x10) and a file with a CP866 name.
  if (!instance->dir.empty()) {
    *items = new PluginPanelItem[1];
    (*items)[0] = Item("DEEP.DAT", 0x20, 7, nullptr);
    *count = 1;
    return 1;
  }
  *items = new PluginPanelItem[3];
  (*items)[0] = Item("FILE.TXT", 0x20, 1234, "first file");
  (*items)[1] = Item("SUB", 0x10, 0, nullptr);
  (*items)[2] = Item("\x84\x8E\x8A", 0x20, 5, "\x84\x8E\x8A");  // "ДОК" in CP866
  *count = 3;
  return 1;
}

// Pairs with GetFindData: the new[] array and its descriptions are freed here.
void WINAPI FreeFindData(HANDLE, PluginPanelItem* items, int count) { FreeItems(items, count); }

int WINAPI ProcessEvent(HANDLE plugin, int event, void*) {
  // Keeps its panel open while inside SUB.
  if (event == FE_CLOSE) return static_cast<Instance*>(plugin)->dir.empty() ? 0 : 1;
  return 0;
}

int WINAPI ProcessKey(HANDLE plugin, int key, unsigned int state) {
  if (key == VK_F3 && state == PKF_SHIFT) {
    PanelInfo other;
    g_info.Control(plugin, FCTL_GETANOTHERPANELINFO, &other);
    std::string log = std::string(other.CurDir) + "\\LOG.TXT";
    g_info.Viewer(log.c_str(), nullptr, 0, 0, -1, -1, 0);
    return 1;
  }
  // The key counts as handled only when the dialog closed with OK, index 7.
  if (key == VK_F2 && state == 0) return RunDialog() == 7;
  if (key == 0x78 && state == 0) {  // F9
    FarMenuItem items[3];
    std::memset(items, 0, sizeof items);
    Put(items[0].Text, "First");
    items[1].Separator = 1;
    Put(items[2].Text, "Second");
    items[2].Selected = 1;
    // breakCode starts at 5, so the report shows whether Menu changed it.
    int breakCode = 5;
    int chosen = g_info.Menu(g_info.ModuleNumber, -1, -1, 0, FMENU_WRAPMODE, "Choose", "Bottom", "FakeMenu", nullptr,
                             &breakCode, items, 3);
    Report({"chosen " + std::to_string(chosen), "break " + std::to_string(breakCode)});
    return 1;
  }
  if (key == VK_F8 && state == 0) {
    const char* items[] = {"Delete", "Delete the file?", "&Delete", "&Cancel"};
    // The last two items are buttons; the key counts as handled only when the first, Delete, is
    // chosen, which gives result 0.
    return g_info.Message(g_info.ModuleNumber, FMSG_WARNING, "Delete", items, 4, 2) == 0;
  }
  if (key == 0x5A && state == PKF_CONTROL) {  // Ctrl+Z
    PanelInfo info;
    g_info.Control(plugin, FCTL_GETPANELINFO, &info);
    // Reports the name of the current item and the selection count from the host's panel data.
    Report({std::string("current ") + info.PanelItems[info.CurrentItem].FindData.cFileName,
            "selected " + std::to_string(info.SelectedItemsNumber)});
    return 1;
  }
  if (key == 0x76 && state == 0) {  // F7
    g_info.Control(plugin, FCTL_UPDATEPANEL, reinterpret_cast<void*>(1));
    g_info.Control(plugin, FCTL_UPDATEANOTHERPANEL, reinterpret_cast<void*>(1));
    g_info.Control(plugin, FCTL_REDRAWPANEL, nullptr);
    g_info.Control(plugin, FCTL_REDRAWANOTHERPANEL, nullptr);
    return 1;
  }
  if (key == 0x75 && state == 0) {  // F6
    g_info.SaveScreen(0, 0, -1, -1);
    return 1;
  }
  if (key == 0x74 && state == 0) {  // F5
    const char* items[] = {"Wrong", "OK"};
    // ModuleNumber + 1 is not this module's number, and no buttons are given.
    g_info.Message(g_info.ModuleNumber + 1, 0, nullptr, items, 2, 0);
    return 1;
  }
  if (key == 0x73 && state == 0) {  // F4
    g_info.Control(plugin, FCTL_CLOSEPLUGIN, nullptr);
    return 1;
  }
  return 0;
}

int WINAPI Configure(int item) {
  // Item 0 opens the same dialog; item 7 asks for message 999, beyond the three GetPluginInfo
  // uses, and drops the result.
  if (item == 0) return RunDialog() == 7 ? 1 : 0;
  if (item == 7) Msg(999);
  return 0;
}

int WINAPI PutFiles(HANDLE, PluginPanelItem* items, int count, int move, int opMode) {
  // Reports the last part of the process's working directory, the move and opMode arguments, then
  // each item's name and low size word.
  std::vector<std::string> lines{"cwd " + std::filesystem::current_path().filename().string(),
                                 "move " + std::to_string(move) + " opmode " + std::to_string(opMode)};
  for (int i = 0; i < count; ++i)
    lines.push_back(std::string(items[i].FindData.cFileName) + " " + std::to_string(items[i].FindData.nFileSizeLow));
  Report(lines);
  return 1;
}

int WINAPI GetFiles(HANDLE, PluginPanelItem* items, int count, int, char* destPath, int) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(items[i].FindData.cFileName);
  Report(lines);
  // Appends \GOT to destPath in place, so the caller sees a changed destination.
  std::strcat(destPath, "\\GOT");
  return 1;
}

}  // extern "C"
