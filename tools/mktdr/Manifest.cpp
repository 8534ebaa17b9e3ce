/*
 * Parses a tape manifest line by line into a Tape. Each line is split into tokens, and blank and
 * comment lines are skipped. A single tape line fills the tape's figures, and each dir or file
 * line becomes an Entry once its path, numbers, date and time are checked. Helpers report a bad
 * field by throwing a LineError with just a reason; ParseManifest catches it and rethrows a
 * ManifestError with the source and line number. After the whole input is read, a second pass
 * rejects any entry that lies under a path given as a file.
 */
#include "tools/mktdr/Manifest.hpp"

#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tdr {

// The line is also kept apart so a caller can get it without parsing what().
ManifestError::ManifestError(const std::string& source, int line, const std::string& reason)
    : std::runtime_error(source + ":" + std::to_string(line) + ": " + reason), line_(line) {}

namespace {

// Reasons found while reading one line; the caller adds source and line.
struct LineError {
  std::string reason;
};

// [[noreturn]] lets callers use Fail in a branch without a return after it.
[[noreturn]] void Fail(const std::string& reason) { throw LineError{reason}; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// quoted lets ParseManifest tell a quoted "#" or "tape" from a comment or a line kind.
struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a line at blanks and tabs. A token in double quotes may hold
// blanks and the escapes \" \\ and \xHH; outside quotes every byte stands
// for itself (a backslash there separates path components).
std::vector<Token> Tokenize(const std::string& line) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    Token token;
    // A quote only opens quoted text at the start of a token; ab"cd stays one unquoted token with
    // the quote in it.
    if (line[i] == '"') {
      token.quoted = true;
      ++i;
      while (true) {
        if (i == line.size()) Fail("unterminated quoted text");
        const char c = line[i++];
        if (c == '"') break;
        if (c != '\\') {
          token.text += c;
          continue;
        }
        if (i == line.size()) Fail("unterminated quoted text");
        const char escaped = line[i++];
        if (escaped == '"' || escaped == '\\') {
          token.text += escaped;
        } else if (escaped == 'x' && i + 1 < line.size() && HexDigit(line[i]) >= 0 && HexDigit(line[i + 1]) >= 0) {
          token.text += static_cast<char>(HexDigit(line[i]) * 16 + HexDigit(line[i + 1]));
          i += 2;
        } else {
          Fail(std::string("unknown escape \\") + escaped + " in quoted text (use \\\\, \\\" or \\xHH)");
        }
      }
      // "ab"cd fails here instead of making two tokens.
      if (i < line.size() && !IsBlank(line[i])) Fail("a quoted text must be followed by a blank");
    } else {
      while (i < line.size() && !IsBlank(line[i])) token.text += line[i++];
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// A decimal number, or hexadecimal after "0x", no larger than max.
std::uint32_t Number(const std::string& text, std::uint32_t max, const std::string& what) {
  std::string_view digits = text;
  int base = 10;
  // "0x" alone is only two bytes, so it goes to the decimal branch and fails at the 'x'.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    base = 16;
  }
  std::uint64_t value = 0;
  // from_chars rejects a sign and gives an error on 64-bit overflow, so "-1" and huge values are
  // reported as not a number. "0x1F" gives 31.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    Fail(what + " is not a number: \"" + text + "\"");
  }
  if (value > max) Fail(what + " " + text + " is larger than " + std::to_string(max));
  return static_cast<std::uint32_t>(value);
}

// The same prefix test as Number's, so a hex date or time goes through Number and its checks.
bool IsHex(const std::string& text) { return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'); }

// "A-B-C" or "A:B:C" with decimal parts.
std::optional<std::array<unsigned, 3>> ThreeParts(const std::string& text, char separator) {
  std::array<unsigned, 3> parts{};
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    // The third part runs to the end of the text, so "1-2-3-4" fails: from_chars stops at the
    // second '-' and stop falls short of end.
    const std::size_t end = i < 2 ? text.find(separator, at) : text.size();
    // An empty part, as in "1--3", or a missing separator gives nullopt.
    if (end == std::string::npos || end == at) return std::nullopt;
    const auto [stop, error] = std::from_chars(text.data() + at, text.data() + end, parts[i]);
    if (error != std::errc() || stop != text.data() + end) return std::nullopt;
    at = end + 1;
  }
  return parts;
}

// YYYY-MM-DD (1980 to 2107), or the packed DOS value as 0xHHHH.
std::uint16_t DosDate(const std::string& text) {
  if (IsHex(text)) return static_cast<std::uint16_t>(Number(text, 0xFFFF, "date"));
  const auto parts = ThreeParts(text, '-');
  if (!parts) Fail("date \"" + text + "\" is neither YYYY-MM-DD nor 0xHHHH");
  const auto [year, month, day] = *parts;
  if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1 || day > 31) {
    Fail("date " + text + " cannot be stored (years 1980 to 2107)");
  }
  // Parts 1981, 2 and 3 give 1<<9 | 2<<5 | 3 = 579.
  return static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day);
}

// HH:MM:SS (seconds kept in two-second steps, rounded down), or 0xHHHH.
std::uint16_t DosTime(const std::string& text) {
  // A hex value is taken as the packed field with no check of the hour, minute or second inside
  // it.
  if (IsHex(text)) return static_cast<std::uint16_t>(Number(text, 0xFFFF, "time"));
  const auto parts = ThreeParts(text, ':');
  if (!parts) Fail("time \"" + text + "\" is neither HH:MM:SS nor 0xHHHH");
  const auto [hour, minute, second] = *parts;
  if (hour > 23 || minute > 59 || second > 59) Fail("time " + text + " is not a time of day");
  // "10:30:59" packs as 10<<11 | 30<<5 | 29 = 21469; the odd second is lost.
  return static_cast<std::uint16_t>(hour << 11 | minute << 5 | second / 2);
}

