// The command tool run through far2l's own command execution.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/Common.hpp"
#include "far2l/Adapter.hpp"
#include "far2l/Text.hpp"
#include "platform/System.hpp"

namespace f2l {
namespace {

// One word for the shell: single-quoted, each quote closed, escaped and
// reopened, so nothing in it is read by the shell.
std::string ShellWord(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// A regular file that someone may execute (root's access() would say yes
// to any file).
bool Executable(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

// The program's file as the system runs it: a path (either separator,
// found ignoring ASCII case) or a name searched in PATH. Empty when no
// executable file is there.
std::string ProgramFile(const std::string& program) {
  if (program.find_first_of("\\/") != std::string::npos) {
    const std::string path = sys::NativePathName(program).value_or(std::string());
    return !path.empty() && Executable(path) ? path : std::string();
  }
  const char* searchPath = std::getenv("PATH");
  std::string rest = searchPath != nullptr ? searchPath : "";
  for (std::size_t start = 0; start <= rest.size();) {
    std::size_t end = rest.find(':', start);
    if (end == std::string::npos) end = rest.size();
    const std::string folder = rest.substr(start, end - start);
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + HostText(program);
    if (Executable(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

}  // namespace

int RunCommandInFar2l(const std::string& commandString, const std::string& argument) {
  if (FarStd.Execute == nullptr) return -1;
  // As the platform's process start: the program as a process start finds
  // it, the line's words after it, then the argument as one word.
  const std::vector<std::string> words = sys::SplitCommandLine(commandString);
  if (words.empty() || words.front().empty()) return -1;
  const std::string program = ProgramFile(sys::ProgramOfCommandLine(commandString));
  if (program.empty()) return -1;

  // A subshell keeps far2l's own shell where it was.
  std::string line = "(";
  const std::string folder = ToolWorkingDirectory(commandString);
  if (!folder.empty()) {
    const std::string native = sys::NativePathName(folder).value_or(std::string());
    struct stat st;
    if (native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
    line += "cd " + ShellWord(native) + " && ";
  }
  line += ShellWord(program);
  for (std::size_t i = 1; i < words.size(); ++i) line += " " + ShellWord(HostText(words[i]));
  // The argument is the tool's own already (the request's native path).
  line += " " + ShellWord(argument);
  line += ")";
  return FarStd.Execute(line.c_str(), 0);
}

}  // namespace f2l
