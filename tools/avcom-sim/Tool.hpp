// The command tool stand-in as a whole: it reads its command line and the
// request, picks the mounted tape from its tape store and carries the
// request out against it, logging what it did to AVCOMSTR.LOG in the tapes
// folder. See docs/avcom-sim.md.
#pragma once

#include <string>
#include <vector>

namespace avcom {

// Runs a request; args are the command-line arguments after the program's
// name, line the command line they came from (logged when asked for). Gives
// the exit code.
int RunTool(const std::vector<std::string>& args, const std::string& line = {});

}  // namespace avcom
