/*
 * Draws the host's file panel, information panel and key bar onto a Terminal from the panel state
 * and the plug-in's open-panel info (JSON). DrawFilePanel fits name, size and date columns to the
 * box width, lists real items and then virtual ones from look.top, and shows the cursor item's
 * name and description on the status line. SizeText and DateText format each row's columns.
 * DrawInfoPanel walks the plug-in's InfoLines. DrawKeyBar picks a label row by the modifier held
 * and prefers the plug-in's labels over kHostLabels.
 */
#include "farhost/interactive/PanelView.hpp"

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "farhost/Native.hpp"
#include "host/FARIntf.hpp"
#include "platform/System.hpp"

namespace farhost::tui {

namespace {

// ".." shows as Up and folders as Folder; other items show the 64-bit size joined from its high
// and low halves. Sizes of more than nine digits would not fit the 9-column field, so they are
// shown in mebibytes: 1500000000 has ten digits and becomes 1430M (1500000000 >> 20).
std::string SizeText(const ItemCopy& item) {
  if (item.Name() == "..") return "Up";
  if (IsFolderItem(item)) return "Folder";
  std::uint64_t size = (static_cast<std::uint64_t>(item.findData.nFileSizeHigh) << 32) | item.findData.nFileSizeLow;
  std::string text = std::to_string(size);
  if (text.size() > 9) text = std::to_string(size >> 20) + "M";
  return text;
}

// The write time counts 100-ns ticks since 1601, and kUnixEpoch is that count at 1970, so
// subtracting it and dividing by 10^7 gives Unix seconds. Earlier times, including zero, show
// blank. The date is UTC as dd.mm.yy, which is 8 characters, the date column's width.
std::string DateText(const ItemCopy& item) {
  std::uint64_t ticks = (static_cast<std::uint64_t>(item.findData.ftLastWriteTime.dwHighDateTime) << 32) |
                        item.findData.ftLastWriteTime.dwLowDateTime;
  constexpr std::uint64_t kUnixEpoch = 116444736000000000ull;
  if (ticks < kUnixEpoch) return "";
  std::time_t seconds = static_cast<std::time_t>((ticks - kUnixEpoch) / 10000000ull);
  std::tm tm{};
  if (!gmtime_r(&seconds, &tm)) return "";
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%d.%m.%y", &tm);
  return buffer;
}

// Text as wide as the field or wider is cut instead of padded.
std::string RightAligned(const std::string& text, int width) {
  int w = TextWidth(text);
  return w >= width ? CutText(text, width) : std::string(static_cast<std::size_t>(width - w), ' ') + text;
}

// Half the leftover columns go before the text; a negative width gives no padding.
std::string Centred(const std::string& text, int width) {
  std::string cut = CutText(text, width);
  int pad = (width - TextWidth(cut)) / 2;
  return std::string(static_cast<std::size_t>(std::max(0, pad)), ' ') + cut;
}

// Missing or non-string values give an empty string.
std::string Text(const json::Value* value) { return value && value->IsString() ? value->AsString() : ""; }

// The host's own key labels: plain, Ctrl, Alt, Shift.
const char* const kHostLabels[4][12] = {
    {"Help", "", "View", "", "Copy", "", "MkDir", "", "Conf", "Quit", "Plug", ""},
    {"", "", "", "", "", "", "", "", "", "", "", ""},
    {"Left", "Right", "", "", "", "", "Find", "", "", "", "", ""},
    {"", "", "", "", "", "", "", "", "", "", "", ""},
};

}  // namespace

bool IsFolderItem(const ItemCopy& item) { return (item.findData.dwFileAttributes & sys::kAttrDirectory) != 0; }

// Everything up to the last backslash is dropped, so "C:\dir\file.txt" shows as file.txt. A name
// ending in a backslash stays whole, and ".." is never cut. OEM conversion happens after the cut.
std::string ItemName(const ItemCopy& item, bool oemNames) {
  std::string name = item.Name();
  if (name != "..") {
    std::size_t cut = name.find_last_of('\\');
    if (cut != std::string::npos && cut + 1 < name.size()) name.erase(0, cut + 1);
  }
  return oemNames ? OemToUtf8(name) : name;
}

void DrawFilePanel(Terminal& terminal, const PanelBox& box, const Panel& panel, const PanelLook& look) {
  int x1 = box.x, x2 = box.x + box.width - 1, y1 = box.y, y2 = box.y + box.height - 1;
  terminal.Fill(y1, x1, y2, x2, Color::Panel);
  terminal.Frame(y1, x1, y2, x2, Color::Panel, true);
  std::string title = " " + CutText(look.title, box.width - 6) + " ";
  terminal.Put(y1, x1 + (box.width - TextWidth(title)) / 2, title, look.active ? Color::PanelTitle : Color::Panel);

  // The date column (8) appears from 36 inner columns and the size column (9) from 24, each with a
  // one-column divider, and the name takes the rest. For a box 40 wide: inner 38, name 19, size at
  // x1+21, date at x1+31.
  int inner = box.width - 2;
  int dateWidth = inner >= 36 ? 8 : 0;
  int sizeWidth = inner >= 24 ? 9 : 0;
  int nameWidth = inner - dateWidth - sizeWidth - (dateWidth ? 1 : 0) - (sizeWidth ? 1 : 0);
  int sizeX = x1 + 1 + nameWidth + 1, dateX = sizeX + sizeWidth + 1;
  terminal.Put(y1 + 1, x1 + 1, Centred("Name", nameWidth), Color::PanelSelected, nameWidth);
  if (sizeWidth) terminal.Put(y1 + 1, sizeX, Centred("Size", sizeWidth), Color::PanelSelected, sizeWidth);
  if (dateWidth) terminal.Put(y1 + 1, dateX, Centred("Date", dateWidth), Color::PanelSelected, dateWidth);
  // Dividers stop at y2-3, just above the separator at y2-2.
  if (sizeWidth) terminal.VLine(sizeX - 1, y1 + 1, y2 - 3, Color::Panel);
  if (dateWidth) terminal.VLine(dateX - 1, y1 + 1, y2 - 3, Color::Panel);

  // Virtual entries are indexed after the real items, so cursor and top count across both lists.
  std::size_t realCount = panel.items.size();
  std::size_t total = realCount + (look.virtuals ? look.virtuals->size() : 0);
  auto itemAt = [&](std::size_t i) -> const ItemCopy& {
    return i < realCount ? panel.items[i] : (*look.virtuals)[i - realCount];
  };
  // Rows start under the header. Rows() is height-5: the top frame, header, separator, status line
  // and bottom frame take the other rows.
  for (int row = 0; row < box.Rows(); ++row) {
    std::size_t i = static_cast<std::size_t>(look.top + row);
    if (i >= total) break;
    const ItemCopy& item = itemAt(i);
    bool virtualEntry = i >= realCount;
    bool selected = (item.flags & PPIF_SELECTED) != 0;
    bool current = look.active && static_cast<int>(i) == look.cursor;
    // The cursor colour shows only in the active panel. Selection beats the virtual and folder
    // colours.
    Color color = current              ? (selected ? Color::CursorSelected : Color::Cursor)
                  : selected           ? Color::PanelSelected
                  : virtualEntry       ? Color::PanelVirtual
                  : IsFolderItem(item) ? Color::PanelFolder
                                       : Color::Panel;
    int y = y1 + 2 + row;
    // Virtual entries always go through OEM conversion, whatever oemNames says.
    terminal.Put(y, x1 + 1, ItemName(item, look.oemNames || virtualEntry), color, nameWidth, true);
    if (sizeWidth) terminal.Put(y, sizeX, RightAligned(SizeText(item), sizeWidth), color, sizeWidth, true);
    if (dateWidth) terminal.Put(y, dateX, DateText(item), color, dateWidth, true);
  }
  terminal.Separator(y2 - 2, x1, x2, Color::Panel, true);
  // The status line: the current item's name and its description.
  if (look.cursor >= 0 && static_cast<std::size_t>(look.cursor) < total) {
    const ItemCopy& item = itemAt(static_cast<std::size_t>(look.cursor));
    bool oem = look.oemNames || static_cast<std::size_t>(look.cursor) >= realCount;
    std::string status = ItemName(item, oem);
    if (item.description && !item.description->empty())
      status += "  " + (oem ? OemToUtf8(*item.description) : *item.description);
    terminal.Put(y2 - 1, x1 + 1, status, Color::Panel, inner, true);
  }
  // The bottom text is centred within the bottom frame line.
  if (!look.bottom.empty()) {
    std::string bottom = " " + CutText(look.bottom, box.width - 4) + " ";
    terminal.Put(y2, x1 + (box.width - TextWidth(bottom)) / 2, bottom, Color::Panel);
  }
}

void DrawInfoPanel(Terminal& terminal, const PanelBox& box, const json::Value& openInfo, bool active) {
  int x1 = box.x, x2 = box.x + box.width - 1, y1 = box.y, y2 = box.y + box.height - 1;
  terminal.Fill(y1, x1, y2, x2, Color::Panel);
  terminal.Frame(y1, x1, y2, x2, Color::Panel, true);
  std::string title = " Information ";
  terminal.Put(y1, x1 + (box.width - TextWidth(title)) / 2, title, active ? Color::PanelTitle : Color::Panel);
  const json::Value* lines = openInfo.Find("InfoLines");
  int y = y1 + 1;
  if (!lines || !lines->IsArray()) {
    terminal.Put(y, x1 + 2, "No information from the plug-in", Color::Panel, box.width - 4);
    return;
  }
  int inner = box.width - 2;
  for (const auto& line : lines->AsArray()) {
    // Lines stop before the bottom frame row; any further lines are not drawn.
    if (y >= y2) break;
    std::string text = Text(line.Find("Text")), data = Text(line.Find("Data"));
    const json::Value* separator = line.Find("Separator");
    // A nonzero Separator draws a rule with its text centred in it. Other lines put the text on
    // the left and the data right-aligned in the folder colour.
    if (separator && separator->AsInt().value_or(0) != 0) {
      terminal.Separator(y, x1, x2, Color::Panel, true);
      if (!text.empty()) terminal.Put(y, x1 + (box.width - TextWidth(text) - 2) / 2, " " + text + " ", Color::Panel);
    } else {
      terminal.Put(y, x1 + 2, text, Color::Panel, inner - 2);
      // Data is cut to leave room for the text and a gap: with inner 38 and text 10 wide, data
      // gets at most 25 columns.
      std::string value = CutText(data, std::max(0, inner - 3 - TextWidth(text)));
      terminal.Put(y, x2 - 1 - TextWidth(value), value, Color::PanelFolder);
    }
    ++y;
  }
}

void DrawKeyBar(Terminal& terminal, int y, unsigned state, const json::Value* openInfo) {
  // Ctrl beats Alt, and Alt beats Shift. kRows lists the JSON names in the same order as the rows
  // of kHostLabels.
  int row = (state & PKF_CONTROL) ? 1 : (state & PKF_ALT) ? 2 : (state & PKF_SHIFT) ? 3 : 0;
  static const char* const kRows[] = {"Titles", "CtrlTitles", "AltTitles", "ShiftTitles"};
  const json::Value* labels = nullptr;
  if (openInfo)
    if (const json::Value* bar = openInfo->Find("KeyBar"); bar && bar->IsObject()) labels = bar->Find(kRows[row]);
  int width = terminal.Width();
  terminal.Put(y, 0, "", Color::KeyLabel, width, true);
  // Numbers take 15 columns; the rest is shared by the labels, the first
  // ones taking a column more while there are columns to spare.
  int labelWidth = std::max(1, (width - 15) / 12);
  int spare = std::max(0, width - 15 - labelWidth * 12);
  int x = 0;
  for (int k = 0; k < 12; ++k) {
    std::string label = kHostLabels[row][k];
    // The plug-in's label replaces the host's only when entry k exists and is a string; an empty
    // string blanks it.
    if (labels && labels->IsArray() && k < static_cast<int>(labels->AsArray().size())) {
      const json::Value& given = labels->AsArray()[static_cast<std::size_t>(k)];
      if (given.IsString()) label = given.AsString();
    }
    std::string number = std::to_string(k + 1);
    int w = labelWidth + (k < spare ? 1 : 0);
    terminal.Put(y, x, number, Color::KeyNumber);
    x += TextWidth(number);
    terminal.Put(y, x, label, Color::KeyLabel, w, true);
    x += w;
  }
}

}  // namespace farhost::tui
