/*
 * Loads one plug-in module, calls its exports the way the host does, and keeps the host's panel
 * state between calls. Each command first checks the state it needs (Loaded, Current, item names)
 * and throws HostError before any export runs. It then builds a JSON event and lets Require record
 * an "absent" event when the export is missing. Otherwise it runs the export through Call, which
 * raises outerCalls_ for the duration, adds the result to the event and the event to the
 * transcript. FinishOuterCall then does the deferred work once no export call is in progress.
 * Instances keep their 1-based position in instances_ until unload or kill, and their panels keep
 * sorted item copies with the current item and the selection.
 */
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

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  // Compares byte by byte after tolower; the cast to unsigned char keeps bytes above 127 from
  // reaching tolower as negative values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsFolder(const ItemCopy& item) { return (item.findData.dwFileAttributes & sys::kAttrDirectory) != 0; }

// The host's panel order: folders first, then by name ignoring case.
void SortLikePanel(std::vector<ItemCopy>& items) {
  // A stable sort, so names that differ only in case keep the order the plug-in or the folder
  // listing gave them.
  std::stable_sort(items.begin(), items.end(), [](const ItemCopy& a, const ItemCopy& b) {
    // A folder always sorts before a file, whatever the names.
    if (IsFolder(a) != IsFolder(b)) return IsFolder(a);
    std::string x = a.Name(), y = b.Name();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
      return std::tolower(static_cast<unsigned char>(p)) < std::tolower(static_cast<unsigned char>(q));
    });
  });
}

// What to say when a name is looked up in a panel that was never listed.
std::string ListFirstHint(const Panel& panel) {
  // Only a plug-in panel with no items gets the hint; a file panel or a plug-in panel with items
  // gets an empty string.
  return panel.kind == Panel::Kind::Plugin && panel.items.empty() ? " (it has no items yet: run `list` first)" : "";
}

}  // namespace

// ---- Life -------------------------------------------------------------------------

Host::Host(HostConfig config, Transcript& transcript, UserInterface& ui)
    : config_(std::move(config)), transcript_(transcript), ui_(ui) {
  // The service functions reach the host through this pointer, so the newest host takes it over.
  active_ = this;
}

Host::~Host() {
  // Unloading closes open instances through ClosePlugin, so a host destroyed while loaded still
  // records the closes.
  if (Loaded()) Unload();
  // Another host may have become active since; only this host's own pointer is cleared.
  if (active_ == this) active_ = nullptr;
}

