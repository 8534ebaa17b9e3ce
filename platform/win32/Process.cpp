// Child processes: CreateProcess with the whole command line.
#include "platform/win32/WinApi.hpp"

#include "platform/System.hpp"

namespace sys {

struct Process::Impl {
  HANDLE process = nullptr;
  std::optional<DWORD> exitCode;
  ~Impl() {
    if (process != nullptr) ::CloseHandle(process);
  }
};

std::optional<Process> Process::Start(const std::string& commandLine, const std::string& workingDirectory) {
  if (commandLine.empty()) return std::nullopt;
  std::string line = commandLine;  // CreateProcessA may write into it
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
    if (::WaitForSingleObject(impl_->process, INFINITE) != WAIT_OBJECT_0 || !::GetExitCodeProcess(impl_->process, &code)) {
      code = 0xFFFFFFFFu;
    }
    impl_->exitCode = code;
  }
  return *impl_->exitCode;
}

}  // namespace sys
