/*
 * Shows the host's messages, dialogs, menus, file viewer and help as modal screens on a Terminal.
 * Each screen loops through drawing, Show and ReadKey, calling DrawBackground first so that a
 * suspended terminal is taken back and the background_ callback repaints what lies beneath; a
 * resize key only causes a redraw. Answers carry the chosen index, or -1 for Esc or F10, together
 * with a note naming the user as their source. Dialog edit fields record accepted texts in
 * histories_, which ChooseHistory offers through ShowMenu. ScreenSaved and ScreenRestored count
 * the plug-in's nested uses of the console to suspend and resume the terminal.
 */
#include "farhost/interactive/TerminalUI.hpp"

#include <algorithm>
#include <cctype>

#include "farhost/Native.hpp"
#include "host/FARIntf.hpp"
#include "platform/System.hpp"

namespace farhost::tui {

namespace {

// The host shows '&' as the mark of a hot key; "&&" is one '&'.
std::string WithoutHotKeyMarks(const std::string& text, unsigned flags) {
  // With DIF_SHOWAMPERSAND the text is shown as it is. Otherwise each '&' is dropped and the byte
  // after it kept as it is, so "&Save" gives "Save" and "a&&b" gives "a&b"; a '&' at the very end
  // stays.
  if (flags & DIF_SHOWAMPERSAND) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      out += text[++i];
      continue;
    }
    out += text[i];
  }
  return out;
}

// Every answer of this UI carries this note, {"by": "user"}.
json::Value UserNote() {
  json::Object note;
  note.Set("by", "user");
  return note;
}

bool IsEdit(int type) { return type == DI_EDIT || type == DI_FIXEDIT || type == DI_PSWEDIT; }

// Only edit fields, buttons, check boxes and radio buttons take the focus; Tab passes over text,
// boxes and any other item.
bool Focusable(const DialogItemState& item) {
  return IsEdit(item.type) || item.type == DI_BUTTON || item.type == DI_CHECKBOX || item.type == DI_RADIOBUTTON;
}

// ItemColumns measures buttons with this same text, so the group centring matches what RunDialog
// draws.
std::string ButtonText(const DialogItemState& item) {
  std::string text = WithoutHotKeyMarks(item.data, item.flags);
  return (item.flags & DIF_NOBRACKETS) ? text : "[ " + text + " ]";
}

// Where items of a dialog are drawn: buttons of a centred group share their
// row, centred in the dialog's width.
std::vector<int> ItemColumns(const DialogRequest& request, int width) {
  // Columns are relative to the dialog's left edge and start as each item's x1.
  std::vector<int> columns;
  for (const auto& item : request.items) columns.push_back(item.x1);
  std::map<int, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < request.items.size(); ++i) {
    const auto& item = request.items[i];
    if (item.type == DI_BUTTON && (item.flags & DIF_CENTERGROUP)) groups[item.y1].push_back(i);
  }
  // A group's width is its button widths plus one blank between neighbours, hence the start at -1.
  // For example "[ OK ]" (6) and "[ Cancel ]" (10) in a width of 76 give total 17, so OK starts at
  // 29 and Cancel at 36.
  for (const auto& [row, members] : groups) {
    int total = -1;
    for (std::size_t i : members) total += TextWidth(ButtonText(request.items[i])) + 1;
    int x = std::max(0, (width - total) / 2);
    for (std::size_t i : members) {
      columns[i] = x;
      x += TextWidth(ButtonText(request.items[i])) + 1;
    }
  }
  // A text item with x1 == -1 is centred on its own row.
  for (std::size_t i = 0; i < request.items.size(); ++i) {
    const auto& item = request.items[i];
    if (item.type == DI_TEXT && item.x1 == -1)
      columns[i] = std::max(0, (width - TextWidth(WithoutHotKeyMarks(item.data, item.flags))) / 2);
  }
  return columns;
}

