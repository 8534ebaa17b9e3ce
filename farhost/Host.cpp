#include "farhost/Host.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "farhost/Keys.hpp"
#include "farhost/Native.hpp"
#include "lang/LanguageFile.hpp"

namespace farhost {

// ---- The services as plain functions -------------------------------------------

namespace {

Host* g_host = nullptr;

int WINAPI SvcMenu(int pluginNumber, int x, int y, int maxHeight, unsigned int flags, const char* title,
                   const char* bottom, const char* helpTopic, const int* breakKeys, int* breakCode,
                   const FarMenuItem* items, int itemsNumber) {
  return g_host->ServiceMenu(pluginNumber, x, y, maxHeight, flags, title, bottom, helpTopic, breakKeys, breakCode,
                             items, itemsNumber);
}
int WINAPI SvcDialog(int pluginNumber, int x1, int y1, int x2, int y2, const char* helpTopic, FarDialogItem* items,
                     int itemsNumber) {
  return g_host->ServiceDialog(pluginNumber, x1, y1, x2, y2, helpTopic, items, itemsNumber);
}
int WINAPI SvcMessage(int pluginNumber, unsigned int flags, const char* helpTopic, const char* const* items,
                      int itemsNumber, int buttonsNumber) {
  return g_host->ServiceMessage(pluginNumber, flags, helpTopic, items, itemsNumber, buttonsNumber);
}
const char* WINAPI SvcGetMsg(int pluginNumber, int msgId) { return g_host->ServiceGetMsg(pluginNumber, msgId); }
int WINAPI SvcControl(HANDLE plugin, int command, void* param) {
  return g_host->ServiceControl(plugin, command, param);
}
HANDLE WINAPI SvcSaveScreen(int x1, int y1, int x2, int y2) { return g_host->ServiceSaveScreen(x1, y1, x2, y2); }
void WINAPI SvcRestoreScreen(HANDLE screen) { g_host->ServiceRestoreScreen(screen); }
int WINAPI SvcGetDirList(const char* dir, PluginPanelItem** items, int* count) {
  return g_host->ServiceGetDirList(dir, items, count);
}
int WINAPI SvcGetPluginDirList(int pluginNumber, HANDLE plugin, const char* dir, PluginPanelItem** items,
                               int* count) {
  return g_host->ServiceGetPluginDirList(pluginNumber, plugin, dir, items, count);
}
void WINAPI SvcFreeDirList(const PluginPanelItem* items) { g_host->ServiceFreeDirList(items); }
int WINAPI SvcViewer(const char* fileName, const char* title, int x1, int y1, int x2, int y2, DWORD flags) {
  return g_host->ServiceViewer(fileName, title, x1, y1, x2, y2, flags);
}
int WINAPI SvcEditor(const char* fileName, const char* title, int x1, int y1, int x2, int y2, DWORD flags,
                     int startLine, int startChar) {
  return g_host->ServiceEditor(fileName, title, x1, y1, x2, y2, flags, startLine, startChar);
}
int WINAPI SvcCmpName(const char* pattern, const char* name, int skipPath) {
  return g_host->ServiceCmpName(pattern, name, skipPath);
}

constexpr int kTrue = 1;  // the host's own TRUE in service results

std::string Text(const char* oem) { return oem ? std::string(oem) : std::string(); }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsFolder(const ItemCopy& item) { return (item.findData.dwFileAttributes & sys::kAttrDirectory) != 0; }

// The host's panel order: folders first, then by name ignoring case.
void SortLikePanel(std::vector<ItemCopy>& items) {
  std::stable_sort(items.begin(), items.end(), [](const ItemCopy& a, const ItemCopy& b) {
    if (IsFolder(a) != IsFolder(b)) return IsFolder(a);
    std::string x = a.Name(), y = b.Name();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
      return std::tolower(static_cast<unsigned char>(p)) < std::tolower(static_cast<unsigned char>(q));
    });
  });
}

const char* CommandName(int command) {
  static const char* const kNames[] = {
      "FCTL_CLOSEPLUGIN",       "FCTL_GETPANELINFO",       "FCTL_GETANOTHERPANELINFO",  "FCTL_UPDATEPANEL",
      "FCTL_UPDATEANOTHERPANEL", "FCTL_REDRAWPANEL",       "FCTL_REDRAWANOTHERPANEL",   "FCTL_SETANOTHERPANELDIR",
      "FCTL_GETCMDLINE",        "FCTL_SETCMDLINE",         "FCTL_SETSELECTION",         "FCTL_SETANOTHERSELECTION",
      "FCTL_SETVIEWMODE",       "FCTL_SETANOTHERVIEWMODE", "FCTL_INSERTCMDLINE",        "FCTL_SETUSERSCREEN",
  };
  if (command >= 0 && command < static_cast<int>(std::size(kNames))) return kNames[command];
  return "unknown";
}

const char* PanelKindName(Panel::Kind kind) {
  switch (kind) {
    case Panel::Kind::Plugin: return "plugin";
    case Panel::Kind::File: return "file";
    case Panel::Kind::Tree: return "tree";
    case Panel::Kind::QuickView: return "qview";
    case Panel::Kind::Info: return "info";
  }
  return "?";
}

int PanelType(Panel::Kind kind) {
  switch (kind) {
    case Panel::Kind::Tree: return PTYPE_TREEPANEL;
    case Panel::Kind::QuickView: return PTYPE_QVIEWPANEL;
    case Panel::Kind::Info: return PTYPE_INFOPANEL;
    default: return PTYPE_FILEPANEL;
  }
}

