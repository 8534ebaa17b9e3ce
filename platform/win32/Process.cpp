// Child processes: CreateProcess with the whole command line.
#include "platform/win32/WinApi.hpp"

#include "platform/System.hpp"
#include "platform/shared/CommandLine.hpp"

namespace sys {

struct Process::Impl {
  HANDLE process = nullptr;
  std::optional<DWORD> exitCode;
  ~Impl() {
    if (process != nullptr) ::CloseHandle(process);
  }
};

namespace {

// The search CreateProcess makes for a candidate: ".exe" added to a name
// without an extension, a bare name looked up along the search path.
std::optional<std::string> ProgramFile(const std::string& candidate) {
  char found[MAX_PATH + 1];
  const DWORD length = ::SearchPathA(nullptr, candidate.c_str(), ".exe", sizeof found, found, nullptr);
  if (length == 0 || length >= sizeof found) return std::nullopt;
  const DWORD attributes = ::GetFileAttributesA(found);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::nullopt;
  return std::string(found, length);
}

}  // namespace

namespace detail {

bool IsProgramFile(const std::string& candidate) { return ProgramFile(candidate).has_value(); }

}  // namespace detail

std::optional<std::string> FindProgram(std::string_view commandLine) {
  return ProgramFile(ProgramOfCommandLine(commandLine));
}

std::optional<Process> Process::Start(const std::string& commandLine, const std::string& workingDirectory,
                                      const std::vector<std::string>& arguments) {
  if (commandLine.empty()) return std::nullopt;
  std::string line = commandLine;  // CreateProcessA may write into it
  for (const std::string& argument : arguments) {
    line += ' ';
    line += detail::QuoteArgument(argument);
  }
  STARTUPINFOA startup;
  ::ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info;
  ::ZeroMemory(&info, sizeof info);
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingDirectory.empty() ? nullptr : workingDirectory.c_str(), &startup, &info)) {
    return std::nullopt;
  }
  ::CloseHandle(info.hThread);
  auto impl = std::make_unique<Impl>();
  impl->process = info.hProcess;
  return Process(std::move(impl));
}

Process::Process(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Process::Process(Process&&) noexcept = default;
Process& Process::operator=(Process&&) noexcept = default;
Process::~Process() = default;

DWORD Process::Wait() {
  if (!impl_) return 0xFFFFFFFFu;
  if (!impl_->exitCode) {
    DWORD code = 0xFFFFFFFFu;
    if (::WaitForSingleObject(impl_->process, INFINITE) != WAIT_OBJECT_0 ||
        !::GetExitCodeProcess(impl_->process, &code)) {
      code = 0xFFFFFFFFu;
    }
    impl_->exitCode = code;
  }
  return *impl_->exitCode;
}

std::optional<int> Process::Signal() const { return std::nullopt; }

}  // namespace sys