void Host::LoadLanguage(json::Object& event) {
  namespace fs = std::filesystem;
  // Cleared first, so a folder without a readable language file leaves no messages and records a
  // count of 0.
  messages_.clear();
  fs::path folder = fs::path(config_.modulePath).parent_path();
  // A module path with no folder part lists the working directory.
  if (folder.empty()) folder = ".";
  std::vector<fs::path> files;
  std::error_code ec;
  // A listing error ends the loop quietly and leaves whatever files were found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string ext = it->path().extension().string();
    if (SameIgnoringCase(ext, ".lng")) files.push_back(it->path());
  }
  // Sorted so that "the first file" is the same on every run, whatever order the directory gives.
  std::sort(files.begin(), files.end());
  // The chosen language, else English, else the first file: as the host does.
  std::optional<lngfile::LanguageFile> chosen;
  fs::path chosenPath;
  // Ranks: 0 for the configured language, 1 for English, 2 for any other; 3 means nothing chosen
  // yet.
  int rank = 3;
  for (const auto& file : files) {
    std::string error;
    auto parsed = lngfile::LoadLanguageFile(file.string(), &error);
    if (!parsed) {
      // An unreadable file is reported as a problem and skipped, never chosen.
      Problem("language file " + file.filename().string() + " is not readable: " + error);
      continue;
    }
    int r = SameIgnoringCase(parsed->language, config_.language) ? 0
            : SameIgnoringCase(parsed->language, "English")      ? 1
                                                                 : 2;
    // Strictly lower, so among files of equal rank the first in sorted order wins. With de.lng
    // (German) and en.lng (English) and "French" configured, en.lng ranks 1 and is kept; with
    // "German" configured de.lng ranks 0.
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
  // Loading twice is a scenario fault, raised before the library is touched.
  if (Loaded()) throw HostError("the module is loaded already");
  std::string error;
  auto library = sys::Library::Load(ScenarioPath(HostPathOf(config_.modulePath)), &error);
  if (!library) throw HostError("cannot load " + config_.modulePath + ": " + error);
  library_ = std::move(library);
  // Set here as well as in the constructor, so the host that loaded last is the one the services
  // reach.
  active_ = this;

  json::Array present, missing;
  // Fills one export slot by casting the symbol to the slot's own function-pointer type, and
  // records the name as present or missing.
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
  // The language choice adds its fields to the same "load" event.
  LoadLanguage(event);
  transcript_.Add("load", std::move(event));

  // Zeroed first so every field the host does not set reaches the plug-in as zero.
  std::memset(&startup_, 0, sizeof startup_);
  startup_.StructSize = sizeof startup_;
  CopyToField(startup_.ModuleName, modulePath);
  startup_.ModuleNumber = config_.moduleNumber;
  // Points into config_, so the text stays valid for as long as the host keeps its configuration.
  startup_.RootKey = config_.rootKey.c_str();
  FillServices(startup_);

  json::Object args;
  args.Set("StructSize", startup_.StructSize);
  args.Set("ModuleName", modulePathText);
  args.Set("ModuleNumber", startup_.ModuleNumber);
  args.Set("RootKey", config_.rootKey);
  // Without SetStartupInfo the absent call is recorded and loading ends there; the module stays
  // loaded.
  if (!Require(reinterpret_cast<void*>(exports_.SetStartupInfo), "SetStartupInfo", args)) return;
  // The plug-in keeps its own copy; ours stays as it was handed over.
  PluginStartupInfo handed = startup_;
  Call("SetStartupInfo", [&] { exports_.SetStartupInfo(&handed); });
  transcript_.Add("SetStartupInfo", std::move(args));
  // Any screens left saved or closes requested during SetStartupInfo are dealt with here.
  FinishOuterCall();
}

void Host::Unload() {
  if (!Loaded()) throw HostError("the module is not loaded");
  // Close works on the current instance, so each open one is made current in turn; Close(false)
  // skips the FE_CLOSE question.
  for (auto& instance : instances_) {
    if (!instance->open) continue;
    current_ = instance->number;
    Close(false);
  }
  // Resetting the library after every ClosePlugin has run, so no export is called after the module
  // is gone.
  library_.reset();
  exports_ = Exports{};
  instances_.clear();
  current_ = 0;
  messages_.clear();
  transcript_.Add("unload", {});
}

void Host::Kill() {
  // Unlike Unload, no export is called at all: no ClosePlugin, no FE_CLOSE.
  if (!Loaded()) throw HostError("the module is not loaded");
  // Kept where the process can still reach them, as a killed process's
  // memory is simply gone: no closing, no unloading, no leak report.
  struct Remains {
    std::optional<sys::Library> library;
    std::vector<std::unique_ptr<Instance>> instances;
  };
  // Allocated once and never freed, so the moved library and instances are never destroyed and the
  // module stays mapped until the process ends.
  static auto* remains = new std::vector<Remains>;
  remains->push_back({std::move(library_), std::move(instances_)});
  // A moved-from optional still holds a value, so the reset is what makes Loaded() false.
  library_.reset();
  exports_ = Exports{};
  instances_.clear();
  current_ = 0;
  messages_.clear();
  transcript_.Add("kill", {});
}

// ---- Bookkeeping -------------------------------------------------------------------

void Host::Problem(const std::string& text) {
  json::Object event;
  event.Set("text", text);
  transcript_.Add("problem", std::move(event));
}