// Wildcards of the host's CmpName: '*' any run, '?' one character, ignoring case.
bool Wildcard(const char* pattern, const char* name) {
  const char* star = nullptr;
  const char* resume = nullptr;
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

// ---- Life -------------------------------------------------------------------------

Host::Host(HostConfig config, Transcript& transcript, UserInterface& ui)
    : config_(std::move(config)), transcript_(transcript), ui_(ui) {
  g_host = this;
}

Host::~Host() {
  if (Loaded()) Unload();
  if (g_host == this) g_host = nullptr;
}

void Host::LoadLanguage(json::Object& event) {
  namespace fs = std::filesystem;
  messages_.clear();
  fs::path folder = fs::path(config_.modulePath).parent_path();
  if (folder.empty()) folder = ".";
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string ext = it->path().extension().string();
    if (SameIgnoringCase(ext, ".lng")) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  // The chosen language, else English, else the first file: as the host does.
  std::optional<lngfile::LanguageFile> chosen;
  fs::path chosenPath;
  int rank = 3;
  for (const auto& file : files) {
    std::string error;
    auto parsed = lngfile::LoadLanguageFile(file.string(), &error);
    if (!parsed) {
      Problem("language file " + file.filename().string() + " is not readable: " + error);
      continue;
    }
    int r = SameIgnoringCase(parsed->language, config_.language) ? 0 : SameIgnoringCase(parsed->language, "English") ? 1 : 2;
    if (r < rank) {
      rank = r;
      chosen = std::move(parsed);
      chosenPath = file;
    }
  }
  if (chosen) {
    messages_ = std::move(chosen->entries);
    event.Set("language", OemToUtf8(chosen->language));
    event.Set("languageFile", chosenPath.filename().string());
  } else {
    event.Set("language", nullptr);
    event.Set("languageFile", nullptr);
  }
  event.Set("messages", messages_.size());
}

void Host::Load() {
  if (Loaded()) throw HostError("the module is loaded already");
  std::string error;
  auto library = sys::Library::Load(config_.modulePath, &error);
  if (!library) throw HostError("cannot load " + config_.modulePath + ": " + error);
  library_ = std::move(library);
  g_host = this;

  json::Array present, missing;
  auto resolve = [&](auto& slot, const char* name) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(library_->Symbol(name));
    (slot ? present : missing).push_back(name);
  };
  resolve(exports_.SetStartupInfo, "SetStartupInfo");
  resolve(exports_.OpenPlugin, "OpenPlugin");
  resolve(exports_.OpenFilePlugin, "OpenFilePlugin");
  resolve(exports_.ClosePlugin, "ClosePlugin");
  resolve(exports_.GetPluginInfo, "GetPluginInfo");
  resolve(exports_.GetOpenPluginInfo, "GetOpenPluginInfo");
  resolve(exports_.SetDirectory, "SetDirectory");
  resolve(exports_.GetFindData, "GetFindData");
  resolve(exports_.FreeFindData, "FreeFindData");
  resolve(exports_.ProcessEvent, "ProcessEvent");
  resolve(exports_.ProcessKey, "ProcessKey");
  resolve(exports_.Configure, "Configure");
  resolve(exports_.PutFiles, "PutFiles");
  resolve(exports_.GetFiles, "GetFiles");
  resolve(exports_.GetVirtualFindData, "GetVirtualFindData");
  resolve(exports_.FreeVirtualFindData, "FreeVirtualFindData");
  resolve(exports_.MakeDirectory, "MakeDirectory");

  std::string modulePathText = HostPathOf(config_.modulePath);
  std::string modulePath = ScenarioPath(modulePathText);
  json::Object event;
  event.Set("module", modulePathText);
  event.Set("exports", std::move(present));
  event.Set("missing", std::move(missing));
  LoadLanguage(event);
  transcript_.Add("load", std::move(event));

  std::memset(&startup_, 0, sizeof startup_);
  startup_.StructSize = sizeof startup_;
  CopyToField(startup_.ModuleName, modulePath);
  startup_.ModuleNumber = config_.moduleNumber;
  startup_.RootKey = config_.rootKey.c_str();
  startup_.Menu = SvcMenu;
  startup_.Dialog = SvcDialog;
  startup_.Message = SvcMessage;
  startup_.GetMsg = SvcGetMsg;
  startup_.Control = SvcControl;
  startup_.SaveScreen = SvcSaveScreen;
  startup_.RestoreScreen = SvcRestoreScreen;
  startup_.GetDirList = SvcGetDirList;
  startup_.GetPluginDirList = SvcGetPluginDirList;
  startup_.FreeDirList = SvcFreeDirList;
  startup_.Viewer = SvcViewer;
  startup_.Editor = SvcEditor;
  startup_.CmpName = SvcCmpName;

  json::Object args;
  args.Set("StructSize", startup_.StructSize);
  args.Set("ModuleName", modulePathText);
  args.Set("ModuleNumber", startup_.ModuleNumber);
  args.Set("RootKey", config_.rootKey);
  if (!Require(reinterpret_cast<void*>(exports_.SetStartupInfo), "SetStartupInfo", args)) return;
  // The plug-in keeps its own copy; ours stays as it was handed over.
  PluginStartupInfo handed = startup_;
  Call("SetStartupInfo", [&] { exports_.SetStartupInfo(&handed); });
  transcript_.Add("SetStartupInfo", std::move(args));
  FinishOuterCall();
}

