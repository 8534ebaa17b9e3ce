// Carrying a request out at once: the command tool runs on the request file
// in the host's console, and its exit code is reported.
#pragma once

#include <functional>
#include <string>

class TInstance;

// What the low 8 bits of the tool's exit code say.
enum class ToolOutcome {
  Done,       // 0, and nothing else
  ToolError,  // 1 to 127: an error of the tool's own
  NotRun,     // 128 to 255, a non-zero code whose low byte is 0, and a tool
              // that cannot be started (-1)
};

ToolOutcome JudgeExitCode(int exitCode);

// The message number of a tool error's text (codes 1 to 120 have their own,
// 121 to 127 share the last one).
int ExitCodeMessage(int exitCode);

// Runs the command tool on the request file until it succeeds or the user
// stops retrying; after every run afterRun sees what the tool left and the
// instance's panels are refreshed. Deletes the request file in every case.
// True when the tool reported success.
bool RunRequest(TInstance* plugin, const std::string& requestPath, const std::function<void()>& afterRun = {});
