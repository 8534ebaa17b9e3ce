#include "host/MessageLines.hpp"

#include <algorithm>
#include <limits>
#include <optional>

#include "platform/System.hpp"

namespace {

// A box takes its frame and margins off the screen's width, a menu its
// frame, margins and check mark column.
constexpr int kBoxOverhead = 16;
constexpr int kMenuOverhead = 10;
constexpr int kDefaultScreenWidth = 80;
constexpr std::size_t kNarrowest = 20;

// The width of the screen the plug-in runs on, when it can be asked.
std::optional<int> ScreenWidth() {
  const std::optional<sys::ConsoleInfo> console = sys::GetConsoleScreenBufferInfo();
  if (!console || console->width <= 0) return std::nullopt;
  return console->width;
}

void WrapParagraph(std::string_view line, std::size_t width, std::vector<std::string>& lines) {
  while (line.size() > width) {
    // After the last blank or separator that fits: it ends its line, so the
    // lines read end to end give the text back. Blanks may stand past the
    // width, where they show as nothing.
    const std::size_t blank = line.rfind(' ', width);
    const std::size_t separator = line.find_last_of("\\/", width - 1);
    std::size_t cut = width;
    if (blank != std::string_view::npos) {
      cut = blank + 1;
      while (cut < line.size() && line[cut] == ' ') ++cut;
    }
    if (separator != std::string_view::npos && (blank == std::string_view::npos || separator > blank)) {
      cut = separator + 1;
    }
    lines.emplace_back(line.substr(0, cut));
    line.remove_prefix(cut);
  }
  lines.emplace_back(line);
}

}  // namespace

std::size_t MessageLineWidth(int screenWidth) {
  return std::max<std::size_t>(kNarrowest, static_cast<std::size_t>(std::max(0, screenWidth - kBoxOverhead)));
}

std::size_t MessageLineWidth() { return MessageLineWidth(ScreenWidth().value_or(kDefaultScreenWidth)); }

std::size_t MenuLineWidth(int screenWidth) {
  return std::max<std::size_t>(kNarrowest, static_cast<std::size_t>(std::max(0, screenWidth - kMenuOverhead)));
}

std::size_t MenuLineWidth() {
  const std::optional<int> screen = ScreenWidth();
  return screen ? MenuLineWidth(*screen) : std::numeric_limits<std::size_t>::max();
}

std::vector<std::string> WrapMessageText(std::string_view text, std::size_t width) {
  width = std::max<std::size_t>(width, 1);
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    WrapParagraph(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), width,
                  lines);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}
