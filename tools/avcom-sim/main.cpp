// avcom-sim: a stand-in for the Arvid command tool (see docs/avcom-sim.md).
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#include "tools/avcom-sim/Tool.hpp"

namespace {

#ifdef _WIN32
// Requests name files in the OEM code page, as the file manager does: the
// file functions take OEM names, and the arguments (the request's path, the
// tapes folder) are read in that page too, as the file manager wrote them;
// the C runtime would give them in the ANSI page.
std::vector<std::string> Arguments(int, char**) {
  SetFileApisToOEM();
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; wide != nullptr && i < count; ++i) {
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
std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}
#endif

}  // namespace

int main(int argc, char** argv) { return avcom::RunTool(Arguments(argc, argv)); }