// Takes the event by value, so the caller's copy stays without "absent" for the real call.
bool Host::Require(void* exportFn, const char* name, json::Object args) {
  if (exportFn) return true;
  args.Set("absent", true);
  transcript_.Add(name, std::move(args));
  return false;
}

int Host::AddInstance(HANDLE handle) {
  // Only reported; the new instance is still added, and ByHandle then finds the newer one first.
  if (ByHandle(handle)) Problem("the plug-in returned the handle of an instance that is still open");
  auto instance = std::make_unique<Instance>();
  // Numbers are positions in instances_ plus one and closed instances stay in the vector, so a
  // number is never reused: with 1 and 2 opened and 1 closed, the next open gets 3.
  instance->number = static_cast<int>(instances_.size()) + 1;
  instance->handle = handle;
  instance->panel.kind = Panel::Kind::Plugin;
  instance->panel.instance = instance->number;
  instances_.push_back(std::move(instance));
  // The new instance becomes current, as a newly opened panel does.
  current_ = instances_.back()->number;
  return current_;
}

// Searches from the newest instance back and skips closed ones, so a handle the plug-in reuses
// maps to the latest open instance.
Host::Instance* Host::ByHandle(HANDLE handle) {
  for (auto it = instances_.rbegin(); it != instances_.rend(); ++it)
    if ((*it)->open && (*it)->handle == handle) return it->get();
  return nullptr;
}

// Gives the transcript form of a handle: -1 for the invalid handle, an open instance's number, or
// null for a handle no open instance has.
json::Value Host::HandleValue(HANDLE handle) {
  if (handle == kInvalidHandle) return -1;
  if (Instance* instance = ByHandle(handle)) return instance->number;
  return nullptr;
}

Host::Instance& Host::Current(const char* what) {
  if (!Loaded()) throw HostError(std::string("'") + what + "' needs the module loaded");
  // current_ is 0 after unload, kill or before any open, and an instance may have closed since it
  // became current.
  if (current_ <= 0 || current_ > static_cast<int>(instances_.size()) || !instances_[current_ - 1]->open)
    throw HostError(std::string("'") + what + "' needs an open instance (open or openfile first)");
  return *instances_[current_ - 1];
}

void Host::FinishOuterCall() {
  // Runs only when no export call is in progress, so work requested from a service during a call
  // waits until the outermost call returns.
  if (outerCalls_ != 0) return;
  if (!screens_.empty()) {
    std::string handles;
    for (int s : screens_) handles += (handles.empty() ? "" : ", ") + std::to_string(s);
    // A screen still saved when the call returns is reported once, and the set is emptied.
    Problem("screens saved and not restored: " + handles);
    screens_.clear();
  }
  for (auto& instance : instances_) {
    // A close requested by the plug-in during the call happens now, through ClosePlugin without
    // asking.
    if (instance->open && instance->closeRequested) {
      instance->closeRequested = false;
      // Close works on current_, so the current instance is restored after each deferred close.
      int keep = current_;
      current_ = instance->number;
      Close(false);
      current_ = keep;
    }
  }
}

// ---- Export calls -------------------------------------------------------------------

json::Value Host::GetPluginInfo() {
  if (!Loaded()) throw HostError("'info' needs the module loaded");
  // A missing GetPluginInfo yields a null value rather than an empty record.
  if (!Require(reinterpret_cast<void*>(exports_.GetPluginInfo), "GetPluginInfo", {})) return nullptr;
  PluginInfo info;
  // Zeroed so fields the plug-in leaves unset reach the record as zero.
  std::memset(&info, 0, sizeof info);
  Call("GetPluginInfo", [&] { exports_.GetPluginInfo(&info); });
  json::Value record = PluginInfoJson(info);
  transcript_.Add("GetPluginInfo", record.AsObject());
  FinishOuterCall();
  return record;
}

