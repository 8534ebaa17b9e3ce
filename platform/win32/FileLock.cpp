// A lock file opened without sharing: nobody else can open it while the
// handle lives, and the system closes the handle of a process that ends.
#include "platform/win32/WinApi.hpp"

#include "platform/System.hpp"

namespace sys {

struct FileLock::Impl {
  HANDLE handle = INVALID_HANDLE_VALUE;
};

std::optional<FileLock> FileLock::TryHold(const std::string& path) {
  // Removed when the handle closes, however the process ends.
  const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  auto impl = std::make_unique<Impl>();
  impl->handle = handle;
  return FileLock(std::move(impl));
}

FileLock::FileLock(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;

FileLock::~FileLock() {
  if (impl_) ::CloseHandle(impl_->handle);
}

}  // namespace sys