void Host::Unload() {
  if (!Loaded()) throw HostError("the module is not loaded");
  for (auto& instance : instances_) {
    if (!instance->open) continue;
    current_ = instance->number;
    Close(false);
  }
  library_.reset();
  exports_ = Exports{};
  instances_.clear();
  current_ = 0;
  messages_.clear();
  transcript_.Add("unload", {});
}

// ---- Bookkeeping -------------------------------------------------------------------

void Host::Problem(const std::string& text) {
  json::Object event;
  event.Set("text", text);
  transcript_.Add("problem", std::move(event));
}

bool Host::Require(void* exportFn, const char* name, json::Object args) {
  if (exportFn) return true;
  args.Set("absent", true);
  transcript_.Add(name, std::move(args));
  return false;
}

int Host::AddInstance(HANDLE handle) {
  if (ByHandle(handle)) Problem("the plug-in returned the handle of an instance that is still open");
  auto instance = std::make_unique<Instance>();
  instance->number = static_cast<int>(instances_.size()) + 1;
  instance->handle = handle;
  instance->panel.kind = Panel::Kind::Plugin;
  instance->panel.instance = instance->number;
  instances_.push_back(std::move(instance));
  current_ = instances_.back()->number;
  return current_;
}

Host::Instance* Host::ByHandle(HANDLE handle) {
  for (auto it = instances_.rbegin(); it != instances_.rend(); ++it)
    if ((*it)->open && (*it)->handle == handle) return it->get();
  return nullptr;
}

json::Value Host::HandleValue(HANDLE handle) {
  if (handle == kInvalidHandle) return -1;
  if (Instance* instance = ByHandle(handle)) return instance->number;
  return nullptr;
}

Host::Instance& Host::Current(const char* what) {
  if (!Loaded()) throw HostError(std::string("'") + what + "' needs the module loaded");
  if (current_ <= 0 || current_ > static_cast<int>(instances_.size()) || !instances_[current_ - 1]->open)
    throw HostError(std::string("'") + what + "' needs an open instance (open or openfile first)");
  return *instances_[current_ - 1];
}

void Host::FinishOuterCall() {
  if (outerCalls_ != 0) return;
  if (!screens_.empty()) {
    std::string handles;
    for (int s : screens_) handles += (handles.empty() ? "" : ", ") + std::to_string(s);
    Problem("screens saved and not restored: " + handles);
    screens_.clear();
  }
  for (auto& instance : instances_) {
    if (instance->open && instance->closeRequested) {
      instance->closeRequested = false;
      int keep = current_;
      current_ = instance->number;
      Close(false);
      current_ = keep;
    }
  }
}

// ---- Export calls -------------------------------------------------------------------

void Host::GetPluginInfo() {
  if (!Loaded()) throw HostError("'info' needs the module loaded");
  if (!Require(reinterpret_cast<void*>(exports_.GetPluginInfo), "GetPluginInfo", {})) return;
  PluginInfo info;
  std::memset(&info, 0, sizeof info);
  Call("GetPluginInfo", [&] { exports_.GetPluginInfo(&info); });
  transcript_.Add("GetPluginInfo", PluginInfoJson(info).AsObject());
  FinishOuterCall();
}

int Host::OpenPlugin(int openFrom, int item) {
  if (!Loaded()) throw HostError("'open' needs the module loaded");
  json::Object event;
  event.Set("OpenFrom", openFrom);
  event.Set("Item", item);
  if (!Require(reinterpret_cast<void*>(exports_.OpenPlugin), "OpenPlugin", event)) return 0;
  ++opening_;
  HANDLE handle = Call("OpenPlugin", [&] { return exports_.OpenPlugin(openFrom, item); });
  --opening_;
  int number = handle == kInvalidHandle ? 0 : AddInstance(handle);
  event.Set("result", number ? number : -1);
  transcript_.Add("OpenPlugin", std::move(event));
  FinishOuterCall();
  return number;
}

int Host::OpenFilePlugin(const std::string& path, std::size_t maxBytes) {
  if (!Loaded()) throw HostError("'openfile' needs the module loaded");
  std::string name = ScenarioPath(path);
  json::Object event;
  event.Set("Name", path);
  if (!Require(reinterpret_cast<void*>(exports_.OpenFilePlugin), "OpenFilePlugin", event)) return 0;
  auto data = sys::ReadSharedFilePrefix(name, maxBytes);
  if (!data) throw HostError("cannot read " + path);
  // Exactly as many bytes as were read, so that reading past them is caught.
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[data->size()]);
  std::memcpy(buffer.get(), data->data(), data->size());
  char nameBuffer[NM];
  CopyToField(nameBuffer, name);
  int size = static_cast<int>(data->size());
  ++opening_;
  HANDLE handle = Call("OpenFilePlugin", [&] { return exports_.OpenFilePlugin(nameBuffer, buffer.get(), size); });
  --opening_;
  int number = handle == kInvalidHandle ? 0 : AddInstance(handle);
  event.Set("DataSize", size);
  event.Set("result", number ? number : -1);
  transcript_.Add("OpenFilePlugin", std::move(event));
  FinishOuterCall();
  return number;
}

void Host::SetDirectory(const std::string& dir, int opMode) {
  Instance& instance = Current("cd");
  json::Object event;
  event.Set("hPlugin", instance.number);
  event.Set("Dir", dir);
  event.Set("OpMode", opMode);
  if (!Require(reinterpret_cast<void*>(exports_.SetDirectory), "SetDirectory", event)) return;
  std::string oem = Utf8ToOem(dir);
  int result = Call("SetDirectory", [&] { return exports_.SetDirectory(instance.handle, oem.c_str(), opMode); });
  event.Set("result", result);
  transcript_.Add("SetDirectory", std::move(event));
  FinishOuterCall();
}