// Each component must be a name the catalogue's fields can hold.
void CheckPath(const std::string& path) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = path.find('\\', start);
    const std::string component = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (component.empty()) Fail("path \"" + path + "\" has an empty component");
    if (component == "." || component == "..") Fail("path \"" + path + "\" has a component " + component);
    try {
      // RecordNamed throws invalid_argument for more than 8 name or 3 extension bytes; its text
      // becomes this line's reason.
      RecordNamed(component);
    } catch (const std::invalid_argument& error) {
      Fail(error.what());
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

// The parent path of a '\'-joined path; empty for a root entry.
std::string ParentOf(const std::string& path) {
  const std::size_t cut = path.rfind('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// tokens[0] is "tape". Fields may come in any order, each at most once; fields not given leave the
// tape's values untouched. An empty value such as "format=" fails in Number.
void ReadTapeLine(const std::vector<Token>& tokens, Tape& tape) {
  std::set<std::string> seen;
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const std::string& field = tokens[i].text;
    const std::size_t eq = field.find('=');
    if (eq == std::string::npos) Fail("tape field \"" + field + "\" is not KEY=VALUE");
    const std::string key = field.substr(0, eq);
    const std::string value = field.substr(eq + 1);
    if (!seen.insert(key).second) Fail("tape field " + key + " is given twice");
    if (key == "format") {
      tape.formatCode = static_cast<std::uint16_t>(Number(value, 0xFFFF, "format"));
    } else if (key == "length") {
      tape.lengthSeconds = static_cast<std::uint16_t>(Number(value, 0xFFFF, "length"));
    } else if (key == "used") {
      tape.usedSeconds = static_cast<std::uint16_t>(Number(value, 0xFFFF, "used"));
    } else if (key == "catalogue-length") {
      tape.catalogueLength = Number(value, 0xFFFFFFFF, "catalogue-length");
    } else {
      Fail("unknown tape field \"" + key + "\" (format, length, used, catalogue-length)");
    }
  }
}

// Kind, path, size, date, time, attribute and an optional description: 6 or 7 tokens. A dir line's
// size is stored like a file's. Fields are checked left to right, so the first bad one is
// reported.
Entry ReadEntryLine(const std::vector<Token>& tokens) {
  const bool isDir = tokens[0].text == "dir";
  if (tokens.size() < 6) {
    Fail(tokens[0].text + " needs PATH SIZE DATE TIME ATTR and may end with a DESCRIPTION");
  }
  if (tokens.size() > 7) Fail("too many fields (a description with blanks must be in double quotes)");
  Entry entry;
  entry.isDir = isDir;
  entry.path = tokens[1].text;
  CheckPath(entry.path);
  entry.size = Number(tokens[2].text, 0xFFFFFFFF, "size");
  entry.dosDate = DosDate(tokens[3].text);
  entry.dosTime = DosTime(tokens[4].text);
  entry.attr = static_cast<std::uint8_t>(Number(tokens[5].text, 0xFF, "attribute"));
  // A quoted "" gives an empty description, which differs from giving none.
  if (tokens.size() == 7) entry.description = tokens[6].text;
  return entry;
}

}  // namespace

Tape ParseManifest(std::istream& in, const std::string& source) {
  Tape tape;
  int tapeLine = 0;
  // Ordered by path, so the nesting check below visits paths in a fixed order.
  std::map<std::string, std::pair<int, bool>> paths;  // path: line, is a directory
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Drops the '\r' of a CRLF line ending.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    try {
      const std::vector<Token> tokens = Tokenize(line);
      // text[0] is safe: an unquoted token always has at least one byte, and an empty quoted one
      // is stopped by the quoted test first.
      if (tokens.empty() || (!tokens[0].quoted && tokens[0].text[0] == '#')) continue;
      const std::string& kind = tokens[0].text;
      if (tokens[0].quoted) Fail("a line must begin with tape, dir or file");
      if (kind == "tape") {
        if (tapeLine != 0) Fail("a second tape line (the first is line " + std::to_string(tapeLine) + ")");
        tapeLine = number;
        ReadTapeLine(tokens, tape);
      } else if (kind == "dir" || kind == "file") {
        Entry entry = ReadEntryLine(tokens);
        // Paths are compared byte for byte, so "A\B" and "a\b" count as different entries here.
        const auto [at, added] = paths.try_emplace(entry.path, number, entry.isDir);
        if (!added) Fail(entry.path + " is already given on line " + std::to_string(at->second.first));
        tape.entries.push_back(std::move(entry));
      } else {
        Fail("unknown line kind \"" + kind + "\" (tape, dir or file)");
      }
    } catch (const LineError& error) {
      throw ManifestError(source, number, error.reason);
    }
  }
  // bad() is set only by a read failure; reaching the end sets eof and fail, which end the loop
  // normally.
  if (in.bad()) throw std::runtime_error(source + ": cannot be read");
  // A file cannot hold other entries.
  for (const auto& [path, where] : paths) {
    for (std::string parent = ParentOf(path); !parent.empty(); parent = ParentOf(parent)) {
      const auto found = paths.find(parent);
      if (found != paths.end() && !found->second.second) {
        throw ManifestError(source, where.first,
                            path + " lies inside " + parent + ", which line " + std::to_string(found->second.first) +
                                " gives as a file");
      }
    }
  }
  return tape;
}

}  // namespace tdr