int Host::OpenPlugin(int openFrom, int item) {
  if (!Loaded()) throw HostError("'open' needs the module loaded");
  json::Object event;
  event.Set("OpenFrom", openFrom);
  event.Set("Item", item);
  if (!Require(reinterpret_cast<void*>(exports_.OpenPlugin), "OpenPlugin", event)) return 0;
  // Raised for the duration of the call so the host can tell that an open is in progress.
  ++opening_;
  HANDLE handle = Call("OpenPlugin", [&] { return exports_.OpenPlugin(openFrom, item); });
  --opening_;
  // The invalid handle means the plug-in refused; any other handle becomes a new numbered
  // instance.
  int number = handle == kInvalidHandle ? 0 : AddInstance(handle);
  // The transcript shows -1 for a refusal, matching HandleValue's form for the invalid handle.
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
  // The host offers only files to plug-ins; reading a FIFO would wait for
  // a writer for good.
  if (!IsRegularFile(name)) throw HostError("'openfile' needs a regular file: " + path);
  // At most maxBytes bytes of the file are read and offered.
  auto data = sys::ReadSharedFilePrefix(name, maxBytes);
  if (!data) throw HostError("cannot read " + path);
  // Exactly as many bytes as were read, so that reading past them is caught.
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[data->size()]);
  std::memcpy(buffer.get(), data->data(), data->size());
  char nameBuffer[NM];
  CopyToField(nameBuffer, name);
  // The size is passed to the export as an int.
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

int Host::SetDirectory(const std::string& dir, int opMode) {
  Instance& instance = Current("cd");
  json::Object event;
  event.Set("hPlugin", instance.number);
  event.Set("Dir", dir);
  event.Set("OpMode", opMode);
  if (!Require(reinterpret_cast<void*>(exports_.SetDirectory), "SetDirectory", event)) return 0;
  // The transcript keeps the UTF-8 text; the plug-in gets the OEM form.
  std::string oem = Utf8ToOem(dir);
  int result = Call("SetDirectory", [&] { return exports_.SetDirectory(instance.handle, oem.c_str(), opMode); });
  event.Set("result", result);
  transcript_.Add("SetDirectory", std::move(event));
  FinishOuterCall();
  return result;
}

void Host::UpDir() {
  // Refreshes the panel's CurDir first, so the choice below goes by what the plug-in reports now.
  GetOpenPluginInfo();
  // An empty CurDir counts as the plug-in's root.
  if (Current("updir").panel.dir.empty()) {
    // Asks the plug-in with FE_CLOSE before closing it.
    Close(true);
  } else {
    SetDirectory("..", 0);
  }
}

void Host::CallGetOpenPluginInfo(Instance& instance) {
  json::Object event;
  event.Set("hPlugin", instance.number);
  if (!Require(reinterpret_cast<void*>(exports_.GetOpenPluginInfo), "GetOpenPluginInfo", event)) return;
  OpenPluginInfo info;
  std::memset(&info, 0, sizeof info);
  info.StructSize = sizeof info;
  // StructSize is set before the call and every other field is zero.
  Call("GetOpenPluginInfo", [&] { exports_.GetOpenPluginInfo(instance.handle, &info); });
  // Copied at once: the texts belong to the plug-in and change with its next call.
  instance.flags = info.Flags;
  instance.panel.dir = PluginText(info.CurDir);
  json::Value record = OpenPluginInfoJson(info);
  // The open-panel fields follow hPlugin in the event, so the event has the record's fields
  // without nesting.
  for (const auto& [key, value] : record.AsObject().Members()) event.Set(key, value);
  instance.panel.openInfo = std::move(record);
  transcript_.Add("GetOpenPluginInfo", std::move(event));
}