void Host::CallGetOpenPluginInfo(Instance& instance) {
  json::Object event;
  event.Set("hPlugin", instance.number);
  if (!Require(reinterpret_cast<void*>(exports_.GetOpenPluginInfo), "GetOpenPluginInfo", event)) return;
  OpenPluginInfo info;
  std::memset(&info, 0, sizeof info);
  info.StructSize = sizeof info;
  Call("GetOpenPluginInfo", [&] { exports_.GetOpenPluginInfo(instance.handle, &info); });
  // Copied at once: the texts belong to the plug-in and change with its next call.
  instance.flags = info.Flags;
  instance.panel.dir = Text(info.CurDir);
  json::Value record = OpenPluginInfoJson(info);
  for (const auto& [key, value] : record.AsObject().Members()) event.Set(key, value);
  transcript_.Add("GetOpenPluginInfo", std::move(event));
}

void Host::CallGetFindData(Instance& instance, int opMode, bool keepSelection) {
  json::Object event;
  event.Set("hPlugin", instance.number);
  event.Set("OpMode", opMode);
  if (!Require(reinterpret_cast<void*>(exports_.GetFindData), "GetFindData", event)) return;
  PluginPanelItem* items = nullptr;
  int count = 0;
  int result = Call("GetFindData", [&] { return exports_.GetFindData(instance.handle, &items, &count, opMode); });
  std::vector<ItemCopy> copies;
  if (result) {
    if (count < 0) Problem("GetFindData gave a negative count");
    if (!items && count > 0) Problem("GetFindData gave a count without an array");
    if (items)
      for (int i = 0; i < count; ++i) copies.push_back(CopyItem(items[i]));
  }
  event.Set("result", result);
  event.Set("ItemsNumber", count);
  event.Set("PanelItems", ItemsJson(copies));
  transcript_.Add("GetFindData", std::move(event));
  if (result && exports_.FreeFindData) {
    Call("FreeFindData", [&] { exports_.FreeFindData(instance.handle, items, count); });
    json::Object freed;
    freed.Set("hPlugin", instance.number);
    freed.Set("ItemsNumber", count);
    transcript_.Add("FreeFindData", std::move(freed));
  }
  if (!result) return;
  // The new listing keeps the current item and, when asked, the selection by name.
  Panel& panel = instance.panel;
  std::string currentName =
      panel.current >= 0 && panel.current < static_cast<int>(panel.items.size()) ? panel.items[panel.current].Name() : "";
  std::set<std::string> selected;
  for (const auto& item : panel.items)
    if (item.flags & PPIF_SELECTED) selected.insert(item.Name());
  panel.items.clear();
  if (instance.flags & OPIF_ADDDOTS) panel.items.push_back(DotsItem());
  SortLikePanel(copies);
  for (auto& copy : copies) {
    if (keepSelection && selected.count(copy.Name())) copy.flags |= PPIF_SELECTED;
    else if (!keepSelection) copy.flags &= ~PPIF_SELECTED;
    panel.items.push_back(std::move(copy));
  }
  panel.current = 0;
  for (std::size_t i = 0; i < panel.items.size(); ++i)
    if (panel.items[i].Name() == currentName) panel.current = static_cast<int>(i);
}

void Host::List(int opMode) {
  Instance& instance = Current("list");
  CallGetFindData(instance, opMode, false);
  FinishOuterCall();
}

void Host::GetOpenPluginInfo() {
  Instance& instance = Current("panelinfo");
  CallGetOpenPluginInfo(instance);
  FinishOuterCall();
}

void Host::ProcessKey(int key, unsigned controlState) {
  Instance& instance = Current("key");
  json::Object event;
  event.Set("hPlugin", instance.number);
  event.Set("Key", key);
  event.Set("ControlState", controlState);
  event.Set("KeyName", KeyName(KeyPress{key, controlState}));
  if (!Require(reinterpret_cast<void*>(exports_.ProcessKey), "ProcessKey", event)) return;
  int result = Call("ProcessKey", [&] { return exports_.ProcessKey(instance.handle, key, controlState); });
  event.Set("result", result);
  transcript_.Add("ProcessKey", std::move(event));
  FinishOuterCall();
}

void Host::GetFiles(const std::vector<std::string>& names, const std::string& dest, bool move, int opMode) {
  Instance& instance = Current("get");
  std::vector<const ItemCopy*> chosen;
  for (const auto& name : names) {
    std::string oem = Utf8ToOem(name);
    auto found = std::find_if(instance.panel.items.begin(), instance.panel.items.end(),
                              [&](const ItemCopy& item) { return item.Name() == oem; });
    if (found == instance.panel.items.end() || oem == "..")
      throw HostError("'" + name + "' is not an item of the last listing");
    chosen.push_back(&*found);
  }
  json::Object event;
  event.Set("hPlugin", instance.number);
  json::Array itemsJson;
  for (const ItemCopy* item : chosen) itemsJson.push_back(ItemJson(*item));
  event.Set("PanelItem", std::move(itemsJson));
  event.Set("ItemsNumber", chosen.size());
  event.Set("Move", move ? 1 : 0);
  event.Set("DestPath", dest);
  event.Set("OpMode", opMode);
  if (!Require(reinterpret_cast<void*>(exports_.GetFiles), "GetFiles", event)) return;
  // The records and the destination buffer are the host's, valid during the call.
  std::vector<ItemCopy> copies;
  for (const ItemCopy* item : chosen) copies.push_back(*item);
  std::vector<PluginPanelItem> records = MakeRecords(copies);
  char destPath[NM];
  CopyToField(destPath, ScenarioPath(dest));
  int result = Call("GetFiles", [&] {
    return exports_.GetFiles(instance.handle, records.empty() ? nullptr : records.data(),
                             static_cast<int>(records.size()), move ? 1 : 0, destPath, opMode);
  });
  event.Set("DestPathAfter", OemToUtf8(FieldText(destPath)));
  event.Set("result", result);
  transcript_.Add("GetFiles", std::move(event));
  FinishOuterCall();
}

