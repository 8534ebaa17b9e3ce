/*
 * Gives a loaded plug-in the host's services as a table of WINAPI function pointers and implements
 * each service as a Host method. Each table entry is a stateless free function that forwards to
 * Host::Active(), so the host whose table the plug-in holds must be the active one whenever the
 * plug-in calls back. The service methods check the caller's module number and convert OEM text to
 * UTF-8. They pass menus, dialogs, message boxes and viewed files to ui_ for display or an answer,
 * and record the call, its arguments and its result as an event in transcript_. Control works on
 * the shared panel state (instances_, other_, current_, commandLine_) and points current_ at the
 * calling instance while a command runs.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "farhost/Host.hpp"
#include "farhost/Native.hpp"

namespace farhost {

// ---- The services as plain functions ----------------------------------------

namespace {

// The Svc functions hold no state and reach the host only through Host::Active(), so they stay
// valid for the plug-in's lifetime while the host behind them can be swapped.
int WINAPI SvcMenu(int pluginNumber, int x, int y, int maxHeight, unsigned int flags, const char* title,
                   const char* bottom, const char* helpTopic, const int* breakKeys, int* breakCode,
                   const FarMenuItem* items, int itemsNumber) {
  return Host::Active()->ServiceMenu(pluginNumber, x, y, maxHeight, flags, title, bottom, helpTopic, breakKeys,
                                     breakCode, items, itemsNumber);
}
int WINAPI SvcDialog(int pluginNumber, int x1, int y1, int x2, int y2, const char* helpTopic, FarDialogItem* items,
                     int itemsNumber) {
  return Host::Active()->ServiceDialog(pluginNumber, x1, y1, x2, y2, helpTopic, items, itemsNumber);
}
int WINAPI SvcMessage(int pluginNumber, unsigned int flags, const char* helpTopic, const char* const* items,
                      int itemsNumber, int buttonsNumber) {
  return Host::Active()->ServiceMessage(pluginNumber, flags, helpTopic, items, itemsNumber, buttonsNumber);
}
const char* WINAPI SvcGetMsg(int pluginNumber, int msgId) { return Host::Active()->ServiceGetMsg(pluginNumber, msgId); }
int WINAPI SvcControl(HANDLE plugin, int command, void* param) {
  return Host::Active()->ServiceControl(plugin, command, param);
}
HANDLE WINAPI SvcSaveScreen(int x1, int y1, int x2, int y2) {
  return Host::Active()->ServiceSaveScreen(x1, y1, x2, y2);
}
void WINAPI SvcRestoreScreen(HANDLE screen) { Host::Active()->ServiceRestoreScreen(screen); }
int WINAPI SvcGetDirList(const char* dir, PluginPanelItem** items, int* count) {
  return Host::Active()->ServiceGetDirList(dir, items, count);
}
int WINAPI SvcGetPluginDirList(int pluginNumber, HANDLE plugin, const char* dir, PluginPanelItem** items, int* count) {
  return Host::Active()->ServiceGetPluginDirList(pluginNumber, plugin, dir, items, count);
}
void WINAPI SvcFreeDirList(const PluginPanelItem* items) { Host::Active()->ServiceFreeDirList(items); }
int WINAPI SvcViewer(const char* fileName, const char* title, int x1, int y1, int x2, int y2, DWORD flags) {
  return Host::Active()->ServiceViewer(fileName, title, x1, y1, x2, y2, flags);
}
int WINAPI SvcEditor(const char* fileName, const char* title, int x1, int y1, int x2, int y2, DWORD flags,
                     int startLine, int startChar) {
  return Host::Active()->ServiceEditor(fileName, title, x1, y1, x2, y2, flags, startLine, startChar);
}
int WINAPI SvcCmpName(const char* pattern, const char* name, int skipPath) {
  return Host::Active()->ServiceCmpName(pattern, name, skipPath);
}

constexpr int kTrue = 1;  // the host's own TRUE in service results

// Names a Control command for the transcript by indexing kNames with the command number, so the
// table's order is the order of the command numbers from 0 upward; adding a command means keeping
// that order.
const char* CommandName(int command) {
  static const char* const kNames[] = {
      "FCTL_CLOSEPLUGIN",        "FCTL_GETPANELINFO",       "FCTL_GETANOTHERPANELINFO", "FCTL_UPDATEPANEL",
      "FCTL_UPDATEANOTHERPANEL", "FCTL_REDRAWPANEL",        "FCTL_REDRAWANOTHERPANEL",  "FCTL_SETANOTHERPANELDIR",
      "FCTL_GETCMDLINE",         "FCTL_SETCMDLINE",         "FCTL_SETSELECTION",        "FCTL_SETANOTHERSELECTION",
      "FCTL_SETVIEWMODE",        "FCTL_SETANOTHERVIEWMODE", "FCTL_INSERTCMDLINE",       "FCTL_SETUSERSCREEN",
  };
  // Anything outside 0..15, such as -1 or 16, is logged as "unknown" instead of reading past the
  // table.
  if (command >= 0 && command < static_cast<int>(std::size(kNames))) return kNames[command];
  return "unknown";
}

// Gives the short panel name written to Control events; "?" is reached only for a value outside
// the listed kinds.
const char* PanelKindName(Panel::Kind kind) {
  switch (kind) {
    case Panel::Kind::Plugin:
      return "plugin";
    case Panel::Kind::File:
      return "file";
    case Panel::Kind::Tree:
      return "tree";
    case Panel::Kind::QuickView:
      return "qview";
    case Panel::Kind::Info:
      return "info";
  }
  return "?";
}

// Plug-in and file panels both fall to the default and report PTYPE_FILEPANEL; FillPanelInfo marks
// the plug-in case through info.Plugin instead.
int PanelType(Panel::Kind kind) {
  switch (kind) {
    case Panel::Kind::Tree:
      return PTYPE_TREEPANEL;
    case Panel::Kind::QuickView:
      return PTYPE_QVIEWPANEL;
    case Panel::Kind::Info:
      return PTYPE_INFOPANEL;
    default:
      return PTYPE_FILEPANEL;
  }
}

// Wildcards of the host's CmpName: '*' any run, '?' one character, ignoring case.
bool Wildcard(const char* pattern, const char* name) {
  // star holds the last '*' seen and resume the name position it was last tried at; on a mismatch
  // that star swallows one more name character and matching restarts just after it. Trace "*.txt"
  // against "a.txt": '*' sets star, '.' fails against 'a', so the pattern returns to ".txt" and
  // the name to ".txt", and the rest matches.
  const char* star = nullptr;
  const char* resume = nullptr;
  // The loop runs until the name is used up; a mismatch with no star seen yet ends the match at
  // once.
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' ||
               std::tolower(static_cast<unsigned char>(*pattern)) == std::tolower(static_cast<unsigned char>(*name))) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

}  // namespace

// No host is active at start; the services table is only usable once a host has been made active.
Host* Host::active_ = nullptr;

// Sets the thirteen service pointers and nothing else, so the caller fills the rest of
// PluginStartupInfo.
void Host::FillServices(PluginStartupInfo& info) {
  info.Menu = SvcMenu;
  info.Dialog = SvcDialog;
  info.Message = SvcMessage;
  info.GetMsg = SvcGetMsg;
  info.Control = SvcControl;
  info.SaveScreen = SvcSaveScreen;
  info.RestoreScreen = SvcRestoreScreen;
  info.GetDirList = SvcGetDirList;
  info.GetPluginDirList = SvcGetPluginDirList;
  info.FreeDirList = SvcFreeDirList;
  info.Viewer = SvcViewer;
  info.Editor = SvcEditor;
  info.CmpName = SvcCmpName;
}

// ---- Services -------------------------------------------------------------------------

const char* Host::ServiceGetMsg(int pluginNumber, int msgId) {
  json::Object event;
  event.Set("PluginNumber", pluginNumber);
  event.Set("MsgId", msgId);
  // The lookup below only ever reads this host's messages_, whatever number the plug-in passes.
  if (pluginNumber != config_.moduleNumber) Problem("GetMsg with another module's number");
  const char* text = "";  // the host's answer for a number its file lacks
  // Valid ids run from 0 to size-1: with three messages, id 3 or -1 returns the empty text and the
  // event is marked "missing".
  bool found = msgId >= 0 && msgId < static_cast<int>(messages_.size());
  if (found) text = messages_[static_cast<std::size_t>(msgId)].c_str();
  event.Set("result", OemToUtf8(text));
  if (!found) event.Set("missing", true);
  transcript_.Add("GetMsg", std::move(event));
  // The pointer aims into messages_, so it stays valid only while that string is left unchanged;
  // the empty-text case points at a literal.
  return text;
}

// The items run title first, then text lines, then the last buttonsNumber items as buttons.
int Host::ServiceMessage(int pluginNumber, unsigned flags, const char* helpTopic, const char* const* items,
                         int itemsNumber, int buttonsNumber) {
  if (pluginNumber != config_.moduleNumber) Problem("Message with another module's number");
  std::vector<std::string> texts;
  // A null items array yields no texts, which is reported as a message without a title.
  for (int i = 0; items && i < itemsNumber; ++i) {
    if (!items[i]) Problem("Message item " + std::to_string(i) + " is null");
    texts.push_back(OemToUtf8(PluginText(items[i])));
  }
  if (texts.empty()) Problem("Message without a title");
  // Buttons are clamped so the title is never one: with 4 texts, buttonsNumber 5 becomes 3 and -1
  // becomes 0, and either change is reported.
  int buttons = std::clamp(buttonsNumber, 0, std::max(0, static_cast<int>(texts.size()) - 1));
  if (buttons != buttonsNumber) Problem("Message with " + std::to_string(buttonsNumber) + " buttons among its items");
  MessageRequest request;
  request.flags = flags;
  request.helpTopic = OemToUtf8(PluginText(helpTopic));
  if (!texts.empty()) request.title = texts.front();
  // The last `buttons` texts after the title become buttons. With texts title, L1, L2, OK, Cancel
  // and 2 buttons: i=1 and i=2 give 3<5 and 4<5 and go to lines, i=3 and i=4 go to buttons.
  for (std::size_t i = 1; i < texts.size(); ++i)
    (i + static_cast<std::size_t>(buttons) < texts.size() ? request.lines : request.buttons).push_back(texts[i]);
  // A box without buttons is only shown: the host returns at once.
  UserAnswer answer;
  // Without buttons answer keeps its default-constructed note and result, and that result is what
  // the plug-in gets back.
  if (buttons > 0) answer = ui_.ShowMessage(request);
  json::Object event;
  event.Set("PluginNumber", pluginNumber);
  event.Set("Flags", flags);
  event.Set("HelpTopic", TextValue(helpTopic));
  event.Set("Title", request.title);
  event.Set("Lines", json::Array(request.lines.begin(), request.lines.end()));
  // The lines end to end: a text the plug-in broke over lines reads whole.
  std::string text;
  for (const std::string& line : request.lines) text += line;
  event.Set("Text", text);
  event.Set("Buttons", json::Array(request.buttons.begin(), request.buttons.end()));
  event.Set("ItemsNumber", itemsNumber);
  event.Set("ButtonsNumber", buttonsNumber);
  event.Set("answer", answer.note);
  event.Set("result", answer.result);
  transcript_.Add("Message", std::move(event));
  return answer.result;
}

// Builds a DialogRequest from the plug-in's items, lets ui_ run it, then writes back only what
// changed.
int Host::ServiceDialog(int pluginNumber, int x1, int y1, int x2, int y2, const char* helpTopic, FarDialogItem* items,
                        int itemsNumber) {
  if (pluginNumber != config_.moduleNumber) Problem("Dialog with another module's number");
  json::Object event;
  event.Set("PluginNumber", pluginNumber);
  event.Set("X1", x1);
  event.Set("Y1", y1);
  event.Set("X2", x2);
  event.Set("Y2", y2);
  event.Set("HelpTopic", TextValue(helpTopic));
  json::Array itemsJson;
  DialogRequest request{x1, y1, x2, y2, OemToUtf8(PluginText(helpTopic)), {}};
  // A null items pointer or a negative count gives zero items, while the event still logs the raw
  // ItemsNumber.
  int count = items ? std::max(itemsNumber, 0) : 0;
  for (int i = 0; i < count; ++i) {
    const FarDialogItem& item = items[i];
    itemsJson.push_back(DialogItemJson(item));
    DialogItemState state;
    state.type = item.Type;
    state.x1 = item.X1;
    state.y1 = item.Y1;
    state.x2 = item.X2;
    state.y2 = item.Y2;
    state.focus = item.Focus != 0;
    // For edit items with DIF_HISTORY the History text is read in place of Selected, so
    // state.selected keeps its default for them.
    bool edit = item.Type == DI_EDIT || item.Type == DI_PSWEDIT || item.Type == DI_FIXEDIT;
    if (edit && (item.Flags & DIF_HISTORY))
      state.history = OemToUtf8(PluginText(item.History));
    else
      state.selected = item.Selected;
    state.flags = item.Flags;
    state.defaultButton = item.DefaultButton != 0;
    state.data = OemToUtf8(FieldText(item.Data));
    request.items.push_back(std::move(state));
  }
  event.Set("Items", std::move(itemsJson));
  event.Set("ItemsNumber", itemsNumber);
  // The snapshot lets the loop below write back only data and selected values that RunDialog
  // changed; every other field, and each unchanged one, stays exactly as the plug-in set it.
  std::vector<DialogItemState> before = request.items;
  UserAnswer answer = ui_.RunDialog(request);
  // What the user changed goes back into the plug-in's items.
  for (int i = 0; i < count; ++i) {
    // Indexes request.items up to count, so RunDialog must keep at least as many items as it was
    // given.
    const DialogItemState& now = request.items[static_cast<std::size_t>(i)];
    const DialogItemState& was = before[static_cast<std::size_t>(i)];
    if (now.data != was.data) CopyToField(items[i].Data, Utf8ToOem(now.data));
    if (now.selected != was.selected) items[i].Selected = now.selected;
  }
  event.Set("answer", answer.note);
  event.Set("result", answer.result);
  transcript_.Add("Dialog", std::move(event));
  return answer.result;
}

// Passes title, bottom, help topic, flags and item states to ui_, returns its result, and logs
// position, height and break keys without using them.
int Host::ServiceMenu(int pluginNumber, int x, int y, int maxHeight, unsigned flags, const char* title,
                      const char* bottom, const char* helpTopic, const int* breakKeys, int* breakCode,
                      const FarMenuItem* items, int itemsNumber) {
  if (pluginNumber != config_.moduleNumber) Problem("Menu with another module's number");
  MenuRequest request{
      flags, OemToUtf8(PluginText(title)), OemToUtf8(PluginText(bottom)), OemToUtf8(PluginText(helpTopic)), {}};
  json::Array itemsJson;
  // A null items pointer gives an empty menu.
  for (int i = 0; items && i < itemsNumber; ++i) {
    itemsJson.push_back(MenuItemJson(items[i]));
    request.items.push_back(MenuItemState{OemToUtf8(FieldText(items[i].Text)), items[i].Selected != 0,
                                          items[i].Checked != 0, items[i].Separator != 0});
  }
  json::Value keys = nullptr;
  if (breakKeys) {
    json::Array array;
    // The break-key list ends at its first 0; at most 256 keys are logged, so a list missing its
    // terminator is not read without bound.
    for (const int* k = breakKeys; *k != 0 && array.size() < 256; ++k) array.emplace_back(*k);
    keys = std::move(array);
  }
  UserAnswer answer = ui_.ShowMenu(request);
  // Set after ShowMenu whatever it answers, since the break keys are never offered to ui_.
  if (breakCode) *breakCode = -1;  // no break key was pressed
  json::Object event;
  event.Set("PluginNumber", pluginNumber);
  event.Set("X", x);
  event.Set("Y", y);
  event.Set("MaxHeight", maxHeight);
  event.Set("Flags", flags);
  event.Set("Title", TextValue(title));
  event.Set("Bottom", TextValue(bottom));
  event.Set("HelpTopic", TextValue(helpTopic));
  event.Set("BreakKeys", std::move(keys));
  event.Set("Items", std::move(itemsJson));
  event.Set("ItemsNumber", itemsNumber);
  event.Set("answer", answer.note);
  event.Set("result", answer.result);
  transcript_.Add("Menu", std::move(event));
  return answer.result;
}

// Fills a PanelInfo for one panel; `active` picks the rectangle and focus for the calling
// instance's own panel.
void Host::FillPanelInfo(const Panel& panel, bool active, PanelInfo& info) {
  // Zeroing first leaves every field not set below at 0 or null, such as the item lists of tree,
  // quick view and info panels.
  std::memset(&info, 0, sizeof info);
  info.PanelType = PanelType(panel.kind);
  info.Plugin = panel.kind == Panel::Kind::Plugin ? 1 : 0;
  // The own panel takes the left half, columns 0 to 39, and the other panel the right half, 40 to
  // 79, both on rows 1 to 22.
  info.PanelRect = active ? RECT{0, 1, 39, 22} : RECT{40, 1, 79, 22};
  bool listed = panel.kind == Panel::Kind::Plugin || panel.kind == Panel::Kind::File;
  // PanelItems and SelectedItems point into these host-owned vectors, which every call clears, so
  // records from an earlier call stop being valid once PanelInfo is filled again.
  panelRecords_.clear();
  selectedRecords_.clear();
  if (listed) {
    panelRecords_ = MakeRecords(panel.items);
    std::vector<const ItemCopy*> selected;
    for (const auto& item : panel.items)
      if (item.flags & PPIF_SELECTED) selected.push_back(&item);
    // With nothing selected, the current item counts as the selection.
    if (selected.empty() && panel.current >= 0 && panel.current < static_cast<int>(panel.items.size()))
      selected.push_back(&panel.items[static_cast<std::size_t>(panel.current)]);
    selectedRecords_ = MakeRecords(selected);
    // An empty list is handed out as null, not as the data() of an empty vector.
    info.PanelItems = panelRecords_.empty() ? nullptr : panelRecords_.data();
    info.ItemsNumber = static_cast<int>(panelRecords_.size());
    info.SelectedItems = selectedRecords_.empty() ? nullptr : selectedRecords_.data();
    info.SelectedItemsNumber = static_cast<int>(selectedRecords_.size());
    info.CurrentItem = panel.current;
  }
  info.Visible = 1;
  info.Focus = active ? 1 : 0;
  info.ViewMode = 2;
  CopyToField(info.ColumnTypes, std::string("N,N,N"));
  CopyToField(info.ColumnWidths, std::string("0,0,0"));
  CopyToField(info.CurDir, panel.dir);
  info.SortMode = 1;  // by name
}

// File panels reread their folder only on an update. Plug-in panels ask their instance again, and
// fetch the item list again only on an update. Tree and quick-view panels are left alone.
void Host::RedrawPanel(Panel& panel, bool update) {
  if (panel.kind == Panel::Kind::File) {
    if (update) ReadFolder(panel);
  } else if (panel.kind == Panel::Kind::Plugin) {
    // panel.instance and current_ are 1-based positions in instances_, with 0 meaning none.
    Instance& shown = *instances_[static_cast<std::size_t>(panel.instance - 1)];
    // A closed instance is not called at all.
    if (!shown.open) return;
    CallGetOpenPluginInfo(shown);
    if (update) CallGetFindData(shown, 0, true);
  } else if (panel.kind == Panel::Kind::Info) {
    // The information panel shows the open-panel info of the active plug-in panel.
    if (current_ > 0 && instances_[static_cast<std::size_t>(current_ - 1)]->open)
      CallGetOpenPluginInfo(*instances_[static_cast<std::size_t>(current_ - 1)]);
  }
}

int Host::ServiceControl(HANDLE plugin, int command, void* param) {
  json::Object event;
  event.Set("hPlugin", HandleValue(plugin));
  event.Set("Command", command);
  event.Set("CommandName", CommandName(command));
  // The invalid handle stands for the instance of the active panel, when there is one; any other
  // handle is looked up as given.
  Instance* instance = plugin == kInvalidHandle && current_ > 0
                           ? instances_[static_cast<std::size_t>(current_ - 1)].get()
                           : ByHandle(plugin);
  if (!instance || !instance->open) {
    // While OpenPlugin runs, its new instance is on no panel yet: the host
    // answers FALSE, as for any handle it does not show.
    if (opening_ > 0)
      event.Set("note", "the instance being opened is on no panel yet");
    else
      Problem("Control with a handle that is no open instance");
    // Unknown or closed handles return 0 with nothing changed.
    event.Set("result", 0);
    transcript_.Add("Control", std::move(event));
    return 0;
  }
  int result = kTrue;
  {
    CallScope scope(transcript_, "Control");
    // The instance's panel is the active one; the other panel is the passive one.
    int keep = current_;
    current_ = instance->number;
    // When the other side shows a plug-in, its "other panel" is that instance's panel, not the
    // other_ placeholder.
    Panel& other = other_.kind == Panel::Kind::Plugin && other_.instance > 0
                       ? instances_[static_cast<std::size_t>(other_.instance - 1)]->panel
                       : other_;
    switch (command) {
      case FCTL_GETPANELINFO:
      case FCTL_GETANOTHERPANELINFO: {
        if (!param) {
          Problem("Control " + std::string(CommandName(command)) + " without a record");
          result = 0;
          break;
        }
        auto* info = static_cast<PanelInfo*>(param);
        bool self = command == FCTL_GETPANELINFO;
        // self decides both which panel is described and whether it is reported as the focused
        // left panel.
        FillPanelInfo(self ? instance->panel : other, self, *info);
        event.Set("PanelInfo", PanelInfoJson(*info));
        break;
      }
      case FCTL_UPDATEPANEL:
      case FCTL_UPDATEANOTHERPANEL:
      case FCTL_REDRAWPANEL:
      case FCTL_REDRAWANOTHERPANEL: {
        bool self = command == FCTL_UPDATEPANEL || command == FCTL_REDRAWPANEL;
        bool update = command == FCTL_UPDATEPANEL || command == FCTL_UPDATEANOTHERPANEL;
        event.Set("Param", param ? json::Value(reinterpret_cast<std::intptr_t>(param)) : json::Value(nullptr));
        // The calling instance's own panel is always logged as "plugin"; the other panel is logged
        // by its kind.
        event.Set("Panel", PanelKindName(self ? Panel::Kind::Plugin : other.kind));
        RedrawPanel(self ? instance->panel : other, update);
        break;
      }
      case FCTL_CLOSEPLUGIN:
        event.Set("Param", TextValue(static_cast<const char*>(param)));
        // Only marks the instance; this call does not close it, and the result stays TRUE.
        instance->closeRequested = true;
        break;
      case FCTL_SETANOTHERPANELDIR:
        event.Set("Param", TextValue(static_cast<const char*>(param)));
        // A null folder is logged as null, changes nothing and still returns TRUE.
        if (param) SetOtherPanelFolder(PluginText(static_cast<const char*>(param)));
        break;
      case FCTL_GETCMDLINE:
        if (param) {
          // The host's command line buffer holds 1024 bytes.
          char* buffer = static_cast<char*>(param);
          // At most 1023 bytes are copied before the terminator, so a 1500-byte command line
          // reaches the plug-in cut to 1023.
          std::size_t n = std::min<std::size_t>(commandLine_.size(), 1023);
          commandLine_.copy(buffer, n);
          buffer[n] = '\0';
        }
        event.Set("Param", OemToUtf8(commandLine_));
        break;
      case FCTL_SETCMDLINE:
      case FCTL_INSERTCMDLINE: {
        std::string text = PluginText(static_cast<const char*>(param));
        // Set replaces the whole line; insert always appends at the end, as no cursor is kept.
        commandLine_ = command == FCTL_SETCMDLINE ? text : commandLine_ + text;
        event.Set("Param", OemToUtf8(text));
        break;
      }
      case FCTL_SETSELECTION:
      case FCTL_SETANOTHERSELECTION: {
        Panel& target = command == FCTL_SETSELECTION ? instance->panel : other;
        auto* info = static_cast<const PanelInfo*>(param);
        if (!info || !info->PanelItems) {
          result = 0;
          break;
        }
        // Selection is copied by position, item i to item i, and names are not compared. With 10
        // panel items and ItemsNumber 4 only the first four change, and a negative count changes
        // none.
        std::size_t n = std::min(target.items.size(), static_cast<std::size_t>(std::max(info->ItemsNumber, 0)));
        for (std::size_t i = 0; i < n; ++i) {
          if (info->PanelItems[i].Flags & PPIF_SELECTED)
            target.items[i].flags |= PPIF_SELECTED;
          else
            target.items[i].flags &= ~PPIF_SELECTED;
        }
        break;
      }
      case FCTL_SETVIEWMODE:
      case FCTL_SETANOTHERVIEWMODE:
        // The view mode is only logged; no panel changes.
        event.Set("Param", param ? json::Value(*static_cast<const int*>(param)) : json::Value(nullptr));
        break;
      case FCTL_SETUSERSCREEN:
        break;
      default:
        // Commands this switch does not know return 0.
        result = 0;
        break;
    }
    current_ = keep;
  }
  event.Set("result", result);
  transcript_.Add("Control", std::move(event));
  return result;
}

HANDLE Host::ServiceSaveScreen(int x1, int y1, int x2, int y2) {
  // Screen handles are consecutive ints from nextScreen_, held in screens_ until restored and
  // passed to the plug-in cast to HANDLE.
  int handle = nextScreen_++;
  screens_.insert(handle);
  json::Object event;
  event.Set("X1", x1);
  event.Set("Y1", y1);
  event.Set("X2", x2);
  event.Set("Y2", y2);
  event.Set("result", handle);
  transcript_.Add("SaveScreen", std::move(event));
  ui_.ScreenSaved();
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle));
}

void Host::ServiceRestoreScreen(HANDLE screen) {
  auto handle = static_cast<int>(reinterpret_cast<std::intptr_t>(screen));
  json::Object event;
  event.Set("hScreen", screen ? json::Value(handle) : json::Value(nullptr));
  transcript_.Add("RestoreScreen", std::move(event));
  // A null handle only redraws the whole screen.
  if (screen && screens_.erase(handle) == 0)
    Problem("RestoreScreen of a screen that is not saved");
  else if (screen)
    ui_.ScreenRestored();
}

// Clears both outputs before answering, so the plug-in never reads a stale list, and always
// returns 0.
int Host::ServiceGetDirList(const char* dir, PluginPanelItem** items, int* count) {
  if (items) *items = nullptr;
  if (count) *count = 0;
  json::Object event;
  event.Set("Dir", TextValue(dir));
  event.Set("result", 0);
  event.Set("note", "not offered by the stand-in");
  transcript_.Add("GetDirList", std::move(event));
  return 0;
}

int Host::ServiceGetPluginDirList(int pluginNumber, HANDLE plugin, const char* dir, PluginPanelItem** items,
                                  int* count) {
  if (items) *items = nullptr;
  if (count) *count = 0;
  json::Object event;
  event.Set("PluginNumber", pluginNumber);
  event.Set("hPlugin", HandleValue(plugin));
  event.Set("Dir", TextValue(dir));
  event.Set("result", 0);
  event.Set("note", "not offered by the stand-in");
  transcript_.Add("GetPluginDirList", std::move(event));
  return 0;
}

// GetDirList never hands out an array, so any non-null pointer is reported, while a null one is
// only logged.
void Host::ServiceFreeDirList(const PluginPanelItem* items) {
  json::Object event;
  event.Set("PanelItem", items ? json::Value("array") : json::Value(nullptr));
  transcript_.Add("FreeDirList", std::move(event));
  if (items) Problem("FreeDirList of an array the host did not give");
}

namespace {

// What a Viewer and an Editor call have in common.
json::Object FileWindowEvent(const char* fileName, const char* title, int x1, int y1, int x2, int y2, DWORD flags) {
  json::Object event;
  event.Set("FileName", TextValue(fileName));
  event.Set("Title", TextValue(title));
  event.Set("X1", x1);
  event.Set("Y1", y1);
  event.Set("X2", x2);
  event.Set("Y2", y2);
  event.Set("Flags", flags);
  return event;
}

}  // namespace

// Returns TRUE and shows the file only when sys::FileExists finds it; a null name gives 0. The
// rectangle and flags are only logged.
int Host::ServiceViewer(const char* fileName, const char* title, int x1, int y1, int x2, int y2, DWORD flags) {
  bool exists = fileName && sys::FileExists(fileName);
  json::Object event = FileWindowEvent(fileName, title, x1, y1, x2, y2, flags);
  event.Set("exists", exists);
  // The viewer opens an existing file; a missing one only shows an error.
  event.Set("result", exists ? kTrue : 0);
  transcript_.Add("Viewer", std::move(event));
  if (exists) ui_.ShowFile(fileName, OemToUtf8(PluginText(title)));
  return exists ? kTrue : 0;
}

// Opens nothing in ui_; the result only reflects whether the file exists.
int Host::ServiceEditor(const char* fileName, const char* title, int x1, int y1, int x2, int y2, DWORD flags,
                        int startLine, int startChar) {
  bool exists = fileName && sys::FileExists(fileName);
  json::Object event = FileWindowEvent(fileName, title, x1, y1, x2, y2, flags);
  event.Set("StartLine", startLine);
  event.Set("StartChar", startChar);
  event.Set("exists", exists);
  // 2: closed without changes; 0: could not be opened.
  int result = exists ? 2 : 0;
  event.Set("result", result);
  transcript_.Add("Editor", std::move(event));
  return result;
}

int Host::ServiceCmpName(const char* pattern, const char* name, int skipPath) {
  std::string text = PluginText(name);
  if (skipPath) {
    // With skipPath the text is cut after its last '\' or ':', so "C:\dir\a.txt" is matched as
    // "a.txt".
    std::size_t cut = text.find_last_of("\\:");
    if (cut != std::string::npos) text.erase(0, cut + 1);
  }
  // A null pattern never matches. The event logs the name as given, not the shortened text that
  // was matched.
  int result = pattern && Wildcard(pattern, text.c_str()) ? kTrue : 0;
  json::Object event;
  event.Set("Pattern", TextValue(pattern));
  event.Set("String", TextValue(name));
  event.Set("SkipPath", skipPath);
  event.Set("result", result);
  transcript_.Add("CmpName", std::move(event));
  return result;
}

}  // namespace farhost