// Lines of a file for the viewer: UTF-8 as it is, anything else taken for
// the OEM code page; tabs expanded.
std::vector<std::string> FileLines(const std::string& bytes) {
  std::string text = bytes;
  std::u32string probe = ToChars(text);
  // Bytes that do not survive a decode and re-encode unchanged, or that contain U+FFFD, are read
  // as the OEM code page instead.
  if (FromChars(probe) != text || probe.find(U'\uFFFD') != std::u32string::npos) text = OemToUtf8(bytes);
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c == '\t') {
      // A tab adds at least one blank and stops at the next multiple of eight columns; for example
      // "ab" followed by a tab grows to eight columns.
      do line += ' ';
      while (TextWidth(line) % 8);
    } else if (c != '\r') {
      line += c;
    }
  }
  // A last line without a newline is kept only when it is not empty; empty lines between newlines
  // are always kept.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

void TerminalUI::DrawBackground() {
  // Having to draw means any program the plug-in ran is done. The terminal is taken back and the
  // save count cleared, so a later ScreenRestored does not resume it again.
  if (terminal_.Suspended()) {
    terminal_.Resume();
    savedScreens_ = 0;
  }
  // With no background_ set, nothing is drawn beneath the screen's own area.
  if (background_) background_();
}

// ---- Message ------------------------------------------------------------------

UserAnswer TerminalUI::ShowMessage(const MessageRequest& request) {
  bool warning = request.flags & FMSG_WARNING;
  Color body = warning ? Color::Warning : Color::Dialog;
  Color focus = warning ? Color::WarningFocus : Color::DialogFocus;
  int chosen = 0;
  int buttons = static_cast<int>(request.buttons.size());
  while (true) {
    DrawBackground();
    // The title needs two extra columns for the blanks Frame puts around it.
    int contentWidth = TextWidth(request.title) + 2;
    for (const auto& line : request.lines) contentWidth = std::max(contentWidth, TextWidth(line));
    int buttonsWidth = -1;
    // Each button is drawn as "[ text ]", four columns wider than its text, plus a blank after it;
    // starting at -1 drops the last blank.
    for (const auto& b : request.buttons) buttonsWidth += TextWidth(WithoutHotKeyMarks(b, 0)) + 5;
    contentWidth = std::max(contentWidth, buttonsWidth);
    // Ten columns surround the content: three of margin, the frame and one blank on each side,
    // matching the frame at x + 3 and the lines at x + 5.
    int width = std::min(contentWidth + 10, terminal_.Width());
    // Rows: the lines, then a blank and a frame line above and below, plus one more for the
    // buttons when there are any.
    int height = static_cast<int>(request.lines.size()) + 4 + (buttons ? 1 : 0);
    int x = std::max(0, (terminal_.Width() - width) / 2);
    int y = std::max(0, (terminal_.Height() - height) / 2);
    terminal_.Fill(y, x, y + height - 1, x + width - 1, body);
    terminal_.Frame(y + 1, x + 3, y + height - 2, x + width - 4, body, true, request.title);
    int row = y + 2;
    for (const auto& line : request.lines) {
      int w = TextWidth(line);
      // Lines are centred unless FMSG_LEFTALIGN is set, and never start left of column 5 of the
      // box.
      int col = (request.flags & FMSG_LEFTALIGN) ? x + 5 : x + std::max(5, (width - w) / 2);
      terminal_.Put(row++, col, line, body, width - 10);
    }
    int col = x + std::max(5, (width - buttonsWidth) / 2);
    for (int i = 0; i < buttons; ++i) {
      std::string text = "[ " + WithoutHotKeyMarks(request.buttons[i], 0) + " ]";
      terminal_.Put(row, col, text, i == chosen ? focus : body);
      col += TextWidth(text) + 1;
    }
    terminal_.Show();
    Key key = terminal_.ReadKey();
    if (key.resize) continue;
    // Enter and Space take the highlighted button; with no buttons that index is 0.
    if (key.Is(vk::Esc) || key.Is(vk::F(10))) return {-1, UserNote()};
    if (key.Is(vk::Enter) || key.Is(vk::Space)) return {chosen, UserNote()};
    if (key.Is(vk::F(1))) ShowHelp(request.helpTopic);
    // Without buttons only Esc, F10, Enter, Space and F1 have any effect.
    if (buttons == 0) continue;
    // A button's hot key (the letter after '&') chooses it.
    for (int i = 0; i < buttons && key.ch; ++i) {
      std::size_t amp = request.buttons[i].find('&');
      if (amp != std::string::npos && amp + 1 < request.buttons[i].size() &&
          std::tolower(static_cast<unsigned char>(request.buttons[i][amp + 1])) ==
              std::tolower(static_cast<int>(key.ch < 128 ? key.ch : 0)))
        return {i, UserNote()};
    }
    // Moving wraps around: Right on the last button goes to the first, and Left on the first goes
    // to the last.
    if (key.Is(vk::Right) || key.Is(vk::Tab) || key.Is(vk::Down)) chosen = (chosen + 1) % buttons;
    if (key.Is(vk::Left) || key.Is(vk::Tab, PKF_SHIFT) || key.Is(vk::Up)) chosen = (chosen + buttons - 1) % buttons;
  }
}

