// The entry a path opens: the system's own search for that one name.
#include "platform/win32/WinApi.hpp"

#include "platform/System.hpp"

namespace sys {

std::optional<std::string> GetEntryName(const std::string& path) {
  // Wildcards would make the search a pattern; no name holds them here.
  if (path.find_first_of("*?") != std::string::npos) return std::nullopt;
  WIN32_FIND_DATAA data;
  const HANDLE search = ::FindFirstFileA(path.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  ::FindClose(search);
  return std::string(data.cFileName);
}

}  // namespace sys
