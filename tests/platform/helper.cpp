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

#ifdef _WIN32
#include "platform/win32/WinApi.hpp"  // windows.h without the macros that rename sys:: calls
// Names the OEM code page, as a program of the host's world does: file
// functions and arguments alike (the C runtime would give the arguments in
// the ANSI code page).
#include <shellapi.h>

std::vector<std::string> Arguments(int, char**) {
  SetFileApisToOEM();
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 0; wide != nullptr && i < count; ++i) {
    const int n = WideCharToMultiByte(CP_OEMCP, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(n > 0 ? static_cast<std::size_t>(n) : 1, '\0');
    WideCharToMultiByte(CP_OEMCP, 0, wide[i], -1, arg.data(), n, nullptr, nullptr);
    arg.resize(arg.size() - 1);
    args.push_back(std::move(arg));
  }
  LocalFree(wide);
  return args;
}
#else
std::vector<std::string> Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }
#endif

int main(int argc, char** argv) {
  const std::vector<std::string> args = Arguments(argc, argv);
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