// ---- Dialog -------------------------------------------------------------------

UserAnswer TerminalUI::RunDialog(DialogRequest& request) {
  auto& items = request.items;
  int count = static_cast<int>(items.size());
  int focus = -1;
  // Focus goes to the first focusable item flagged focus, else to the first focusable item. With
  // none it stays -1, and only Esc, F10 and F1 work.
  for (int i = 0; i < count; ++i)
    if (items[i].focus && Focusable(items[i]) && focus < 0) focus = i;
  for (int i = 0; i < count && focus < 0; ++i)
    if (Focusable(items[i])) focus = i;
  std::vector<std::size_t> cursor(items.size());
  // Each item's cursor, counted in characters, starts at the end of its text.
  for (int i = 0; i < count; ++i) cursor[i] = ToChars(items[i].data).size();

  // Steps through the items in a circle until it reaches a focusable one. It is only called with
  // focus >= 0, so one exists.
  auto move = [&](int step) {
    for (int n = 0; n < count; ++n) {
      focus = (focus + step + count) % count;
      if (Focusable(items[focus])) return;
    }
  };
  // Accepting (any result >= 0) records each non-empty edit text that has a history name. The text
  // moves to the front of its list without duplicates, and the list keeps at most 20 entries; for
  // example [b, a] with "a" entered becomes [a, b].
  auto finish = [&](int result) {
    if (result >= 0)
      for (const auto& item : items) {
        if (!IsEdit(item.type) || item.history.empty() || item.data.empty()) continue;
        auto& list = histories_[item.history];
        list.erase(std::remove(list.begin(), list.end(), item.data), list.end());
        list.insert(list.begin(), item.data);
        if (list.size() > 20) list.pop_back();
      }
    return UserAnswer{result, UserNote()};
  };
  // A radio group runs from an item with DIF_GROUP, or the first radio button of a run, up to the
  // next DIF_GROUP or non-radio item. The button at index is selected and the rest of its group
  // cleared.
  auto selectRadio = [&](int index) {
    int start = index;
    while (start > 0 && !(items[start].flags & DIF_GROUP) && items[start - 1].type == DI_RADIOBUTTON) --start;
    for (int i = start; i < count && items[i].type == DI_RADIOBUTTON; ++i) {
      if (i > start && (items[i].flags & DIF_GROUP)) break;
      items[i].selected = i == index ? 1 : 0;
    }
  };

  while (true) {
    DrawBackground();
    // x1 == -1 means x2 holds the width itself, and likewise y1 and y2 for the height. The dialog
    // is centred either way.
    int width = request.x1 == -1 ? request.x2 : request.x2 - request.x1 + 1;
    int height = request.y1 == -1 ? request.y2 : request.y2 - request.y1 + 1;
    int ox = std::max(0, (terminal_.Width() - width) / 2);
    int oy = std::max(0, (terminal_.Height() - height) / 2);
    terminal_.Fill(oy, ox, oy + height - 1, ox + width - 1, Color::Dialog);
    std::vector<int> columns = ItemColumns(request, width);
    // The box the separators join.
    int boxLeft = 3, boxRight = width - 4;
    for (const auto& item : items)
      if (item.type == DI_DOUBLEBOX || item.type == DI_SINGLEBOX) {
        boxLeft = item.x1;
        boxRight = item.x2;
        break;
      }
    int cursorY = -1, cursorX = -1;
    for (int i = 0; i < count; ++i) {
      const auto& item = items[i];
      int x = ox + columns[i], y = oy + item.y1;
      std::string text = WithoutHotKeyMarks(item.data, item.flags);
      bool focused = i == focus;
      switch (item.type) {
        case DI_DOUBLEBOX:
        case DI_SINGLEBOX:
          terminal_.Frame(y, ox + item.x1, oy + item.y2, ox + item.x2, Color::Dialog, item.type == DI_DOUBLEBOX, text);
          break;
        case DI_TEXT:
          if (item.flags & DIF_SEPARATOR) {
            // Separators are always drawn with joints for a double frame, and their text is
            // centred on the dialog's width.
            terminal_.Separator(y, ox + boxLeft, ox + boxRight, Color::Dialog, true);
            if (!text.empty())
              terminal_.Put(y, ox + (width - TextWidth(text) - 2) / 2, " " + text + " ", Color::Dialog);
          } else {
            // Plain text may run to one column short of the dialog's right edge.
            terminal_.Put(y, x, text, Color::Dialog, std::max(1, ox + width - x - 1));
          }
          break;
        case DI_VTEXT:
          // Vertical text is drawn one character per row, going down.
          for (int k = 0; k < TextWidth(text); ++k)
            terminal_.Put(y + k, x, CutText(FromChars(ToChars(text).substr(k, 1)), 1), Color::Dialog);
          break;
        case DI_EDIT:
        case DI_FIXEDIT:
        case DI_PSWEDIT: {
          int w = std::max(1, item.x2 - item.x1 + 1);
          std::u32string chars = ToChars(item.data);
          // Password fields show one '*' per character.
          if (item.type == DI_PSWEDIT) chars.assign(chars.size(), U'*');
          // Scrolls so the cursor stays inside the field. With w = 10 and the cursor at 15, the
          // field shows from character 6 and the cursor sits in its last column.
          std::size_t first = cursor[i] >= static_cast<std::size_t>(w) ? cursor[i] - w + 1 : 0;
          terminal_.Put(y, x, FromChars(chars.substr(first)), focused ? Color::DialogFocus : Color::DialogEdit, w,
                        true);
          // The arrow after the field marks that a history is offered.
          if (!item.history.empty()) terminal_.Put(y, x + w, "↓", Color::Dialog);
          if (focused) {
            cursorY = y;
            cursorX = x + static_cast<int>(cursor[i] - first);
          }
          break;
        }
        case DI_BUTTON:
          terminal_.Put(y, x, ButtonText(item), focused ? Color::DialogFocus : Color::Dialog);
          break;
        case DI_CHECKBOX:
          terminal_.Put(y, x, std::string(item.selected ? "[x] " : "[ ] ") + text,
                        focused ? Color::DialogFocus : Color::Dialog);
          break;
        case DI_RADIOBUTTON:
          terminal_.Put(y, x, std::string(item.selected ? "(•) " : "( ) ") + text,
                        focused ? Color::DialogFocus : Color::Dialog);
          break;
        default:
          break;
      }
    }
    terminal_.Cursor(cursorY, cursorX, cursorY >= 0);
    terminal_.Show();
    Key key = terminal_.ReadKey();
    // The cursor is hidden before the key is handled so that it does not show over a menu or help
    // screen the key may open.
    terminal_.Cursor(0, 0, false);
    if (key.resize) continue;
    if (key.Is(vk::Esc) || key.Is(vk::F(10))) return finish(-1);
    if (key.Is(vk::F(1))) {
      ShowHelp(request.helpTopic);
      continue;
    }
    if (focus < 0) continue;
    auto& item = items[focus];
    if (key.Is(vk::Tab) || key.Is(vk::Down)) {
      move(1);
    } else if (key.Is(vk::Tab, PKF_SHIFT) || key.Is(vk::Up)) {
      move(-1);
    } else if (key.Is(vk::Enter)) {
      // Enter on a button returns that button. Otherwise it returns the first item marked
      // defaultButton, or failing that the focused item's index.
      if (item.type == DI_BUTTON) return finish(focus);
      for (int i = 0; i < count; ++i)
        if (items[i].defaultButton) return finish(i);
      return finish(focus);
    } else if (item.type == DI_BUTTON && key.Is(vk::Space)) {
      return finish(focus);
    } else if (item.type == DI_CHECKBOX && key.Is(vk::Space)) {
      item.selected = item.selected ? 0 : 1;
    } else if (item.type == DI_RADIOBUTTON && key.Is(vk::Space)) {
      selectRadio(focus);
    } else if (IsEdit(item.type)) {
      std::u32string chars = ToChars(item.data);
      std::size_t& pos = cursor[focus];
      pos = std::min(pos, chars.size());
      // A fixed field holds no more characters than its width; other edit fields take up to 511.
      std::size_t limit = item.type == DI_FIXEDIT ? static_cast<std::size_t>(std::max(1, item.x2 - item.x1 + 1)) : 511;
      // Control+Down or Alt+Down opens the history menu. On a choice, the text is replaced and the
      // cursor moves to its end.
      if ((key.Is(vk::Down, PKF_CONTROL) || key.Is(vk::Down, PKF_ALT)) && !item.history.empty()) {
        if (auto chosen = ChooseHistory(item.history)) {
          chars = ToChars(*chosen);
          pos = chars.size();
        }
      } else if (key.Is(vk::Left)) {
        if (pos > 0) --pos;
      } else if (key.Is(vk::Right)) {
        if (pos < chars.size()) ++pos;
      } else if (key.Is(vk::Home)) {
        pos = 0;
      } else if (key.Is(vk::End)) {
        pos = chars.size();
      } else if (key.Is(vk::Back)) {
        if (pos > 0) chars.erase(--pos, 1);
      } else if (key.Is(vk::Del)) {
        if (pos < chars.size()) chars.erase(pos, 1);
      } else if (key.Is('Y', PKF_CONTROL)) {
        chars.clear();
        pos = 0;
      } else if (key.ch >= 32 && (key.state & (PKF_CONTROL | PKF_ALT)) == 0) {
        if (chars.size() < limit) chars.insert(pos++, 1, key.ch);
      }
      // The text is rewritten after every key on an edit field, whether or not it changed.
      item.data = FromChars(chars);
    }
  }
}

