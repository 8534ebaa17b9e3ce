// avcom-sim: a stand-in for the Arvid command tool (see docs/avcom-sim.md).
#include <string>
#include <vector>

#include "tools/args/OemArguments.hpp"
#include "tools/avcom-sim/Tool.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args = OemArguments(argc, argv);
  if (!args.empty()) args.erase(args.begin());  // the tool's own name
  return avcom::RunTool(args, CommandLineText(argc, argv));
}
