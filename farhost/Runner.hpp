// Scripted mode: runs a scenario's commands against the host, feeds the
// answers to the scripted user interface and checks the expectations.
#pragma once

#include <string>
#include <vector>

#include "farhost/Host.hpp"
#include "farhost/Scenario.hpp"
#include "farhost/ScriptedUI.hpp"
#include "farhost/Transcript.hpp"

namespace farhost {

// farhost's exit codes.
inline constexpr int kExitPassed = 0;
inline constexpr int kExitFailed = 1;    // an expectation, an answer or a command of the scenario failed
inline constexpr int kExitUsage = 2;     // bad command line, unreadable scenario or setup
inline constexpr int kExitProblems = 3;  // the plug-in broke the host's rules (transcript "problem" events)

struct RunResult {
  int exitCode = kExitPassed;
  std::string message;  // "line N: ..." when it failed
};

class Runner {
 public:
  Runner(Host& host, ScriptedUI& ui, Transcript& transcript) : host_(host), ui_(ui), transcript_(transcript) {}

  // Runs every command, then closes what is open and unloads the module as
  // the host does when it exits.
  RunResult Run(const std::vector<Command>& commands);

 private:
  void Execute(const Command& command);
  void Action(const Command& command);
  void Expect(const Command& command, const ExpectCmd& expect);
  void Registry(const RegistryCmd& command);
  void File(const FileCmd& command);
  void Teardown();

  Host& host_;
  ScriptedUI& ui_;
  Transcript& transcript_;
  std::size_t step_ = 0;    // the first event of the latest call
  std::size_t cursor_ = 0;  // where the next plain expectation starts looking
  std::vector<bool> expectedProblem_;
  bool killed_ = false;  // a kill line ran: nothing more happens  // problem events matched by an expectation
};

}  // namespace farhost
