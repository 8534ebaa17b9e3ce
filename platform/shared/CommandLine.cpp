// Command-line splitting by the rules of CommandLineToArgvW, so that a
// POSIX child receives the arguments a Windows child would.
#include <string>
#include <string_view>
#include <vector>

#include "platform/System.hpp"
#include "platform/shared/CommandLine.hpp"

namespace sys {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The program name: up to the next quote when it starts with one, else up
// to the first blank; backslashes are plain characters here.
std::string ProgramName(std::string_view line, std::size_t& i) {
  if (line.empty()) return {};
  if (line[0] == '"') {
    std::size_t end = line.find('"', 1);
    if (end == std::string_view::npos) {
      i = line.size();
      return std::string(line.substr(1));
    }
    i = end + 1;
    return std::string(line.substr(1, end - 1));
  }
  while (i < line.size() && !IsBlank(line[i])) ++i;
  return std::string(line.substr(0, i));
}

// One further argument from position i (not blank): 2n backslashes and a
// quote give n backslashes and open or close quoting, 2n+1 give n and a
// literal quote; inside quotes every third quote in a run is literal.
std::string NextArgument(std::string_view line, std::size_t& i) {
  std::string arg;
  std::size_t backslashes = 0;
  int quotes = 0;  // 1 while inside quotes
  while (i < line.size()) {
    char c = line[i];
    if (IsBlank(c) && quotes == 0) break;
    if (c == '\\') {
      ++backslashes;
      arg += c;
      ++i;
      continue;
    }
    if (c == '"') {
      if (backslashes % 2 == 0) {
        arg.resize(arg.size() - backslashes / 2);
        ++quotes;
      } else {
        arg.resize(arg.size() - backslashes / 2 - 1);
        arg += '"';
      }
      backslashes = 0;
      ++i;
      while (i < line.size() && line[i] == '"') {
        if (++quotes == 3) {
          arg += '"';
          quotes = 0;
        }
        ++i;
      }
      if (quotes == 2) quotes = 0;
      continue;
    }
    backslashes = 0;
    arg += c;
    ++i;
  }
  return arg;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> args;
  if (commandLine.empty()) return args;
  std::size_t i = 0;
  args.push_back(ProgramName(commandLine, i));
  for (;;) {
    while (i < commandLine.size() && IsBlank(commandLine[i])) ++i;
    if (i >= commandLine.size()) break;
    args.push_back(NextArgument(commandLine, i));
  }
  return args;
}

std::string ProgramOfCommandLine(std::string_view commandLine) {
  std::size_t end = 0;
  const std::string firstWord = ProgramName(commandLine, end);
  if (commandLine.empty() || commandLine[0] == '"') return firstWord;
  // Unquoted: successively longer prefixes ending before a blank, the
  // whole line last, as CreateProcess tries them.
  for (std::size_t i = 0; i <= commandLine.size(); ++i) {
    if (i < commandLine.size() && !IsBlank(commandLine[i])) continue;
    if (i == 0) continue;
    const std::string candidate(commandLine.substr(0, i));
    if (detail::IsProgramFile(candidate)) return candidate;
  }
  return firstWord;
}

namespace detail {

std::string QuoteArgument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) return std::string(argument);
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and the quote escaped; before
    // anything else they stay as they are.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');  // before the closing quote
  return quoted + "\"";
}

}  // namespace detail

}  // namespace sys
