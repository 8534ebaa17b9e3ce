#include "platform/posix/IniFile.hpp"

#include "platform/System.hpp"
#include "platform/shared/Text.hpp"

namespace sys::detail {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Whether a key has another key below it in the document.
bool HasKeyBelow(const RegDocument& document, const RegKeyNode& key) {
  for (const RegKeyNode& other : document.keys()) {
    if (other.path.size() > key.path.size() && other.path[key.path.size()] == '\\' &&
        EqualsIgnoringAsciiCase(std::string_view(other.path).substr(0, key.path.size()), key.path)) {
      return true;
    }
  }
  return false;
}

void AppendValues(const RegKeyNode& key, std::string& text) {
  for (const RegEntry& value : key.values) {
    text += value.name;
    text += '=';
    text += std::string_view(value.data).substr(0, value.data.find('\0'));
    text += '\n';
  }
}

}  // namespace

RegDocument ParseIniFile(std::string_view text, std::string* problem) {
  RegDocument document;
  std::string ignored;
  if (problem == nullptr) problem = &ignored;
  problem->clear();
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  RegKeyNode* current = document.Find("");
  std::size_t number = 0;
  auto damaged = [&](const char* why) {
    if (problem->empty()) *problem = "line " + std::to_string(number) + ": " + why;
  };
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') continue;
    const bool keyLine = trimmed[0] == '[';
    const bool hasNul = line.find('\0') != std::string_view::npos;
    if (keyLine && (hasNul || trimmed.size() < 2 || trimmed.back() != ']')) {
      // Its values would land in the key above: they are left out too.
      damaged(hasNul ? "a NUL byte" : "a [key] line without its closing ']'");
      current = nullptr;
      continue;
    }
    if (hasNul) {
      damaged("a NUL byte");
      continue;
    }
    if (keyLine) {
      current = &document.Ensure(trimmed.substr(1, trimmed.size() - 2));
      continue;
    }
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
      damaged("not [Key], Name=Text or a comment");
      continue;
    }
    if (current == nullptr) continue;
    const std::string name(Trim(trimmed.substr(0, equals)));
    // The text keeps its blanks: everything after '=' in the line.
    const std::string_view value = line.substr(line.find('=') + 1);
    std::string data = std::string(value) + '\0';
    if (RegEntry* existing = FindValue(*current, name)) {
      existing->data = std::move(data);
    } else {
      current->values.push_back(RegEntry{name, kRegString, std::move(data)});
    }
  }
  return document;
}

std::string FormatIniFile(const RegDocument& document) {
  std::string text;
  for (const RegKeyNode& key : document.keys()) {
    if (key.path.empty()) {
      AppendValues(key, text);
      continue;
    }
    if (key.values.empty() && HasKeyBelow(document, key)) continue;
    if (!text.empty()) text += '\n';
    text += '[';
    text += key.path;
    text += "]\n";
    AppendValues(key, text);
  }
  return text;
}

bool IsIniValueName(std::string_view name) {
  if (HasLineBreak(name) || name.find_first_of(std::string_view("=\0", 2)) != std::string_view::npos) return false;
  if (Trim(name) != name) return false;
  return name.empty() || (name[0] != '[' && name[0] != ';' && name[0] != '#');
}

bool IsIniKeyPath(std::string_view path) { return !HasLineBreak(path) && path.find('\0') == std::string_view::npos; }

bool IsIniString(std::string_view data) {
  if (!data.empty() && data.back() == '\0') data.remove_suffix(1);
  return !HasLineBreak(data) && data.find('\0') == std::string_view::npos;
}

}  // namespace sys::detail