std::optional<std::string> TerminalUI::ChooseHistory(const std::string& name) {
  // operator[] creates an empty list for an unknown name, and then no menu is shown. Entries are
  // listed most recent first, one menu item each, so the menu's result indexes the list directly.
  const auto& list = histories_[name];
  if (list.empty()) return std::nullopt;
  MenuRequest menu{0, "History", "", "", {}};
  for (const auto& entry : list) menu.items.push_back({entry, false, false, false});
  UserAnswer answer = ShowMenu(menu);
  if (answer.result < 0) return std::nullopt;
  return list[static_cast<std::size_t>(answer.result)];
}

std::optional<std::string> TerminalUI::AskLine(const std::string& title, const std::string& prompt,
                                               const std::string& initial, const std::string& history) {
  // x1 and y1 of -1 make 76 and 8 the dialog's width and height.
  DialogRequest request{-1, -1, 76, 8, "", {}};
  auto add = [&](int type, int x1, int y1, int x2, int y2, const std::string& data, unsigned flags = 0) {
    DialogItemState item;
    item.type = type;
    item.x1 = x1;
    item.y1 = y1;
    item.x2 = x2;
    item.y2 = y2;
    item.data = data;
    item.flags = flags;
    request.items.push_back(item);
  };
  add(DI_DOUBLEBOX, 3, 1, 72, 6, title);
  add(DI_TEXT, 5, 2, 0, 0, prompt);
  add(DI_EDIT, 5, 3, 70, 0, initial, DIF_HISTORY);
  request.items.back().focus = true;
  request.items.back().history = history;
  add(DI_TEXT, 5, 4, 0, 0, "", DIF_SEPARATOR | DIF_BOXCOLOR);
  add(DI_BUTTON, 0, 5, 0, 0, "OK", DIF_CENTERGROUP);
  request.items.back().defaultButton = true;
  add(DI_BUTTON, 0, 5, 0, 0, "Cancel", DIF_CENTERGROUP);
  UserAnswer answer = RunDialog(request);
  // Item 4 is OK, which Enter in the field also picks as the default button, and item 2 is the
  // edit field. Cancel (5) and Esc (-1) give no text.
  if (answer.result != 4 && answer.result != 2) return std::nullopt;
  return request.items[2].data;
}

