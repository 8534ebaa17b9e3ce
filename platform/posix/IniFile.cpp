/*
 * Reads and writes INI text as a RegDocument. ParseIniFile turns lines into keys and string
 * values. UpdateIniFile rewrites an existing text to match a document while keeping comments,
 * blank lines, line breaks and unchanged lines byte for byte. ReadLines labels each old line,
 * UpdateIniFile keeps, rewrites or drops it, and values and keys the text lacks are added after
 * anchor lines or at the end. Keys and value names compare ignoring ASCII case, and FormatIniFile
 * is the update of an empty text.
 */
#include "platform/posix/IniFile.hpp"

#include "platform/System.hpp"
#include "platform/shared/Text.hpp"

namespace sys::detail {
namespace {

// The UTF-8 byte order mark: skipped by the parser, kept in front by the updater.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only space and tab count as blanks; any other whitespace stays part of a name or key.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A lone '\r' counts too, since readers strip a '\r' before the '\n' and would lose it.
bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Whether a key has another key below it in the document.
bool HasKeyBelow(const RegDocument& document, const RegKeyNode& key) {
  for (const RegKeyNode& other : document.keys()) {
    // The prefix must be followed right away by a backslash, so "A\B" is below "a" but "AB" is
    // not.
    if (other.path.size() > key.path.size() && other.path[key.path.size()] == '\\' &&
        EqualsIgnoringAsciiCase(std::string_view(other.path).substr(0, key.path.size()), key.path)) {
      return true;
    }
  }
  return false;
}

}  // namespace

RegDocument ParseIniFile(std::string_view text, std::string* problem) {
  RegDocument document;
  std::string ignored;
  // With no caller slot, problems go to a local string so that damaged can always write.
  if (problem == nullptr) problem = &ignored;
  problem->clear();
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // Values before the first [key] line go to the root key, whose path is empty.
  RegKeyNode* current = document.Find("");
  std::size_t number = 0;
  auto damaged = [&](const char* why) {
    // Only the first problem is kept; lines count from 1, blank and comment lines included.
    if (problem->empty()) *problem = "line " + std::to_string(number) + ": " + why;
  };
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without '\n' is taken whole; a text ending in '\n' gives no extra empty line.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view trimmed = Trim(line);
    // A comment sign counts only as the first non-blank character; later ones stay in the value.
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') continue;
    const bool keyLine = trimmed[0] == '[';
    const bool hasNul = line.find('\0') != std::string_view::npos;
    if (keyLine && (hasNul || trimmed.size() < 2 || trimmed.back() != ']')) {
      // Its values would land in the key above: they are left out too.
      damaged(hasNul ? "a NUL byte" : "a [key] line without its closing ']'");
      // Dropping current drops every value line until the next readable [key] line.
      current = nullptr;
      continue;
    }
    if (hasNul) {
      damaged("a NUL byte");
      continue;
    }
    if (keyLine) {
      // Only the brackets and the blanks outside them go: "[ A ]" names the key " A ".
      current = &document.Ensure(trimmed.substr(1, trimmed.size() - 2));
      continue;
    }
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
      // Checked before the damaged-key test, so such a line is reported even under a broken key
      // line.
      damaged("not [Key], Name=Text or a comment");
      continue;
    }
    if (current == nullptr) continue;
    const std::string name(Trim(trimmed.substr(0, equals)));
    // The text keeps its blanks: everything after '=' in the line.
    const std::string_view value = line.substr(line.find('=') + 1);
    // Stored with a closing NUL, as registry string data ends.
    std::string data = std::string(value) + '\0';
    // A repeated name keeps its first place in the list but takes the later line's text.
    if (RegEntry* existing = FindValue(*current, name)) {
      existing->data = std::move(data);
    } else {
      current->values.push_back(RegEntry{name, kRegString, std::move(data)});
    }
  }
  return document;
}

std::string FormatIniFile(const RegDocument& document) { return UpdateIniFile("", document); }

