// The adapter's shared state: far2l's startup record, the product's record
// whose services forward to far2l, the settings store in far2l's profile,
// the command runner and the adapter's own notes to the user.
#pragma once

#include <string>
#include <string_view>

#include "config/ConfigU.hpp"
#include "far2l/MBIntf.hpp"
#include "host/FARIntf.hpp"

namespace f2l {

// far2l's startup record and standard functions, copied: far2l hands both
// over on its stack.
extern mb::PluginStartupInfo Far;
extern mb::FarStandardFunctions FarStd;
void KeepFarStartupInfo(const mb::PluginStartupInfo& info);

// The product's startup record: module name and RootKey as the product
// expects them, services that convert and forward to far2l.
PluginStartupInfo MakeProductStartupInfo();

// The registry key the product is given as RootKey.
inline constexpr const char* kProductRootKey = "Software\\Far2l\\Plugins";

// far2l's profile folder for this run (where its settings live): with
// FARSETTINGS an absolute path, that path's .config; with a plain name,
// ~/.config/far2l/custom/<name>; else ~/.config/far2l. Empty when unknown.
std::string ProfileFolder();

// The product's settings file in the profile: plugins/murvek/settings.reg.
std::string SettingsFile(const std::string& profileFolder);

// Makes the settings folder when missing and points the product's settings
// store at the file. Gives an error text when the folder cannot be made or
// written; the product then works on its defaults and says so on saving.
std::string PrepareSettingsStore(const std::string& profileFolder);

// The settings' defaults in far2l, for a user of this home folder (UTF-8):
// the catalogues in ~/Arvid/TDR, the CD mounted at /media/cdrom, the
// command tool "avcom" found through PATH, remote requests into
// /mnt/arvid/REQUESTS (the tape drive's share, mounted).
TSettingDefaults LinuxSettingDefaults(std::string_view home);

// Runs the command tool through far2l's own command execution: in far2l's
// terminal, its output visible, far2l's screen back afterwards. The program
// and the line's words are taken as the platform's process start takes
// them, the argument stays one word, and every word is quoted for the shell.
// Gives the exit code, -1 when the program cannot be started.
int RunCommandInFar2l(const std::string& commandString, const std::string& argument);

// The adapter's own messages, in far2l's interface language.
enum class Note {
  NameNotInCodePage,  // a name or text the OEM code page cannot hold
  PathTooLong,        // a path longer than the product's fields
  TextTooLong,        // a typed text longer than the product's dialog field
  SettingsFolder,     // the settings folder cannot be made or written
};
void ShowNote(Note note, std::string_view detail);
std::string NoteText(Note note);

}  // namespace f2l