void Host::PutFiles(const std::string& folder, const std::vector<std::string>& names, bool move, int opMode) {
  Instance& instance = Current("put");
  std::string oemFolder = ScenarioPath(folder);
  std::vector<ItemCopy> entries;
  for (const auto& f : sys::FindFiles(oemFolder + "\\*", sys::kAttrDirectory | sys::kAttrHidden | sys::kAttrSystem))
    entries.push_back(ItemOfFile(f.attributes, f.creationTime, f.lastAccessTime, f.lastWriteTime, f.size, f.name,
                                 f.alternateName));
  SortLikePanel(entries);
  std::vector<ItemCopy> chosen;
  if (names.empty()) {
    chosen = entries;
  } else {
    for (const auto& entry : entries)
      for (const auto& name : names)
        if (SameIgnoringCase(entry.Name(), ScenarioPath(name))) chosen.push_back(entry);
    for (const auto& name : names) {
      bool found = std::any_of(entries.begin(), entries.end(),
                               [&](const ItemCopy& e) { return SameIgnoringCase(e.Name(), ScenarioPath(name)); });
      if (!found) throw HostError("'" + name + "' is not in " + folder);
    }
  }
  json::Object event;
  event.Set("hPlugin", instance.number);
  event.Set("PanelItem", ItemsJson(chosen));
  event.Set("ItemsNumber", chosen.size());
  event.Set("Move", move ? 1 : 0);
  event.Set("OpMode", opMode);
  event.Set("CurrentDirectory", folder);
  if (!Require(reinterpret_cast<void*>(exports_.PutFiles), "PutFiles", event)) return;
  // The host calls PutFiles with the source panel's folder current.
  std::string saved = sys::GetCurrentDirectory();
  if (!sys::SetCurrentDirectory(oemFolder)) throw HostError("cannot make " + folder + " the current folder");
  std::vector<PluginPanelItem> records = MakeRecords(chosen);
  int result = Call("PutFiles", [&] {
    return exports_.PutFiles(instance.handle, records.empty() ? nullptr : records.data(),
                             static_cast<int>(records.size()), move ? 1 : 0, opMode);
  });
  sys::SetCurrentDirectory(saved);
  event.Set("result", result);
  transcript_.Add("PutFiles", std::move(event));
  FinishOuterCall();
}

void Host::MakeDirectory(const std::string& name, int opMode) {
  Instance& instance = Current("makedir");
  json::Object event;
  event.Set("hPlugin", instance.number);
  event.Set("Name", name);
  event.Set("OpMode", opMode);
  if (!Require(reinterpret_cast<void*>(exports_.MakeDirectory), "MakeDirectory", event)) return;
  char buffer[NM];
  CopyToField(buffer, Utf8ToOem(name));
  int result = Call("MakeDirectory", [&] { return exports_.MakeDirectory(instance.handle, buffer, opMode); });
  event.Set("NameAfter", OemToUtf8(FieldText(buffer)));
  event.Set("result", result);
  transcript_.Add("MakeDirectory", std::move(event));
  FinishOuterCall();
}

void Host::GetVirtualFindData(const std::string& path) {
  Instance& instance = Current("virtual");
  json::Object event;
  event.Set("hPlugin", instance.number);
  event.Set("Path", path);
  if (!Require(reinterpret_cast<void*>(exports_.GetVirtualFindData), "GetVirtualFindData", event)) return;
  std::string oem = ScenarioPath(path);
  PluginPanelItem* items = nullptr;
  int count = 0;
  int result = Call("GetVirtualFindData",
                    [&] { return exports_.GetVirtualFindData(instance.handle, &items, &count, oem.c_str()); });
  std::vector<ItemCopy> copies;
  if (result) {
    if (count < 0) Problem("GetVirtualFindData gave a negative count");
    if (!items && count > 0) Problem("GetVirtualFindData gave a count without an array");
    if (items)
      for (int i = 0; i < count; ++i) copies.push_back(CopyItem(items[i]));
  }
  event.Set("result", result);
  event.Set("ItemsNumber", count);
  event.Set("PanelItems", ItemsJson(copies));
  transcript_.Add("GetVirtualFindData", std::move(event));
  if (result && exports_.FreeVirtualFindData) {
    Call("FreeVirtualFindData", [&] { exports_.FreeVirtualFindData(instance.handle, items, count); });
    json::Object freed;
    freed.Set("hPlugin", instance.number);
    freed.Set("ItemsNumber", count);
    transcript_.Add("FreeVirtualFindData", std::move(freed));
  }
  FinishOuterCall();
}

void Host::ProcessEvent(int eventCode) {
  Instance& instance = Current("event");
  json::Object event;
  event.Set("hPlugin", instance.number);
  event.Set("Event", eventCode);
  event.Set("Param", nullptr);
  if (!Require(reinterpret_cast<void*>(exports_.ProcessEvent), "ProcessEvent", event)) return;
  int result = Call("ProcessEvent", [&] { return exports_.ProcessEvent(instance.handle, eventCode, nullptr); });
  event.Set("result", result);
  transcript_.Add("ProcessEvent", std::move(event));
  FinishOuterCall();
}

