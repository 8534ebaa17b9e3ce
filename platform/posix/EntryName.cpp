// The entry a path opens, by the POSIX backend's path rules.
#include <sys/stat.h>

#include "platform/System.hpp"
#include "platform/posix/FileNames.hpp"
#include "platform/posix/PosixPath.hpp"

namespace sys {

std::optional<std::string> GetEntryName(const std::string& path) {
  const auto native = detail::NativePath(path);
  struct stat st;
  if (!native || native->empty() || ::lstat(native->c_str(), &st) != 0) return std::nullopt;
  const std::size_t slash = native->find_last_of('/');
  const std::string name = slash == std::string::npos ? *native : native->substr(slash + 1);
  if (name.empty()) return std::nullopt;  // a folder path with a trailing separator
  // A name the OEM code page cannot hold is listed by no folder search.
  return detail::ProductName(name);
}

}  // namespace sys
