// A child program for the process tests:
//   helper report FILE CODE ARGS...  writes its current folder and then each
//                                    argument, one a line, into FILE (a path
//                                    relative to that folder), exits with CODE
//   helper signal                    ends by SIGTERM (POSIX)
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/System.hpp"
#include "tools/args/OemArguments.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args = OemArguments(argc, argv);
  const std::string mode = args.size() > 1 ? args[1] : "";
  if (mode == "report" && args.size() >= 4) {
    std::string lines = sys::GetCurrentDirectory() + "\n";
    for (std::size_t i = 4; i < args.size(); ++i) lines += args[i] + "\n";
    return sys::WriteNewFile(args[2], lines) ? std::atoi(args[3].c_str()) : 100;
  }
#ifndef _WIN32
  if (mode == "signal") std::raise(SIGTERM);
#endif
  return 101;
}
