// A child program for the process tests:
//   helper report FILE CODE ARGS...  writes its current folder and then each
//                                    argument, one a line, into FILE (a path
//                                    relative to that folder), exits with CODE
//   helper signal                    ends by SIGTERM (POSIX)
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/System.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  SetFileApisToOEM();  // names in the OEM code page, as in the host's process
#endif
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "report" && argc >= 4) {
    std::string lines = sys::GetCurrentDirectory() + "\n";
    for (int i = 4; i < argc; ++i) lines += std::string(argv[i]) + "\n";
    return sys::WriteNewFile(argv[2], lines) ? std::atoi(argv[3]) : 100;
  }
#ifndef _WIN32
  if (mode == "signal") std::raise(SIGTERM);
#endif
  return 101;
}
