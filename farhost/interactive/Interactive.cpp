/*
 * Runs the interactive two-panel front end. App keeps a left and a right side, each showing a host
 * folder, the plug-in's instance panel or an information panel, and turns keys into host calls. At
 * most one plug-in instance is open; while it is, the side without it is backed by the host's
 * other panel, and Attach and Detach move folder state between that panel and the side. Run loops
 * drawing, reading a key and passing it to Handle, which in the plug-in's panel offers keys to the
 * plug-in first. RunInteractive sets up the terminal, help file and host before the loop.
 */
#include "farhost/interactive/Interactive.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include <unistd.h>

#include "farhost/Host.hpp"
#include "farhost/Native.hpp"
#include "farhost/interactive/PanelView.hpp"
#include "farhost/interactive/TerminalUI.hpp"
#include "host/FARIntf.hpp"
#include "platform/System.hpp"

namespace farhost {

namespace {

using tui::Color;
using tui::Key;
namespace vk = tui::vk;

// Missing or non-string values read as empty, so optional openInfo members can be used directly.
std::string Str(const json::Value* value) { return value && value->IsString() ? value->AsString() : ""; }

// Non-string entries become empty strings, so indexes stay aligned with the plug-in's list;
// ConfigMenu passes a menu index straight on.
std::vector<std::string> Strings(const json::Value& record, const char* key) {
  std::vector<std::string> out;
  if (const json::Value* list = record.Find(key); list && list->IsArray())
    for (const auto& v : list->AsArray()) out.push_back(v.IsString() ? v.AsString() : "");
  return out;
}

// A host-form path of this machine (POSIX: '\' separated) as a native one.
std::filesystem::path NativeOf(const std::string& hostPath) {
  // E.g. "\home\me" becomes "/home/me".
  std::string text = hostPath;
  std::replace(text.begin(), text.end(), '\\', '/');
  return std::filesystem::path(text);
}

// Adds '\' only when dir does not already end in one: "\" and "a" give "\a", "\x" and "a" give
// "\x\a"; an empty dir gives the bare name.
std::string JoinHost(const std::string& dir, const std::string& name) {
  return (dir.empty() || dir.back() == '\\') ? dir + name : dir + "\\" + name;
}

std::string LastComponent(const std::string& path) {
  std::size_t cut = path.find_last_of('\\');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Shown by F1 outside the plug-in's panel.
constexpr const char* kKeysHelp[] = {
    "farhost - the host stand-in, interactive",
    "",
    "  Tab            the other panel",
    "  arrows, PgUp, PgDn, Home, End   move",
    "  Enter          into a folder or \"..\"; on a catalogue file: open it",
    "  Ctrl+PgUp      up one folder",
    "  Ins            select / deselect",
    "  F3             view",
    "  F5             copy to the other panel",
    "  F7             make a folder",
    "  Alt+F7         find files by mask (plug-in panel)",
    "  Alt+F1/Alt+F2  disks menu for the left / right panel",
    "  F11            plug-ins menu",
    "  F9             the plug-in's configuration menu",
    "  Ctrl+L         information panel on the other side",
    "  Ctrl+R         re-read the panels",
    "  Ctrl+O         show the console output (of the command tool)",
    "  Ctrl+B         key bar modifier: none, Ctrl, Alt, Shift; the next",
    "                 function key is sent with it (for terminals that",
    "                 do not pass modifiers)",
    "  Esc then a key the key with Alt",
    "  F1             help (the plug-in's help in its panel)",
    "  F10            quit (the plug-in may refuse to close)",
    "",
    "Every other key in the plug-in's panel goes to the plug-in first",
    "(F2, Shift+F2, Shift+F3, Ctrl+Z, F8, ...).",
};

class App {
 public:
  App(Host& host, tui::TerminalUI& ui, const InteractiveOptions& options)
      : host_(host), ui_(ui), term_(ui.Term()), options_(options) {}

  int Run();

 private:
  // virtuals are shown after the real items and only on a folder side; virtualCursor counts within
  // them.
  struct Side {
    bool plugin = false;             // shows the plug-in's instance
    bool info = false;               // shows the information panel
    Panel folder;                    // the folder this side shows (or showed before the plug-in)
    int top = 0;                     // first row shown
    int virtualCursor = -1;          // on a virtual entry: its index
    std::vector<ItemCopy> virtuals;  // the plug-in's virtual entries for the folder
  };

  // ---- State ----
  bool PluginOpen() const { return instance_ > 0 && host_.InstancePanel(instance_) != nullptr; }
  Panel& PanelOf(int side);
  int Cursor(int side);
  void SetCursor(int side, int index);
  // The items the user means: the selected ones, else the current one ("..": none).
  std::vector<const ItemCopy*> Chosen(int side);

  // ---- Drawing ----
  void Draw();
  tui::PanelBox BoxOf(int side) const;

  // ---- Host actions ----
  void RefreshPlugin(bool relist);
  void RefreshFolder(int side);
  void RefreshAll();
  void OpenPluginOn(int side, int openFrom, int item);
  void OpenFileOn(int side, const std::string& path);
  // Shows a newly opened instance (0: none was opened) on a side.
  void Attach(int side, int number);
  bool ClosePlugin();
  // Back to two folder panels once the instance is closed.
  void Detach();
  void Enter(int side);
  void Up(int side);
  void Copy();
  void MakeFolder();
  void View();
  void Find();
  void ToggleInfo();
  void ConfigMenu();
  void DisksMenu(int side, bool pluginsMenu);
  void UserScreen();
  bool Handle(Key key);
  void Message(const std::string& title, const std::string& line, bool warning = true);

  Host& host_;
  tui::TerminalUI& ui_;
  tui::Terminal& term_;
  InteractiveOptions options_;
  Side sides_[2];
  int active_ = 0;
  int instance_ = 0;
  unsigned sticky_ = 0;  // modifiers for the next key (Ctrl+B)
  json::Value pluginInfo_;
  std::vector<std::string> entered_;  // folders entered in the plug-in's panel, for ".."
};

// With the plug-in open, its side uses the instance panel and the other side uses the host's other
// panel instead of its folder copy; folder serves only while no plug-in is open.
Panel& App::PanelOf(int side) {
  if (sides_[side].plugin && PluginOpen()) return *host_.InstancePanel(instance_);
  if (PluginOpen()) return host_.OtherPanel();
  return sides_[side].folder;
}

// Virtual entries are numbered after the real items: with 10 items, the second virtual entry is
// cursor 11. Otherwise current is clamped into range, giving 0 for an empty panel.
int App::Cursor(int side) {
  Panel& panel = PanelOf(side);
  if (sides_[side].virtualCursor >= 0) return static_cast<int>(panel.items.size()) + sides_[side].virtualCursor;
  return std::clamp(panel.current, 0, std::max(0, static_cast<int>(panel.items.size()) - 1));
}

void App::SetCursor(int side, int index) {
  Panel& panel = PanelOf(side);
  int real = static_cast<int>(panel.items.size());
  // Virtual entries count only on a folder side; the plug-in's own side has none.
  int total = real + static_cast<int>(sides_[side].plugin ? 0 : sides_[side].virtuals.size());
  // Clamped to the last entry, so End's huge index lands on it and an empty panel gives 0.
  index = std::clamp(index, 0, std::max(0, total - 1));
  if (index >= real) {
    sides_[side].virtualCursor = index - real;
  } else {
    sides_[side].virtualCursor = -1;
    panel.current = index;
  }
}

std::vector<const ItemCopy*> App::Chosen(int side) {
  Panel& panel = PanelOf(side);
  std::vector<const ItemCopy*> chosen;
  for (const auto& item : panel.items)
    if ((item.flags & PPIF_SELECTED) && item.Name() != "..") chosen.push_back(&item);
  // With nothing selected the current real item is used; on a virtual entry or on ".." the result
  // is empty.
  if (chosen.empty() && sides_[side].virtualCursor < 0 && !panel.items.empty()) {
    const ItemCopy& item = panel.items[static_cast<std::size_t>(Cursor(side))];
    if (item.Name() != "..") chosen.push_back(&item);
  }
  return chosen;
}

// Halves the width, giving the right side the odd column; the two bottom rows stay for the command
// line and key bar, with at least 6 rows of panel.
tui::PanelBox App::BoxOf(int side) const {
  int half = term_.Width() / 2;
  tui::PanelBox box;
  box.x = side == 0 ? 0 : half;
  box.width = side == 0 ? half : term_.Width() - half;
  box.y = 0;
  box.height = std::max(6, term_.Height() - 2);
  return box;
}

void App::Draw() {
  for (int side = 0; side < 2; ++side) {
    tui::PanelBox box = BoxOf(side);
    Side& s = sides_[side];
    if (s.info) {
      static const json::Value kNone;
      // The info panel shows the instance's openInfo, or a null value while no plug-in is open.
      tui::DrawInfoPanel(term_, box, PluginOpen() ? host_.InstancePanel(instance_)->openInfo : kNone, side == active_);
      continue;
    }
    Panel& panel = PanelOf(side);
    tui::PanelLook look;
    look.active = side == active_;
    look.cursor = Cursor(side);
    if (s.plugin && PluginOpen()) {
      look.oemNames = true;
      look.title = Str(panel.openInfo.Find("PanelTitle"));
      std::string format = Str(panel.openInfo.Find("Format"));
      std::string curDir = Str(panel.openInfo.Find("CurDir"));
      // E.g. Format "zip" and CurDir "a\b" give the bottom line "zip:a\b".
      look.bottom = format.empty() ? curDir : format + ":" + curDir;
    } else {
      look.title = panel.dir.empty() ? "\\" : panel.dir;
      look.virtuals = &s.virtuals;
    }
    int selected = 0;
    for (const auto& item : panel.items)
      if (item.flags & PPIF_SELECTED) ++selected;
    // A selection count replaces the bottom line.
    if (selected) look.bottom = std::to_string(selected) + " selected";
    int rows = box.Rows();
    if (look.cursor < s.top) s.top = look.cursor;
    // Scrolls just enough to keep the cursor in view: with 20 rows, top 0 and cursor 25, top
    // becomes 6.
    if (look.cursor >= s.top + rows) s.top = look.cursor - rows + 1;
    look.top = s.top;
    tui::DrawFilePanel(term_, box, panel, look);
  }
  // The second row from the bottom is the command line, the last the key bar.
  int y = term_.Height() - 2;
  Panel& active = PanelOf(active_);
  std::string prompt = sides_[active_].plugin && PluginOpen() ? Str(active.openInfo.Find("PanelTitle")) : active.dir;
  term_.Put(y, 0, prompt + ">", Color::CommandLine, term_.Width(), true);
  const json::Value* openInfo = sides_[active_].plugin && PluginOpen() ? &active.openInfo : nullptr;
  // The key bar gets openInfo only when the plug-in's panel is active.
  tui::DrawKeyBar(term_, y + 1, sticky_, openInfo);
  term_.Show();
}

// ---- Host actions -------------------------------------------------------------

void App::Message(const std::string& title, const std::string& line, bool warning) {
  // Goes through the same user interface as the plug-in's messages, with a single OK button.
  ui_.ShowMessage(MessageRequest{warning ? FMSG_WARNING : 0u, "", title, {line}, {"OK"}});
}

void App::RefreshPlugin(bool relist) {
  if (!PluginOpen()) return;
  host_.GetOpenPluginInfo();
  // PluginOpen is checked again because the instance may be gone after GetOpenPluginInfo.
  if (relist && PluginOpen()) host_.List(0);
}

void App::RefreshFolder(int side) {
  Side& s = sides_[side];
  // Only folder sides are read; plug-in and info sides are left alone.
  if (s.plugin || s.info) return;
  Panel& panel = PanelOf(side);
  Host::ReadFolder(panel);
  s.virtuals.clear();
  if (PluginOpen()) {
    // The plug-in's entries for this folder (destinations end in '\').
    std::string dir = panel.dir.empty() || panel.dir.back() != '\\' ? panel.dir + "\\" : panel.dir;
    s.virtuals = host_.GetVirtualFindData(dir);
  }
  // A virtual cursor past the new list falls back to the real items.
  if (s.virtualCursor >= static_cast<int>(s.virtuals.size())) s.virtualCursor = -1;
}

void App::RefreshAll() {
  RefreshPlugin(true);
  for (int side = 0; side < 2; ++side) RefreshFolder(side);
}

void App::OpenPluginOn(int side, int openFrom, int item) {
  if (PluginOpen()) {
    // Only one instance at a time: on its own side it is closed first, and a refused close keeps
    // it.
    if (!sides_[side].plugin) {
      Message("Plug-in", "The plug-in is open in the other panel already");
      return;
    }
    if (!ClosePlugin()) return;
  }
  Attach(side, host_.OpenPlugin(openFrom, item));
}

void App::OpenFileOn(int side, const std::string& path) {
  // Nothing happens while an instance is open; a zero result leaves the panels as they were.
  if (!PluginOpen()) Attach(side, host_.OpenFilePlugin(path, 131072));
}

void App::Attach(int side, int number) {
  // Zero means nothing was opened, so nothing changes.
  if (!number) return;
  instance_ = number;
  entered_.clear();
  // The other side's folder becomes the host's other panel.
  int other = 1 - side;
  host_.SetOtherPanelFile(sides_[other].folder.dir);
  // The cursor carries over, so the other panel stays where the user left it.
  host_.OtherPanel().current = sides_[other].folder.current;
  sides_[side].plugin = true;
  sides_[side].info = false;
  sides_[side].top = 0;
  sides_[side].virtualCursor = -1;
  active_ = side;
  RefreshAll();
}

bool App::ClosePlugin() {
  // The close may be refused, and then the panels stay as they are; with no instance open it only
  // detaches.
  if (PluginOpen() && !host_.Close(true)) return false;
  Detach();
  return true;
}

void App::Detach() {
  if (instance_ == 0) return;
  int pluginSide = sides_[0].plugin ? 0 : 1;
  int folderSide = 1 - pluginSide;
  // The other panel held the folder side's state while the plug-in was open, so it is copied back;
  // an info side's folder was already saved by ToggleInfo.
  if (!sides_[folderSide].info) sides_[folderSide].folder = host_.OtherPanel();
  sides_[pluginSide].plugin = false;
  sides_[pluginSide].virtualCursor = -1;
  instance_ = 0;
  for (int side = 0; side < 2; ++side) {
    sides_[side].virtuals.clear();
    sides_[side].virtualCursor = -1;
    // Information panels are dropped along with the instance.
    sides_[side].info = false;
    RefreshFolder(side);
  }
}

void App::Enter(int side) {
  Side& s = sides_[side];
  Panel& panel = PanelOf(side);
  // Nothing happens on a virtual entry or in an empty panel.
  if (s.virtualCursor >= 0 || panel.items.empty()) return;
  // Copied by value, since refreshing replaces the panel's items.
  const ItemCopy item = panel.items[static_cast<std::size_t>(Cursor(side))];
  if (item.Name() == "..") {
    Up(side);
    return;
  }
  if (s.plugin) {
    if (!tui::IsFolderItem(item)) return;
    if (host_.SetDirectory(OemToUtf8(item.Name()), 0)) {
      // entered_ keeps the OEM name, which Up later compares with the parent's item names.
      entered_.push_back(item.Name());
      RefreshPlugin(true);
      // The new folder starts at its first item.
      if (PluginOpen()) host_.InstancePanel(instance_)->current = 0;
      s.top = 0;
    }
    return;
  }
  std::string path = JoinHost(panel.dir, item.Name());
  if (tui::IsFolderItem(item)) {
    panel.dir = path;
    panel.current = 0;
    s.top = 0;
    RefreshFolder(side);
  } else if (!PluginOpen()) {
    OpenFileOn(side, path);
  }
}

void App::Up(int side) {
  Side& s = sides_[side];
  Panel& panel = PanelOf(side);
  if (s.plugin) {
    // ".." at the plug-in's top closes its panel.
    if (!host_.SetDirectory("..", 0)) {
      ClosePlugin();
      return;
    }
    // The folder just left gets the cursor in the parent's list when it is found there.
    std::string left = entered_.empty() ? "" : entered_.back();
    if (!entered_.empty()) entered_.pop_back();
    RefreshPlugin(true);
    if (!PluginOpen()) return;
    Panel& now = *host_.InstancePanel(instance_);
    for (std::size_t i = 0; i < now.items.size(); ++i)
      if (now.items[i].Name() == left) now.current = static_cast<int>(i);
    return;
  }
  if (panel.dir.empty() || panel.dir == "\\") return;
  std::string left = LastComponent(panel.dir);
  std::size_t cut = panel.dir.find_last_of('\\');
  // E.g. "\a\b" becomes "\a", "\a" becomes "\", and a path without '\' also becomes "\".
  panel.dir = cut == 0 || cut == std::string::npos ? "\\" : panel.dir.substr(0, cut);
  RefreshFolder(side);
  for (std::size_t i = 0; i < panel.items.size(); ++i)
    if (panel.items[i].Name() == left) panel.current = static_cast<int>(i);
}

void App::Copy() {
  int from = active_, to = 1 - active_;
  // Nothing is copied into an information panel.
  if (sides_[to].info) return;
  std::vector<const ItemCopy*> chosen = Chosen(from);
  if (chosen.empty()) return;
  Panel& source = PanelOf(from);
  Panel& target = PanelOf(to);
  auto clearSelection = [&] {
    for (auto& item : source.items) item.flags &= ~PPIF_SELECTED;
  };
  const json::Value* flags = source.openInfo.Find("Flags");
  // A folder side always has real names; a plug-in side has them only with OPIF_REALNAMES in its
  // openInfo Flags.
  bool realNames = !sides_[from].plugin || ((flags ? flags->AsInt().value_or(0) : 0) & OPIF_REALNAMES);
  if (sides_[from].plugin && !realNames) {
    std::vector<std::string> names;
    for (const ItemCopy* item : chosen) names.push_back(OemToUtf8(item->Name()));
    // Without real names the plug-in writes the files into the target folder itself; the selection
    // clears only when GetFiles returns 1.
    if (host_.GetFiles(names, target.dir, false, 0) == 1) clearSelection();
    RefreshAll();
    return;
  }
  if (sides_[to].plugin) {
    std::vector<std::string> names;
    for (const ItemCopy* item : chosen) names.push_back(item->Name());
    // Into the plug-in's panel, PutFiles gets the source folder and bare names; the selection
    // clears only on a result of 1.
    if (host_.PutFiles(source.dir, names, false, 0) == 1) clearSelection();
    RefreshAll();
    return;
  }
  // Real files (a folder panel, or a plug-in panel with real names): the
  // host copies them itself.
  std::vector<std::string> paths;
  for (const ItemCopy* item : chosen)
    paths.push_back(sides_[from].plugin ? item->Name() : JoinHost(source.dir, item->Name()));
  auto answer = ui_.AskLine("Copy", "Copy " + std::to_string(paths.size()) + " item(s) to", target.dir, "farhost-copy");
  if (!answer) return;
  for (const auto& path : paths) {
    std::error_code ec;
    auto src = NativeOf(path);
    // Copies recursively and overwriting into the folder the user typed; the first error stops the
    // rest.
    std::filesystem::copy(src, NativeOf(*answer) / src.filename(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          ec);
    if (ec) {
      Message("Copy", "Cannot copy " + path + ": " + ec.message());
      break;
    }
  }
  // The selection is cleared even after an error.
  clearSelection();
  RefreshAll();
}

void App::MakeFolder() {
  if (sides_[active_].plugin) {
    // In the plug-in's panel the name is passed empty and the plug-in handles the rest; a result
    // of 1 relists.
    if (host_.MakeDirectory("", 0) == 1) RefreshPlugin(true);
    return;
  }
  Panel& panel = PanelOf(active_);
  auto name = ui_.AskLine("Make folder", "Create the folder", "", "farhost-mkdir");
  // Esc or an empty name does nothing.
  if (!name || name->empty()) return;
  if (!sys::CreateDirectory(JoinHost(panel.dir, *name))) Message("Make folder", "Cannot create the folder " + *name);
  RefreshFolder(active_);
  for (std::size_t i = 0; i < panel.items.size(); ++i)
    if (panel.items[i].Name() == *name) panel.current = static_cast<int>(i);
}

void App::View() {
  Side& s = sides_[active_];
  Panel& panel = PanelOf(active_);
  if (s.virtualCursor >= 0) {
    const ItemCopy& item = s.virtuals[static_cast<std::size_t>(s.virtualCursor)];
    // A virtual entry has no file yet, so only a note is shown.
    Message("View", tui::ItemName(item, true) + ": queued by the plug-in, not here yet", false);
    return;
  }
  if (panel.items.empty()) return;
  const ItemCopy item = panel.items[static_cast<std::size_t>(Cursor(active_))];
  if (tui::IsFolderItem(item)) return;
  if (!s.plugin) {
    // The host path serves both as the file and as the viewer's title.
    ui_.ShowFile(JoinHost(panel.dir, item.Name()), JoinHost(panel.dir, item.Name()));
    return;
  }
  bool realNames =
      (panel.openInfo.Find("Flags") ? panel.openInfo.Find("Flags")->AsInt().value_or(0) : 0) & OPIF_REALNAMES;
  if (realNames) {
    ui_.ShowFile(item.Name(), OemToUtf8(item.Name()));
    return;
  }
  // A plug-in's file is fetched into a temporary folder for the viewer.
  std::error_code ec;
  // One folder per process id; it is removed after viewing whether or not the fetch worked.
  auto temp = std::filesystem::temp_directory_path(ec) / ("farhost-view-" + std::to_string(::getpid()));
  std::filesystem::create_directories(temp, ec);
  std::string dest = HostPathOf(temp.string());
  // OPM_VIEW tells the plug-in the file is fetched for viewing; the viewer opens only when the
  // file arrived.
  if (host_.GetFiles({OemToUtf8(item.Name())}, dest, false, OPM_VIEW) == 1) {
    std::string file = JoinHost(dest, item.Name());
    if (sys::FileExists(file)) ui_.ShowFile(file, OemToUtf8(item.Name()));
  }
  std::filesystem::remove_all(temp, ec);
}

void App::Find() {
  if (!sides_[active_].plugin || !PluginOpen()) {
    Message("Find", "Find works in the plug-in's panel");
    return;
  }
  auto mask = ui_.AskLine("Find file", "A file mask", "*", "farhost-find");
  if (!mask) return;
  // An empty mask means "*".
  if (mask->empty()) *mask = "*";
  std::string oemMask = Utf8ToOem(*mask);
  Panel& start = *host_.InstancePanel(instance_);
  // Remembers the current item's name so the cursor can return to it after the walk changes
  // folders.
  std::string keepCurrent = start.items.empty() ? "" : start.items[static_cast<std::size_t>(Cursor(active_))].Name();
  std::vector<std::string> hits;
  int folders = 0;
  // Walks the plug-in's folders depth first: it lists the current folder, matches each name with
  // the host's name comparison, then enters each subfolder and returns with "..".
  std::function<void(const std::string&, int)> walk = [&](const std::string& prefix, int depth) {
    host_.List(OPM_FIND);
    if (!PluginOpen()) return;
    ++folders;
    ui_.ShowNote("Find file", "Searching " + (prefix.empty() ? std::string("\\") : prefix) + "  (" +
                                  std::to_string(hits.size()) + " found)");
    // Copied, since entering a subfolder replaces the instance's items.
    std::vector<ItemCopy> items = host_.InstancePanel(instance_)->items;
    for (const auto& item : items) {
      if (item.Name() == "..") continue;
      std::string name = tui::ItemName(item, true);
      if (host_.ServiceCmpName(oemMask.c_str(), item.Name().c_str(), 1)) hits.push_back(prefix + name);
    }
    // At depth 33 a folder's items are still matched, but its subfolders are not entered.
    if (depth > 32) return;
    for (const auto& item : items) {
      if (item.Name() == ".." || !tui::IsFolderItem(item)) continue;
      if (!host_.SetDirectory(OemToUtf8(item.Name()), OPM_FIND)) continue;
      walk(prefix + tui::ItemName(item, true) + "\\", depth + 1);
      host_.SetDirectory("..", OPM_FIND);
    }
  };
  walk("", 0);
  RefreshPlugin(true);
  if (PluginOpen()) {
    Panel& panel = *host_.InstancePanel(instance_);
    for (std::size_t i = 0; i < panel.items.size(); ++i)
      if (panel.items[i].Name() == keepCurrent) panel.current = static_cast<int>(i);
  }
  MenuRequest menu{
      0, "Find: " + *mask, std::to_string(hits.size()) + " found in " + std::to_string(folders) + " folders", "", {}};
  for (const auto& hit : hits) menu.items.push_back({hit, false, false, false});
  if (hits.empty()) menu.items.push_back({"(nothing found)", false, false, false});
  // The hits are only shown; the menu's answer is not used.
  ui_.ShowMenu(menu);
}

void App::ToggleInfo() {
  int other = 1 - active_;
  Side& s = sides_[other];
  // The plug-in's own side cannot become an information panel.
  if (s.plugin) return;
  if (!s.info) {
    if (PluginOpen()) {
      // The folder side's state lives in the host's other panel while the plug-in is open, so it
      // is saved before that panel becomes an info panel.
      s.folder = host_.OtherPanel();
      host_.SetOtherPanelKind(Panel::Kind::Info);
      // Rereads openInfo without relisting, so the info panel shows current data.
      RefreshPlugin(false);
    }
    s.info = true;
  } else {
    s.info = false;
    if (PluginOpen()) {
      // The saved folder and cursor go back into the host's other panel.
      host_.SetOtherPanelFile(s.folder.dir);
      host_.OtherPanel().current = s.folder.current;
    }
    RefreshFolder(other);
  }
}

void App::ConfigMenu() {
  pluginInfo_ = host_.GetPluginInfo();
  std::vector<std::string> items = Strings(pluginInfo_, "PluginConfigStrings");
  if (items.empty()) {
    Message("Plug-ins configuration", "The plug-in has no configuration items");
    return;
  }
  MenuRequest menu{0, "Plugins configuration", "", "", {}};
  for (const auto& item : items) menu.items.push_back({item, false, false, false});
  UserAnswer answer = ui_.ShowMenu(menu);
  // Esc (-1) ends it; otherwise the menu index is passed on as the configuration item number.
  if (answer.result < 0) return;
  host_.Configure(answer.result);
  RefreshAll();
}

void App::DisksMenu(int side, bool pluginsMenu) {
  pluginInfo_ = host_.GetPluginInfo();
  std::vector<std::string> entries = Strings(pluginInfo_, pluginsMenu ? "PluginMenuStrings" : "DiskMenuStrings");
  MenuRequest menu{0, pluginsMenu ? "Plugin commands" : (side == 0 ? "Left disk" : "Right disk"), "", "", {}};
  std::vector<std::string> folders;
  if (!pluginsMenu) {
    // The disks menu starts with the side's folder and the root, followed by a separator when the
    // plug-in has entries.
    folders.push_back(sides_[side].folder.dir.empty() ? "\\" : sides_[side].folder.dir);
    folders.push_back("\\");
    for (const auto& f : folders) menu.items.push_back({"Folder  " + f, false, false, false});
    if (!entries.empty()) menu.items.push_back({"", false, false, true});
  }
  for (const auto& e : entries) menu.items.push_back({e, false, false, false});
  if (menu.items.empty()) {
    Message("Plug-ins", "The plug-in offers no menu items");
    return;
  }
  // The cursor starts on the plug-in's first entry.
  if (!entries.empty()) menu.items[menu.items.size() - entries.size()].selected = true;
  UserAnswer answer = ui_.ShowMenu(menu);
  if (answer.result < 0) return;
  int index = answer.result;
  if (!pluginsMenu && index < static_cast<int>(folders.size())) {
    // Choosing a folder closes the plug-in on that side first; a refused close cancels the choice.
    if (sides_[side].plugin && !ClosePlugin()) return;
    sides_[side].info = false;
    PanelOf(side).dir = folders[static_cast<std::size_t>(index)];
    RefreshFolder(side);
    active_ = side;
    return;
  }
  // The plug-in's item number skips the folders and the separator: with two folders, menu index 3
  // is the plug-in's item 0.
  int item = pluginsMenu ? index : index - static_cast<int>(folders.size()) - 1;
  OpenPluginOn(side, pluginsMenu ? OPEN_PLUGINSMENU : OPEN_DISKMENU, item);
}

// Hands the terminal back to the console until Enter or end of input, then resumes drawing.
void App::UserScreen() {
  term_.Suspend();
  std::fputs("\n[farhost: press Enter to return to the panels]", stdout);
  std::fflush(stdout);
  int c;
  while ((c = std::getchar()) != '\n' && c != EOF) {
  }
  term_.Resume();
}

// ---- Keys ---------------------------------------------------------------------

bool App::Handle(Key key) {
  if (key.Is('B', PKF_CONTROL)) {
    // Ctrl+B cycles none, Ctrl, Alt, Shift and back to none.
    sticky_ = sticky_ == 0 ? PKF_CONTROL : sticky_ == PKF_CONTROL ? PKF_ALT : sticky_ == PKF_ALT ? PKF_SHIFT : 0;
    return true;
  }
  // The sticky modifier applies only to the next key with a virtual key code, then clears.
  if (sticky_ && key.vk) {
    key.state |= sticky_;
    sticky_ = 0;
  }
  Side& s = sides_[active_];
  // The plug-in's panel offers every key to the plug-in first.
  if (s.plugin && PluginOpen() && key.vk && !key.Is(vk::Tab)) {
    // A key the plug-in handled rereads openInfo and the folders, but not the plug-in's list.
    if (host_.ProcessKey(key.vk, key.state)) {
      RefreshPlugin(false);
      for (int side = 0; side < 2; ++side) RefreshFolder(side);
      return true;
    }
  }
  // In an information panel only Tab, Ctrl+L and F10 act; F10 returns false and ends the loop
  // directly.
  if (s.info) {
    if (key.Is(vk::Tab)) active_ = 1 - active_;
    if (key.Is('L', PKF_CONTROL)) {
      // Switches sides first, since ToggleInfo acts on the side opposite the active one.
      active_ = 1 - active_;
      ToggleInfo();
    }
    return !key.Is(vk::F(10));
  }
  Panel& panel = PanelOf(active_);
  int rows = BoxOf(active_).Rows();
  int cursor = Cursor(active_);
  // clang-format off
  if (key.Is(vk::Tab)) active_ = 1 - active_;
  else if (key.Is(vk::Down)) SetCursor(active_, cursor + 1);
  else if (key.Is(vk::Up)) SetCursor(active_, cursor - 1);
  else if (key.Is(vk::PgDn)) SetCursor(active_, cursor + rows);
  else if (key.Is(vk::PgUp)) SetCursor(active_, cursor - rows);
  else if (key.Is(vk::Home)) SetCursor(active_, 0);
  else if (key.Is(vk::End)) SetCursor(active_, 1 << 30);
  else if (key.Is(vk::Enter) || key.Is(vk::PgDn, PKF_CONTROL)) Enter(active_);
  else if (key.Is(vk::PgUp, PKF_CONTROL)) Up(active_);
  // clang-format on
  else if (key.Is(vk::Ins) || key.Is(vk::Space, PKF_SHIFT)) {
    // Ins flips the selection of the current real item, never "..", and moves down one.
    if (s.virtualCursor < 0 && !panel.items.empty()) {
      ItemCopy& item = panel.items[static_cast<std::size_t>(cursor)];
      if (item.Name() != "..") item.flags ^= PPIF_SELECTED;
      SetCursor(active_, cursor + 1);
    }
    // clang-format off
  } else if (key.Is(vk::F(5))) Copy();
  else if (key.Is(vk::F(7))) MakeFolder();
  else if (key.Is(vk::F(3))) View();
  else if (key.Is(vk::F(7), PKF_ALT)) Find();
  else if (key.Is('L', PKF_CONTROL)) ToggleInfo();
  else if (key.Is('R', PKF_CONTROL)) RefreshAll();
  else if (key.Is('O', PKF_CONTROL)) UserScreen();
  else if (key.Is(vk::F(9))) ConfigMenu();
  else if (key.Is(vk::F(1), PKF_ALT)) DisksMenu(0, false);
  else if (key.Is(vk::F(2), PKF_ALT)) DisksMenu(1, false);
  else if (key.Is(vk::F(11))) DisksMenu(active_, true);
  // clang-format on
  else if (key.Is(vk::F(1))) {
    if (s.plugin && PluginOpen())
      ui_.ShowHelp("Contents");
    else
      ui_.ShowText("farhost keys", std::vector<std::string>(std::begin(kKeysHelp), std::end(kKeysHelp)));
  } else if (key.Is(vk::F(10))) {
    // F10 quits only when the plug-in, if any, lets itself be closed.
    return !ClosePlugin();
  }
  return true;
}

int App::Run() {
  std::string cwd = HostPathOf(std::filesystem::current_path().string());
  // A side without its own folder option starts in the current directory.
  sides_[0].folder.dir = options_.leftDir.empty() ? cwd : HostPathOf(options_.leftDir);
  sides_[1].folder.dir = options_.rightDir.empty() ? cwd : HostPathOf(options_.rightDir);
  for (int side = 0; side < 2; ++side) RefreshFolder(side);
  // Draw is registered as the background of the user interface's boxes.
  ui_.SetBackground([this] { Draw(); });
  if (options_.leftPlugin) {
    pluginInfo_ = host_.GetPluginInfo();
    // With leftPlugin the plug-in opens on the left through disk menu entry 0.
    OpenPluginOn(0, OPEN_DISKMENU, 0);
  }
  while (true) {
    // The plug-in may have closed its own panel (FCTL_CLOSEPLUGIN).
    if (instance_ && !PluginOpen()) Detach();
    Draw();
    Key key = term_.ReadKey();
    // A resize only redraws.
    if (key.resize) continue;
    if (!Handle(key)) break;
  }
  return 0;
}

}  // namespace

int RunInteractive(const HostConfig& config, Transcript& transcript, const InteractiveOptions& options) {
  tui::Terminal terminal;
  tui::TerminalUI ui(terminal);
  // The help file is looked up beside the plug-in module for the configured language before the
  // host is created.
  ui.SetHelp(tui::HelpFile::Find(std::filesystem::path(config.modulePath).parent_path().string(), config.language));
  Host host(config, transcript, ui);
  // The host loads the plug-in before the panels start.
  host.Load();
  App app(host, ui, options);
  return app.Run();
}

}  // namespace farhost