// ---- Menu ---------------------------------------------------------------------

UserAnswer TerminalUI::ShowMenu(const MenuRequest& request) {
  const auto& items = request.items;
  int count = static_cast<int>(items.size());
  int current = 0;
  // The last item marked selected starts as current; if it is a separator, the first selectable
  // item is taken instead.
  for (int i = 0; i < count; ++i)
    if (items[i].selected) current = i;
  auto selectable = [&](int i) { return i >= 0 && i < count && !items[i].separator; };
  if (!selectable(current))
    for (int i = 0; i < count; ++i)
      if (selectable(i)) {
        current = i;
        break;
      }
  int top = 0;
  // Moves up to times selectable items in direction, skipping separators and stopping at either
  // end without wrapping. Home and End therefore reach the first and last selectable items.
  auto step = [&](int direction, int times) {
    for (int t = 0; t < times; ++t) {
      int next = current + direction;
      while (next >= 0 && next < count && !selectable(next)) next += direction;
      if (!selectable(next)) break;
      current = next;
    }
  };
  while (true) {
    DrawBackground();
    int inner = std::max(TextWidth(request.title), TextWidth(request.bottom)) + 2;
    // Items need four columns more than their text: two for the check mark and a blank on each
    // side. The width adds six more for the margin and the frame.
    for (const auto& item : items) inner = std::max(inner, TextWidth(WithoutHotKeyMarks(item.text, 0)) + 4);
    int width = std::min(inner + 6, terminal_.Width());
    // Shows at most Height() - 6 rows, but never fewer than one.
    int visible = std::max(1, std::min(count, terminal_.Height() - 6));
    int height = visible + 4;
    int x = std::max(0, (terminal_.Width() - width) / 2);
    int y = std::max(0, (terminal_.Height() - height) / 2);
    // Scrolls so that current stays in view; with 30 items, 18 rows and current 25, top becomes 8.
    if (current < top) top = current;
    if (current >= top + visible) top = current - visible + 1;
    terminal_.Fill(y, x, y + height - 1, x + width - 1, Color::Menu);
    terminal_.Frame(y + 1, x + 2, y + height - 2, x + width - 3, Color::Menu, true, request.title);
    if (!request.bottom.empty()) {
      std::string b = " " + CutText(request.bottom, width - 8) + " ";
      terminal_.Put(y + height - 2, x + (width - TextWidth(b)) / 2, b, Color::Menu);
    }
    for (int row = 0; row < visible && top + row < count; ++row) {
      const auto& item = items[top + row];
      int ry = y + 2 + row;
      if (item.separator) {
        terminal_.Separator(ry, x + 2, x + width - 3, Color::Menu, true);
        continue;
      }
      std::string text = std::string(item.checked ? "√ " : "  ") + WithoutHotKeyMarks(item.text, 0);
      terminal_.Put(ry, x + 3, text, top + row == current ? Color::MenuCurrent : Color::Menu, width - 6, true);
    }
    terminal_.Show();
    Key key = terminal_.ReadKey();
    if (key.resize) continue;
    if (key.Is(vk::Esc) || key.Is(vk::F(10))) return {-1, UserNote()};
    // With no selectable item, Enter gives -1 just as Esc does.
    if (key.Is(vk::Enter)) return {selectable(current) ? current : -1, UserNote()};
    if (key.Is(vk::F(1))) ShowHelp(request.helpTopic);
    if (key.Is(vk::Down)) step(1, 1);
    if (key.Is(vk::Up)) step(-1, 1);
    if (key.Is(vk::PgDn)) step(1, visible);
    if (key.Is(vk::PgUp)) step(-1, visible);
    if (key.Is(vk::Home)) step(-1, count);
    if (key.Is(vk::End)) step(1, count);
  }
}

