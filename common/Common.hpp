// Shared path and text helpers. Texts are in the host's OEM code page
// unless a function says otherwise; paths use '\'.
#pragma once

#include <string>
#include <string_view>

#include "platform/Types.hpp"

// Appends "\" unless the last character already is one.
void AddBackslash(std::string& path);

// The short (8.3) name when there is one, else the long name.
const char* ShortNameOf(const char* longName, const char* shortName);

// True when the path names an existing folder.
bool DirectoryExists(const std::string& path);

// Code-page conversions of whole texts, whatever their length.
std::string OemToAnsiText(std::string_view oem);
std::string AnsiToOemText(std::string_view ansi);

// Upper-cases an OEM text through the ANSI code page, national letters too.
std::string OemUpperCase(std::string oem);
// The same in place.
void OemUpperCaseInPlace(std::string& oem);

// The tape name of a catalogue file: its name without folder and
// extension, upper-cased.
std::string TapeNameOf(std::string_view path);

// The short form of a path, or the path itself when it has none.
std::string ShortPathOf(const std::string& path);

// Moves the first component of path into first: everything before the
// first backslash, which is dropped with it; the whole path when it has none.
void SplitFirst(std::string& path, std::string& first);

// A writable catalogue file is a CD catalogue; a read-only one (or one whose
// attributes cannot be read) a tape catalogue.
bool IsCDCatalogue(DWORD attributes);

// Updates and redraws the other panel when it is an information panel, so it
// shows the current level of the instance whose panel handle is given.
void RefreshInfoPanel(HANDLE panel);

// Updates and redraws this panel (the instance's handle), then the other one.
void RefreshBothPanels(HANDLE panel);

// ---- The command tool ---------------------------------------------------------

// Blanks the whole console screen buffer and puts the cursor top left.
void ClearConsole();

// The folder the command tool starts in: the folder part (up to the last
// "\" or ":") of the program that the command string names; empty (our
// current folder) when the program has none.
std::string ToolWorkingDirectory(const std::string& commandString);

// Runs the command string with one argument in the host's console and waits
// for it (the argument reaches the tool as one, exactly as given): the host's screen and the console title are saved
// and restored around the run. Gives the tool's exit code, -1 when it cannot be started.
int RunCommandTool(const std::string& commandString, const std::string& argument);

// A host adapter that runs commands its own way (far2l's) gives its runner
// here, once at the start; RunCommandTool then hands the command and
// argument to it. Null: the platform's process start again.
using CommandToolRunner = int (*)(const std::string& commandString, const std::string& argument);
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
