// The console: the system's calls on the standard output handle.
#include "platform/win32/WinApi.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/System.hpp"

namespace sys {
namespace {

HANDLE Output() { return ::GetStdHandle(STD_OUTPUT_HANDLE); }

bool ToCoord(int x, int y, COORD& at) {
  constexpr int kMax = std::numeric_limits<SHORT>::max();
  if (x < 0 || y < 0 || x > kMax || y > kMax) return false;
  at.X = static_cast<SHORT>(x);
  at.Y = static_cast<SHORT>(y);
  return true;
}

}  // namespace

std::optional<ConsoleInfo> GetConsoleScreenBufferInfo() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(Output(), &info)) return std::nullopt;
  return ConsoleInfo{info.dwSize.X, info.dwSize.Y, info.wAttributes};
}

bool SetConsoleCursorPosition(int x, int y) {
  COORD at;
  return ToCoord(x, y, at) && ::SetConsoleCursorPosition(Output(), at) != 0;
}

bool FillConsoleOutputCharacter(char ch, DWORD count, int x, int y) {
  COORD at;
  DWORD written = 0;
  return ToCoord(x, y, at) && ::FillConsoleOutputCharacterA(Output(), ch, count, at, &written) != 0;
}

bool FillConsoleOutputAttribute(WORD attributes, DWORD count, int x, int y) {
  COORD at;
  DWORD written = 0;
  return ToCoord(x, y, at) && ::FillConsoleOutputAttribute(Output(), attributes, count, at, &written) != 0;
}

std::string GetConsoleTitle(std::size_t maxBytes) {
  if (maxBytes == 0) return {};
  const DWORD size = static_cast<DWORD>(std::min<std::size_t>(maxBytes, std::numeric_limits<DWORD>::max()));
  std::string buffer(size, '\0');
  DWORD length = ::GetConsoleTitleA(buffer.data(), size);
  if (length == 0) return {};
  buffer.resize(::strnlen(buffer.data(), size - 1));
  return buffer;
}

bool SetConsoleTitle(const std::string& title) { return ::SetConsoleTitleA(title.c_str()) != 0; }

}  // namespace sys

namespace sys {

bool EscapePressed() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD waiting = 0;
  // Only key events are taken: a mouse or size event stays for the host.
  while (::GetNumberOfConsoleInputEvents(input, &waiting) && waiting > 0) {
    INPUT_RECORD record;
    DWORD read = 0;
    if (!::PeekConsoleInputA(input, &record, 1, &read) || read == 0) return false;
    if (record.EventType != KEY_EVENT) return false;
    if (!::ReadConsoleInputA(input, &record, 1, &read) || read == 0) return false;
    if (record.Event.KeyEvent.bKeyDown && record.Event.KeyEvent.wVirtualKeyCode == VK_ESCAPE) return true;
  }
  return false;
}

// The plug-in owns its console's input here.
void UseEscapeCheck(std::function<bool()>) {}

void UseScreenInfo(std::function<std::optional<ConsoleInfo>()>) {}

}  // namespace sys
