// Files and folders over POSIX, with Windows' answers.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/System.hpp"
#include "platform/posix/FileNames.hpp"
#include "platform/posix/PosixPath.hpp"
#include "platform/shared/Text.hpp"

namespace sys {
namespace {

using detail::NativePath;

// The last non-empty component of a path.
std::string_view LastComponent(std::string_view path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  // Trailing separators go first, both '/' and '\': "a/b//" gives "b", and a path of separators
  // only gives an empty view.
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// stat follows links, so a link to a folder counts as one; a missing path gives false.
bool IsDirectory(const std::string& nativePath) {
  struct stat st;
  return ::stat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads from an open descriptor until end of file or limit bytes; room for
// the expected size is made first.
std::optional<std::string> ReadAll(int fd, std::size_t limit, std::size_t expected, const ReadProgress& progress) {
  std::string data;
  // Capped by limit, so a large file read for a short prefix never reserves its whole size; an
  // expected size of 0 still reads on to the end.
  data.reserve(std::min(limit, expected));
  char buffer[65536];
  while (data.size() < limit) {
    // With a limit of 100000, reads ask for 65536 and then 34464 bytes.
    std::size_t want = std::min(sizeof buffer, limit - data.size());
    ssize_t got = ::read(fd, buffer, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    data.append(buffer, static_cast<std::size_t>(got));
    // The callback sees all data read so far, after each chunk.
    if (progress) progress(data);
  }
  return data;
}

// Only regular files are read: opening does not wait for a pipe's writer,
// and a device is refused before anything is read from it.
std::optional<std::string> ReadPrefix(const std::string& path, std::size_t limit, const ReadProgress& progress = {}) {
  auto native = NativePath(path);
  if (!native) return std::nullopt;
  // O_NONBLOCK keeps the open of a pipe from waiting; O_NOCTTY keeps a terminal from becoming the
  // controlling one.
  int fd = ::open(native->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<std::string> data;
  // Any other kind gives nullopt although it opened; the descriptor is closed either way.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    data = ReadAll(fd, limit, static_cast<std::size_t>(st.st_size), progress);
  ::close(fd);
  return data;
}

}  // namespace

DWORD GetFileAttributes(const std::string& path) {
  auto native = NativePath(path);
  struct stat st;
  if (!native || ::stat(native->c_str(), &st) != 0) return kInvalidFileAttributes;
  // stat follows links, so a link to nothing gives kInvalidFileAttributes.
  return detail::AttributesOf(LastComponent(*native), st);
}

bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributes(path);
  // A folder, and any path without attributes, gives false.
  return attributes != kInvalidFileAttributes && (attributes & kAttrDirectory) == 0;
}

bool DeleteFile(const std::string& path) {
  auto native = NativePath(path);
  // A read-only file is refused; unlink takes a link away, not what it points to.
  if (!native || detail::IsReadOnlyFile(*native)) return false;
  return ::unlink(native->c_str()) == 0;
}

bool MoveFileReplace(const std::string& from, const std::string& to) {
  auto nativeFrom = NativePath(from);
  auto nativeTo = NativePath(to);
  if (!nativeFrom || !nativeTo) return false;
  // Windows replaces files only, never a folder or a read-only file.
  if (*nativeFrom != *nativeTo && (IsDirectory(*nativeTo) || detail::IsReadOnlyFile(*nativeTo))) return false;
  return ::rename(nativeFrom->c_str(), nativeTo->c_str()) == 0;
}

bool IsRegularFile(const std::string& path) {
  auto native = NativePath(path);
  struct stat st;
  // Follows links: a link to a regular file counts.
  return native && ::stat(native->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool NameExists(const std::string& path) {
  auto native = NativePath(path);
  struct stat st;
  // lstat, so a link to nothing still counts as a name that exists.
  return native && ::lstat(native->c_str(), &st) == 0;
}

NewName CreateNewFile(const std::string& path, std::string_view data) {
  auto native = NativePath(path);
  if (!native) return NewName::Failed;
  // O_EXCL never follows a link: a link at the name, even to nothing, is
  // something that bears it.
  int fd = ::open(native->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  // EEXIST, a link at the name included, is Taken; every other error is Failed.
  if (fd < 0) return errno == EEXIST ? NewName::Taken : NewName::Failed;
  const bool written = detail::WriteAll(fd, data);
  // close is checked as well, since a write error can show only there; a file not fully made is
  // removed so the name stays free.
  if (::close(fd) == 0 && written) return NewName::Made;
  ::unlink(native->c_str());
  return NewName::Failed;
}

NewName MoveFileNoReplace(const std::string& from, const std::string& to) {
  auto nativeFrom = NativePath(from);
  auto nativeTo = NativePath(to);
  if (!nativeFrom || !nativeTo) return NewName::Failed;
  // RENAME_NOREPLACE checks and renames in one step, so no other process can take the name in
  // between.
  if (::renameat2(AT_FDCWD, nativeFrom->c_str(), AT_FDCWD, nativeTo->c_str(), RENAME_NOREPLACE) == 0)
    return NewName::Made;
  if (errno == EEXIST) return NewName::Taken;
  // These errors mean the flag is not supported; any other error is final.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return NewName::Failed;
  // A file system without the flag: a hard link is made only when the name
  // is free, then the old name goes.
  if (::link(nativeFrom->c_str(), nativeTo->c_str()) != 0) return errno == EEXIST ? NewName::Taken : NewName::Failed;
  ::unlink(nativeFrom->c_str());
  return NewName::Made;
}

bool CreateDirectory(const std::string& path) {
  auto native = NativePath(path);
  // The umask narrows 0777.
  return native && ::mkdir(native->c_str(), 0777) == 0;
}

bool RemoveDirectory(const std::string& path) {
  auto native = NativePath(path);
  // rmdir removes only an empty folder.
  return native && ::rmdir(native->c_str()) == 0;
}

std::optional<std::string> ReadSharedFile(const std::string& path) {
  // max_size as the limit reads to the end of the file.
  return ReadPrefix(path, std::string().max_size());
}

std::optional<std::string> ReadSharedFilePrefix(const std::string& path, std::size_t maxBytes,
                                                const ReadProgress& progress) {
  return ReadPrefix(path, maxBytes, progress);
}

std::optional<std::uint64_t> GetFileSize(const std::string& path) {
  auto native = NativePath(path);
  struct stat st;
  // Folders have no size here; any other kind reports st_size.
  if (!native || ::stat(native->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<FileStamp> GetFileStamp(const std::string& path) {
  auto native = NativePath(path);
  struct stat st;
  if (!native || ::stat(native->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  return FileStamp{static_cast<std::uint64_t>(st.st_size), FileTimeValue(detail::FileTimeOf(st.st_mtim))};
}

bool WriteNewFile(const std::string& path, std::string_view data) {
  auto native = NativePath(path);
  // O_TRUNC rewrites the file in place, and the mode applies only when the file is created.
  if (!native || detail::IsReadOnlyFile(*native)) return false;
  int fd = ::open(native->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool written = detail::WriteAll(fd, data);
  return ::close(fd) == 0 && written;
}

std::string GetTempPath() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  std::optional<std::string> path = detail::HostPath(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
  if (!path) return {};  // a folder the product cannot name
  // The folder ends in a backslash, so a file name can be appended directly.
  if (path->back() != '\\') *path += '\\';
  return *path;
}

std::string GetCurrentDirectory() {
  std::string buffer(256, '\0');
  // ERANGE means the buffer is too small: 256, 512, 1024 until the path fits.
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  // The buffer is longer than the path, so it is cut at the first NUL.
  buffer.resize(buffer.find('\0'));
  // A folder whose name the product cannot hold gives an empty string.
  return detail::HostPath(buffer).value_or(std::string());
}

bool SetCurrentDirectory(const std::string& path) {
  auto native = NativePath(path);
  return native && ::chdir(native->c_str()) == 0;
}

std::string GetShortPathName(const std::string&) { return {}; }

std::optional<std::string> NativePathName(const std::string& path) { return NativePath(path); }

bool FileNamesIgnoreCase() { return false; }

std::vector<FindRecord> FindFiles(const std::string& pattern, DWORD attributeMask, std::vector<std::string>* unnamed) {
  std::vector<FindRecord> found;
  std::size_t slash = pattern.find_last_of("\\/");
  // The folder keeps its separator: "dir\*.txt" gives "dir\" and "*.txt"; with no separator the
  // folder is ".".
  std::string folder = slash == std::string::npos ? std::string(".") : pattern.substr(0, slash + 1);
  std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  auto native = NativePath(folder);
  if (!native || mask.empty()) return found;
  // The folder is opened once, so fstatat looks up entries in the folder being listed.
  int dirFd = ::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return found;
  // Once made, the DIR owns dirFd and closedir closes it; the descriptor is closed by hand only
  // when fdopendir fails.
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    return found;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view nativeName = entry->d_name;
    if (nativeName == "." || nativeName == "..") continue;
    // An entry whose name the OEM code page cannot hold could be named by
    // no path of the product: it is not listed. Wildcards count characters
    // of the product's name.
    std::optional<std::string> name = detail::ProductName(nativeName);
    if (!name) {
      if (unnamed == nullptr) continue;
      const std::string shown = detail::ProductNameShown(nativeName);
      // Only names matching the mask are reported, in their '?' form.
      if (detail::MatchesWildcard(mask, shown)) unnamed->push_back(shown);
      continue;
    }
    if (!detail::MatchesWildcard(mask, *name)) continue;
    struct stat st;
    // Links are followed first; a link to nothing is then described by the link itself.
    if (::fstatat(dirFd, entry->d_name, &st, 0) != 0 &&
        ::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;  // vanished while listed
    }
    FindRecord record;
    record.attributes = detail::AttributesOf(*name, st);
    if (!detail::PassesAttributeMask(record.attributes, attributeMask)) continue;
    record.creationTime = detail::FileTimeOf(st.st_mtim);  // no birth time in struct stat
    record.lastAccessTime = detail::FileTimeOf(st.st_atim);
    record.lastWriteTime = detail::FileTimeOf(st.st_mtim);
    // Only regular files report a size; folders and other kinds report 0.
    record.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    record.name = std::move(*name);
    found.push_back(std::move(record));
  }
  ::closedir(dir);
  return found;
}

namespace detail {

bool WriteAll(int fd, std::string_view data) {
  // write may take part of the data; the rest is written next, and EINTR tries again.
  while (!data.empty()) {
    ssize_t put = ::write(fd, data.data(), data.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace detail

}  // namespace sys
