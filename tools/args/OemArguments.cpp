/*
 * On Windows, switches the file functions to the OEM code page and rebuilds the arguments from the
 * wide command line, converted to that page; CommandLineText gives the raw line. Elsewhere the
 * argv bytes come back unchanged, and the line is the arguments after the name joined by single
 * blanks.
 */
#include "tools/args/OemArguments.hpp"

#ifdef _WIN32
#include "platform/win32/WinApi.hpp"  // windows.h without the macros that rename sys:: calls
#include <shellapi.h>

std::vector<std::string> OemArguments(int, char**) {
  SetFileApisToOEM();
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 0; wide != nullptr && i < count; ++i) {
    // Passing -1 as the length makes the size the call returns include the terminating NUL, so n
    // is one more than the argument's length.
    const int n = WideCharToMultiByte(CP_OEMCP, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(n > 0 ? static_cast<std::size_t>(n) : 1, '\0');
    WideCharToMultiByte(CP_OEMCP, 0, wide[i], -1, arg.data(), n, nullptr, nullptr);
    // Drops that NUL. When the conversion fails, n is 0 and the one-byte string becomes empty.
    arg.resize(arg.size() - 1);
    args.push_back(std::move(arg));
  }
  LocalFree(wide);
  return args;
}

std::string CommandLineText(int, char**) { return GetCommandLineA(); }
#else
std::vector<std::string> OemArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

std::string CommandLineText(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) line += std::string(i > 1 ? " " : "") + argv[i];
  return line;
}
#endif
