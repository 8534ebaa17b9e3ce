/*
 * Writes a tape's queued work as journal text and reads it back. JournalText writes the header
 * lines, then one tab-separated line per get, put and folder, with text fields passed through
 * AddEscaped and numbers through AddNumber. ParseJournal splits each line with Split and undoes
 * both steps with Unescaped and Number, which refuse any spelling the writer would not produce.
 * When the journal's recorded code page differs from the one in use, texts are converted field by
 * field after their escapes are undone.
 */
#include "library/work/JournalText.hpp"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "host/HostText.hpp"
#include "platform/System.hpp"

namespace {

// Must be the first line exactly; ParseJournal refuses any other first line except the
// first-version one below.
constexpr std::string_view kVersionLine = "Murvek queued work 2";
// Written before the code page was recorded; still read.
constexpr std::string_view kFirstVersionLine = "Murvek queued work 1";

// Tabs and newlines are control bytes, so once escaped they can never split a field or a line; '%'
// is escaped so a literal one is never read as an escape.
bool NeedsEscape(unsigned char c) { return c < 0x20 || c == '%' || c == 0x7F; }

// Appends the text with its control bytes and '%' written as %XX; runs of
// plain bytes go in whole.
void AddEscaped(std::string& out, std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  // plain marks where the current run of unescaped bytes starts, and each escape first flushes
  // that run. Example: "50%\tA" becomes "50%25%09A".
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!NeedsEscape(byte)) continue;
    out.append(text.data() + plain, i - plain);
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
    plain = i + 1;
  }
  out.append(text.data() + plain, text.size() - plain);
}

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AddEscaped(out, text);
  return out;
}

