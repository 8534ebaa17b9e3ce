/*
 * Measures the process's resident anonymous memory from the kernel's rollup file. It also runs a
 * measurement in a forked child, which reports a single double back to the parent through a pipe.
 */
#include "bench/ProcessMemory.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

std::size_t AnonymousResidentBytes() {
  const int fd = ::open("/proc/self/smaps_rollup", O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot read /proc/self/smaps_rollup");
  char text[4096];
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  // A failed or empty read leaves an empty string, which then fails the search below with an
  // exception.
  text[got > 0 ? got : 0] = '\0';
  const char* anonymous = std::strstr(text, "\nAnonymous:");
  if (anonymous == nullptr) throw std::runtime_error("no Anonymous in /proc/self/smaps_rollup");
  // Skips the 11 characters of "\nAnonymous:"; strtoull passes the spaces and stops at " kB", and
  // the kB are turned into bytes.
  return std::strtoull(anonymous + 11, nullptr, 10) * 1024;
}

double MeasuredInChild(const std::string& what, const std::function<double()>& measure) {
  int pipe[2];
  if (::pipe(pipe) != 0) throw std::runtime_error("no pipe");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("no child process");
  if (child == 0) {
    ::close(pipe[0]);
    // -1 is the failure mark, and the parent throws on any negative answer.
    double ratio = -1;
    try {
      ratio = measure();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "murvek_bench: %s: %s\n", what.c_str(), error.what());
    }
    const bool sent = ::write(pipe[1], &ratio, sizeof ratio) == static_cast<ssize_t>(sizeof ratio);
    ::_exit(sent ? 0 : 1);  // nothing of the parent's is torn down here
  }
  ::close(pipe[1]);
  double ratio = -1;
  const bool received = ::read(pipe[0], &ratio, sizeof ratio) == static_cast<ssize_t>(sizeof ratio);
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!received || ratio < 0) throw std::runtime_error("the " + what + " could not be measured");
  return ratio;
}