namespace {

// One line of a text being updated, as the reader sees it.
struct IniLine {
  std::string_view text;  // without its line break
  std::string_view lineBreak;
  // kOther covers blank, comment and NUL lines, broken key lines and the value lines under them.
  enum Kind { kOther, kKey, kValue } kind = kOther;
  std::string key;  // the key it opens or the value belongs to
  std::string name;
};

std::vector<IniLine> ReadLines(std::string_view text) {
  std::vector<IniLine> lines;
  if (text.starts_with(kByteOrderMark)) {
    // The mark becomes a line of its own with no break, so it goes back out as it came.
    lines.push_back({text.substr(0, kByteOrderMark.size()), {}, IniLine::kOther, {}, {}});
    text.remove_prefix(kByteOrderMark.size());
  }
  std::string key;
  bool keyReadable = true;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    IniLine line;
    line.text = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (end != std::string_view::npos) line.lineBreak = "\n";
    if (!line.text.empty() && line.text.back() == '\r') {
      line.text.remove_suffix(1);
      // A last line ending in '\r' alone keeps that '\r' as its break, so the bytes come back
      // unchanged.
      line.lineBreak = end != std::string_view::npos ? "\r\n" : "\r";
    }
    const std::string_view trimmed = Trim(line.text);
    const bool hasNul = line.text.find('\0') != std::string_view::npos;
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#' || hasNul) {
      // kept as it is
    } else if (trimmed[0] == '[') {
      // A broken key line leaves its value lines as kOther until the next readable key line, so
      // they are kept untouched.
      keyReadable = trimmed.size() >= 2 && trimmed.back() == ']';
      if (keyReadable) {
        key = CanonicalKeyPath(trimmed.substr(1, trimmed.size() - 2));
        line.kind = IniLine::kKey;
        line.key = key;
      }
    } else if (trimmed.find('=') != std::string_view::npos && keyReadable) {
      line.kind = IniLine::kValue;
      line.key = key;
      line.name = std::string(Trim(trimmed.substr(0, trimmed.find('='))));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// The string data up to its first NUL, which the parser put at the end.
std::string_view Data(const RegEntry& value) { return std::string_view(value.data).substr(0, value.data.find('\0')); }

}  // namespace

std::string UpdateIniFile(std::string_view original, const RegDocument& document) {
  // A copy, so that the non-const Find and FindValue below leave the caller's document as it was.
  RegDocument doc = document;
  const std::vector<IniLine> lines = ReadLines(original);
  // New lines break as the file's first line does.
  std::string_view lineBreak = "\n";
  // The first line that has a break sets the style; a text with none gets "\n".
  for (const IniLine& line : lines) {
    if (!line.lineBreak.empty()) {
      lineBreak = line.lineBreak;
      break;
    }
  }
  // A key's new values go after its last line of a value, else after its
  // last key line; the root's at the top.
  std::vector<std::pair<std::string, std::size_t>> anchors;  // key, line
  const auto anchorOf = [&anchors](const std::string& key) -> std::size_t* {
    for (auto& [path, at] : anchors) {
      if (EqualsIgnoringAsciiCase(path, key)) return &at;
    }
    return nullptr;
  };
  std::vector<bool> keyHasValueLine(lines.size(), false);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const IniLine& line = lines[i];
    if (line.kind == IniLine::kOther) continue;
    std::size_t* at = anchorOf(line.key);
    if (at == nullptr) {
      // A value line moves the anchor; a later key line moves it only while it is still a key
      // line. With [A], x=1, [B], [A], the anchor of A is x=1.
      anchors.emplace_back(line.key, i);
    } else if (line.kind == IniLine::kValue || lines[*at].kind == IniLine::kKey) {
      *at = i;
    }
  }
  // Key and name pairs already output, so each value appears once even when the text repeats it or
  // holds a key twice.
  std::vector<std::pair<std::string, std::string>> written;  // key, value name
  const auto isWritten = [&written](const std::string& key, std::string_view name) {
    for (const auto& [k, n] : written) {
      if (EqualsIgnoringAsciiCase(k, key) && EqualsIgnoringAsciiCase(n, name)) return true;
    }
    return false;
  };
  std::string text;
  const auto appendNew = [&](const RegKeyNode& key) {
    for (const RegEntry& value : key.values) {
      if (isWritten(key.path, value.name)) continue;
      written.emplace_back(key.path, value.name);
      text += value.name;
      text += '=';
      text += Data(value);
      text += lineBreak;
    }
  };
  // The root's values when the text has none: first, after a byte order mark.
  std::size_t start = 0;
  // ReadLines gives the mark no break, so this matches whenever the text starts with one.
  if (!lines.empty() && lines[0].text == kByteOrderMark && lines[0].lineBreak.empty()) {
    text += lines[0].text;
    start = 1;
  }
  if (anchorOf("") == nullptr) {
    if (const RegKeyNode* root = doc.Find(""); root != nullptr && !root->values.empty()) {
      appendNew(*root);
      // A line break between the new root values and the text that follows.
      if (start < lines.size()) text += lineBreak;
    }
  }
  for (std::size_t i = start; i < lines.size(); ++i) {
    const IniLine& line = lines[i];
    RegKeyNode* key = line.kind == IniLine::kOther ? nullptr : doc.Find(line.key);
    bool keep = true;
    if (line.kind == IniLine::kKey) {
      // Its value lines then find no key and are dropped, while comments under it stay.
      keep = key != nullptr;  // a key removed takes its lines along
    } else if (line.kind == IniLine::kValue) {
      RegEntry* value = key != nullptr ? FindValue(*key, line.name) : nullptr;
      if (value == nullptr || isWritten(key->path, value->name)) {
        keep = false;  // removed, or a repeat of a value written above
      } else {
        written.emplace_back(key->path, value->name);
        const std::string_view before = line.text.substr(0, line.text.find('=') + 1);
        // An equal text keeps the line byte for byte; a changed one keeps what comes up to '=', so
        // "Name = old" becomes "Name = " and the new text.
        if (line.text.substr(before.size()) != Data(*value)) {
          text += before;
          text += Data(*value);
          text += line.lineBreak;
          keep = false;
        }
      }
    }
    if (keep) {
      text += line.text;
      text += line.lineBreak;
    }
    const std::size_t* at = line.kind == IniLine::kOther ? nullptr : anchorOf(line.key);
    // After the anchor come the key's values that the text lacks: with [A] and x=1 against x=2 and
    // y=3, x=1 turns into x=2 and y=3 follows.
    if (key != nullptr && at != nullptr && *at == i) {
      // An anchor that was the last line without a break gets one, but only if values were added.
      if (text.empty() || (text.back() != '\n' && text.back() != '\r')) {
        const std::size_t before = text.size();
        appendNew(*key);
        if (text.size() != before) text.insert(before, lineBreak);
      } else {
        appendNew(*key);
      }
    }
  }
  // Keys the text does not hold yet, in the document's order.
  for (const RegKeyNode& key : doc.keys()) {
    if (key.path.empty() || anchorOf(key.path) != nullptr) continue;
    // An empty key with keys below gets no [key] line of its own; an empty key with none below
    // does.
    if (key.values.empty() && HasKeyBelow(doc, key)) continue;
    if (!text.empty()) {
      // Each new key line is set off by one blank line, after ending an unfinished last line.
      if (text.back() != '\n' && text.back() != '\r') text += lineBreak;
      text += lineBreak;
    }
    text += '[';
    text += key.path;
    text += ']';
    text += lineBreak;
    appendNew(key);
  }
  return text;
}

bool IsIniValueName(std::string_view name) {
  // A two-character view, since a "\0" literal alone would be an empty view; '=' would split the
  // name.
  if (HasLineBreak(name) || name.find_first_of(std::string_view("=\0", 2)) != std::string_view::npos) return false;
  // The parser trims names, so blanks at either end would be lost.
  if (Trim(name) != name) return false;
  // A leading '[' would read as a key line and ';' or '#' as a comment.
  return name.empty() || (name[0] != '[' && name[0] != ';' && name[0] != '#');
}

bool IsIniKeyPath(std::string_view path) { return !HasLineBreak(path) && path.find('\0') == std::string_view::npos; }

bool IsIniString(std::string_view data) {
  // One trailing NUL is allowed, as stored string data ends in one; any other NUL or a line break
  // is not.
  if (!data.empty() && data.back() == '\0') data.remove_suffix(1);
  return !HasLineBreak(data) && data.find('\0') == std::string_view::npos;
}

}  // namespace sys::detail
