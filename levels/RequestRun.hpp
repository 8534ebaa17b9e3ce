// Carrying a request out at once: the command tool runs on the request file
// in the host's console, and how it ended is reported.
#pragma once

#include <functional>
#include <string>

#include "common/CommandTool.hpp"

class TInstance;

// What a run of the tool says about the request. Only Done clears the
// queued work; only StillRunning keeps the request file (the tool has it).
enum class ToolOutcome {
  Done,          // exit code 0, and nothing else
  ToolError,     // 1 to 127: an error of the tool's own
  NotRun,        // 128 to 255, and a tool that cannot be started
  Abnormal,      // above 255: a Windows status such as a crash's
  Stopped,       // ended by a signal, or by Ctrl+C in a Windows console
  StillRunning,  // sent to the background by the host
};

ToolOutcome JudgeToolEnd(const ToolEnd& end);

// The message number of a tool error's text (codes 1 to 120 have their own,
// 121 to 127 share the last one).
int ExitCodeMessage(DWORD exitCode);

// The tool's argument for the request file at path: "@" and the path, in
// its short (8.3) form when the path holds a blank and has one, since the
// tool takes the rest of its command line as it is, without quotes.
std::string RequestArgument(const std::string& path, const std::string& shortPath);

// How a run of the request ended for the work: carried out, still queued,
// or with the tool that still runs in the background.
enum class RunEnd { Done, NotDone, InBackground };

// Runs the command tool on the request file until it succeeds or the user
// stops retrying; after every run afterRun sees what the tool left and the
// instance's panels are refreshed; done runs on success before it is
// reported, naming the tape when one is given. Deletes the request file
// unless the tool still runs with it.
RunEnd RunRequest(TInstance* plugin, const std::string& requestPath, const std::function<void()>& afterRun = {},
                  const std::function<void()>& done = {}, const std::string& tapeName = std::string());
