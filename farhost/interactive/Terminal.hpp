// The terminal of interactive farhost (ncurses): start and end, colours,
// UTF-8 text in cells, frames, and keys read as the host's virtual key codes
// with their modifier state. Leaving the terminal to a program the plug-in
// starts (Suspend/Resume) keeps what it prints visible until the next
// drawing.
#pragma once

#include <string>
#include <string_view>

namespace farhost::tui {

enum class Color {
  Panel = 1,      // panel text
  PanelFolder,    // folders
  PanelSelected,  // items selected with Ins
  PanelVirtual,   // virtual entries the plug-in adds to a folder
  Cursor,         // the current item of the active panel
  CursorSelected,
  PanelTitle,  // title of the active panel
  Dialog,
  DialogFocus,  // focused field or button
  DialogEdit,
  Warning,
  WarningFocus,
  Menu,
  MenuCurrent,
  KeyNumber,
  KeyLabel,
  Viewer,
  HelpText,
  HelpHighlight,
  HelpLink,
  HelpLinkCurrent,
  CommandLine,
};

// A key as the host passes it to ProcessKey: a virtual key code and PKF_*
// modifiers; ch is the character typed (0 for other keys). resize is set
// when the terminal changed its size instead.
struct Key {
  int vk = 0;
  unsigned state = 0;
  char32_t ch = 0;
  bool resize = false;

  bool Is(int code, unsigned modifiers = 0) const { return vk == code && state == modifiers; }
};

// Virtual key codes the host's keys use.
namespace vk {
inline constexpr int Back = 0x08, Tab = 0x09, Enter = 0x0D, Esc = 0x1B, Space = 0x20, PgUp = 0x21, PgDn = 0x22,
                     End = 0x23, Home = 0x24, Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Ins = 0x2D, Del = 0x2E,
                     F1 = 0x70;
inline constexpr int F(int n) { return F1 + n - 1; }
}  // namespace vk

class Terminal {
 public:
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int Width() const;
  int Height() const;

  // Text in a colour from column x on, cut to width columns (-1: to the
  // right edge); with pad the rest of the width is filled with blanks.
  void Put(int y, int x, std::string_view utf8, Color color, int width = -1, bool pad = false);
  // A blank rectangle.
  void Fill(int y1, int x1, int y2, int x2, Color color);
  // A frame (double or single lines) with a title centred in its top line.
  void Frame(int y1, int x1, int y2, int x2, Color color, bool doubleLine, std::string_view title = {});
  // A horizontal line inside a frame, joined to its sides.
  void Separator(int y, int x1, int x2, Color color, bool doubleFrame);
  // A vertical line inside a frame.
  void VLine(int x, int y1, int y2, Color color);
  void Cursor(int y, int x, bool visible);
  void Show();

  // The next key; blocks.
  Key ReadKey();

  // Hands the terminal to a program the plug-in runs, and takes it back.
  void Suspend();
  void Resume();
  bool Suspended() const { return suspended_; }

 private:
  bool suspended_ = false;
};

// Columns a UTF-8 text takes (one per character).
int TextWidth(std::string_view utf8);
// The text cut to at most width columns.
std::string CutText(std::string_view utf8, int width);
// The UTF-8 text with a character appended, or the last one removed.
std::string AppendChar(std::string text, char32_t ch);
std::string DropLastChar(std::string text);
// UTF-8 to characters and back.
std::u32string ToChars(std::string_view utf8);
std::string FromChars(std::u32string_view chars);

}  // namespace farhost::tui
