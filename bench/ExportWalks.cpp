/*
 * Opens one catalogue through a plug-in module's exported entry points and walks all its folders
 * the way a host's file search does. There are two variants: the native library with its classic
 * records, and the far2l module with far2l's records. Each constructor loads the module, hands it
 * startup info whose callbacks are stubs, resolves the exports it needs and opens the catalogue
 * from its bytes. Walk then lists folders depth first through GetFindData and SetDirectory, and
 * the destructor closes the opened handle.
 */
#include "bench/ExportWalks.hpp"

#include <cstdlib>
#include <stdexcept>

#include "far2l/MBIntf.hpp"
#include "host/FARIntf.hpp"
#include "platform/System.hpp"

namespace {

// Keeps the loader's error text in the exception, so a failed load names both the path and the
// reason.
sys::Library LoadModule(const std::string& path) {
  std::string error;
  std::optional<sys::Library> library = sys::Library::Load(path, &error);
  if (!library) throw std::runtime_error("cannot load " + path + ": " + error);
  return std::move(*library);
}

// Resolves an exported symbol and casts it to the function pointer type F that the caller states;
// the cast checks nothing, so F must match the export's real signature.
template <class F>
F Export(const sys::Library& library, const char* name) {
  void* symbol = library.Symbol(name);
  if (symbol == nullptr) throw std::runtime_error(std::string("no export ") + name);
  return reinterpret_cast<F>(symbol);
}

std::string Catalogue(const std::string& file) {
  // The whole catalogue is read into memory, because OpenFilePlugin is given these bytes along
  // with the name.
  std::optional<std::string> bytes = sys::ReadSharedFile(file);
  if (!bytes) throw std::runtime_error("cannot read " + file);
  return *bytes;
}

// ---- The native library, with the classic records ------------------------------

const char* WINAPI NoMsg(int, int) { return ""; }
// Stub callbacks for the startup info: no message texts, message boxes answered with -1 and
// controls with 0, so nothing waits for a user.
int WINAPI NoMessage(int, unsigned, const char*, const char* const*, int, int) { return -1; }
int WINAPI NoControl(HANDLE, int, void*) { return 0; }

// library_ is declared first, so it is constructed before the calls through the resolved pointers
// and destroyed after them, the destructor's ClosePlugin included.
class Native : public ExportWalker {
 public:
  Native(const std::string& module, const std::string& file) : library_(LoadModule(module)) {
    info_.StructSize = sizeof info_;
    info_.GetMsg = NoMsg;
    info_.Message = NoMessage;
    info_.Control = NoControl;
    // SetStartupInfo goes first, before any other export is used; info_ is a member, so the
    // pointer it receives stays valid for the walker's whole life.
    Export<PFN_SetStartupInfo>(library_, "SetStartupInfo")(&info_);
    getFindData_ = Export<PFN_GetFindData>(library_, "GetFindData");
    freeFindData_ = Export<PFN_FreeFindData>(library_, "FreeFindData");
    setDirectory_ = Export<PFN_SetDirectory>(library_, "SetDirectory");
    closePlugin_ = Export<PFN_ClosePlugin>(library_, "ClosePlugin");
    // The native library takes a backslash path: "bench/large.tdr" becomes "bench\large.tdr".
    std::string name = file;
    for (char& c : name) {
      if (c == '/') c = '\\';
    }
    const std::string bytes = Catalogue(file);
    handle_ = Export<PFN_OpenFilePlugin>(library_, "OpenFilePlugin")(
        name.data(), reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    // A refusal throws from the constructor, so the destructor never runs ClosePlugin on the
    // invalid handle.
    if (handle_ == kInvalidHandle) throw std::runtime_error("the native library refused " + file);
  }
  ~Native() override { closePlugin_(handle_); }

  // Counts every item listed at each level, folders included, and recurses into each folder that
  // SetDirectory accepts, climbing back with ".." before the next one; a root of 3 items with one
  // folder of 2 gives 5. Each list goes back through FreeFindData after its folders are walked.
  std::size_t Walk() override {
    PluginPanelItem* items = nullptr;
    int count = 0;
    getFindData_(handle_, &items, &count, OPM_FIND);
    std::size_t listed = static_cast<std::size_t>(count);
    for (int i = 0; i < count; ++i) {
      if ((items[i].FindData.dwFileAttributes & sys::kAttrDirectory) == 0) continue;
      if (setDirectory_(handle_, items[i].FindData.cFileName, OPM_FIND) != 0) {
        listed += Walk();
        setDirectory_(handle_, "..", OPM_FIND);
      }
    }
    freeFindData_(handle_, items, count);
    return listed;
  }

 private:
  sys::Library library_;
  PluginStartupInfo info_{};
  PFN_GetFindData getFindData_;
  PFN_FreeFindData freeFindData_;
  PFN_SetDirectory setDirectory_;
  PFN_ClosePlugin closePlugin_;
  HANDLE handle_ = kInvalidHandle;
};

// ---- The far2l module, with far2l's records -------------------------------------

const char* MbNoMsg(mb::INT_PTR, int) { return ""; }
int MbNoMessage(mb::INT_PTR, mb::DWORD, const char*, const char* const*, int, int) { return -1; }
int MbNoControl(mb::HANDLE, int, void*) { return 0; }

class Far2l : public ExportWalker {
 public:
  Far2l(const std::string& module, const std::string& file) : library_(LoadModule(module)) {
    // far2l's startup info carries a pointer to the standard functions record, which is sized here
    // and kept as a member beside info_ so it lives as long as info_ does.
    fsf_.StructSize = sizeof fsf_;
    info_.StructSize = sizeof info_;
    info_.GetMsg = MbNoMsg;
    info_.Message = MbNoMessage;
    info_.Control = MbNoControl;
    info_.FSF = &fsf_;
    Export<void (*)(const mb::PluginStartupInfo*)>(library_, "SetStartupInfo")(&info_);
    getFindData_ = Export<decltype(getFindData_)>(library_, "GetFindData");
    freeFindData_ = Export<decltype(freeFindData_)>(library_, "FreeFindData");
    setDirectory_ = Export<decltype(setDirectory_)>(library_, "SetDirectory");
    closePlugin_ = Export<decltype(closePlugin_)>(library_, "ClosePlugin");
    // Unlike the native walker, the POSIX path goes unchanged, and OpenFilePlugin takes a fourth
    // argument, here 0.
    std::string name = file;
    const std::string bytes = Catalogue(file);
    handle_ = Export<mb::HANDLE (*)(char*, const unsigned char*, int, int)>(library_, "OpenFilePlugin")(
        name.data(), reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), 0);
    if (handle_ == mb::kInvalidHandle) throw std::runtime_error("the far2l module refused " + file);
  }
  ~Far2l() override { closePlugin_(handle_); }

