// HKEY_CURRENT_USER in one file: a REGEDIT4 export by default, or the INI
// file a host names (UseSettingsFile). Every operation reads the file
// afresh, so an open key sees what others changed; every change is made
// under an advisory lock and written whole to a temporary file that is
// renamed into place (through a symbolic link, keeping the file's mode), so
// no value is lost or torn by a crash or a second process. A REGEDIT4 file
// without its header reads as empty and is never written; a file of either
// form with a line the reader cannot take is read as far as it can be and
// never written either. A file without write permission is never replaced.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/System.hpp"
#include "platform/posix/Iconv.hpp"
#include "platform/posix/IniFile.hpp"
#include "platform/posix/PosixPath.hpp"
#include "platform/posix/RegFile.hpp"
#include "platform/shared/Text.hpp"

namespace sys {

struct RegistryKey::Impl {
  std::string path;  // canonical, below HKEY_CURRENT_USER, in the caller's code page
};

namespace {

using detail::RegDocument;

enum class Change { kFailed, kNone, kMade };

struct StoreFile {
  std::string path;
  SettingsForm form = SettingsForm::Regedit4;
  std::vector<std::string> pathValues;  // INI: values written with '/'
};

bool IsPathValue(const StoreFile& store, std::string_view name) {
  if (store.form != SettingsForm::Ini) return false;
  return std::any_of(store.pathValues.begin(), store.pathValues.end(),
                     [&](const std::string& path) { return detail::EqualsIgnoringAsciiCase(path, name); });
}

// A path value's separators: '\' in the product, '/' in the file.
std::string Separators(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

std::mutex chosenMutex;
std::optional<StoreFile> chosen;  // by UseSettingsFile

// $MURVEK_REGISTRY, else $XDG_CONFIG_HOME (or ~/.config)/murvek/user.reg.
std::optional<std::string> DefaultRegistryFile() {
  if (const char* file = std::getenv("MURVEK_REGISTRY"); file != nullptr && *file != '\0') return std::string(file);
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
  return config + "/murvek/user.reg";
}

std::optional<StoreFile> CurrentStore() {
  {
    std::lock_guard<std::mutex> lock(chosenMutex);
    if (chosen) return chosen->path.empty() ? std::nullopt : chosen;
  }
  auto file = DefaultRegistryFile();
  if (!file) return std::nullopt;
  return StoreFile{*file, SettingsForm::Regedit4, {}};
}

// ---- The file's texts against the caller's --------------------------------

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// A name or text as the file holds it: the INI file UTF-8, the REGEDIT4
// file the caller's bytes. nullopt when the code page leaves a byte undefined.
std::optional<std::string> ToFile(SettingsForm form, std::string_view text) {
  if (form == SettingsForm::Regedit4 || IsAscii(text)) return std::string(text);
  return detail::ConvertExactly(text, detail::CharsetName(GetOEMCP()), "UTF-8");
}

// Back: nullopt when the text is not UTF-8 or holds a character the code
// page lacks (the value then reads as missing, and stays in the file).
std::optional<std::string> FromFile(SettingsForm form, std::string_view text) {
  if (form == SettingsForm::Regedit4 || IsAscii(text)) return std::string(text);
  return detail::ConvertExactly(text, "UTF-8", detail::CharsetName(GetOEMCP()));
}

std::optional<std::string> KeyInFile(SettingsForm form, const std::string& canonical) {
  auto key = ToFile(form, canonical);
  if (key && form == SettingsForm::Ini && !detail::IsIniKeyPath(*key)) return std::nullopt;
  return key;
}

std::optional<std::string> ValueNameInFile(SettingsForm form, const std::string& name) {
  auto inFile = ToFile(form, name);
  if (inFile && form == SettingsForm::Ini && !detail::IsIniValueName(*inFile)) return std::nullopt;
  return inFile;
}

// ---- Reading -----------------------------------------------------------------

// The whole file; "" when there is none; nullopt, with why, when it cannot
// be read.
std::optional<std::string> ReadWholeFile(const std::string& file, std::string* why) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::string();
    *why = std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (got < 0) {
      if (errno == EINTR) continue;
      *why = std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// What the file holds; problem tells why it must not be changed (empty:
// it may be).
struct Loaded {
  RegDocument document;
  std::string problem;
  std::string text;  // as read: an INI file is updated, not rewritten
};

// The document in the file; an empty one when there is no file yet;
// nothing, with why, when it cannot be read or a REGEDIT4 file has no
// header: then reads find nothing and changes fail, and the file stays as
// it is. Lines that cannot be read are left out and told in the problem.
std::optional<Loaded> LoadDocument(const StoreFile& store, std::string* why) {
  auto text = ReadWholeFile(store.path, why);
  if (!text) return std::nullopt;
  Loaded loaded;
  if (store.form == SettingsForm::Ini) {
    loaded.document = detail::ParseIniFile(*text, &loaded.problem);
    loaded.text = std::move(*text);
    return loaded;
  }
  // A damaged line costs only itself; the file is then never written.
  auto document = detail::ParseRegFileSkipping(*text, &loaded.problem);
  if (!document) {
    *why = loaded.problem;
    return std::nullopt;
  }
  loaded.document = std::move(*document);
  return loaded;
}

std::optional<Loaded> LoadDocument(std::optional<StoreFile>* store = nullptr) {
  auto current = CurrentStore();
  if (store != nullptr) *store = current;
  if (!current) return std::nullopt;
  std::string why;
  return LoadDocument(*current, &why);
}

// ---- Writing -----------------------------------------------------------------

void MakeParentFolders(const std::string& file) {
  for (std::size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
    ::mkdir(file.substr(0, slash).c_str(), 0700);
  }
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

// Whether the file's permissions let us write it. The superuser may write
// anything, yet a file nobody may write is meant to stay as it is.
bool MayReplace(const std::string& file, const struct stat& st) {
  if (::geteuid() == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  return ::access(file.c_str(), W_OK) == 0;
}

// Writes the document beside the file and renames it into place; the file
// keeps its permissions (a new one is the owner's only). A file that may
// not be written is never replaced. An INI file keeps what else the
// original text held (comments, lines of others).
bool SaveDocument(const StoreFile& store, const RegDocument& document, std::string_view original = {}) {
  static std::atomic<unsigned> counter{0};
  const std::string& file = store.path;
  const std::string temporary = file + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
  struct stat existing {};
  const bool exists = ::stat(file.c_str(), &existing) == 0;
  if (exists && !MayReplace(file, existing)) return false;
  const mode_t mode = exists ? (existing.st_mode & 07777) : 0600;
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string text =
      store.form == SettingsForm::Ini ? detail::UpdateIniFile(original, document) : detail::FormatRegFile(document);
  bool ok = ::fchmod(fd, mode) == 0;
  ok = ok && detail::WriteAll(fd, text) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), file.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

// Holds the store's advisory lock while it lives.
class StoreLock {
 public:
  explicit StoreLock(const std::string& file)
      : fd_(::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ < 0) return;
    int result;
    while ((result = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    locked_ = result == 0;
  }
  ~StoreLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  bool Locked() const { return locked_; }

 private:
  int fd_;
  bool locked_ = false;
};

// The store's file with links followed, its folders made.
std::optional<StoreFile> StoreToChange() {
  auto store = CurrentStore();
  if (!store) return std::nullopt;
  store->path = FinalFile(store->path);
  MakeParentFolders(store->path);
  return store;
}

// Runs edit(document, form) on the current document under the lock and
// saves what it changed. False when the edit or the saving failed, and for
// any change to a file that must not be changed.
template <class Edit>
bool ModifyRegistry(Edit edit) {
  auto store = StoreToChange();
  if (!store) return false;
  StoreLock lock(store->path);
  if (!lock.Locked()) return false;
  std::string why;
  auto loaded = LoadDocument(*store, &why);
  if (!loaded) return false;
  const Change change = edit(loaded->document, store->form);
  if (change == Change::kNone) return true;
  return change == Change::kMade && loaded->problem.empty() && SaveDocument(*store, loaded->document, loaded->text);
}

// Line breaks cannot be written into the file's key or value names.
bool IsWritableName(std::string_view name) { return name.find_first_of("\r\n") == std::string_view::npos; }

}  // namespace

bool UseSettingsFile(const std::string& path, SettingsForm form, const std::vector<std::string>& pathValues) {
  if (!path.empty() && path[0] != '/') return false;
  std::lock_guard<std::mutex> lock(chosenMutex);
  chosen = StoreFile{path, form, pathValues};
  return true;
}

void UseDefaultSettingsFile() {
  std::lock_guard<std::mutex> lock(chosenMutex);
  chosen.reset();
}

std::string SettingsFileProblem() {
  auto store = CurrentStore();
  if (!store) return "no settings file";
  std::string why;
  auto loaded = LoadDocument(*store, &why);
  return loaded ? loaded->problem : why;
}

std::string SettingsFilePath() {
  auto store = CurrentStore();
  if (!store) return {};
  return detail::HostPath(store->path).value_or(store->path);
}

std::string WhySettingsCannotBeSaved() {
  auto store = CurrentStore();
  if (!store) return "there is no settings file";
  const std::string file = FinalFile(store->path);
  struct stat st {};
  const bool exists = ::stat(file.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return "it is a folder";
  if (exists && !S_ISREG(st.st_mode)) return "it is not a regular file";
  if (std::string problem = SettingsFileProblem(); !problem.empty()) {
    if (problem.starts_with("line ")) problem += " (the file is not changed until that line is mended)";
    return problem;
  }
  if (exists && !MayReplace(file, st)) return "it is read-only";
  const std::size_t slash = file.rfind('/');
  const std::string folder = slash == 0 ? "/" : file.substr(0, slash);
  if (::access(folder.c_str(), W_OK) != 0) {
    return "its folder " + detail::HostPath(folder).value_or(folder) + " cannot be written (" + std::strerror(errno) +
           ")";
  }
  return {};
}

TakeOver TakeOverRegistryKey(const std::string& regeditFile, const std::string& fromKey, const std::string& toKey) {
  auto store = StoreToChange();
  if (!store) return TakeOver::Failed;
  StoreLock lock(store->path);
  if (!lock.Locked()) return TakeOver::Failed;
  struct stat st {};
  if (::lstat(store->path.c_str(), &st) == 0) return TakeOver::NothingToTake;

  std::string why;
  auto text = ReadWholeFile(regeditFile, &why);
  if (!text) return TakeOver::Failed;
  auto older = detail::ParseRegFile(*text, &why);
  if (!older) return TakeOver::Failed;
  const detail::RegKeyNode* from = older->Find(fromKey);
  auto to = KeyInFile(store->form, detail::CanonicalKeyPath(toKey));
  if (from == nullptr || !to) return TakeOver::NothingToTake;

  RegDocument document;
  detail::RegKeyNode& key = document.Ensure(*to);
  for (const detail::RegEntry& value : from->values) {
    // The product wrote strings only; a string the new file cannot hold
    // stays behind in the older one.
    if (value.type != kRegString && value.type != kRegExpandString) continue;
    std::string text = value.data.substr(0, value.data.find('\0'));
    if (IsPathValue(*store, value.name)) text = Separators(std::move(text), '\\', '/');
    auto name = ValueNameInFile(store->form, value.name);
    auto data = ToFile(store->form, text);
    if (!name || !data || (store->form == SettingsForm::Ini && !detail::IsIniString(*data))) continue;
    key.values.push_back(detail::RegEntry{*name, kRegString, *data + '\0'});
  }
  if (key.values.empty()) return TakeOver::NothingToTake;
  return SaveDocument(*store, document) ? TakeOver::Taken : TakeOver::Failed;
}

std::optional<RegistryKey> RegistryKey::Create(const std::string& path) {
  if (!IsWritableName(path)) return std::nullopt;
  std::string canonical = detail::CanonicalKeyPath(path);
  bool ok = ModifyRegistry([&](RegDocument& document, SettingsForm form) {
    auto key = KeyInFile(form, canonical);
    if (!key) return Change::kFailed;
    if (document.Find(*key) != nullptr) return Change::kNone;
    document.Ensure(*key);
    return Change::kMade;
  });
  if (!ok) return std::nullopt;
  return RegistryKey(std::make_unique<Impl>(Impl{canonical}));
}

std::optional<RegistryKey> RegistryKey::Open(const std::string& path) {
  std::string canonical = detail::CanonicalKeyPath(path);
  std::optional<StoreFile> store;
  auto loaded = LoadDocument(&store);
  if (!loaded) return std::nullopt;
  auto key = KeyInFile(store->form, canonical);
  if (!key || loaded->document.Find(*key) == nullptr) return std::nullopt;
  return RegistryKey(std::make_unique<Impl>(Impl{canonical}));
}

RegistryKey::RegistryKey(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;
RegistryKey::~RegistryKey() = default;

void RegistryKey::Close() { impl_.reset(); }

std::optional<RegValue> RegistryKey::QueryValue(const std::string& name) const {
  if (!impl_) return std::nullopt;
  std::optional<StoreFile> store;
  auto loaded = LoadDocument(&store);
  if (!loaded) return std::nullopt;
  auto path = KeyInFile(store->form, impl_->path);
  auto nameInFile = ToFile(store->form, name);
  detail::RegKeyNode* key = path ? loaded->document.Find(*path) : nullptr;
  if (key == nullptr || !nameInFile) return std::nullopt;  // deleted meanwhile
  const detail::RegEntry* value = detail::FindValue(*key, *nameInFile);
  if (value == nullptr) return std::nullopt;
  if (store->form == SettingsForm::Regedit4) return RegValue{value->type, value->data};
  auto text = FromFile(store->form, std::string_view(value->data).substr(0, value->data.find('\0')));
  if (!text) return std::nullopt;
  if (IsPathValue(*store, name)) text = Separators(std::move(*text), '/', '\\');
  return RegValue{kRegString, *text + '\0'};
}

bool RegistryKey::SetString(const std::string& name, const std::string& value) {
  return SetValue(name, kRegString, std::string_view(value.c_str(), value.size() + 1));
}

bool RegistryKey::SetValue(const std::string& name, DWORD type, std::string_view data) {
  if (!impl_ || !IsWritableName(name)) return false;
  const auto store = CurrentStore();
  const bool isPath = store && IsPathValue(*store, name);
  return ModifyRegistry([&](RegDocument& document, SettingsForm form) {
    auto path = KeyInFile(form, impl_->path);
    auto nameInFile = ValueNameInFile(form, name);
    detail::RegKeyNode* key = path ? document.Find(*path) : nullptr;
    if (key == nullptr || !nameInFile) return Change::kFailed;
    std::string stored(data);
    if (form == SettingsForm::Ini) {
      // Strings only: the text form keeps no type.
      if (type != kRegString || !detail::IsIniString(data)) return Change::kFailed;
      std::string product(data.substr(0, data.find('\0')));
      if (isPath) product = Separators(std::move(product), '\\', '/');
      auto text = ToFile(form, product);
      if (!text) return Change::kFailed;
      stored = *text + '\0';
    }
    if (detail::RegEntry* value = detail::FindValue(*key, *nameInFile)) {
      value->type = type;
      value->data = std::move(stored);
    } else {
      key->values.push_back(detail::RegEntry{*nameInFile, type, std::move(stored)});
    }
    return Change::kMade;
  });
}

bool RegistryKey::DeleteValue(const std::string& name) {
  if (!impl_) return false;
  return ModifyRegistry([&](RegDocument& document, SettingsForm form) {
    auto path = KeyInFile(form, impl_->path);
    auto nameInFile = ToFile(form, name);
    detail::RegKeyNode* key = path ? document.Find(*path) : nullptr;
    if (key == nullptr || !nameInFile) return Change::kFailed;
    const detail::RegEntry* value = detail::FindValue(*key, *nameInFile);
    if (value == nullptr) return Change::kFailed;
    key->values.erase(key->values.begin() + (value - key->values.data()));
    return Change::kMade;
  });
}

std::vector<std::string> RegistryKey::ValueNames() const {
  std::vector<std::string> names;
  if (!impl_) return names;
  std::optional<StoreFile> store;
  auto loaded = LoadDocument(&store);
  if (!loaded) return names;
  auto path = KeyInFile(store->form, impl_->path);
  if (const detail::RegKeyNode* key = path ? loaded->document.Find(*path) : nullptr) {
    for (const detail::RegEntry& value : key->values) {
      if (auto name = FromFile(store->form, value.name)) names.push_back(std::move(*name));
    }
  }
  return names;
}

bool DeleteRegistryTree(const std::string& path) {
  std::string canonical = detail::CanonicalKeyPath(path);
  if (canonical.empty()) return false;  // never the whole hive
  return ModifyRegistry([&](RegDocument& document, SettingsForm form) {
    auto key = KeyInFile(form, canonical);
    if (!key) return Change::kFailed;
    return document.RemoveTree(*key) ? Change::kMade : Change::kNone;
  });
}

}  // namespace sys
