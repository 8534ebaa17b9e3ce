// A lock file held with flock: the hold belongs to the open file, so it
// ends with the process and two opens in one process exclude each other.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/System.hpp"
#include "platform/posix/PosixPath.hpp"

namespace sys {

struct FileLock::Impl {
  int fd = -1;
  std::string nativePath;
};

std::optional<FileLock> FileLock::TryHold(const std::string& path) {
  const std::optional<std::string> native = detail::NativePath(path);
  if (!native) return std::nullopt;
  // A holder removes the file before it lets go: a hold won on a removed
  // file is worthless, so it is tried again on the file the path names now.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = ::open(native->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::nullopt;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return std::nullopt;
    }
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && ::stat(native->c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      auto impl = std::make_unique<Impl>();
      impl->fd = fd;
      impl->nativePath = *native;
      return FileLock(std::move(impl));
    }
    ::close(fd);
  }
  return std::nullopt;
}

FileLock::FileLock(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;

FileLock::~FileLock() {
  if (!impl_) return;
  // Removed while still held, so that nobody wins a hold on it meanwhile.
  ::unlink(impl_->nativePath.c_str());
  ::close(impl_->fd);
}

}  // namespace sys
