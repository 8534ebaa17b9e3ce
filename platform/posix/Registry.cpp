// HKEY_CURRENT_USER in one REGEDIT4 file. Every operation reads the file
// afresh, so an open key sees what others changed; every change is made
// under an advisory lock and written whole to a temporary file that is
// renamed into place, so no value is lost or torn by a crash or a second
// process.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/System.hpp"
#include "platform/posix/PosixPath.hpp"
#include "platform/posix/RegFile.hpp"

namespace sys {

struct RegistryKey::Impl {
  std::string path;  // canonical, below HKEY_CURRENT_USER
};

namespace {

using detail::RegDocument;

enum class Change { kFailed, kNone, kMade };

// $FARHOST_REGISTRY, else $XDG_CONFIG_HOME (or ~/.config)/farhost/user.reg.
std::optional<std::string> RegistryFile() {
  if (const char* file = std::getenv("FARHOST_REGISTRY"); file != nullptr && *file != '\0') return std::string(file);
  std::string config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    config = std::string(home) + "/.config";
  } else if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
    config = std::string(user->pw_dir) + "/.config";
  } else {
    return std::nullopt;
  }
  return config + "/farhost/user.reg";
}

void MakeParentFolders(const std::string& file) {
  for (std::size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
    ::mkdir(file.substr(0, slash).c_str(), 0700);
  }
}

// The document in the file; an empty one when there is no file yet;
// nothing when it cannot be read or is refused (see ParseRegFile): then
// reads find nothing and changes fail, and the file stays as it is.
std::optional<RegDocument> LoadDocument(const std::string& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return RegDocument();
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (got < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return detail::ParseRegFile(text, nullptr);
}

std::optional<RegDocument> LoadDocument() {
  auto file = RegistryFile();
  if (!file) return std::nullopt;
  return LoadDocument(*file);
}

// The file that a name stands for: a symbolic link followed to its target
// (which need not exist yet), so that a change is written through the link.
std::string FinalFile(const std::string& file) {
  std::string path = file;
  for (int hops = 0; hops < 40; ++hops) {
    char target[4096];
    ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
    if (length < 0) return path;  // not a link (or gone): the name itself
    std::string next(target, static_cast<std::size_t>(length));
    if (next.empty() || next[0] != '/') {
      std::size_t slash = path.rfind('/');
      next = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + next;
    }
    path = next;
  }
  return path;
}

// Writes the document beside the file and renames it into place; the file
// keeps its permissions (a new one is the owner's only).
bool SaveDocument(const std::string& file, const RegDocument& document) {
  static std::atomic<unsigned> counter{0};
  const std::string temporary = file + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
  struct stat existing {};
  const mode_t mode = ::stat(file.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0600;
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, mode) == 0;
  ok = ok && detail::WriteAll(fd, detail::FormatRegFile(document)) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), file.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

// Runs edit on the current document under the lock and saves what it
// changed. False when the edit or the saving failed.
template <class Edit>
bool ModifyRegistry(Edit edit) {
  auto named = RegistryFile();
  if (!named) return false;
  const std::optional<std::string> file = FinalFile(*named);
  MakeParentFolders(*file);
  int lock = ::open((*file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) return false;
  int locked;
  while ((locked = ::flock(lock, LOCK_EX)) != 0 && errno == EINTR) {
  }
  bool ok = false;
  if (locked == 0) {
    if (auto document = LoadDocument(*file)) {
      Change change = edit(*document);
      ok = change == Change::kNone || (change == Change::kMade && SaveDocument(*file, *document));
    }
  }
  ::close(lock);  // releases the lock
  return ok;
}

// Line breaks cannot be written into the file's key or value names.
bool IsWritableName(std::string_view name) { return name.find_first_of("\r\n") == std::string_view::npos; }

}  // namespace

std::optional<RegistryKey> RegistryKey::Create(const std::string& path) {
  if (!IsWritableName(path)) return std::nullopt;
  std::string canonical = detail::CanonicalKeyPath(path);
  bool ok = ModifyRegistry([&](RegDocument& document) {
    if (document.Find(canonical) != nullptr) return Change::kNone;
    document.Ensure(canonical);
    return Change::kMade;
  });
  if (!ok) return std::nullopt;
  return RegistryKey(std::make_unique<Impl>(Impl{canonical}));
}

std::optional<RegistryKey> RegistryKey::Open(const std::string& path) {
  std::string canonical = detail::CanonicalKeyPath(path);
  auto document = LoadDocument();
  if (!document || document->Find(canonical) == nullptr) return std::nullopt;
  return RegistryKey(std::make_unique<Impl>(Impl{canonical}));
}

RegistryKey::RegistryKey(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;
RegistryKey::~RegistryKey() = default;

void RegistryKey::Close() { impl_.reset(); }

std::optional<RegValue> RegistryKey::QueryValue(const std::string& name) const {
  if (!impl_) return std::nullopt;
  auto document = LoadDocument();
  if (!document) return std::nullopt;
  detail::RegKeyNode* key = document->Find(impl_->path);
  if (key == nullptr) return std::nullopt;  // deleted meanwhile
  const detail::RegEntry* value = detail::FindValue(*key, name);
  if (value == nullptr) return std::nullopt;
  return RegValue{value->type, value->data};
}

bool RegistryKey::SetString(const std::string& name, const std::string& value) {
  return SetValue(name, kRegString, std::string_view(value.c_str(), value.size() + 1));
}

bool RegistryKey::SetValue(const std::string& name, DWORD type, std::string_view data) {
  if (!impl_ || !IsWritableName(name)) return false;
  return ModifyRegistry([&](RegDocument& document) {
    detail::RegKeyNode* key = document.Find(impl_->path);
    if (key == nullptr) return Change::kFailed;
    if (detail::RegEntry* value = detail::FindValue(*key, name)) {
      value->type = type;
      value->data = std::string(data);
    } else {
      key->values.push_back(detail::RegEntry{name, type, std::string(data)});
    }
    return Change::kMade;
  });
}

bool RegistryKey::DeleteValue(const std::string& name) {
  if (!impl_) return false;
  return ModifyRegistry([&](RegDocument& document) {
    detail::RegKeyNode* key = document.Find(impl_->path);
    if (key == nullptr) return Change::kFailed;
    const detail::RegEntry* value = detail::FindValue(*key, name);
    if (value == nullptr) return Change::kFailed;
    key->values.erase(key->values.begin() + (value - key->values.data()));
    return Change::kMade;
  });
}

std::vector<std::string> RegistryKey::ValueNames() const {
  std::vector<std::string> names;
  if (!impl_) return names;
  auto document = LoadDocument();
  if (!document) return names;
  if (const detail::RegKeyNode* key = document->Find(impl_->path)) {
    for (const detail::RegEntry& value : key->values) names.push_back(value.name);
  }
  return names;
}

bool DeleteRegistryTree(const std::string& path) {
  std::string canonical = detail::CanonicalKeyPath(path);
  if (canonical.empty()) return false;  // never the whole hive
  return ModifyRegistry(
      [&](RegDocument& document) { return document.RemoveTree(canonical) ? Change::kMade : Change::kNone; });
}

}  // namespace sys
