/*
 * Reads and writes REGEDIT4 text for a RegDocument: a list of key nodes, each holding a backslash
 * path below HKEY_CURRENT_USER (the root has the empty path) and its values. ReadRegFile splits
 * the text into lines, checks the header and walks the lines with a current key. A key line goes
 * through Ensure, which also adds the key's missing ancestors. A value line goes through
 * ReadValueLine and ReadData, which may consume a hex list's continuation lines by moving the
 * shared line index. Paths and value names compare ignoring ASCII case. FormatRegFile orders the
 * keys with SortKey and writes each value in the form ReadData reads back.
 */
#include "platform/posix/RegFile.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/System.hpp"
#include "platform/shared/Text.hpp"

namespace sys::detail {
namespace {

// A key line must name this root, either alone or followed by '\'; the key's document path is
// whatever comes after it.
constexpr std::string_view kRootName = "HKEY_CURRENT_USER";
constexpr std::string_view kHeader = "REGEDIT4";
// HexList breaks a byte list after every 24 bytes, with ",\" and a new line indented by two
// spaces.
constexpr std::size_t kBytesPerLine = 24;

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// Only blanks and tabs count here; SplitLines has already removed the '\r' of a CRLF ending.
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 1 to maxDigits hex digits and nothing else.
std::optional<DWORD> ParseHex(std::string_view text, std::size_t maxDigits) {
  // Each digit shifts in four bits, so with at most 8 digits the value always fits a DWORD. For
  // example, "1A" gives 26, while a sign or a "0x" prefix is refused.
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  DWORD value = 0;
  for (char c : text) {
    int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<DWORD>(digit);
  }
  return value;
}

// Nothing, with the reason.
std::nullopt_t Refuse(std::string* why, std::string reason) {
  *why = std::move(reason);
  // The caller must pass a non-null why. Returning nullopt_t lets any function returning an
  // optional pass this result straight back.
  return std::nullopt;
}

// Splits at '\n' and drops one '\r' before it, so LF and CRLF text read alike. A final line break
// adds no empty line, but "a\n\nb" gives three lines with an empty one in the middle.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A quoted text starting at pos ('\' escapes the next byte); pos ends
// after the closing quote. nullopt when it is not closed on the line.
std::optional<std::string> ReadQuoted(std::string_view line, std::size_t& pos) {
  // For the line "a\"b"=1, the result is a"b and pos ends at 6, on the '='. A backslash that is
  // the line's last byte leaves the text unclosed.
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  std::string text;
  for (++pos; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') {
      ++pos;
      return text;
    }
    if (c == '\\') {
      if (++pos >= line.size()) return std::nullopt;
      c = line[pos];
    }
    text += c;
  }
  return std::nullopt;
}

// "xx,xx,..." with '\' continuing the list on the following lines.
std::optional<std::string> ReadHexBytes(std::string_view first, const std::vector<std::string_view>& lines,
                                        std::size_t& i) {
  // A part ending in '\' is joined with the next line, and i moves past every line consumed so the
  // caller's loop skips them. Empty tokens are skipped, so "01,,02," reads as two bytes. A
  // one-digit token such as "1" reads as 0x01.
  std::string list;
  std::string_view part = Trim(first);
  while (!part.empty() && part.back() == '\\' && i + 1 < lines.size()) {
    part.remove_suffix(1);
    list += part;
    part = Trim(lines[++i]);
  }
  list += part;
  std::string bytes;
  std::string_view rest = list;
  while (!rest.empty()) {
    std::size_t comma = rest.find(',');
    std::string_view token = Trim(rest.substr(0, comma));
    if (!token.empty()) {
      auto value = ParseHex(token, 2);
      if (!value) return std::nullopt;
      bytes += static_cast<char>(*value);
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return bytes;
}

// The data after '=' of a value line: type and bytes; why not, when it
// cannot be read.
std::optional<RegEntry> ReadData(std::string_view data, const std::vector<std::string_view>& lines, std::size_t& i,
                                 std::string* why) {
  RegEntry entry;
  if (!data.empty() && data[0] == '"') {
    std::size_t pos = 0;
    auto text = ReadQuoted(data, pos);
    if (!text) return Refuse(why, "a string that is not closed on its line");
    if (!Trim(data.substr(pos)).empty()) return Refuse(why, "text after the closing quote");
    entry.type = kRegString;
    // The terminator is appended so the data holds one trailing NUL, which is what IsPlainString
    // looks for when writing.
    entry.data = *text + '\0';
    return entry;
  }
  if (StartsWithIgnoringCase(data, "dword:")) {
    auto value = ParseHex(Trim(data.substr(6)), 8);
    if (!value) return Refuse(why, "a dword: that is not 1 to 8 hex digits");
    entry.type = kRegDword;
    // The number is stored least significant byte first: dword:00000102 gives the bytes 02 01 00
    // 00.
    for (int shift = 0; shift < 32; shift += 8) entry.data += static_cast<char>((*value >> shift) & 0xFF);
    return entry;
  }
  if (StartsWithIgnoringCase(data, "hex")) {
    data.remove_prefix(3);
    entry.type = kRegBinary;
    // "hex(7):" sets the type to 7, while a bare "hex:" stays kRegBinary. A missing ')' makes
    // close npos, so the parse is never attempted with it.
    if (!data.empty() && data[0] == '(') {
      std::size_t close = data.find(')');
      auto type = close == std::string_view::npos ? std::nullopt : ParseHex(data.substr(1, close - 1), 8);
      if (!type) return Refuse(why, "a hex(N): type that is not 1 to 8 hex digits in parentheses");
      entry.type = *type;
      data.remove_prefix(close + 1);
    }
    if (data.empty() || data[0] != ':') return Refuse(why, "hex without ':'");
    auto bytes = ReadHexBytes(data.substr(1), lines, i);
    if (!bytes) return Refuse(why, "a hex list that is not two-digit bytes joined by commas");
    entry.data = std::move(*bytes);
    return entry;
  }
  // Only the exact data "-" gets this reason; anything else unknown gets the general one below.
  if (data == "-") return Refuse(why, "a deletion entry (\"name\"=-), which this file cannot keep");
  return Refuse(why, "data that is not \"text\", dword:, hex: or hex(N):");
}

// A value line into its key; false, with why, when it cannot be read.
bool ReadValueLine(std::string_view line, const std::vector<std::string_view>& lines, std::size_t& i, RegKeyNode& key,
                   std::string* why) {
  // The caller only passes a line starting with '"' or '@'. '@' stands for the default value,
  // whose name is empty.
  std::size_t pos = 0;
  std::string name;
  if (line[0] == '@') {
    pos = 1;
  } else {
    auto quoted = ReadQuoted(line, pos);
    if (!quoted) {
      *why = "a value name that is not closed on its line";
      return false;
    }
    name = std::move(*quoted);
  }
  std::string_view rest = Trim(line.substr(pos));
  if (rest.empty() || rest[0] != '=') {
    *why = "a value name without '=' after it";
    return false;
  }
  auto entry = ReadData(Trim(rest.substr(1)), lines, i, why);
  if (!entry) return false;
  entry->name = std::move(name);
  // A name that appears again (ignoring case) replaces the type and data of the first entry, which
  // keeps its place and its spelling.
  if (RegEntry* existing = FindValue(key, entry->name)) {
    existing->type = entry->type;
    existing->data = std::move(entry->data);
  } else {
    key.values.push_back(std::move(*entry));
  }
  return true;
}

std::string Quote(std::string_view text) {
  // Only '\' and '"' are escaped, which is exactly what ReadQuoted undoes.
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

// A REG_SZ whose bytes fit in quotes: one terminator at the end, no line break.
bool IsPlainString(const RegEntry& value) {
  // A string with an inner NUL, no terminator or a line break is written as hex(N): with its type
  // instead.
  return value.type == kRegString && !value.data.empty() && value.data.find('\0') == value.data.size() - 1 &&
         value.data.find_first_of("\r\n") == std::string::npos;
}

std::string HexList(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    auto b = static_cast<unsigned char>(bytes[n]);
    // For example, 25 bytes give 24 of them joined by commas, then ",\", a new line, two spaces
    // and the 25th.
    if (n > 0) out += (n % kBytesPerLine == 0) ? ",\\\n  " : ",";
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

std::string FormatValue(const RegEntry& value) {
  std::string line = value.name.empty() ? "@" : Quote(value.name);
  line += '=';
  if (IsPlainString(value)) {
    line += Quote(std::string_view(value.data).substr(0, value.data.size() - 1));
  } else if (value.type == kRegDword && value.data.size() == 4) {
    DWORD number = 0;
    for (int n = 3; n >= 0; --n)
      number = (number << 8) | static_cast<unsigned char>(value.data[static_cast<std::size_t>(n)]);
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(number));
    line += "dword:";
    line += text;
  } else {
    if (value.type == kRegBinary) {
      line += "hex:";
    } else {
      char type[24];
      std::snprintf(type, sizeof type, "hex(%x):", static_cast<unsigned>(value.type));
      line += type;
    }
    line += HexList(value.data);
  }
  return line + '\n';
}

// Orders keys by name ignoring case, every key right before its subkeys.
std::string SortKey(std::string_view path) {
  // '\' becomes '\x01', which sorts below every byte but NUL. So "A", "A\B" and "A B" order as A,
  // A\B, A B, and a key's subkeys follow it before any sibling that merely shares its prefix.
  std::string key;
  for (char c : path) key += c == '\\' ? '\x01' : AsciiLower(c);
  return key;
}

}  // namespace

std::string CanonicalKeyPath(std::string_view path) {
  // Empty components are dropped, so "\Software\\x\" becomes "Software\x", and a path made only of
  // separators becomes the root.
  std::string canonical;
  while (!path.empty()) {
    std::size_t end = path.find('\\');
    std::string_view component = path.substr(0, end);
    if (!component.empty()) {
      if (!canonical.empty()) canonical += '\\';
      canonical += component;
    }
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return canonical;
}

// The root, with the empty path, is added first. RemoveTree refuses the empty path, so no method
// here removes it.
RegDocument::RegDocument() { keys_.push_back(RegKeyNode{}); }

RegKeyNode* RegDocument::Find(std::string_view path) {
  const std::string canonical = CanonicalKeyPath(path);
  for (RegKeyNode& key : keys_) {
    if (EqualsIgnoringAsciiCase(key.path, canonical)) return &key;
  }
  return nullptr;
}

RegKeyNode& RegDocument::Ensure(std::string_view path) {
  const std::string canonical = CanonicalKeyPath(path);
  // Walks every prefix from the top, adding the missing ones in order. On a document holding only
  // the root, "a\b\c" adds a, a\b and a\b\c, and an empty path finds the root and adds nothing.
  for (std::size_t end = 0; end != std::string::npos;) {
    end = canonical.find('\\', end + 1);
    std::string prefix = canonical.substr(0, end);
    if (Find(prefix) == nullptr) keys_.push_back(RegKeyNode{prefix, {}});
  }
  return *Find(canonical);
}

bool RegDocument::RemoveTree(std::string_view path) {
  const std::string canonical = CanonicalKeyPath(path);
  if (canonical.empty()) return false;
  const std::size_t before = keys_.size();
  // A key matches when its path equals the given one or continues it after a '\', ignoring case.
  // So "a" removes "A\b" but not "ab", and the result is false when nothing matched.
  std::erase_if(keys_, [&](const RegKeyNode& key) {
    return EqualsIgnoringAsciiCase(key.path, canonical) ||
           (key.path.size() > canonical.size() && key.path[canonical.size()] == '\\' &&
            StartsWithIgnoringCase(key.path, canonical));
  });
  return keys_.size() != before;
}

RegEntry* FindValue(RegKeyNode& key, std::string_view name) {
  for (RegEntry& value : key.values) {
    // Returns the first name equal ignoring ASCII case; the empty name finds the default value.
    if (EqualsIgnoringAsciiCase(value.name, name)) return &value;
  }
  return nullptr;
}

namespace {

// The reader of both forms: skipDamaged leaves out what cannot be read and
// tells the first in error; otherwise that refuses the whole text.
std::optional<RegDocument> ReadRegFile(std::string_view text, std::string* error, bool skipDamaged) {
  std::string ignored;
  // A null error is allowed and its text is dropped. Empty text gives a document with only the
  // root, not a header problem.
  if (error == nullptr) error = &ignored;
  error->clear();
  RegDocument document;
  if (text.empty()) return document;
  const std::vector<std::string_view> lines = SplitLines(text);
  auto tell = [&](std::size_t index, const std::string& why) {
    // Only the first problem is kept, with lines numbered from 1.
    if (error->empty()) *error = "line " + std::to_string(index + 1) + ": " + why;
  };
  auto refuse = [&](std::size_t index, const std::string& why) {
    tell(index, why);
    return std::nullopt;
  };
  // The trimmed first line must equal REGEDIT4 exactly, including case.
  if (lines.empty() || Trim(lines[0]) != kHeader) return refuse(0, "no REGEDIT4 header: not a registry file");
  // Strict reading refuses a NUL anywhere, numbering it by the '\n' bytes before it; skipping
  // checks each line separately further down.
  if (!skipDamaged && text.find('\0') != std::string_view::npos) {
    std::size_t at = text.find('\0');
    return refuse(
        static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')),
        "a NUL byte");
  }
  RegKeyNode* current = nullptr;
  bool underDamagedKey = false;  // its values would land in the key above
  // The loop starts after the header. ReadValueLine can move i forward over continuation lines, so
  // first keeps the line the value started on.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = Trim(lines[i]);
    if (line.empty() || line[0] == ';') continue;
    const std::size_t first = i;
    std::string why;
    if (line.find('\0') != std::string_view::npos) {
      why = "a NUL byte";
    } else if (line[0] == '[') {
      if (line.back() != ']' || line.size() < 2) {
        why = "a key without its closing ']'";
      } else {
        std::string_view name = line.substr(1, line.size() - 2);
        if (name.starts_with('-')) {
          why = "a key deletion ([-...]), which this file cannot keep";
        } else if (!StartsWithIgnoringCase(name, kRootName) ||
                   (name.size() > kRootName.size() && name[kRootName.size()] != '\\')) {
          why = "a key outside HKEY_CURRENT_USER";
        } else {
          name.remove_prefix(kRootName.size());
          // The remainder starts with '\', which CanonicalKeyPath drops.
          current = &document.Ensure(name);
          underDamagedKey = false;
          continue;
        }
      }
      current = nullptr;
      // Values under the damaged key line are then skipped without a report, instead of landing in
      // the previous key.
      underDamagedKey = true;
    } else if (line[0] == '"' || line[0] == '@') {
      if (current == nullptr) {
        if (underDamagedKey) continue;
        why = "a value before the first key";
      } else if (ReadValueLine(line, lines, i, *current, &why)) {
        continue;
      }
    } else {
      why = "not a key, a value or a comment";
    }
    // Strict reading refuses the whole text at the first problem; skipping notes only the first
    // and goes on.
    if (!skipDamaged) return refuse(first, why);
    tell(first, why);
  }
  return document;
}

}  // namespace

std::optional<RegDocument> ParseRegFile(std::string_view text, std::string* error) {
  return ReadRegFile(text, error, false);
}

std::optional<RegDocument> ParseRegFileSkipping(std::string_view text, std::string* problem) {
  return ReadRegFile(text, problem, true);
}

std::string FormatRegFile(const RegDocument& document) {
  std::vector<const RegKeyNode*> keys;
  for (const RegKeyNode& key : document.keys()) keys.push_back(&key);
  // stable_sort keeps document order among paths that are equal ignoring case.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const RegKeyNode* a, const RegKeyNode* b) { return SortKey(a->path) < SortKey(b->path); });
  // The header is followed by a blank line, and every key's block ends with one.
  std::string text = std::string(kHeader) + "\n\n";
  for (const RegKeyNode* key : keys) {
    // The root is written only when it has values. Every other key is written even when empty, so
    // empty keys read back.
    if (key->path.empty() && key->values.empty()) continue;
    text += "[";
    text += kRootName;
    if (!key->path.empty()) text += "\\" + key->path;
    text += "]\n";
    for (const RegEntry& value : key->values) text += FormatValue(value);
    text += '\n';
  }
  return text;
}

}  // namespace sys::detail