// Only upper-case digits count, as AddEscaped writes them, so "%0a" is refused.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Refuses every spelling AddEscaped would not write: a raw control byte, a lower-case digit, or an
// escape of a byte that needed none (such as "%41"). Each text therefore has exactly one journal
// form.
std::optional<std::string> Unescaped(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto byte = static_cast<unsigned char>(field[i]);
    if (byte != '%') {
      if (NeedsEscape(byte)) return std::nullopt;
      out += field[i];
      continue;
    }
    // Both digits must lie inside the field: for "%4" at the field's end, i + 2 reaches the size
    // and the field is refused.
    if (i + 2 >= field.size()) return std::nullopt;
    const int high = HexDigit(field[i + 1]), low = HexDigit(field[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const auto decoded = static_cast<unsigned char>(high * 16 + low);
    if (!NeedsEscape(decoded)) return std::nullopt;
    out += static_cast<char>(decoded);
    i += 2;
  }
  return out;
}

// Each time is written as one 64-bit number; TimeOf(TimeValue(t)) gives t back.
std::uint64_t TimeValue(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME TimeOf(std::uint64_t value) {
  return {static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

std::uint64_t Joined(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

// Appends a tab and the number in the base; the journal holds thousands of
// entries, written again on every change.
void AddNumber(std::string& line, std::uint64_t value, int base) {
  // 24 bytes hold the tab plus the longest value: 20 decimal digits for the largest 64-bit number,
  // or 16 in hexadecimal.
  char digits[24];
  digits[0] = '\t';
  char* const end = std::to_chars(digits + 1, digits + sizeof digits, value, base).ptr;
  // std::to_chars writes lower-case hex digits; they are raised here because Number reads only
  // upper-case ones.
  for (char* c = digits + 1; c != end; ++c) {
    if (*c >= 'a') *c = static_cast<char>(*c - 'a' + 'A');
  }
  line.append(digits, static_cast<std::size_t>(end - digits));
}

// A host field's text up to its terminator, without a copy.
template <std::size_t N>
std::string_view FieldView(const char (&field)[N]) {
  // strnlen stops at N, so a field with no terminator yields its N bytes and nothing past them.
  return std::string_view(field, ::strnlen(field, N));
}

// The eleven fields, in the order ReadItem reads them. The size and packed size go in whole, with
// their high and low halves joined.
void AddItemFields(std::string& line, const PluginPanelItem& item) {
  const FAR_FIND_DATA& data = item.FindData;
  line += '\t';
  AddEscaped(line, FieldView(data.cFileName));
  line += '\t';
  AddEscaped(line, FieldView(data.cAlternateFileName));
  AddNumber(line, data.dwFileAttributes, 16);
  AddNumber(line, TimeValue(data.ftCreationTime), 16);
  AddNumber(line, TimeValue(data.ftLastAccessTime), 16);
  AddNumber(line, TimeValue(data.ftLastWriteTime), 16);
  AddNumber(line, Joined(data.nFileSizeHigh, data.nFileSizeLow), 10);
  AddNumber(line, Joined(item.PackSizeHigh, item.PackSize), 10);
  AddNumber(line, item.Flags, 16);
  AddNumber(line, item.NumberOfLinks, 10);
  AddNumber(line, item.CRC32, 16);
}

// Always yields at least one field, so fields[0] needs no check: an empty line gives one empty
// field, and "a\t\tb" gives three fields.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

// The whole text must be digits of the base, with a value no larger than max. An empty text, a
// sign, trailing bytes, a lower-case digit or a 64-bit overflow all fail and leave out untouched.
template <class T>
bool Number(std::string_view text, int base, T max, T& out) {
  std::uint64_t value = 0;
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size() || value > static_cast<std::uint64_t>(max)) return false;
  // Upper-case hexadecimal only, as written.
  for (const char c : text) {
    if (c >= 'a' && c <= 'z') return false;
  }
  out = static_cast<T>(value);
  return true;
}

// The item of the eleven fields from `at` on; a text of why not otherwise.
std::string ReadItem(const std::vector<std::string_view>& fields, std::size_t at, PluginPanelItem& item) {
  // Starting from a zeroed item leaves every member the journal does not carry empty, such as
  // Description, Owner and UserData.
  item = PluginPanelItem{};
  const std::optional<std::string> name = Unescaped(fields[at]), alternate = Unescaped(fields[at + 1]);
  if (!name || !alternate) return "a bad escape in a name";
  // Each name must leave room for its terminator. The long name may not be empty; the short name
  // may be.
  if (name->empty() || name->size() >= sizeof item.FindData.cFileName) return "a name no item can hold";
  if (alternate->size() >= sizeof item.FindData.cAlternateFileName) return "a short name no item can hold";
  CopyToField(item.FindData.cFileName, *name);
  CopyToField(item.FindData.cAlternateFileName, *alternate);
  // Attributes, flags, link count and CRC each fill one DWORD, so they are bounded to 32 bits; the
  // times and sizes take the full 64.
  constexpr auto kDword = static_cast<std::uint64_t>(0xFFFFFFFFu);
  constexpr auto kAll = ~std::uint64_t{0};
  std::uint64_t attributes, created, accessed, written, size, packSize, flags, links, crc;
  if (!Number(fields[at + 2], 16, kDword, attributes) || !Number(fields[at + 3], 16, kAll, created) ||
      !Number(fields[at + 4], 16, kAll, accessed) || !Number(fields[at + 5], 16, kAll, written) ||
      !Number(fields[at + 6], 10, kAll, size) || !Number(fields[at + 7], 10, kAll, packSize) ||
      !Number(fields[at + 8], 16, kDword, flags) || !Number(fields[at + 9], 10, kDword, links) ||
      !Number(fields[at + 10], 16, kDword, crc))
    return "a bad number";
  item.FindData.dwFileAttributes = static_cast<DWORD>(attributes);
  item.FindData.ftCreationTime = TimeOf(created);
  item.FindData.ftLastAccessTime = TimeOf(accessed);
  item.FindData.ftLastWriteTime = TimeOf(written);
  item.FindData.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  item.FindData.nFileSizeLow = static_cast<DWORD>(size & kDword);
  item.PackSizeHigh = static_cast<DWORD>(packSize >> 32);
  item.PackSize = static_cast<DWORD>(packSize & kDword);
  item.Flags = static_cast<DWORD>(flags);
  item.NumberOfLinks = static_cast<DWORD>(links);
  item.CRC32 = static_cast<DWORD>(crc);
  return {};
}

constexpr std::size_t kItemFields = 11;

// Changes an item's names from a journal's code page into the one in use.
bool InPageInUse(unsigned codePage, PluginPanelItem& item) {
  // The sizes were checked in the journal's page, but the converted text may take a different
  // number of bytes, so they are checked again before copying.
  const std::optional<std::string> name = sys::ConvertCodePage(codePage, sys::GetOEMCP(),
                                                               FieldText(item.FindData.cFileName)),
                                   alternate = sys::ConvertCodePage(codePage, sys::GetOEMCP(),
                                                                    FieldText(item.FindData.cAlternateFileName));
  if (!name || !alternate || name->size() >= sizeof item.FindData.cFileName ||
      alternate->size() >= sizeof item.FindData.cAlternateFileName)
    return false;
  CopyToField(item.FindData.cFileName, *name);
  CopyToField(item.FindData.cAlternateFileName, *alternate);
  return true;
}

}  // namespace

// Yields an empty text when localtime returns null.
std::string JournalTimeNow() {
  const std::time_t now = std::time(nullptr);
  char text[32] = "";
  if (const std::tm* local = std::localtime(&now)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", local);
  return text;
}

// Gets, puts and folders are written in queue order, then "end" with Count(), the total that
// ParseJournal checks the entries against.
std::string JournalText(const std::string& catalogue, const PendingWork& work, const std::optional<HandedOn>& handed) {
  std::string text(kVersionLine);
  text += "\ncatalogue\t" + Escaped(catalogue) + '\n';
  text += "codepage\t" + std::to_string(sys::GetOEMCP()) + '\n';
  // Placed before every entry, since ParseJournal refuses a handed line once any entry has been
  // read.
  if (handed) text += "handed\t" + Escaped(handed->request) + '\t' + Escaped(handed->at) + '\n';
  // About 160 bytes per entry, so a queue of thousands does not grow the text over and over.
  text.reserve(text.size() + static_cast<std::size_t>(work.Count()) * 160);
  const auto field = [&text](std::string_view value) {
    text += '\t';
    AddEscaped(text, value);
  };
  for (const PendingGet& get : work.Gets()) {
    text += "get";
    AddItemFields(text, get.item);
    field(get.tapeDir);
    field(get.destination);
    text += '\n';
  }
  for (const PendingPut& put : work.Puts()) {
    text += "put";
    AddItemFields(text, put.item);
    field(put.sourceDir);
    field(put.tapeDir);
    text += '\n';
  }
  for (const PendingFolder& folder : work.Folders()) {
    text += "folder";
    field(folder.name);
    field(folder.parent);
    text += '\n';
  }
  text += "end\t" + std::to_string(work.Count()) + '\n';
  return text;
}

std::optional<JournalContent> ParseJournal(std::string_view text, std::string* problem) {
  JournalContent content;
  int lineNumber = 0;
  bool ended = false;
  bool firstVersion = false;
  // Stays the page in use for a first-version journal, so textField then converts nothing.
  unsigned codePage = sys::GetOEMCP();
  // A text field of the journal in the page in use.
  const auto textField = [&](std::string_view field) -> std::optional<std::string> {
    std::optional<std::string> value = Unescaped(field);
    if (!value || codePage == sys::GetOEMCP()) return value;
    return sys::ConvertCodePage(codePage, sys::GetOEMCP(), *value);
  };
  auto fail = [&](const std::string& why) -> std::optional<JournalContent> {
    if (problem != nullptr) *problem = "line " + std::to_string(lineNumber) + ": " + why;
    return std::nullopt;
  };
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t newline = text.find('\n');
    // The writer ends every line with a newline, so a final line without one means the text was
    // cut.
    if (newline == std::string_view::npos) return fail("the journal is cut");
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline + 1);
    if (ended) return fail("a line after the end");
    if (lineNumber == 1) {
      firstVersion = line == kFirstVersionLine;
      if (line != kVersionLine && !firstVersion) return fail("not a journal of this version");
      continue;
    }
    const std::vector<std::string_view> fields = Split(line);
    const std::string_view kind = fields[0];
    if (lineNumber == 2) {
      if (kind != "catalogue" || fields.size() != 2) return fail("no catalogue line");
      const std::optional<std::string> catalogue = Unescaped(fields[1]);
      if (!catalogue || catalogue->empty()) return fail("a bad catalogue path");
      content.catalogue = *catalogue;
      continue;
    }
    if (lineNumber == 3 && !firstVersion) {
      if (kind != "codepage" || fields.size() != 2 || !Number(fields[1], 10, 65535u, codePage) || codePage == 0)
        return fail("no code page line");
      // The catalogue line comes before the code page line, so the path stored there is converted
      // only once the page is known.
      if (codePage != sys::GetOEMCP()) {
        const std::optional<std::string> catalogue = sys::ConvertCodePage(codePage, sys::GetOEMCP(), content.catalogue);
        if (!catalogue) return fail("a text the code page in use cannot hold");
        content.catalogue = *catalogue;
      }
      continue;
    }
    if (kind == "handed") {
      if (content.handed || content.work.Count() != 0 || fields.size() != 3) return fail("a misplaced handed line");
      const std::optional<std::string> request = textField(fields[1]), at = textField(fields[2]);
      if (!request || !at || request->empty()) return fail("a bad handed line");
      content.handed = HandedOn{*request, *at};
      continue;
    }
    if (kind == "end") {
      int count = -1;
      // The count must equal the entries read; a journal of three gets ends with "end\t3".
      if (fields.size() != 2 || !Number(fields[1], 10, 0x7FFFFFFF, count) || count != content.work.Count())
        return fail("the number of entries differs from the end line");
      // From here any further line fails.
      ended = true;
    } else if (kind == "get" || kind == "put") {
      // The kind, eleven item fields and two folders make fourteen fields. ReadItem indexes fields
      // 1 to 11 without a check, so the count is tested first.
      if (fields.size() != 1 + kItemFields + 2) return fail("a " + std::string(kind) + " of another size");
      PluginPanelItem item;
      if (std::string why = ReadItem(fields, 1, item); !why.empty()) return fail(why);
      const std::optional<std::string> first = textField(fields[1 + kItemFields]),
                                       second = textField(fields[2 + kItemFields]);
      if (!first || !second) return fail("a bad folder");
      // ReadItem leaves the names in the journal's page; they are converted here, after their
      // escapes are undone.
      if (codePage != sys::GetOEMCP() && !InPageInUse(codePage, item))
        return fail("a name the code page in use cannot hold");
      if (kind == "get")
        content.work.AddGet(item, *first, *second);
      else
        content.work.AddPut(item, *first, *second);
    } else if (kind == "folder") {
      if (fields.size() != 3) return fail("a folder of another size");
      const std::optional<std::string> name = textField(fields[1]), parent = textField(fields[2]);
      if (!name || !parent || name->empty()) return fail("a bad folder name");
      content.work.AddFolder(*name, *parent);
    } else {
      return fail("an unknown entry");
    }
  }
  if (!ended) {
    // The fault names the line after the last one read.
    ++lineNumber;
    return fail("the journal is cut");
  }
  return content;
}
