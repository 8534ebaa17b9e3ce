// Child processes over posix_spawn: never a shell, the command line split
// by the Windows rules, the program found like any host path.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/System.hpp"
#include "platform/posix/FileNames.hpp"
#include "platform/posix/PosixPath.hpp"
#include "platform/shared/CommandLine.hpp"

extern char** environ;

namespace sys {

struct Process::Impl {
  pid_t pid = -1;
  std::optional<DWORD> exitCode;
  std::optional<int> signal;
};

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program as an absolute native path: a name with a separator is a host
// path (relative to our folder), a bare name is looked up in PATH.
std::optional<std::string> ProgramFile(const std::string& name) {
  if (name.find_first_of("\\/") != std::string::npos) {
    auto native = detail::NativePath(name);
    if (!native || native->empty()) return std::nullopt;
    if ((*native)[0] != '/') {
      char* cwd = ::getcwd(nullptr, 0);
      if (cwd == nullptr) return std::nullopt;
      *native = std::string(cwd) + "/" + *native;
      std::free(cwd);
    }
    if (!IsExecutableFile(*native)) return std::nullopt;
    return native;
  }
  const std::optional<std::string> fileName = detail::FileSystemName(name);
  if (!fileName) return std::nullopt;
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    std::size_t colon = folders.find(':');
    const std::string_view entry = folders.substr(0, colon);
    // An empty entry of PATH stands for the current folder.
    std::string candidate(entry.empty() ? std::string_view(".") : entry);
    candidate += '/';
    candidate += *fileName;
    if (IsExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) return std::nullopt;
    folders.remove_prefix(colon + 1);
  }
}

// posix_spawn's file actions, released on every path out.
class FileActions {
 public:
  FileActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

DWORD ExitCodeOf(int status) {
  if (WIFEXITED(status)) return static_cast<DWORD>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128u + static_cast<DWORD>(WTERMSIG(status));
  return 0xFFFFFFFFu;
}

}  // namespace

namespace detail {

// A candidate with a separator is a file (not a folder) at that host path;
// a bare name a program in PATH.
bool IsProgramFile(const std::string& candidate) {
  if (candidate.find_first_of("\\/") == std::string::npos) return ProgramFile(candidate).has_value();
  auto native = NativePath(candidate);
  struct stat st;
  return native && !native->empty() && ::stat(native->c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace detail

std::optional<std::string> FindProgram(std::string_view commandLine) {
  return ProgramFile(ProgramOfCommandLine(commandLine));
}

// The program is the one CreateProcess would take; the child gets the
// arguments a Windows child's splitting of the line gives, then the extra
// ones as they are.
std::optional<Process> Process::Start(const std::string& commandLine, const std::string& workingDirectory,
                                      const std::vector<std::string>& arguments) {
  std::vector<std::string> args = SplitCommandLine(commandLine);
  if (args.empty() || args[0].empty()) return std::nullopt;
  auto program = FindProgram(commandLine);
  if (!program) return std::nullopt;
  args.insert(args.end(), arguments.begin(), arguments.end());

  FileActions actions;
  if (!workingDirectory.empty()) {
    auto folder = detail::NativePath(workingDirectory);
    struct stat st;
    if (!folder || ::stat(folder->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    if (::posix_spawn_file_actions_addchdir_np(actions.get(), folder->c_str()) != 0) return std::nullopt;
  }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // CreateProcess is called without inheriting handles: only the standard
  // three go to the child.
  if (::posix_spawn_file_actions_addclosefrom_np(actions.get(), 3) != 0) return std::nullopt;
#endif

  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, program->c_str(), actions.get(), nullptr, argv.data(), environ) != 0) return std::nullopt;
  auto impl = std::make_unique<Impl>();
  impl->pid = pid;
  return Process(std::move(impl));
}

Process::Process(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Process::Process(Process&&) noexcept = default;
Process& Process::operator=(Process&&) noexcept = default;

// Like closing a process handle, dropping the object leaves the child
// running; one that has already ended is reaped.
Process::~Process() {
  if (impl_ && !impl_->exitCode && impl_->pid > 0) {
    int status = 0;
    ::waitpid(impl_->pid, &status, WNOHANG);
  }
}

DWORD Process::Wait() {
  if (!impl_) return 0xFFFFFFFFu;
  if (!impl_->exitCode) {
    int status = 0;
    pid_t got;
    do {
      got = ::waitpid(impl_->pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    impl_->exitCode = got == impl_->pid ? ExitCodeOf(status) : 0xFFFFFFFFu;
    if (got == impl_->pid && WIFSIGNALED(status)) impl_->signal = WTERMSIG(status);
  }
  return *impl_->exitCode;
}

std::optional<int> Process::Signal() const { return impl_ ? impl_->signal : std::nullopt; }

}  // namespace sys
