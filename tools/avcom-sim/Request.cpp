/*
 * Reads the tool's arguments into Options and checks a request file's text into typed command
 * lines. ParseCommandLine takes options up to the first argument starting with "@", then joins
 * that argument and every one after it into the request path. CheckRequest splits the text into
 * lines, skips blank ones, and gives each other line to CheckLine. CheckLine matches the keyword,
 * ignoring case, against the CommandForms table, reads each <...> argument, and checks it by the
 * kind the table gives for its position. The first fault ends the check and drops every line
 * already read.
 */
#include "tools/avcom-sim/Request.hpp"

#include <array>
#include <charconv>

#include "tools/avcom-sim/ExitCodes.hpp"

namespace avcom {

namespace {

// Longest line CheckLine accepts, in bytes, counted after CheckRequest has removed a trailing
// carriage return.
constexpr std::size_t kMaxLine = 4096;

// substr clamps to the text's size, so a prefix longer than the text just compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Reads the value of an option NAME=VALUE into target; false when the
// argument is not that option.
bool OptionValue(std::string_view arg, std::string_view name, std::optional<std::string>& target) {
  // The name includes its "=", so "--tape=" does not match an argument such as "--tapes=X".
  if (!StartsWith(arg, name)) return false;
  // An empty value after "=" still gives an engaged empty string, and a repeated option overwrites
  // the earlier value.
  target = std::string(arg.substr(name.size()));
  return true;
}

// Only a complete decimal integer in range passes. std::from_chars takes a leading '-' but not
// '+', so "+5" fails, and "12x" stops at 'x', short of end, so it fails too.
bool ParseExitCode(std::string_view text, long long& value) {
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A tab is left out here because CheckLine treats it as a blank between words; DEL (0x7F) counts
// as a control byte.
bool IsControl(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// The kind of each argument position, which selects its check in CheckArgument.
enum class Kind { TapeDirectory, Name, LocalDirectory };

// kinds lists the arguments in the order the line must give them, and its size is the exact
// argument count.
struct CommandForm {
  std::string_view keyword;
  Command command;
  std::vector<Kind> kinds;
};

// The table is built once, on the first call. The get commands take the tape directory first and
// the local directory last, the put commands take them the other way round, MAKEDIR takes two
// arguments and DISMOUNT takes none.
const std::array<CommandForm, 6>& CommandForms() {
  static const std::array<CommandForm, 6> forms = {{
      {"GETDIR", Command::GetDir, {Kind::TapeDirectory, Kind::Name, Kind::LocalDirectory}},
      {"GETFILE", Command::GetFile, {Kind::TapeDirectory, Kind::Name, Kind::LocalDirectory}},
      {"PUTDIR", Command::PutDir, {Kind::LocalDirectory, Kind::Name, Kind::TapeDirectory}},
      {"PUTFILE", Command::PutFile, {Kind::LocalDirectory, Kind::Name, Kind::TapeDirectory}},
      {"MAKEDIR", Command::MakeDir, {Kind::TapeDirectory, Kind::Name}},
      {"DISMOUNT", Command::Dismount, {}},
  }};
  return forms;
}

// '<' and '>' never reach this check, because CheckLine ends an argument at either one.
int CheckName(std::string_view name) {
  if (name.empty()) return kEmptyName;
  if (name == "." || name == ".." || name.find_first_of("\t\\/:*?\"|") != std::string_view::npos) return kInvalidName;
  return kDone;
}

// One leading and one trailing backslash are allowed and removed, and what is left empty means the
// tape's root. Every component between backslashes must be non-empty and must not be "." or "..".
// For example "\A\B\" passes with "A" and "B", while "A\\B" fails on its empty middle component.
int CheckTapeDirectory(std::string_view directory) {
  if (directory.find_first_of("\t/:*?\"|") != std::string_view::npos) return kInvalidTapeDirectory;
  if (directory.starts_with('\\')) directory.remove_prefix(1);
  if (directory.ends_with('\\')) directory.remove_suffix(1);
  if (directory.empty()) return kDone;
  for (std::size_t start = 0;;) {
    const std::size_t cut = directory.find('\\', start);
    // With cut at npos, substr takes the rest of the text as the last component.
    const std::string_view part = directory.substr(start, cut == std::string_view::npos ? cut : cut - start);
    if (part.empty() || part == "." || part == "..") return kInvalidTapeDirectory;
    if (cut == std::string_view::npos) return kDone;
    start = cut + 1;
  }
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The path must be absolute: a drive form such as "C:\..." or a path starting with a backslash.
int CheckLocalDirectory(std::string_view directory) {
  if (directory.empty()) return kLocalDirectoryMissing;
  const bool drive =
      directory.size() >= 3 && IsAsciiLetter(directory[0]) && directory[1] == ':' && directory[2] == '\\';
  if (!drive && !directory.starts_with('\\')) return kInvalidLocalDirectory;
  if (directory.find_first_of("\t/*?\"|") != std::string_view::npos) return kInvalidLocalDirectory;
  // For a drive path the search starts at index 2, past the drive colon, so any later colon fails.
  // For example "C:\A:B" finds ':' at index 4.
  if (directory.find(':', drive ? 2 : 0) != std::string_view::npos) return kInvalidLocalDirectory;
  return kDone;
}

int CheckArgument(Kind kind, std::string_view value) {
  switch (kind) {
    case Kind::Name:
      return CheckName(value);
    case Kind::TapeDirectory:
      return CheckTapeDirectory(value);
    case Kind::LocalDirectory:
      return CheckLocalDirectory(value);
  }
  // Reached only for a value outside the enumerators.
  return kDone;
}

// An empty line counts as blank.
bool IsBlankLine(std::string_view line) {
  for (char c : line) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

// Checks one command line (not blank) and reads it into out.
int CheckLine(std::string_view line, RequestLine& out) {
  if (line.size() > kMaxLine) return kLineTooLong;
  for (char c : line) {
    if (IsControl(static_cast<unsigned char>(c))) return kControlCharacter;
  }

  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  std::size_t keywordEnd = i;
  // The keyword ends at the first blank or angle bracket, so "MAKEDIR<A><B>" needs no blank after
  // the keyword.
  while (keywordEnd < line.size() && !IsBlank(line[keywordEnd]) && line[keywordEnd] != '<' && line[keywordEnd] != '>') {
    ++keywordEnd;
  }
  const std::string_view keyword = line.substr(i, keywordEnd - i);
  const CommandForm* form = nullptr;
  for (const CommandForm& candidate : CommandForms()) {
    // The loop does not stop at a match; the keywords differ, so at most one form matches. An
    // empty keyword matches none.
    if (SameIgnoringCase(keyword, candidate.keyword)) form = &candidate;
  }
  if (form == nullptr) return kUnknownCommand;

  std::vector<std::string> args;
  // Each argument runs from '<' to the next '<' or '>', and a '<' found first counts as unclosed.
  // The text inside is kept as written, blanks included, so "< A >" gives " A ". Any text outside
  // the brackets is stray.
  for (i = keywordEnd;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    if (line[i] != '<') return kStrayText;
    const std::size_t close = line.find_first_of("<>", i + 1);
    if (close == std::string_view::npos || line[close] == '<') return kUnclosedArgument;
    args.emplace_back(line.substr(i + 1, close - i - 1));
    i = close + 1;
  }
  // The count is checked only after every bracket has been read, so a bracket fault on the line is
  // reported before a count fault.
  if (args.size() < form->kinds.size()) return kArgumentMissing;
  if (args.size() > form->kinds.size()) return kTooManyArguments;
  for (std::size_t k = 0; k < args.size(); ++k) {
    // The arguments are checked in position order, and the first failing check decides the code.
    if (const int code = CheckArgument(form->kinds[k], args[k]); code != kDone) return code;
  }
  // out is written only when the whole line passed.
  out.command = form->command;
  out.args = std::move(args);
  return kDone;
}

}  // namespace

// Each argument before the first "@" must be a known option. The first one that is not ends the
// parse with kInvalidOption, and no request path is read.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine result;
  std::size_t i = 0;
  for (; i < args.size() && !StartsWith(args[i], "@"); ++i) {
    const std::string_view arg = args[i];
    std::optional<std::string> exitText;
    Options& o = result.options;
    if (StartsWith(arg, "-Y") || OptionValue(arg, "--tapes=", o.tapes) || OptionValue(arg, "--store=", o.store) ||
        OptionValue(arg, "--tape=", o.tape)) {
      continue;
    }
    long long code = 0;
    // A value that fails ParseExitCode falls through the remaining tests, so "--exit=abc" ends as
    // an invalid option.
    if (OptionValue(arg, "--exit=", exitText) && ParseExitCode(*exitText, code)) {
      o.exitCode = code;
      continue;
    }
    // Only signal numbers from 1 to 63 are taken; any other value makes the option invalid.
    if (OptionValue(arg, "--signal=", exitText) && ParseExitCode(*exitText, code) && code > 0 && code < 64) {
      o.signal = static_cast<int>(code);
      continue;
    }
    if (arg == "--show-command-line") {
      o.showCommandLine = true;
      continue;
    }
    result.code = kInvalidOption;
    return result;
  }
  if (i < args.size()) {
    // For example "@My", "Request.txt" gives "My Request.txt". Blanks inside one argument are
    // kept, and only trailing blanks are trimmed.
    std::string path = args[i].substr(1);
    for (++i; i < args.size(); ++i) path += " " + args[i];
    while (!path.empty() && path.back() == ' ') path.pop_back();
    result.options.requestPath = std::move(path);
  }
  // This covers both a missing "@" argument and a bare "@" with nothing after it.
  if (result.options.requestPath.empty()) result.code = kNoRequestArgument;
  return result;
}

CheckedRequest CheckRequest(std::string_view content) {
  CheckedRequest result;
  bool dismounted = false;
  std::size_t number = 0;
  while (!content.empty()) {
    // Every line is counted, blank ones too, so faultLine and number match the file's own line
    // numbers.
    ++number;
    const std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    // A last line without a newline is taken whole, and a final newline adds no empty line,
    // because the loop ends when the text is used up.
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    // Only a single carriage return before the newline is removed, as CRLF files need.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (IsBlankLine(line)) continue;

    RequestLine read;
    // After DISMOUNT, any non-blank line is a fault without its syntax being checked.
    int code = dismounted ? int{kCommandAfterDismount} : CheckLine(line, read);
    if (code != kDone) {
      result.code = code;
      result.faultLine = number;
      // Lines are cleared so that lines holds entries only when code is 0.
      result.lines.clear();
      return result;
    }
    read.number = number;
    read.text = std::string(line);
    dismounted = read.command == Command::Dismount;
    result.lines.push_back(std::move(read));
  }
  // A file that is empty or holds only blank lines faults with faultLine left at 0.
  if (result.lines.empty()) result.code = kNoCommands;
  return result;
}

// Unlike CheckTapeDirectory, empty components are simply skipped, so "\A\\B\" gives {"A", "B"} and
// an empty directory gives none.
std::vector<std::string> TapeDirectoryParts(std::string_view tapeDirectory) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The test uses <= because start reaches size after a trailing backslash, and substr(size) is
  // then an empty part, not an error.
  while (start <= tapeDirectory.size()) {
    const std::size_t cut = tapeDirectory.find('\\', start);
    const std::string_view part = tapeDirectory.substr(start, cut == std::string_view::npos ? cut : cut - start);
    if (!part.empty()) parts.emplace_back(part);
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  return parts;
}

}  // namespace avcom