void Host::Close(bool ask) {
  Instance& instance = Current("close");
  if (ask && exports_.ProcessEvent) {
    json::Object event;
    event.Set("hPlugin", instance.number);
    event.Set("Event", static_cast<int>(FE_CLOSE));
    event.Set("Param", nullptr);
    int keep = Call("ProcessEvent", [&] { return exports_.ProcessEvent(instance.handle, FE_CLOSE, nullptr); });
    event.Set("result", keep);
    transcript_.Add("ProcessEvent", std::move(event));
    FinishOuterCall();
    if (keep || !instance.open) return;  // the plug-in keeps its panel open
  }
  json::Object event;
  event.Set("hPlugin", instance.number);
  instance.open = false;
  if (!Require(reinterpret_cast<void*>(exports_.ClosePlugin), "ClosePlugin", event)) return;
  Call("ClosePlugin", [&] { exports_.ClosePlugin(instance.handle); });
  transcript_.Add("ClosePlugin", std::move(event));
  FinishOuterCall();
}

void Host::Configure(int item) {
  if (!Loaded()) throw HostError("'configure' needs the module loaded");
  json::Object event;
  event.Set("ItemNumber", item);
  if (!Require(reinterpret_cast<void*>(exports_.Configure), "Configure", event)) return;
  int result = Call("Configure", [&] { return exports_.Configure(item); });
  event.Set("result", result);
  transcript_.Add("Configure", std::move(event));
  FinishOuterCall();
}

// ---- Host state ---------------------------------------------------------------------

void Host::SetLanguage(const std::string& language) {
  config_.language = language;
  if (!Loaded()) return;
  json::Object event;
  LoadLanguage(event);
  transcript_.Add("language", std::move(event));
}

void Host::Use(int number) {
  if (number <= 0 || number > static_cast<int>(instances_.size()) || !instances_[number - 1]->open)
    throw HostError("instance " + std::to_string(number) + " is not open");
  current_ = number;
}

void Host::ReadFolder(Panel& panel) {
  std::vector<ItemCopy> entries;
  for (const auto& f : sys::FindFiles(panel.dir + "\\*", sys::kAttrDirectory | sys::kAttrHidden | sys::kAttrSystem))
    entries.push_back(ItemOfFile(f.attributes, f.creationTime, f.lastAccessTime, f.lastWriteTime, f.size, f.name,
                                 f.alternateName));
  SortLikePanel(entries);
  std::string currentName =
      panel.current >= 0 && panel.current < static_cast<int>(panel.items.size()) ? panel.items[panel.current].Name() : "";
  panel.items.clear();
  // Every folder but a root ("\" or "C:\") shows "..".
  bool root = panel.dir.empty() || panel.dir == "\\" || (panel.dir.size() <= 3 && panel.dir[1] == ':');
  if (!root) panel.items.push_back(DotsItem());
  for (auto& e : entries) panel.items.push_back(std::move(e));
  panel.current = 0;
  for (std::size_t i = 0; i < panel.items.size(); ++i)
    if (panel.items[i].Name() == currentName) panel.current = static_cast<int>(i);
}

void Host::SetOtherPanelFile(const std::string& dir) { SetOtherPanelFolder(ScenarioPath(dir)); }

void Host::SetOtherPanelFolder(const std::string& hostDir) {
  other_ = Panel{};
  other_.kind = Panel::Kind::File;
  other_.dir = hostDir;
  while (other_.dir.size() > 1 && other_.dir.back() == '\\') other_.dir.pop_back();
  ReadFolder(other_);
}

void Host::SetOtherPanelKind(Panel::Kind kind, int instance) {
  if (kind == Panel::Kind::Plugin) {
    if (instance <= 0 || instance > static_cast<int>(instances_.size()) || !instances_[instance - 1]->open)
      throw HostError("instance " + std::to_string(instance) + " is not open");
  }
  other_ = Panel{};
  other_.kind = kind;
  other_.instance = instance;
}

Panel* Host::PanelOf(bool thisPanel) {
  if (thisPanel) return &Current("panel this").panel;
  if (other_.kind == Panel::Kind::Plugin) {
    if (other_.instance <= static_cast<int>(instances_.size())) return &instances_[other_.instance - 1]->panel;
  }
  return &other_;
}

void Host::SetCurrentItem(bool thisPanel, const std::string& name, int index) {
  Panel& panel = *PanelOf(thisPanel);
  if (index < 0) {
    std::string oem = Utf8ToOem(name);
    for (std::size_t i = 0; i < panel.items.size(); ++i)
      if (panel.items[i].Name() == oem) index = static_cast<int>(i);
    if (index < 0) throw HostError("'" + name + "' is not an item of that panel");
  }
  if (index >= static_cast<int>(panel.items.size()))
    throw HostError("the panel has " + std::to_string(panel.items.size()) + " items");
  panel.current = index;
}

void Host::SetSelection(bool thisPanel, const std::vector<std::string>& names) {
  Panel& panel = *PanelOf(thisPanel);
  for (const auto& name : names) {
    std::string oem = Utf8ToOem(name);
    if (std::none_of(panel.items.begin(), panel.items.end(), [&](const ItemCopy& i) { return i.Name() == oem; }))
      throw HostError("'" + name + "' is not an item of that panel");
  }
  for (auto& item : panel.items) {
    bool chosen = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return Utf8ToOem(n) == item.Name(); });
    if (chosen) item.flags |= PPIF_SELECTED;
    else item.flags &= ~PPIF_SELECTED;
  }
}

