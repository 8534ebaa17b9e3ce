#include "platform/posix/PosixPath.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/System.hpp"
#include "platform/posix/FileNames.hpp"
#include "platform/shared/DosTime.hpp"
#include "platform/shared/Text.hpp"

namespace sys::detail {
namespace {

bool IsDrivePath(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Whether a file system name equals the one asked for ignoring letter case:
// ASCII's, and the OEM code page's national letters as the product
// upper-cases them.
bool SameIgnoringCase(std::string_view entry, std::string_view name, const std::optional<std::string>& productName) {
  if (EqualsIgnoringAsciiCase(entry, name)) return true;
  if (!productName) return false;
  const std::optional<std::string> entryName = ProductName(entry);
  return entryName && EqualsIgnoringCase(*entryName, *productName);
}

// The only entry of the folder whose name equals name ignoring case; empty
// when there is none or more than one.
std::string UniqueCaseMatch(const std::string& folder, std::string_view name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return {};
  std::string found;
  int matches = 0;
  const std::optional<std::string> productName = ProductName(name);
  while (const dirent* entry = ::readdir(dir)) {
    if (SameIgnoringCase(entry->d_name, name, productName)) {
      found = entry->d_name;
      ++matches;
    }
  }
  ::closedir(dir);
  return matches == 1 ? found : std::string();
}

}  // namespace

std::optional<std::string> NativePath(std::string_view hostPath) {
  if (IsDrivePath(hostPath)) return std::nullopt;
  // Both encodings keep ASCII as it is, so the separators and the
  // comparisons ignoring ASCII case work alike on the converted path.
  const std::optional<std::string> converted = FileSystemName(hostPath);
  if (!converted) return std::nullopt;
  const std::string_view path = *converted;
  std::string result;
  std::size_t i = 0;
  bool resolving = true;  // stops at the first component that cannot exist
  while (i < path.size()) {
    if (path[i] == '\\' || path[i] == '/') {
      result += '/';
      ++i;
      continue;
    }
    std::size_t end = path.find_first_of("\\/", i);
    if (end == std::string_view::npos) end = path.size();
    std::string_view component = path.substr(i, end - i);
    std::string exact = result + std::string(component);
    if (resolving && !Exists(exact)) {
      std::string match = errno == ENOENT ? UniqueCaseMatch(result, component) : std::string();
      if (match.empty()) {
        resolving = false;
      } else {
        exact = result + match;
      }
    }
    result = std::move(exact);
    i = end;
  }
  return result;
}

std::optional<std::string> HostPath(std::string_view nativePath) {
  std::optional<std::string> path = ProductName(nativePath);
  if (!path) return std::nullopt;
  for (char& c : *path) {
    if (c == '/') c = '\\';
  }
  return path;
}

DWORD AttributesOf(std::string_view name, const struct stat& st) {
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= kAttrDirectory;
  if (S_ISREG(st.st_mode)) attributes |= kAttrArchive;
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") attributes |= kAttrHidden;
  return attributes;
}

FILETIME FileTimeOf(const struct timespec& ts) {
  const std::int64_t seconds = static_cast<std::int64_t>(ts.tv_sec) + kSecondsFrom1601To1970;
  if (seconds < 0) return MakeFileTime(0);
  return MakeFileTime(static_cast<std::uint64_t>(seconds) * kTicksPerSecond +
                      static_cast<std::uint64_t>(ts.tv_nsec) / 100);
}

bool IsReadOnlyFile(const std::string& nativePath) {
  struct stat st;
  return ::stat(nativePath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

}  // namespace sys::detail
