/*
 * Reads a language file as lines and turns them into a language name, a description and a list of
 * entries. ParseLanguageFile drops a leading byte order mark, splits the bytes at each line feed
 * and hands every line, numbered from 1, to a Parser. The Parser remembers whether the header has
 * been seen: blank and "//" lines are allowed anywhere, the header must come before the first
 * entry and only once, and each quoted line becomes the next entry. The first failing line ends
 * parsing with "line N: reason". LoadLanguageFile reads the file in chunks under a size cap and
 * prefixes its errors with the path.
 */
#include "lang/LanguageFile.hpp"

#include <fstream>

namespace lngfile {
namespace {

// The UTF-8 byte order mark is removed only once, before any line is split off.
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kHeaderKey = ".Language=";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

// Line ends may be CR LF; trailing blanks are never part of an entry.
std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Folds only ASCII A-Z, so ".language=" and ".LANGUAGE=" are both taken as the header key; other
// bytes must match exactly.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = s[i], b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// The text between the outer quotes, with \\ and \" resolved; any other
// backslash stays as it is, so Windows paths need no doubling.
std::string Unescape(std::string_view quoted) {
  std::string text;
  text.reserve(quoted.size());
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    // For example, a\"b gives a"b and a\\b gives a\b, while C:\dir stays as it is; a backslash as
    // the last character is kept, since nothing follows it.
    if (quoted[i] == '\\' && i + 1 < quoted.size() && (quoted[i + 1] == '\\' || quoted[i + 1] == '"')) {
      ++i;
    }
    text += quoted[i];
  }
  return text;
}

struct Failure {
  std::size_t line;
  std::string reason;
};

class Parser {
 public:
  // NUL bytes are refused before trimming, so a NUL even in a comment line fails; blank and
  // comment lines are skipped before the header check, so they may stand ahead of the header.
  std::optional<Failure> Line(std::size_t number, std::string_view raw, LanguageFile& out) {
    if (raw.find('\0') != std::string_view::npos) return Failure{number, "NUL byte in the line"};
    std::string_view line = TrimRight(TrimLeft(raw));
    if (line.empty() || line.substr(0, 2) == "//") return std::nullopt;
    if (StartsWithNoCase(line, kHeaderKey)) {
      if (haveHeader_) return Failure{number, "second .Language= header"};
      return Header(number, line.substr(kHeaderKey.size()), out);
    }
    if (!haveHeader_) return Failure{number, "expected the .Language= header"};
    // As in the host: only quoted lines are entries; others may label them.
    if (line.front() != '"') return std::nullopt;
    // A lone quote has size 1 and fails here; two quotes give an empty entry.
    if (line.size() < 2 || line.back() != '"') {
      return Failure{number, "missing closing quote at the end of the line"};
    }
    // Only quoted lines are counted, so unquoted label lines between them do not shift the message
    // numbers.
    out.entries.push_back(Unescape(line.substr(1, line.size() - 2)));
    return std::nullopt;
  }

  bool HaveHeader() const { return haveHeader_; }

 private:
  std::optional<Failure> Header(std::size_t number, std::string_view value, LanguageFile& out) {
    const std::size_t comma = value.find(',');
    // With no comma, substr(0, npos) takes the whole value; ".Language=English, English text"
    // gives language "English" and description "English text", and ".Language=English" gives
    // "English" for both.
    const std::string_view name = TrimRight(TrimLeft(value.substr(0, comma)));
    if (name.empty()) return Failure{number, "the .Language= header names no language"};
    out.language = name;
    out.description =
        comma == std::string_view::npos ? out.language : std::string(TrimRight(TrimLeft(value.substr(comma + 1))));
    haveHeader_ = true;
    return std::nullopt;
  }

  bool haveHeader_ = false;
};

void Report(std::string* error, const Failure& failure) {
  if (error) *error = "line " + std::to_string(failure.line) + ": " + failure.reason;
}

}  // namespace

std::optional<LanguageFile> ParseLanguageFile(std::string_view bytes, std::string* error) {
  if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
  LanguageFile out;
  Parser parser;
  std::size_t number = 0;
  // The loop ends once the bytes are used up, so a file ending in a line feed gets no empty extra
  // line.
  while (!bytes.empty()) {
    ++number;
    const std::size_t end = bytes.find('\n');
    const std::string_view raw = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (auto failure = parser.Line(number, raw, out)) {
      Report(error, *failure);
      return std::nullopt;
    }
  }
  if (!parser.HaveHeader()) {
    Report(error, Failure{number == 0 ? 1 : number, "no .Language= header"});
    return std::nullopt;
  }
  return out;
}

std::optional<LanguageFile> LoadLanguageFile(const std::string& path, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (error) *error = "cannot open " + path;
    return std::nullopt;
  }
  std::string bytes;
  char buffer[4096];
  // The last short chunk makes read fail but leaves gcount above zero, so it is still appended;
  // the size is checked after each chunk, so at most kMaxFileSize plus one buffer is held before
  // refusing.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(file.gcount()));
    if (bytes.size() > kMaxFileSize) {
      if (error) *error = path + " is larger than a language file can be";
      return std::nullopt;
    }
  }
  // End of file also sets failbit after the loop; only badbit marks a real read error.
  if (file.bad()) {
    if (error) *error = "cannot read " + path;
    return std::nullopt;
  }
  std::string reason;
  auto parsed = ParseLanguageFile(bytes, &reason);
  // A parse failure reads as "path: line N: reason".
  if (!parsed && error) *error = path + ": " + reason;
  return parsed;
}

}  // namespace lngfile
