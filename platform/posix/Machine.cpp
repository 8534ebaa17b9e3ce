// Time, the machine's name and the environment over POSIX.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "platform/System.hpp"
#include "platform/posix/PosixPath.hpp"
#include "platform/shared/DosTime.hpp"

namespace sys {

bool DosDateTimeToFileTime(WORD dosDate, WORD dosTime, FILETIME& out) {
  auto value = detail::DosDateTimeToFileTimeValue(dosDate, dosTime);
  if (!value) return false;
  out = MakeFileTime(*value);
  return true;
}

FILETIME GetSystemTimeAsFileTime() {
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  const auto seconds = static_cast<std::uint64_t>(now.tv_sec + detail::kSecondsFrom1601To1970);
  return MakeFileTime(seconds * detail::kTicksPerSecond + static_cast<std::uint64_t>(now.tv_nsec) / 100);
}

// Windows reports the NetBIOS name, which it derives from the host name as
// its first label in capitals, at most 15 characters; and it fails when the
// name and its terminator do not fit the buffer.
std::optional<std::string> GetComputerName(std::size_t bufferSize) {
  constexpr std::size_t kMaxComputerName = 15;
  char host[HOST_NAME_MAX + 2] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return std::nullopt;
  std::string name(host);
  name = name.substr(0, std::min(name.find('.'), kMaxComputerName));
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (name.empty() || name.size() + 1 > bufferSize) return std::nullopt;
  return name;
}

std::optional<std::string> GetEnvironmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string ApplicationDataFolder() {
  std::string folder;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    folder = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
    folder = std::string(home) + "/.local/share";
  } else {
    return {};
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return detail::HostPath(folder).value_or(std::string());
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home != '/') return {};
  std::string folder = home;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return detail::HostPath(folder).value_or(std::string());
}

}  // namespace sys
