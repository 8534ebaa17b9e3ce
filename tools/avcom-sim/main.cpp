// avcom-sim: a stand-in for the Arvid command tool (see docs/avcom-sim.md).
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "tools/avcom-sim/Tool.hpp"

int main(int argc, char** argv) {
#ifdef _WIN32
  // Requests name files in the OEM code page, as the file manager does.
  SetFileApisToOEM();
#endif
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return avcom::RunTool(args);
}