void Host::CallGetFindData(Instance& instance, int opMode, bool keepSelection) {
  json::Object event;
  event.Set("hPlugin", instance.number);
  event.Set("OpMode", opMode);
  if (!Require(reinterpret_cast<void*>(exports_.GetFindData), "GetFindData", event)) return;
  PluginPanelItem* items = nullptr;
  int count = 0;
  // items and count start as null and 0, so a plug-in that sets neither gives an empty listing.
  int result = Call("GetFindData", [&] { return exports_.GetFindData(instance.handle, &items, &count, opMode); });
  std::vector<ItemCopy> copies;
  // A failed call leaves the panel as it was and frees nothing.
  if (result) {
    if (count < 0) Problem("GetFindData gave a negative count");
    if (!items && count > 0) Problem("GetFindData gave a count without an array");
    // A negative count skips the loop, so nothing is copied.
    if (items)
      for (int i = 0; i < count; ++i) copies.push_back(CopyItem(items[i]));
  }
  event.Set("result", result);
  event.Set("ItemsNumber", count);
  event.Set("PanelItems", ItemsJson(copies));
  transcript_.Add("GetFindData", std::move(event));
  // FreeFindData gets back the same pointer and count the plug-in gave, after the items have been
  // copied.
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
  // The current item is remembered by name, since its index may move in the new listing.
  std::string currentName = panel.current >= 0 && panel.current < static_cast<int>(panel.items.size())
                                ? panel.items[panel.current].Name()
                                : "";
  std::set<std::string> selected;
  for (const auto& item : panel.items)
    if (item.flags & PPIF_SELECTED) selected.insert(item.Name());
  panel.items.clear();
  // With OPIF_ADDDOTS the ".." item goes first, before the sorted items.
  if (instance.flags & OPIF_ADDDOTS) panel.items.push_back(DotsItem());
  SortLikePanel(copies);
  for (auto& copy : copies) {
    // With keepSelection, names selected before are selected again and the plug-in's own flags
    // stay; without it every selection flag is cleared.
    if (keepSelection && selected.count(copy.Name()))
      copy.flags |= PPIF_SELECTED;
    else if (!keepSelection)
      copy.flags &= ~PPIF_SELECTED;
    panel.items.push_back(std::move(copy));
  }
  // Falls back to the first item when the old current name is gone. If "b.txt" was current at
  // index 3 and now sorts to index 1, current becomes 1; the loop keeps the last match.
  panel.current = 0;
  for (std::size_t i = 0; i < panel.items.size(); ++i)
    if (panel.items[i].Name() == currentName) panel.current = static_cast<int>(i);
}

void Host::List(int opMode) {
  Instance& instance = Current("list");
  // A plain listing does not keep the selection.
  CallGetFindData(instance, opMode, false);
  FinishOuterCall();
}

void Host::GetOpenPluginInfo() {
  Instance& instance = Current("panelinfo");
  CallGetOpenPluginInfo(instance);
  FinishOuterCall();
}

int Host::ProcessKey(int key, unsigned controlState) {
  Instance& instance = Current("key");
  json::Object event;
  event.Set("hPlugin", instance.number);
  event.Set("Key", key);
  event.Set("ControlState", controlState);
  event.Set("KeyName", KeyName(KeyPress{key, controlState}));
  if (!Require(reinterpret_cast<void*>(exports_.ProcessKey), "ProcessKey", event)) return 0;
  int result = Call("ProcessKey", [&] { return exports_.ProcessKey(instance.handle, key, controlState); });
  event.Set("result", result);
  transcript_.Add("ProcessKey", std::move(event));
  FinishOuterCall();
  return result;
}

