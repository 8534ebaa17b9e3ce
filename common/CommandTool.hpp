// Running the command tool in the host's console, and the saved host screen
// around it.
#pragma once

#include <string>

#include "platform/Types.hpp"

// Blanks the whole console screen buffer and puts the cursor top left.
void ClearConsole();

// The folder the command tool starts in: the folder part (up to the last
// "\" or ":") of the program that the command string names; empty (our
// current folder) when the program has none.
std::string ToolWorkingDirectory(const std::string& commandString);

// How a run of the command tool ended: only an exit code is the tool's own
// word; a signal or the host's background key is not.
struct ToolEnd {
  enum class How {
    NotStarted,
    Exited,        // code: the 32-bit exit code
    Signalled,     // code: the signal that ended it
    InBackground,  // the host sent it away, it still has the request
  };
  How how = How::NotStarted;
  DWORD code = 0;
  bool operator==(const ToolEnd&) const = default;
};

// Runs the command string with one argument in the host's console and waits
// for it (the argument reaches the tool as one, exactly as given): the
// host's screen and the console title are saved and restored around the
// run.
ToolEnd RunCommandTool(const std::string& commandString, const std::string& argument);

// A host adapter that runs commands its own way (far2l's) gives its runner
// here, once at the start; RunCommandTool then hands the command and
// argument to it. Null: the platform's process start again.
using CommandToolRunner = ToolEnd (*)(const std::string& commandString, const std::string& argument);
void UseCommandRunner(CommandToolRunner runner);

// The whole host screen saved, restored once: by Restore or at the latest
// when the owner goes.
class SavedScreen {
 public:
  SavedScreen();
  ~SavedScreen();
  SavedScreen(const SavedScreen&) = delete;
  SavedScreen& operator=(const SavedScreen&) = delete;
  void Restore();

 private:
  HANDLE screen_ = nullptr;
  bool saved_ = false;
};
