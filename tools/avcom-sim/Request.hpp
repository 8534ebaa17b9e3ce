// Reading a request: the tool's command line and the request file's lines,
// checked by the rules of docs/request-format.md before anything is done.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace avcom {

// What the command line asks for.
struct Options {
  std::string requestPath;            // after the "@"
  std::optional<std::string> tapes;   // --tapes=: the tapes folder (catalogues, log)
  std::optional<std::string> store;   // --store=: the tape store (default <tapes>\STORE)
  std::optional<std::string> tape;    // --tape=: the mounted tape
  std::optional<long long> exitCode;  // --exit=: end at once with this code
  std::optional<int> signal;          // --signal=: end at once by this signal
  bool showCommandLine = false;       // --show-command-line: log the line as it came
};

struct CommandLine {
  int code = 0;  // 0, or the exit code of a fault (1 or 19)
  Options options;
};

// Reads the arguments after the program name. The request is the first
// argument beginning with "@"; it and the arguments after it are joined with
// single blanks (the path is not quoted and may hold blanks). The arguments
// before it are options: -Y<anything> (the real tool's), --tapes=, --store=,
// --tape=, --exit=.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

enum class Command { GetDir, GetFile, PutDir, PutFile, MakeDir, Dismount };

struct RequestLine {
  std::size_t number = 0;  // 1-based line number in the file
  std::string text;        // the line as written, for the log
  Command command = Command::Dismount;
  std::vector<std::string> args;
};

struct CheckedRequest {
  int code = 0;                    // 0, or the exit code of the first fault
  std::size_t faultLine = 0;       // its line number (0: the file as a whole)
  std::vector<RequestLine> lines;  // the command lines, when code is 0
};

// Checks every line in file order; the first fault decides.
CheckedRequest CheckRequest(std::string_view content);

// ASCII letters in capitals; every other byte as it is.
inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A tape directory's components (leading and trailing "\" optional).
std::vector<std::string> TapeDirectoryParts(std::string_view tapeDirectory);

}  // namespace avcom
