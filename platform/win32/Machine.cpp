// Time, the computer's name and the environment: the Windows calls.
#include "platform/win32/WinApi.hpp"

#include <limits>

#include "platform/System.hpp"

namespace sys {

bool DosDateTimeToFileTime(WORD dosDate, WORD dosTime, FILETIME& out) {
  return ::DosDateTimeToFileTime(dosDate, dosTime, &out) != 0;
}

FILETIME GetSystemTimeAsFileTime() {
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  return now;
}

std::optional<std::string> GetComputerName(std::size_t bufferSize) {
  if (bufferSize == 0 || bufferSize > std::numeric_limits<DWORD>::max()) return std::nullopt;
  std::string buffer(bufferSize, '\0');
  DWORD size = static_cast<DWORD>(bufferSize);
  if (!::GetComputerNameA(buffer.data(), &size) || size >= bufferSize) return std::nullopt;
  buffer.resize(size);
  return buffer;
}

std::optional<std::string> GetEnvironmentVariable(const std::string& name) {
  std::string buffer(256, '\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    DWORD length = ::GetEnvironmentVariableA(name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();  // set, but empty
    }
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(length);  // the size needed, its terminator included
  }
}

std::string ApplicationDataFolder() {
  // The environment holds ANSI text; paths of the product are OEM text.
  std::string folder = CharToOem(GetEnvironmentVariable("APPDATA").value_or(std::string()));
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

std::string HomeFolder() { return {}; }

}  // namespace sys