// ---- Viewer and help ------------------------------------------------------------

void TerminalUI::ShowFile(const std::string& path, const std::string& title) {
  auto bytes = sys::ReadSharedFile(path);
  // An unreadable file is shown as one line saying so, and the title defaults to the path.
  std::vector<std::string> lines = bytes ? FileLines(*bytes) : std::vector<std::string>{"(cannot read the file)"};
  ShowText(title.empty() ? path : title, lines);
}

void TerminalUI::ShowText(const std::string& title, const std::vector<std::string>& lines) {
  int top = 0, left = 0;
  while (true) {
    int height = terminal_.Height() - 2;
    int width = terminal_.Width();
    int count = static_cast<int>(lines.size());
    // top is clamped so that the last page is full. End sets it to count, and this brings it back
    // to count - height, or to 0 for a short text.
    top = std::clamp(top, 0, std::max(0, count - height));
    terminal_.Put(0, 0, " " + title, Color::KeyLabel, width, true);
    // The header shows the last line in view and the total; for example top 17 with 23 rows of 120
    // lines gives " 40/120 ".
    std::string where = " " + std::to_string(std::min(count, top + height)) + "/" + std::to_string(count) + " ";
    terminal_.Put(0, width - TextWidth(where), where, Color::KeyLabel);
    for (int row = 0; row < height; ++row) {
      std::string line = top + row < count ? lines[top + row] : "";
      std::u32string chars = ToChars(line);
      // Horizontal scrolling drops left characters from every line; Right and Left move it by
      // eight.
      line = left < static_cast<int>(chars.size()) ? FromChars(chars.substr(left)) : "";
      terminal_.Put(row + 1, 0, line, Color::Viewer, width, true);
    }
    terminal_.Put(terminal_.Height() - 1, 0, " Esc/F3/F10 close   arrows, PgUp, PgDn, Home, End scroll",
                  Color::KeyLabel, width, true);
    terminal_.Show();
    Key key = terminal_.ReadKey();
    if (key.resize) continue;
    // 'Q' matches q typed in either case, since FromChar upper-cases letters and sets no Shift.
    if (key.Is(vk::Esc) || key.Is(vk::F(3)) || key.Is(vk::F(10)) || key.Is('Q')) break;
    if (key.Is(vk::Down)) ++top;
    if (key.Is(vk::Up)) --top;
    if (key.Is(vk::PgDn)) top += height;
    if (key.Is(vk::PgUp)) top -= height;
    if (key.Is(vk::Home)) top = 0, left = 0;
    if (key.Is(vk::End)) top = count;
    if (key.Is(vk::Right)) left += 8;
    if (key.Is(vk::Left)) left = std::max(0, left - 8);
  }
  // Repaints what lay beneath the viewer before returning.
  DrawBackground();
}

