// Module names and loaded libraries over the dynamic linker.
#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/System.hpp"
#include "platform/posix/FileNames.hpp"
#include "platform/posix/PosixPath.hpp"

namespace sys {
namespace {

// readlink does not add a terminator, so the string is cut to the length returned. A result that
// fills the buffer may be truncated and gives the empty string.
std::string ExecutablePath() {
  std::string buffer(PATH_MAX, '\0');
  ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
  buffer.resize(static_cast<std::size_t>(length));
  return buffer;
}

std::string AbsolutePath(const char* name) {
  // With a null buffer, realpath allocates the result, which is freed below. When it fails, the
  // name is returned as given.
  char* resolved = ::realpath(name, nullptr);
  if (resolved == nullptr) return name;
  std::string path(resolved);
  ::free(resolved);
  return path;
}

}  // namespace

std::string ModuleFileNameOf(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  // RTLD_DL_LINKMAP makes dladdr1 give the link map of the object holding the address. A null
  // address, or one in no loaded object, gives the empty string.
  if (address == nullptr || ::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
      map == nullptr) {
    return {};
  }
  // The main program's entry carries an empty name.
  std::string path = (map->l_name == nullptr || map->l_name[0] == '\0') ? ExecutablePath() : AbsolutePath(map->l_name);
  // A module in a folder the OEM code page cannot name has no name here.
  return detail::HostPath(path).value_or(std::string());
}

std::optional<Library> Library::Load(const std::string& path, std::string* error) {
  // A bare name is the loader's to find, in the file system's names.
  const bool bare = path.find_first_of("\\/") == std::string::npos;
  // A bare name goes to dlopen without a separator so the loader searches its own paths; a path
  // goes through NativePath's case matching.
  const std::optional<std::string> native = bare ? detail::FileSystemName(path) : detail::NativePath(path);
  if (!native) {
    // When FileSystemName still succeeds, the conversion was not the failure, so NativePath failed
    // on a drive-letter path.
    if (error != nullptr) {
      *error = detail::FileSystemName(path) ? path + ": no such file"
                                            : path + ": a name the OEM code page cannot carry over to the file system";
    }
    return std::nullopt;
  }
  // RTLD_NOW resolves every symbol at load time, so a missing one fails here rather than at its
  // first call.
  void* handle = ::dlopen(native->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    if (error != nullptr) {
      const char* reason = ::dlerror();
      *error = reason != nullptr ? reason : path + ": cannot be loaded";
    }
    return std::nullopt;
  }
  return Library(handle);
}

// The moved-from object keeps a null handle, so exactly one object closes each handle.
Library::Library(Library&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }

Library& Library::operator=(Library&& other) noexcept {
  if (this != &other) {
    // The handle held before is closed first, so assigning over a loaded library does not leak it.
    if (handle_ != nullptr) ::dlclose(handle_);
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

Library::~Library() {
  if (handle_ != nullptr) ::dlclose(handle_);
}

// A moved-from library finds no symbols.
void* Library::Symbol(const char* name) const { return handle_ != nullptr ? ::dlsym(handle_, name) : nullptr; }

}  // namespace sys