// ---- Services -------------------------------------------------------------------------

const char* Host::ServiceGetMsg(int pluginNumber, int msgId) {
  json::Object event;
  event.Set("PluginNumber", pluginNumber);
  event.Set("MsgId", msgId);
  if (pluginNumber != config_.moduleNumber) Problem("GetMsg with another module's number");
  const char* text = "";  // the host's answer for a number its file lacks
  bool found = msgId >= 0 && msgId < static_cast<int>(messages_.size());
  if (found) text = messages_[static_cast<std::size_t>(msgId)].c_str();
  event.Set("result", OemToUtf8(text));
  if (!found) event.Set("missing", true);
  transcript_.Add("GetMsg", std::move(event));
  return text;
}

int Host::ServiceMessage(int pluginNumber, unsigned flags, const char* helpTopic, const char* const* items,
                         int itemsNumber, int buttonsNumber) {
  if (pluginNumber != config_.moduleNumber) Problem("Message with another module's number");
  std::vector<std::string> texts;
  for (int i = 0; items && i < itemsNumber; ++i) {
    if (!items[i]) Problem("Message item " + std::to_string(i) + " is null");
    texts.push_back(OemToUtf8(Text(items[i])));
  }
  if (texts.empty()) Problem("Message without a title");
  int buttons = std::clamp(buttonsNumber, 0, std::max(0, static_cast<int>(texts.size()) - 1));
  if (buttons != buttonsNumber) Problem("Message with " + std::to_string(buttonsNumber) + " buttons among its items");
  MessageRequest request;
  request.flags = flags;
  request.helpTopic = OemToUtf8(Text(helpTopic));
  if (!texts.empty()) request.title = texts.front();
  for (std::size_t i = 1; i < texts.size(); ++i)
    (i + static_cast<std::size_t>(buttons) < texts.size() ? request.lines : request.buttons).push_back(texts[i]);
  // A box without buttons is only shown: the host returns at once.
  UserAnswer answer;
  if (buttons > 0) answer = ui_.ShowMessage(request);
  json::Object event;
  event.Set("PluginNumber", pluginNumber);
  event.Set("Flags", flags);
  event.Set("HelpTopic", TextValue(helpTopic));
  event.Set("Title", request.title);
  event.Set("Lines", json::Array(request.lines.begin(), request.lines.end()));
  event.Set("Buttons", json::Array(request.buttons.begin(), request.buttons.end()));
  event.Set("ItemsNumber", itemsNumber);
  event.Set("ButtonsNumber", buttonsNumber);
  event.Set("answer", answer.note);
  event.Set("result", answer.result);
  transcript_.Add("Message", std::move(event));
  return answer.result;
}

