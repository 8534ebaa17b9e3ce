/*
 * Runs the interactive screen on ncursesw. The constructor sets a UTF-8 locale, raw unechoed
 * input, decoded keypad sequences, extra xterm key sequences and one colour pair per Color, then
 * hides the cursor. Drawing goes through Put, which clips to the screen, cuts text to a width and
 * replaces control bytes; Fill, Frame, Separator and VLine are built from it, and nothing appears
 * until Show refreshes. ReadKey blocks in get_wch and turns each result into a Key with a virtual
 * key code and PKF_* state. Suspend and Resume hand the tty to another program and back, and the
 * destructor ends curses unless it is suspended.
 */
#include "farhost/interactive/Terminal.hpp"

#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include "farhost/Json.hpp"
#include "host/FARIntf.hpp"

namespace farhost::tui {

namespace {

// Our own key codes for the xterm sequences of keys with modifiers, which
// not every terminal description names: base + (xterm modifier << 8) + vk.
constexpr int kOwnKeyBase = 0x1000;

// The xterm modifier parameter is one more than a bit mask of Shift (1), Alt (2) and Control (4).
// For example m = 6 gives bits 5, so Shift and Control, and m = 1 gives no modifiers.
unsigned StateOfXtermModifier(int m) {
  unsigned bits = static_cast<unsigned>(m - 1);
  unsigned state = 0;
  if (bits & 1) state |= PKF_SHIFT;
  if (bits & 2) state |= PKF_ALT;
  if (bits & 4) state |= PKF_CONTROL;
  return state;
}

// Binds each sequence with define_key so that get_wch reports it as the key code kOwnKeyBase + (m
// << 8) + vk, with m from 1 to 8; FromCurses takes such codes apart again. For example ESC [1;5A
// (Control+Up) becomes 0x1000 + 0x500 + 0x26 = 0x1526.
void DefineXtermKeys() {
  struct Seq {
    const char* format;  // %d: the modifier parameter
    int vk;
  };
  static const Seq kSeqs[] = {
      {"\033[1;%dP", vk::F(1)},  {"\033[1;%dQ", vk::F(2)},   {"\033[1;%dR", vk::F(3)},   {"\033[1;%dS", vk::F(4)},
      {"\033[15;%d~", vk::F(5)}, {"\033[17;%d~", vk::F(6)},  {"\033[18;%d~", vk::F(7)},  {"\033[19;%d~", vk::F(8)},
      {"\033[20;%d~", vk::F(9)}, {"\033[21;%d~", vk::F(10)}, {"\033[23;%d~", vk::F(11)}, {"\033[24;%d~", vk::F(12)},
      {"\033[1;%dA", vk::Up},    {"\033[1;%dB", vk::Down},   {"\033[1;%dC", vk::Right},  {"\033[1;%dD", vk::Left},
      {"\033[1;%dH", vk::Home},  {"\033[1;%dF", vk::End},    {"\033[5;%d~", vk::PgUp},   {"\033[6;%d~", vk::PgDn},
      {"\033[2;%d~", vk::Ins},   {"\033[3;%d~", vk::Del},
  };
  // Large enough for the longest format with its one-digit modifier.
  char buffer[32];
  for (const Seq& s : kSeqs) {
    // Parameters 2 to 8 cover every combination of the three modifiers; the unmodified forms are
    // bound below with m = 1.
    for (int m = 2; m <= 8; ++m) {
      std::snprintf(buffer, sizeof buffer, s.format, m);
      define_key(buffer, kOwnKeyBase + (m << 8) + s.vk);
    }
  }
  // Plain function keys in the forms terminals send them.
  static const char* const kPlainF[] = {"\033OP",   "\033OQ",   "\033OR",   "\033OS",   "\033[15~", "\033[17~",
                                        "\033[18~", "\033[19~", "\033[20~", "\033[21~", "\033[23~", "\033[24~"};
  // Plain keys are stored with modifier 1, which StateOfXtermModifier turns into an empty state.
  for (int n = 1; n <= 12; ++n) define_key(kPlainF[n - 1], kOwnKeyBase + (1 << 8) + vk::F(n));
  static const char* const kLinuxF[] = {"\033[[A",  "\033[[B",  "\033[[C",  "\033[[D", "\033[[E",
                                        "\033[11~", "\033[12~", "\033[13~", "\033[14~"};
  // Pairs with kLinuxF entry by entry: the first five strings give F1 to F5, the last four another
  // form of F1 to F4.
  const int kLinuxVk[] = {vk::F(1), vk::F(2), vk::F(3), vk::F(4), vk::F(5), vk::F(1), vk::F(2), vk::F(3), vk::F(4)};
  for (int i = 0; i < 9; ++i) define_key(kLinuxF[i], kOwnKeyBase + (1 << 8) + kLinuxVk[i]);
  // Editing and moving keys in the forms of xterm, rxvt and tmux.
  const Seq kPlainKeys[] = {
      {"\033[1~", vk::Home}, {"\033[7~", vk::Home}, {"\033[H", vk::Home}, {"\033OH", vk::Home},  {"\033[4~", vk::End},
      {"\033[8~", vk::End},  {"\033[F", vk::End},   {"\033OF", vk::End},  {"\033[2~", vk::Ins},  {"\033[3~", vk::Del},
      {"\033[5~", vk::PgUp}, {"\033[6~", vk::PgDn}, {"\033[A", vk::Up},   {"\033[B", vk::Down},  {"\033[C", vk::Right},
      {"\033[D", vk::Left},  {"\033OA", vk::Up},    {"\033OB", vk::Down}, {"\033OC", vk::Right}, {"\033OD", vk::Left},
  };
  for (const Seq& s : kPlainKeys) define_key(s.format, kOwnKeyBase + (1 << 8) + s.vk);
}

// A key code of ncurses as the host's key.
Key FromCurses(int code) {
  Key key;
  // Codes from DefineXtermKeys: the bits above the low byte are the xterm modifier (1 to 8, hence
  // the bound 0x900) and the low byte is the virtual key. For example 0x1526 gives vk 0x26 (Up)
  // and modifier 5, which is Control.
  if (code >= kOwnKeyBase && code < kOwnKeyBase + 0x900) {
    int rest = code - kOwnKeyBase;
    key.vk = rest & 0xFF;
    key.state = StateOfXtermModifier(rest >> 8);
    return key;
  }
  // ncurses numbers modified function keys past F12 in blocks of twelve, and kStates picks each
  // block's state by (n - 1) / 12. For example KEY_F(14) gives n = 14, vk F2 and state Shift;
  // KEY_F(63) reaches index 5, the last entry.
  if (code >= KEY_F(1) && code <= KEY_F(63)) {
    int n = code - KEY_F(0);
    static const unsigned kStates[] = {0,       PKF_SHIFT,          PKF_CONTROL, PKF_CONTROL | PKF_SHIFT,
                                       PKF_ALT, PKF_ALT | PKF_SHIFT};
    key.vk = vk::F((n - 1) % 12 + 1);
    key.state = kStates[(n - 1) / 12];
    return key;
  }
  // Codes not listed leave vk at 0, and ReadKey then drops the key.
  switch (code) {
    // clang-format off
    case KEY_UP: key.vk = vk::Up; break;
    case KEY_DOWN: key.vk = vk::Down; break;
    case KEY_LEFT: key.vk = vk::Left; break;
    case KEY_RIGHT: key.vk = vk::Right; break;
    case KEY_PPAGE: key.vk = vk::PgUp; break;
    case KEY_NPAGE: key.vk = vk::PgDn; break;
    case KEY_HOME: key.vk = vk::Home; break;
    case KEY_END: key.vk = vk::End; break;
    case KEY_IC: key.vk = vk::Ins; break;
    case KEY_DC: key.vk = vk::Del; break;
    case KEY_ENTER: key.vk = vk::Enter; break;
    case KEY_BACKSPACE: key.vk = vk::Back; break;
    case KEY_BTAB: key.vk = vk::Tab; key.state = PKF_SHIFT; break;
    case KEY_SR: key.vk = vk::Up; key.state = PKF_SHIFT; break;
    case KEY_SF: key.vk = vk::Down; key.state = PKF_SHIFT; break;
    case KEY_SLEFT: key.vk = vk::Left; key.state = PKF_SHIFT; break;
    case KEY_SRIGHT: key.vk = vk::Right; key.state = PKF_SHIFT; break;
    case KEY_SHOME: key.vk = vk::Home; key.state = PKF_SHIFT; break;
    case KEY_SEND: key.vk = vk::End; key.state = PKF_SHIFT; break;
    case KEY_SIC: key.vk = vk::Ins; key.state = PKF_SHIFT; break;
    case KEY_SDC: key.vk = vk::Del; key.state = PKF_SHIFT; break;
    // Reported with vk 0; ReadKey still returns it because resize is set.
    case KEY_RESIZE: key.resize = true; break;
    default: break;
      // clang-format on
  }
  return key;
}

// A character typed, as the host's key.
Key FromChar(wint_t ch) {
  Key key;
  // Return arrives as '\r' because the constructor calls nonl(), so both line ends mean Enter.
  if (ch == '\n' || ch == '\r') {
    key.vk = vk::Enter;
  } else if (ch == '\t') {
    key.vk = vk::Tab;
  } else if (ch == 127 || ch == 8) {
    key.vk = vk::Back;
  } else if (ch == 27) {
    key.vk = vk::Esc;
  } else if (ch == 0) {
    key.vk = vk::Space;
    key.state = PKF_CONTROL;
  } else if (ch < 32) {
    // Codes 1 to 31 not handled above are Control with a letter: 1 gives 'A' and 26 gives 'Z'.
    // Tab, Enter and BS are taken first, so Control+I, Control+M, Control+J and Control+H arrive
    // as those keys.
    key.vk = 'A' + static_cast<int>(ch) - 1;
    key.state = PKF_CONTROL;
  } else {
    // Printable characters keep ch. Only letters (upper-cased, so 'a' and 'A' give the same vk),
    // digits and space also get a virtual key; any other character leaves vk 0.
    key.ch = static_cast<char32_t>(ch);
    // clang-format off
    if (ch >= 'a' && ch <= 'z') key.vk = static_cast<int>(ch) - 'a' + 'A';
    else if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) key.vk = static_cast<int>(ch);
    else if (ch == ' ') key.vk = vk::Space;
    // clang-format on
  }
  return key;
}

// Each Color's pair number is its enum value, which starts at 1 because curses keeps pair 0 for
// the default colours.
short Pair(Color color) { return static_cast<short>(color); }

// UTF-8 decoding of one character; advances i.
char32_t NextChar(std::string_view s, std::size_t& i) {
  // The lead byte gives the number of continuation bytes, and its remaining payload bits start the
  // value. For example C3 A9 gives extra 1 and value 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
  // A stray continuation byte is returned as its low six bits, and a sequence cut off by the end
  // of s stops early. Requires i < s.size().
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  char32_t value = c & (0x3F >> extra);
  for (int k = 0; k < extra && i < s.size(); ++k) value = (value << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return value;
}

}  // namespace

// Counts the bytes that are not continuation bytes (10xxxxxx), so each character counts as one
// column, including characters a terminal draws two cells wide.
int TextWidth(std::string_view utf8) {
  int n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Walks whole characters and cuts before the first one past width, so a multi-byte character is
// never split. For example "abc" with width 2 gives "ab"; a width of 0 or less gives an empty
// string.
std::string CutText(std::string_view utf8, int width) {
  std::size_t i = 0;
  int n = 0;
  while (i < utf8.size()) {
    std::size_t start = i;
    NextChar(utf8, i);
    if (++n > width) return std::string(utf8.substr(0, start));
  }
  return std::string(utf8);
}

std::string AppendChar(std::string text, char32_t ch) {
  json::AppendUtf8(text, ch);
  return text;
}

// Removes continuation bytes from the end up to and including the byte that starts the character;
// an empty text stays empty.
std::string DropLastChar(std::string text) {
  while (!text.empty()) {
    unsigned char c = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
  return text;
}

std::u32string ToChars(std::string_view utf8) {
  std::u32string chars;
  for (std::size_t i = 0; i < utf8.size();) chars += NextChar(utf8, i);
  return chars;
}

std::string FromChars(std::u32string_view chars) {
  std::string text;
  for (char32_t c : chars) text = AppendChar(std::move(text), c);
  return text;
}

Terminal::Terminal() {
  // Takes the locale from the environment; ncursesw needs it for wide characters.
  std::setlocale(LC_ALL, "");
  // Texts are drawn as UTF-8 whatever the locale says.
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  // Must come before initscr. After an Esc, ncurses waits this many milliseconds for the rest of
  // an escape sequence, so a lone Esc is answered quickly.
  set_escdelay(40);
  initscr();
  // raw passes Control+C and Control+Z as keys instead of signals, nonl makes Return read as '\r',
  // keypad lets ncurses decode escape sequences into key codes, and meta passes eight-bit input.
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  DefineXtermKeys();
  if (has_colors()) {
    start_color();
    struct Def {
      Color c;
      short fg, bg;
    };
    const Def kDefs[] = {
        // clang-format off
        {Color::Panel, COLOR_CYAN, COLOR_BLUE},         {Color::PanelFolder, COLOR_WHITE, COLOR_BLUE},
        {Color::PanelSelected, COLOR_YELLOW, COLOR_BLUE}, {Color::PanelVirtual, COLOR_GREEN, COLOR_BLUE},
        {Color::Cursor, COLOR_BLACK, COLOR_CYAN},       {Color::CursorSelected, COLOR_YELLOW, COLOR_CYAN},
        {Color::PanelTitle, COLOR_BLACK, COLOR_CYAN},   {Color::Dialog, COLOR_BLACK, COLOR_WHITE},
        {Color::DialogFocus, COLOR_WHITE, COLOR_BLACK}, {Color::DialogEdit, COLOR_BLACK, COLOR_CYAN},
        {Color::Warning, COLOR_WHITE, COLOR_RED},       {Color::WarningFocus, COLOR_BLACK, COLOR_WHITE},
        {Color::Menu, COLOR_WHITE, COLOR_CYAN},         {Color::MenuCurrent, COLOR_WHITE, COLOR_BLACK},
        {Color::KeyNumber, COLOR_WHITE, COLOR_BLACK},   {Color::KeyLabel, COLOR_BLACK, COLOR_CYAN},
        {Color::Viewer, COLOR_CYAN, COLOR_BLUE},        {Color::HelpText, COLOR_BLACK, COLOR_CYAN},
        {Color::HelpHighlight, COLOR_WHITE, COLOR_CYAN}, {Color::HelpLink, COLOR_YELLOW, COLOR_CYAN},
        {Color::HelpLinkCurrent, COLOR_WHITE, COLOR_BLACK}, {Color::CommandLine, COLOR_WHITE, COLOR_BLACK},
        // clang-format on
    };
    // The pair numbers match Pair(color), which Put uses when drawing.
    for (const Def& d : kDefs) init_pair(Pair(d.c), d.fg, d.bg);
  }
  // The cursor stays hidden until Cursor makes it visible.
  curs_set(0);
}

Terminal::~Terminal() {
  // After Suspend, endwin has already run, so it is not called a second time.
  if (!suspended_) endwin();
}

int Terminal::Width() const { return COLS; }
int Terminal::Height() const { return LINES; }

void Terminal::Put(int y, int x, std::string_view utf8, Color color, int width, bool pad) {
  // Nothing is drawn on a row off the screen or from a column past the right edge. A width of -1,
  // or one reaching beyond the edge, is cut to the room left, and a negative x draws nothing.
  if (y < 0 || y >= LINES || x >= COLS) return;
  if (width < 0 || x + width > COLS) width = COLS - x;
  if (x < 0) return;
  std::string text = CutText(utf8, width);
  // Control bytes would move the cursor: shown as '?'.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = '?';
  // attrset replaces all attributes, so an earlier colour does not carry over into this text.
  attrset(COLOR_PAIR(Pair(color)));
  mvaddstr(y, x, text.c_str());
  // Padding continues from where mvaddstr left the curses cursor; the cut text's TextWidth gives
  // the number of blanks. For example width 10 and "abc" add seven blanks.
  if (pad)
    for (int n = TextWidth(text); n < width; ++n) addch(' ');
}

void Terminal::Fill(int y1, int x1, int y2, int x2, Color color) {
  // An empty text with pad set writes only blanks, x2 - x1 + 1 per row.
  for (int y = y1; y <= y2; ++y) Put(y, x1, "", color, x2 - x1 + 1, true);
}

// The corners enclose x2 - x1 - 1 horizontal characters, so each edge spans x2 - x1 + 1 columns.
// The title is cut to x2 - x1 - 3 characters so that, with its two blanks, it fits between the
// corners, and it is centred on the full width. For x1 = 0, x2 = 19 and title "Abc", " Abc " is 5
// wide and starts at column 7.
void Terminal::Frame(int y1, int x1, int y2, int x2, Color color, bool doubleLine, std::string_view title) {
  const char* h = doubleLine ? "═" : "─";
  const char* v = doubleLine ? "║" : "│";
  std::string top = doubleLine ? "╔" : "┌";
  std::string bottom = doubleLine ? "╚" : "└";
  for (int x = x1 + 1; x < x2; ++x) {
    top += h;
    bottom += h;
  }
  top += doubleLine ? "╗" : "┐";
  bottom += doubleLine ? "╝" : "┘";
  Put(y1, x1, top, color);
  Put(y2, x1, bottom, color);
  for (int y = y1 + 1; y < y2; ++y) {
    Put(y, x1, v, color);
    Put(y, x2, v, color);
  }
  if (!title.empty()) {
    std::string t = " " + CutText(title, x2 - x1 - 3) + " ";
    Put(y1, x1 + (x2 - x1 + 1 - TextWidth(t)) / 2, t, color);
  }
}

void Terminal::Separator(int y, int x1, int x2, Color color, bool doubleFrame) {
  // With doubleFrame the ends are T-joints onto a double-line side; the line itself is always
  // single.
  std::string line = doubleFrame ? "╟" : "├";
  for (int x = x1 + 1; x < x2; ++x) line += "─";
  line += doubleFrame ? "╢" : "┤";
  Put(y, x1, line, color);
}

void Terminal::VLine(int x, int y1, int y2, Color color) {
  for (int y = y1; y <= y2; ++y) Put(y, x, "│", color);
}

// The position is set only when the cursor is shown; the refresh in Show places the terminal's
// cursor there.
void Terminal::Cursor(int y, int x, bool visible) {
  curs_set(visible ? 1 : 0);
  if (visible) move(y, x);
}

void Terminal::Show() { refresh(); }

Key Terminal::ReadKey() {
  // Loops until it gets a usable key: ERR results and key codes that FromCurses does not know are
  // skipped.
  while (true) {
    wint_t ch = 0;
    int kind = get_wch(&ch);
    if (kind == ERR) continue;
    if (kind == KEY_CODE_YES) {
      Key key = FromCurses(static_cast<int>(ch));
      if (key.vk || key.resize) return key;
      continue;
    }
    // nodelay makes the second read return ERR at once when nothing is waiting, so a lone Esc is
    // returned as Esc and Esc Esc gives Esc with Alt. Blocking mode is restored before either
    // result is used.
    if (ch == 27) {
      // Esc followed at once by another key: that key with Alt.
      nodelay(stdscr, TRUE);
      wint_t next = 0;
      int nextKind = get_wch(&next);
      nodelay(stdscr, FALSE);
      if (nextKind == ERR) return FromChar(27);
      Key key = nextKind == KEY_CODE_YES ? FromCurses(static_cast<int>(next)) : FromChar(next);
      key.state |= PKF_ALT;
      return key;
    }
    return FromChar(ch);
  }
}

void Terminal::Suspend() {
  if (suspended_) return;
  // def_prog_mode saves curses' terminal modes before endwin returns the tty to its normal mode.
  // Flushing stdout writes any pending stdio output before the other program runs.
  def_prog_mode();
  endwin();
  std::fflush(stdout);
  suspended_ = true;
}

void Terminal::Resume() {
  if (!suspended_) return;
  // reset_prog_mode brings back the saved modes; clearok makes the next refresh repaint the whole
  // screen over what the other program printed.
  reset_prog_mode();
  suspended_ = false;
  clearok(stdscr, TRUE);
  refresh();
}

}  // namespace farhost::tui
