// The few operating-system facts farhost needs for itself, apart from the
// platform layer that the plug-in shares: converting texts between the OEM
// code page (what the plug-in speaks) and UTF-8 (what scenarios and the
// transcript speak), and turning the paths of this machine into the form
// the host hands to a plug-in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace farhost {

// OEM bytes to UTF-8. A byte the code page does not map gives U+FFFD.
std::string OemToUtf8(std::string_view oem);

// UTF-8 to OEM bytes. A character the code page lacks gives '?'.
std::string Utf8ToOem(std::string_view utf8);

// The first character of a UTF-8 text that the OEM code page cannot hold
// (as UTF-8); nothing when it holds them all.
std::optional<std::string> FirstCharacterOemLacks(std::string_view utf8);

// The OEM code page's number as text, for messages.
std::string OemCodePageName();

// Why MURVEK_OEMCP or MURVEK_ACP cannot be used: not a number, or a code
// page the platform layer does not support (POSIX), or one that differs
// from the system's (Windows, where the system's pair is used); nothing
// when they are unset or fine.
std::optional<std::string> CodePageSetupProblem();

// A path of this machine (UTF-8, relative ones taken from the current
// folder) in the host's form, as a scenario writes it (UTF-8): absolute,
// '\' separated. On POSIX "/tmp/out" becomes "\tmp\out"; on Windows
// "C:\tmp\out".
std::string HostPathOf(std::string_view nativePath);

// A host-form path of a scenario (UTF-8) as the bytes the plug-in and the
// platform layer take: the OEM code page (the layer names the file system's
// entries from it: on Windows the process's file functions take OEM names,
// on POSIX the layer converts to UTF-8).
std::string ScenarioPath(std::string_view utf8);

// True when a path in the platform layer's form (ScenarioPath) names a
// regular file: not a folder, a FIFO, a device or a pipe, which a reader
// could wait on for good.
bool IsRegularFile(const std::string& path);

// The program's arguments (the program's own name first) as UTF-8: on
// Windows read from the command line's characters (the C runtime gives them
// in the ANSI code page); on POSIX as they are.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// What the host does to the process at start: on Windows the file functions
// take OEM names from then on, as in the host's process; nothing on POSIX.
void PrepareProcess();

// The user's application data folder of the run (a native path, UTF-8), as
// the plug-in asks the system for it: APPDATA on Windows, XDG_DATA_HOME on
// POSIX.
void UseApplicationDataFolder(const std::string& nativePath);

}  // namespace farhost