void TerminalUI::ShowHelp(const std::string& first) {
  // Without a help file, only a warning is shown.
  if (!help_) {
    MessageRequest none{FMSG_WARNING, "", "Help", {"The plug-in has no help file"}, {"OK"}};
    ShowMessage(none);
    return;
  }
  // trail is the stack of visited topics. Backspace or Alt+F1 pops one, and popping the last one
  // ends help.
  std::vector<std::string> trail{first.empty() ? "Contents" : first};
  int top = 0, link = 0;
  while (!trail.empty()) {
    const HelpTopic* topic = help_->Topic(trail.back());
    HelpTopic missing{
        "Help", {{HelpSpan{HelpSpan::Kind::Plain, "Topic \"" + trail.back() + "\" is not in the help file", ""}}}};
    // A topic missing from the file is shown as a one-line placeholder.
    if (!topic) topic = &missing;
    // The links of the topic, in reading order: line and span index.
    std::vector<std::pair<int, int>> links;
    // Links are gathered again on each pass because the topic may have changed, and link is then
    // kept within their range.
    for (int l = 0; l < static_cast<int>(topic->lines.size()); ++l)
      for (int s = 0; s < static_cast<int>(topic->lines[l].size()); ++s)
        if (topic->lines[l][s].kind == HelpSpan::Kind::Link) links.emplace_back(l, s);
    if (!links.empty()) link = std::clamp(link, 0, static_cast<int>(links.size()) - 1);

    DrawBackground();
    int width = std::min(terminal_.Width(), 80);
    int height = terminal_.Height();
    int x = (terminal_.Width() - width) / 2;
    int rows = height - 3;
    int count = static_cast<int>(topic->lines.size());
    top = std::clamp(top, 0, std::max(0, count - rows));
    terminal_.Fill(0, x, height - 1, x + width - 1, Color::HelpText);
    terminal_.Frame(0, x, height - 1, x + width - 1, Color::HelpText, true, topic->title);
    for (int row = 0; row < rows && top + row < count; ++row) {
      int col = x + 2;
      const HelpLine& line = topic->lines[top + row];
      for (int s = 0; s < static_cast<int>(line.size()); ++s) {
        const HelpSpan& span = line[s];
        Color color =
            span.kind == HelpSpan::Kind::Highlight ? Color::HelpHighlight
            : span.kind == HelpSpan::Kind::Link
                ? (!links.empty() && links[link] == std::pair{top + row, s} ? Color::HelpLinkCurrent : Color::HelpLink)
                : Color::HelpText;
        // Spans are drawn in order along one row, each cut to the room left before the frame's
        // right side.
        int room = x + width - 2 - col;
        if (room <= 0) break;
        terminal_.Put(row + 1, col, span.text, color, room);
        col += TextWidth(span.text);
      }
    }
    terminal_.Put(height - 1, x + 2, " Tab link  Enter go  BS back  Esc close ", Color::HelpText);
    terminal_.Show();
    Key key = terminal_.ReadKey();
    if (key.resize) continue;
    if (key.Is(vk::Esc) || key.Is(vk::F(10))) break;
    if (key.Is(vk::Back) || key.Is(vk::F(1), PKF_ALT)) {
      trail.pop_back();
      top = 0, link = 0;
      continue;
    }
    if (key.Is(vk::F(1), PKF_SHIFT) || key.Is(vk::F(1))) {
      // F1 and Shift+F1 go to "Contents" unless it is already shown.
      if (trail.back() != "Contents") trail.push_back("Contents");
      top = 0, link = 0;
      continue;
    }
    if (key.Is(vk::Down)) ++top;
    if (key.Is(vk::Up)) --top;
    if (key.Is(vk::PgDn)) top += rows;
    if (key.Is(vk::PgUp)) top -= rows;
    if (key.Is(vk::Home)) top = 0;
    if (key.Is(vk::End)) top = count;
    // Tab and Right go to the next link, Shift+Tab and Left to the previous one, wrapping around.
    // A link off the screen scrolls its line near the middle, and the clamp on the next pass keeps
    // top in range.
    if (!links.empty() && (key.Is(vk::Tab) || key.Is(vk::Right) || key.Is(vk::Tab, PKF_SHIFT) || key.Is(vk::Left))) {
      int n = static_cast<int>(links.size());
      link = (key.Is(vk::Tab) || key.Is(vk::Right)) ? (link + 1) % n : (link + n - 1) % n;
      int line = links[link].first;
      if (line < top || line >= top + rows) top = line - rows / 2;
    }
    // Enter follows the selected link by pushing its topic, which then shows from its top.
    if (!links.empty() && key.Is(vk::Enter)) {
      const HelpSpan& span = topic->lines[links[link].first][links[link].second];
      trail.push_back(span.topic);
      top = 0, link = 0;
    }
  }
  DrawBackground();
}