  // As far2l's search: the innermost lists go back through FreeFindData,
  // the outer ones never (the module lets them go when the search leaves).
  std::size_t Walk() override { return Level(true); }

 private:
  // Same depth-first count as the native walk, but only a list in which no folder was entered is
  // freed, and only when innermostFreed is set; the lists of outer levels are left to the module.
  std::size_t Level(bool innermostFreed) {
    mb::PluginPanelItem* items = nullptr;
    int count = 0;
    getFindData_(handle_, &items, &count, mb::OPM_FIND);
    std::size_t listed = static_cast<std::size_t>(count);
    bool hadFolders = false;
    for (int i = 0; i < count; ++i) {
      if ((items[i].FindData.dwFileAttributes & mb::FILE_ATTRIBUTE_DIRECTORY) == 0) continue;
      if (setDirectory_(handle_, items[i].FindData.cFileName, mb::OPM_FIND) != 0) {
        hadFolders = true;
        listed += Level(innermostFreed);
        setDirectory_(handle_, "..", mb::OPM_FIND);
      }
    }
    if (!hadFolders && innermostFreed) freeFindData_(handle_, items, count);
    return listed;
  }

  sys::Library library_;
  mb::PluginStartupInfo info_{};
  mb::FarStandardFunctions fsf_{};
  int (*getFindData_)(mb::HANDLE, mb::PluginPanelItem**, int*, int);
  void (*freeFindData_)(mb::HANDLE, mb::PluginPanelItem*, int);
  int (*setDirectory_)(mb::HANDLE, const char*, int);
  void (*closePlugin_)(mb::HANDLE);
  mb::HANDLE handle_ = mb::kInvalidHandle;
};

}  // namespace

std::unique_ptr<ExportWalker> NativeExportWalker(const std::string& module, const std::string& file) {
  return std::make_unique<Native>(module, file);
}

std::unique_ptr<ExportWalker> Far2lExportWalker(const std::string& module, const std::string& file) {
  return std::make_unique<Far2l>(module, file);
}
