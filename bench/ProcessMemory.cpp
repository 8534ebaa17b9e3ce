#include "bench/ProcessMemory.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

std::size_t AnonymousResidentBytes() {
  const int fd = ::open("/proc/self/smaps_rollup", O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot read /proc/self/smaps_rollup");
  char text[4096];
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  text[got > 0 ? got : 0] = '\0';
  const char* anonymous = std::strstr(text, "\nAnonymous:");
  if (anonymous == nullptr) throw std::runtime_error("no Anonymous in /proc/self/smaps_rollup");
  return std::strtoull(anonymous + 11, nullptr, 10) * 1024;
}