void TerminalUI::ShowNote(const std::string& title, const std::string& text) {
  // Draws a box and returns without reading a key, so the box stays until the next drawing.
  DrawBackground();
  int width = std::min(std::max(TextWidth(text), TextWidth(title) + 2) + 10, terminal_.Width());
  int x = std::max(0, (terminal_.Width() - width) / 2);
  int y = std::max(0, (terminal_.Height() - 5) / 2);
  terminal_.Fill(y, x, y + 4, x + width - 1, Color::Dialog);
  terminal_.Frame(y + 1, x + 3, y + 3, x + width - 4, Color::Dialog, true, title);
  terminal_.Put(y + 2, x + 5, text, Color::Dialog, width - 10);
  terminal_.Show();
}

// ---- The plug-in's own use of the console -------------------------------------

void TerminalUI::ScreenSaved() {
  // Saves nest: only the first one suspends the terminal, and ScreenRestored resumes it when the
  // count returns to zero. For example save, save, restore, restore suspends on the first call and
  // resumes on the fourth.
  if (savedScreens_++ == 0) terminal_.Suspend();
}

void TerminalUI::ScreenRestored() {
  // A restore with no save outstanding, or one that comes after DrawBackground has already resumed
  // the terminal, does nothing.
  if (savedScreens_ > 0 && --savedScreens_ == 0) terminal_.Resume();
}

}  // namespace farhost::tui