int Host::GetFiles(const std::vector<std::string>& names, const std::string& dest, bool move, int opMode) {
  Instance& instance = Current("get");
  std::vector<const ItemCopy*> chosen;
  for (const auto& name : names) {
    std::string oem = Utf8ToOem(name);
    // Names are matched in OEM form and with case, against the last listing kept for the panel.
    auto found = std::find_if(instance.panel.items.begin(), instance.panel.items.end(),
                              [&](const ItemCopy& item) { return item.Name() == oem; });
    // ".." is refused even when the listing shows it.
    if (found == instance.panel.items.end() || oem == "..")
      throw HostError("'" + name + "' is not an item of the last listing" + ListFirstHint(instance.panel));
    // A name given twice is passed twice.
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
  if (!Require(reinterpret_cast<void*>(exports_.GetFiles), "GetFiles", event)) return 0;
  // The records and the destination buffer are the host's, valid during the call.
  std::vector<ItemCopy> copies;
  // The records are built from copies so they do not depend on panel.items, which a re-listing
  // during the call may replace.
  for (const ItemCopy* item : chosen) copies.push_back(*item);
  std::vector<PluginPanelItem> records = MakeRecords(copies);
  char destPath[NM];
  // The destination buffer is NM bytes, so the plug-in may rewrite the path in place.
  CopyToField(destPath, ScenarioPath(dest));
  int result = Call("GetFiles", [&] {
    return exports_.GetFiles(instance.handle, records.empty() ? nullptr : records.data(),
                             static_cast<int>(records.size()), move ? 1 : 0, destPath, opMode);
  });
  // Records the destination as the plug-in left it.
  event.Set("DestPathAfter", OemToUtf8(FieldText(destPath)));
  event.Set("result", result);
  transcript_.Add("GetFiles", std::move(event));
  FinishOuterCall();
  return result;
}

int Host::PutFiles(const std::string& folder, const std::vector<std::string>& names, bool move, int opMode) {
  Instance& instance = Current("put");
  std::string oemFolder = ScenarioPath(folder);
  std::vector<ItemCopy> entries;
  // Lists the folder with folders, hidden and system entries included, sorted as a panel would
  // show them.
  for (const auto& f : sys::FindFiles(oemFolder + "\\*", sys::kAttrDirectory | sys::kAttrHidden | sys::kAttrSystem))
    entries.push_back(
        ItemOfFile(f.attributes, f.creationTime, f.lastAccessTime, f.lastWriteTime, f.size, f.name, f.alternateName));
  SortLikePanel(entries);
  std::vector<ItemCopy> chosen;
  // No names means every entry of the folder.
  if (names.empty()) {
    chosen = entries;
  } else {
    // Entries are taken in folder order and matched without case; an entry named twice in names is
    // taken twice.
    for (const auto& entry : entries)
      for (const auto& name : names)
        if (SameIgnoringCase(entry.Name(), ScenarioPath(name))) chosen.push_back(entry);
    // An unknown name throws before PutFiles runs, so the plug-in never sees a partial choice.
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
  if (!Require(reinterpret_cast<void*>(exports_.PutFiles), "PutFiles", event)) return 0;
  // The host calls PutFiles with the source panel's folder current.
  std::string saved = sys::GetCurrentDirectory();
  // The working directory is switched before the call and restored after it; if the switch fails,
  // nothing is called.
  if (!sys::SetCurrentDirectory(oemFolder)) throw HostError("cannot make " + folder + " the current folder");
  std::vector<PluginPanelItem> records = MakeRecords(chosen);
  int result = Call("PutFiles", [&] {
    return exports_.PutFiles(instance.handle, records.empty() ? nullptr : records.data(),
                             static_cast<int>(records.size()), move ? 1 : 0, opMode);
  });
  // The restore result is not checked.
  sys::SetCurrentDirectory(saved);
  event.Set("result", result);
  transcript_.Add("PutFiles", std::move(event));
  FinishOuterCall();
  return result;
}

int Host::MakeDirectory(const std::string& name, int opMode) {
  Instance& instance = Current("makedir");
  json::Object event;
  event.Set("hPlugin", instance.number);
  event.Set("Name", name);
  event.Set("OpMode", opMode);
  if (!Require(reinterpret_cast<void*>(exports_.MakeDirectory), "MakeDirectory", event)) return 0;
  char buffer[NM];
  // The name goes in an NM-byte buffer, so the plug-in may change it; NameAfter records the
  // result.
  CopyToField(buffer, Utf8ToOem(name));
  int result = Call("MakeDirectory", [&] { return exports_.MakeDirectory(instance.handle, buffer, opMode); });
  event.Set("NameAfter", OemToUtf8(FieldText(buffer)));
  event.Set("result", result);
  transcript_.Add("MakeDirectory", std::move(event));
  FinishOuterCall();
  return result;
}

std::vector<ItemCopy> Host::GetVirtualFindData(const std::string& path) {
  Instance& instance = Current("virtual");
  json::Object event;
  event.Set("hPlugin", instance.number);
  event.Set("Path", path);
  if (!Require(reinterpret_cast<void*>(exports_.GetVirtualFindData), "GetVirtualFindData", event)) return {};
  std::string oem = ScenarioPath(path);
  PluginPanelItem* items = nullptr;
  int count = 0;
  int result = Call("GetVirtualFindData",
                    [&] { return exports_.GetVirtualFindData(instance.handle, &items, &count, oem.c_str()); });
  std::vector<ItemCopy> copies;
  // Unlike GetFindData, the result does not touch any panel; the copies are only returned.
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
  // The array goes back to FreeVirtualFindData only after it has been copied, and only when the
  // call succeeded.
  if (result && exports_.FreeVirtualFindData) {
    Call("FreeVirtualFindData", [&] { exports_.FreeVirtualFindData(instance.handle, items, count); });
    json::Object freed;
    freed.Set("hPlugin", instance.number);
    freed.Set("ItemsNumber", count);
    transcript_.Add("FreeVirtualFindData", std::move(freed));
  }
  FinishOuterCall();
  return copies;
}

int Host::ProcessEvent(int eventCode) {
  Instance& instance = Current("event");
  json::Object event;
  event.Set("hPlugin", instance.number);
  event.Set("Event", eventCode);
  // The event parameter is always null.
  event.Set("Param", nullptr);
  if (!Require(reinterpret_cast<void*>(exports_.ProcessEvent), "ProcessEvent", event)) return 0;
  int result = Call("ProcessEvent", [&] { return exports_.ProcessEvent(instance.handle, eventCode, nullptr); });
  event.Set("result", result);
  transcript_.Add("ProcessEvent", std::move(event));
  FinishOuterCall();
  return result;
}

bool Host::Close(bool ask) {
  Instance& instance = Current("close");
  // Asking needs ProcessEvent; without it the instance is closed without a question.
  if (ask && exports_.ProcessEvent) {
    json::Object event;
    event.Set("hPlugin", instance.number);
    event.Set("Event", static_cast<int>(FE_CLOSE));
    event.Set("Param", nullptr);
    int keep = Call("ProcessEvent", [&] { return exports_.ProcessEvent(instance.handle, FE_CLOSE, nullptr); });
    event.Set("result", keep);
    transcript_.Add("ProcessEvent", std::move(event));
    // Lets a close the plug-in requested during FE_CLOSE run now.
    FinishOuterCall();
    if (keep) return false;  // the plug-in keeps its panel open
    // The deferred close above may already have closed the instance through ClosePlugin, so it is
    // not closed twice.
    if (!instance.open) return true;
  }
  json::Object event;
  event.Set("hPlugin", instance.number);
  // Marked closed before Require, so the instance counts as closed even when the module lacks
  // ClosePlugin.
  instance.open = false;
  if (!Require(reinterpret_cast<void*>(exports_.ClosePlugin), "ClosePlugin", event)) return true;
  Call("ClosePlugin", [&] { exports_.ClosePlugin(instance.handle); });
  transcript_.Add("ClosePlugin", std::move(event));
  FinishOuterCall();
  return true;
}

int Host::Configure(int item) {
  // Configuration needs the module only, not an open instance.
  if (!Loaded()) throw HostError("'configure' needs the module loaded");
  json::Object event;
  event.Set("ItemNumber", item);
  if (!Require(reinterpret_cast<void*>(exports_.Configure), "Configure", event)) return 0;
  int result = Call("Configure", [&] { return exports_.Configure(item); });
  event.Set("result", result);
  transcript_.Add("Configure", std::move(event));
  FinishOuterCall();
  return result;
}

// ---- Host state ---------------------------------------------------------------------

void Host::SetLanguage(const std::string& language) {
  // Kept even when nothing is loaded, so the next Load picks the file for this language.
  config_.language = language;
  if (!Loaded()) return;
  json::Object event;
  LoadLanguage(event);
  transcript_.Add("language", std::move(event));
}

void Host::Use(int number) {
  // Only an open instance can become current.
  if (number <= 0 || number > static_cast<int>(instances_.size()) || !instances_[number - 1]->open)
    throw HostError("instance " + std::to_string(number) + " is not open");
  current_ = number;
}

void Host::ReadFolder(Panel& panel) {
  std::vector<ItemCopy> entries;
  for (const auto& f : sys::FindFiles(panel.dir + "\\*", sys::kAttrDirectory | sys::kAttrHidden | sys::kAttrSystem))
    entries.push_back(
        ItemOfFile(f.attributes, f.creationTime, f.lastAccessTime, f.lastWriteTime, f.size, f.name, f.alternateName));
  SortLikePanel(entries);
  // The current item is kept by name across the new listing, as in CallGetFindData.
  std::string currentName = panel.current >= 0 && panel.current < static_cast<int>(panel.items.size())
                                ? panel.items[panel.current].Name()
                                : "";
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
    // Only a plug-in panel names an instance, and it must be open; other kinds take any number.
    if (instance <= 0 || instance > static_cast<int>(instances_.size()) || !instances_[instance - 1]->open)
      throw HostError("instance " + std::to_string(instance) + " is not open");
  }
  // The other panel starts empty, with no items and the first item current.
  other_ = Panel{};
  other_.kind = kind;
  other_.instance = instance;
}

Panel* Host::InstancePanel(int number) {
  if (number <= 0 || number > static_cast<int>(instances_.size()) || !instances_[number - 1]->open) return nullptr;
  return &instances_[number - 1]->panel;
}

Panel* Host::PanelOf(bool thisPanel) {
  // This panel is always the current instance's and throws when none is open.
  if (thisPanel) return &Current("panel this").panel;
  if (other_.kind == Panel::Kind::Plugin) {
    // An other panel of plug-in kind is that instance's own panel, so both views share its items,
    // current item and selection.
    if (other_.instance <= static_cast<int>(instances_.size())) return &instances_[other_.instance - 1]->panel;
  }
  return &other_;
}

void Host::SetCurrentItem(bool thisPanel, const std::string& name, int index) {
  Panel& panel = *PanelOf(thisPanel);
  // A negative index means the item is looked up by name; the last item with that OEM name wins.
  if (index < 0) {
    std::string oem = Utf8ToOem(name);
    for (std::size_t i = 0; i < panel.items.size(); ++i)
      if (panel.items[i].Name() == oem) index = static_cast<int>(i);
    if (index < 0) throw HostError("'" + name + "' is not an item of that panel" + ListFirstHint(panel));
  }
  // A number at or past the end is refused: with 5 items, index 5 gives "the panel has 5 items".
  if (index >= static_cast<int>(panel.items.size()))
    throw HostError("the panel has " + std::to_string(panel.items.size()) + " items");
  panel.current = index;
}

void Host::SetSelection(bool thisPanel, const std::vector<std::string>& names) {
  Panel& panel = *PanelOf(thisPanel);
  // All names are checked first, so an unknown name leaves the selection as it was.
  for (const auto& name : names) {
    std::string oem = Utf8ToOem(name);
    if (std::none_of(panel.items.begin(), panel.items.end(), [&](const ItemCopy& i) { return i.Name() == oem; }))
      throw HostError("'" + name + "' is not an item of that panel" + ListFirstHint(panel));
  }
  // Replaces the whole selection: items not named are deselected, and an empty list clears it.
  for (auto& item : panel.items) {
    bool chosen =
        std::any_of(names.begin(), names.end(), [&](const std::string& n) { return Utf8ToOem(n) == item.Name(); });
    if (chosen)
      item.flags |= PPIF_SELECTED;
    else
      item.flags &= ~PPIF_SELECTED;
  }
}

}  // namespace farhost
