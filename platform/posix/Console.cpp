// The console over a terminal: escape sequences when standard output is a
// terminal, and the "no console" answers of Windows otherwise.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "platform/System.hpp"
#include "platform/posix/Iconv.hpp"

namespace sys {
namespace {

bool IsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool WriteOut(std::string_view text) {
  while (!text.empty()) {
    ssize_t put = ::write(STDOUT_FILENO, text.data(), text.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

std::optional<struct winsize> TerminalSize() {
  struct winsize size {};
  if (!IsTerminal() || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return std::nullopt;
  }
  return size;
}

std::string MoveTo(int x, int y) { return "\x1b[" + std::to_string(y + 1) + ";" + std::to_string(x + 1) + "H"; }

// A terminal shows UTF-8; host texts are in a code page.
std::string ForTerminal(std::string_view text, unsigned codePage) {
  return detail::Convert(text, detail::CharsetName(codePage), "UTF-8");
}

// The host's own answer to the screen's size, when it gave one.
std::mutex screenInfoMutex;
std::function<std::optional<ConsoleInfo>()> screenInfo;

// Terminals cannot report their title reliably: we keep the one we set.
std::mutex titleMutex;
std::string currentTitle;

}  // namespace

std::optional<ConsoleInfo> GetConsoleScreenBufferInfo() {
  {
    std::lock_guard<std::mutex> lock(screenInfoMutex);
    if (screenInfo) return screenInfo();
  }
  auto size = TerminalSize();
  if (!size) return std::nullopt;
  ConsoleInfo info;
  info.width = size->ws_col;
  info.height = size->ws_row;
  info.attributes = 0x07;  // light grey on black, the console's default
  return info;
}

bool SetConsoleCursorPosition(int x, int y) {
  auto size = TerminalSize();
  if (!size || x < 0 || y < 0 || x >= size->ws_col || y >= size->ws_row) return false;
  return WriteOut(MoveTo(x, y));
}

// Writes the character into count cells from (x, y) on, line by line, up
// to the end of the screen; the cursor stays where it was.
bool FillConsoleOutputCharacter(char ch, DWORD count, int x, int y) {
  auto size = TerminalSize();
  if (!size || x < 0 || y < 0 || x >= size->ws_col || y >= size->ws_row) return false;
  const std::string cell = ForTerminal(std::string_view(&ch, 1), GetOEMCP());
  std::string out =
      "\x1b"
      "7";
  DWORD left = count;
  for (int row = y, column = x; left > 0 && row < size->ws_row; ++row, column = 0) {
    const DWORD run = std::min<DWORD>(left, static_cast<DWORD>(size->ws_col - column));
    out += MoveTo(column, row);
    for (DWORD i = 0; i < run; ++i) out += cell;
    left -= run;
  }
  out +=
      "\x1b"
      "8";
  return WriteOut(out);
}

// A terminal keeps no attribute per cell that could be set apart from the
// text: accepted and left alone.
bool FillConsoleOutputAttribute(WORD, DWORD, int x, int y) {
  auto size = TerminalSize();
  return size && x >= 0 && y >= 0 && x < size->ws_col && y < size->ws_row;
}

std::string GetConsoleTitle(std::size_t maxBytes) {
  if (!IsTerminal() || maxBytes == 0) return {};
  std::lock_guard<std::mutex> lock(titleMutex);
  return currentTitle.substr(0, maxBytes - 1);
}

bool SetConsoleTitle(const std::string& title) {
  if (!IsTerminal()) return false;
  std::string clean;
  for (char c : title) {
    // A control byte would end the escape sequence early.
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
  }
  std::lock_guard<std::mutex> lock(titleMutex);
  if (!WriteOut("\x1b]0;" + ForTerminal(clean, GetACP()) + "\x07")) return false;
  currentTitle = title;
  return true;
}

}  // namespace sys

namespace sys {
namespace {

// The host (far2l, or the test host) owns the terminal's input: only its
// check can tell.
std::mutex escapeMutex;
std::function<bool()> escapeCheck;

}  // namespace

bool EscapePressed() {
  std::lock_guard<std::mutex> lock(escapeMutex);
  return escapeCheck && escapeCheck();
}

void UseEscapeCheck(std::function<bool()> check) {
  std::lock_guard<std::mutex> lock(escapeMutex);
  escapeCheck = std::move(check);
}

void UseScreenInfo(std::function<std::optional<ConsoleInfo>()> ask) {
  std::lock_guard<std::mutex> lock(screenInfoMutex);
  screenInfo = std::move(ask);
}

}  // namespace sys
