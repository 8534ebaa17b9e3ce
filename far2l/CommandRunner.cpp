// The command tool run through far2l's own command execution.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/CommandTool.hpp"
#include "common/Common.hpp"
#include "lang/Msg.hpp"
#include "far2l/Adapter.hpp"
#include "far2l/Text.hpp"
#include "platform/System.hpp"

namespace f2l {
namespace {

// 128 + n above the standard signals is taken as the tool's own code.
constexpr int kLastStandardSignal = 31;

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

// The tool's run as far2l's shell is handed it: a POSIX sh, whatever the
// user's shell, with the marker file, the console title, the tool's folder
// and the tool's words as its arguments. The sh shows the title, enters the
// folder and becomes the tool. A sh that cannot start the tool (a Windows
// program, a bad interpreter) writes a byte into the marker, which a started
// tool never does: dash runs its EXIT trap after a failed exec, bash (also
// as sh) goes on after it with execfail. So the shell's 126 and 127 are
// told apart from a tool's own.
constexpr const char* kRunScript =
    "m=$1 t=$2 d=$3; shift 3; trap 'printf x >\"$m\"' EXIT; printf '\\033]0;%s\\007' \"$t\"; "
    "cd \"$d\" || exit; shopt -s execfail 2>/dev/null; exec \"$@\"; exit 127";

// The console title while the tool runs: far2l's text of the product's
// message, without control characters that would end the title sequence.
std::string ToolTitle() {
  const char* text = Far.GetMsg != nullptr ? Far.GetMsg(Far.ModuleNumber, msg::AVConsoleTitle) : nullptr;
  std::string title = text != nullptr ? text : "";
  std::erase_if(title, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  return title;
}

// An empty file that the shell marks when it could not start the tool.
class StartMarker {
 public:
  StartMarker() {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/murvek-run-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return;
    ::close(fd);
    path_ = pattern;
  }
  ~StartMarker() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  StartMarker(const StartMarker&) = delete;
  StartMarker& operator=(const StartMarker&) = delete;

  // Where the shell writes; nowhere when no file could be made (the shell's
  // codes are then taken as the tool's).
  const std::string& Path() const { return path_.empty() ? kNowhere : path_; }
  bool Marked() const {
    struct stat st;
    return !path_.empty() && ::stat(path_.c_str(), &st) == 0 && st.st_size > 0;
  }

 private:
  static inline const std::string kNowhere = "/dev/null";
  std::string path_;
};

}  // namespace

ToolEnd ToolEndOfShellStatus(int status) {
  if (status < 0) return {};
  const int signal = status - 128;
  // far2l's key that sends a command to the background stops it first.
  if (signal == SIGTSTP || signal == SIGSTOP || signal == SIGTTIN || signal == SIGTTOU) {
    return {ToolEnd::How::InBackground, static_cast<DWORD>(signal)};
  }
  if (signal > 0 && signal <= kLastStandardSignal) return {ToolEnd::How::Signalled, static_cast<DWORD>(signal)};
  return {ToolEnd::How::Exited, static_cast<DWORD>(status)};
}

ToolEnd RunCommandInFar2l(const std::string& commandString, const std::string& argument) {
  if (FarStd.Execute == nullptr) return {};
  // As the platform's process start: the program as a process start finds
  // it, the line's words after it, then the argument as one word.
  const std::vector<std::string> words = sys::SplitCommandLine(commandString);
  if (words.empty() || words.front().empty()) return {};
  const std::optional<std::string> program = sys::FindProgram(commandString);
  if (!program) return {};

  std::string native = ".";
  const std::string folder = ToolWorkingDirectory(commandString);
  if (!folder.empty()) {
    native = sys::NativePathName(folder).value_or(std::string());
    struct stat st;
    if (native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  }
  const StartMarker marker;
  std::string line = "sh -c " + ShellWord(kRunScript) + " sh " + ShellWord(marker.Path()) + " " +
                     ShellWord(ToolTitle()) + " " + ShellWord(native) + " " + ShellWord(*program);
  for (std::size_t i = 1; i < words.size(); ++i) line += " " + ShellWord(HostText(words[i]));
  // The argument is the tool's own already (the request's native path).
  line += " " + ShellWord(argument);
  // The tool's output shows in far2l's terminal; the script itself does not.
  const int code = FarStd.Execute(line.c_str(), mb::EF_NOCMDPRINT);
  return marker.Marked() ? ToolEnd{} : ToolEndOfShellStatus(code);
}

}  // namespace f2l
