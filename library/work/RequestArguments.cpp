/*
 * Checks request arguments byte by byte against the tool's rules. Bytes of 0x80 and above pass, so
 * OEM letters are allowed everywhere.
 */
#include "library/work/RequestArguments.hpp"

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool FitsRequestLine(std::string_view argument) {
  for (char c : argument) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '<' || c == '>') return false;
  }
  return true;
}

bool IsToolName(std::string_view name) {
  return FitsRequestLine(name) && !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/:*?\"|") == std::string_view::npos;
}

bool IsToolTapeDirectory(std::string_view directory) {
  if (!FitsRequestLine(directory)) return false;
  // After one leading and one trailing backslash are dropped, every component must be a name.
  // "\DOCS\OLD\" passes, "DOCS\\OLD" fails on its empty component, and "" or "\" is the root.
  if (directory.starts_with('\\')) directory.remove_prefix(1);
  if (directory.ends_with('\\')) directory.remove_suffix(1);
  if (directory.empty()) return true;
  for (;;) {
    const std::size_t cut = directory.find('\\');
    if (!IsToolName(directory.substr(0, cut))) return false;
    if (cut == std::string_view::npos) return true;
    directory.remove_prefix(cut + 1);
  }
}

bool IsToolLocalDirectory(std::string_view directory) {
  if (!FitsRequestLine(directory)) return false;
  const bool drive =
      directory.size() >= 3 && IsAsciiLetter(directory[0]) && directory[1] == ':' && directory[2] == '\\';
  if (!drive && !directory.starts_with('\\')) return false;
  if (directory.find_first_of("/*?\"|") != std::string_view::npos) return false;
  // The search starts past the drive's colon, so "C:\A" passes while "C:\A:B" fails.
  return directory.find(':', drive ? 2 : 0) == std::string_view::npos;
}