int Host::ServiceDialog(int pluginNumber, int x1, int y1, int x2, int y2, const char* helpTopic,
                        FarDialogItem* items, int itemsNumber) {
  if (pluginNumber != config_.moduleNumber) Problem("Dialog with another module's number");
  json::Object event;
  event.Set("PluginNumber", pluginNumber);
  event.Set("X1", x1);
  event.Set("Y1", y1);
  event.Set("X2", x2);
  event.Set("Y2", y2);
  event.Set("HelpTopic", TextValue(helpTopic));
  json::Array itemsJson;
  DialogRequest request{x1, y1, x2, y2, OemToUtf8(Text(helpTopic)), {}};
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
    bool edit = item.Type == DI_EDIT || item.Type == DI_PSWEDIT || item.Type == DI_FIXEDIT;
    if (edit && (item.Flags & DIF_HISTORY)) state.history = OemToUtf8(Text(item.History));
    else state.selected = item.Selected;
    state.flags = item.Flags;
    state.defaultButton = item.DefaultButton != 0;
    state.data = OemToUtf8(FieldText(item.Data));
    request.items.push_back(std::move(state));
  }
  event.Set("Items", std::move(itemsJson));
  event.Set("ItemsNumber", itemsNumber);
  std::vector<DialogItemState> before = request.items;
  UserAnswer answer = ui_.RunDialog(request);
  // What the user changed goes back into the plug-in's items.
  for (int i = 0; i < count; ++i) {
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

int Host::ServiceMenu(int pluginNumber, int x, int y, int maxHeight, unsigned flags, const char* title,
                      const char* bottom, const char* helpTopic, const int* breakKeys, int* breakCode,
                      const FarMenuItem* items, int itemsNumber) {
  if (pluginNumber != config_.moduleNumber) Problem("Menu with another module's number");
  MenuRequest request{flags, OemToUtf8(Text(title)), OemToUtf8(Text(bottom)), OemToUtf8(Text(helpTopic)), {}};
  json::Array itemsJson;
  for (int i = 0; items && i < itemsNumber; ++i) {
    itemsJson.push_back(MenuItemJson(items[i]));
    request.items.push_back(MenuItemState{OemToUtf8(FieldText(items[i].Text)), items[i].Selected != 0,
                                          items[i].Checked != 0, items[i].Separator != 0});
  }
  json::Value keys = nullptr;
  if (breakKeys) {
    json::Array array;
    for (const int* k = breakKeys; *k != 0 && array.size() < 256; ++k) array.push_back(*k);
    keys = std::move(array);
  }
  UserAnswer answer = ui_.ShowMenu(request);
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

void Host::FillPanelInfo(const Panel& panel, bool active, PanelInfo& info) {
  std::memset(&info, 0, sizeof info);
  info.PanelType = PanelType(panel.kind);
  info.Plugin = panel.kind == Panel::Kind::Plugin ? 1 : 0;
  info.PanelRect = active ? RECT{0, 1, 39, 22} : RECT{40, 1, 79, 22};
  bool listed = panel.kind == Panel::Kind::Plugin || panel.kind == Panel::Kind::File;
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

void Host::RedrawPanel(Panel& panel, bool update) {
  if (panel.kind == Panel::Kind::File) {
    if (update) ReadFolder(panel);
  } else if (panel.kind == Panel::Kind::Plugin) {
    Instance& shown = *instances_[static_cast<std::size_t>(panel.instance - 1)];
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
  Instance* instance = plugin == kInvalidHandle && current_ > 0 ? instances_[static_cast<std::size_t>(current_ - 1)].get()
                                                                  : ByHandle(plugin);
  if (!instance || !instance->open) {
    // While OpenPlugin runs, its new instance is on no panel yet: the host
    // answers FALSE, as for any handle it does not show.
    if (opening_ > 0) event.Set("note", "the instance being opened is on no panel yet");
    else Problem("Control with a handle that is no open instance");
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
        event.Set("Panel", PanelKindName(self ? Panel::Kind::Plugin : other.kind));
        RedrawPanel(self ? instance->panel : other, update);
        break;
      }
      case FCTL_CLOSEPLUGIN:
        event.Set("Param", TextValue(static_cast<const char*>(param)));
        instance->closeRequested = true;
        break;
      case FCTL_SETANOTHERPANELDIR:
        event.Set("Param", TextValue(static_cast<const char*>(param)));
        if (param) SetOtherPanelFolder(Text(static_cast<const char*>(param)));
        break;
      case FCTL_GETCMDLINE:
        if (param) {
          // The host's command line buffer holds 1024 bytes.
          char* buffer = static_cast<char*>(param);
          std::size_t n = std::min<std::size_t>(commandLine_.size(), 1023);
          commandLine_.copy(buffer, n);
          buffer[n] = '\0';
        }
        event.Set("Param", OemToUtf8(commandLine_));
        break;
      case FCTL_SETCMDLINE:
      case FCTL_INSERTCMDLINE: {
        std::string text = Text(static_cast<const char*>(param));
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
        std::size_t n = std::min(target.items.size(), static_cast<std::size_t>(std::max(info->ItemsNumber, 0)));
        for (std::size_t i = 0; i < n; ++i) {
          if (info->PanelItems[i].Flags & PPIF_SELECTED) target.items[i].flags |= PPIF_SELECTED;
          else target.items[i].flags &= ~PPIF_SELECTED;
        }
        break;
      }
      case FCTL_SETVIEWMODE:
      case FCTL_SETANOTHERVIEWMODE:
        event.Set("Param", param ? json::Value(*static_cast<const int*>(param)) : json::Value(nullptr));
        break;
      case FCTL_SETUSERSCREEN:
        break;
      default:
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
  int handle = nextScreen_++;
  screens_.insert(handle);
  json::Object event;
  event.Set("X1", x1);
  event.Set("Y1", y1);
  event.Set("X2", x2);
  event.Set("Y2", y2);
  event.Set("result", handle);
  transcript_.Add("SaveScreen", std::move(event));
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle));
}

void Host::ServiceRestoreScreen(HANDLE screen) {
  auto handle = static_cast<int>(reinterpret_cast<std::intptr_t>(screen));
  json::Object event;
  event.Set("hScreen", screen ? json::Value(handle) : json::Value(nullptr));
  transcript_.Add("RestoreScreen", std::move(event));
  // A null handle only redraws the whole screen.
  if (screen && screens_.erase(handle) == 0) Problem("RestoreScreen of a screen that is not saved");
}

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

void Host::ServiceFreeDirList(const PluginPanelItem* items) {
  json::Object event;
  event.Set("PanelItem", items ? json::Value("array") : json::Value(nullptr));
  transcript_.Add("FreeDirList", std::move(event));
  if (items) Problem("FreeDirList of an array the host did not give");
}

int Host::ServiceViewer(const char* fileName, const char* title, int x1, int y1, int x2, int y2, DWORD flags) {
  bool exists = fileName && sys::FileExists(fileName);
  json::Object event;
  event.Set("FileName", TextValue(fileName));
  event.Set("Title", TextValue(title));
  event.Set("X1", x1);
  event.Set("Y1", y1);
  event.Set("X2", x2);
  event.Set("Y2", y2);
  event.Set("Flags", flags);
  event.Set("exists", exists);
  // The viewer opens an existing file; a missing one only shows an error.
  event.Set("result", exists ? kTrue : 0);
  transcript_.Add("Viewer", std::move(event));
  return exists ? kTrue : 0;
}

int Host::ServiceEditor(const char* fileName, const char* title, int x1, int y1, int x2, int y2, DWORD flags,
                        int startLine, int startChar) {
  bool exists = fileName && sys::FileExists(fileName);
  json::Object event;
  event.Set("FileName", TextValue(fileName));
  event.Set("Title", TextValue(title));
  event.Set("X1", x1);
  event.Set("Y1", y1);
  event.Set("X2", x2);
  event.Set("Y2", y2);
  event.Set("Flags", flags);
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
  std::string text = Text(name);
  if (skipPath) {
    std::size_t cut = text.find_last_of("\\:");
    if (cut != std::string::npos) text.erase(0, cut + 1);
  }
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
