// The adapter's shared state: far2l's startup record, the product's record
// whose services forward to far2l, the settings in far2l's profile, the
// command runner and the adapter's own notes to the user.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/CommandTool.hpp"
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

// Opens a topic of the product's help file (beside the module) in far2l's
// help; false when far2l has no help service.
bool ShowHelpInFar2l(const char* topic);

// The product's RootKey: its settings are the section [MURVEK] of the
// settings file.
inline constexpr const char* kProductRootKey = "";

// ---- Settings in far2l's profile ----------------------------------------------

// The variables far2l derives its profile folder from; nullopt when unset.
struct ProfileVariables {
  std::optional<std::string> farSettings;    // FARSETTINGS, which far2l's -u sets
  std::optional<std::string> xdgConfigHome;  // XDG_CONFIG_HOME
  std::optional<std::string> home;           // HOME
};
ProfileVariables ProfileVariablesOfThisRun();

// far2l's profile folder (<cfg>) as far2l derives it: FARSETTINGS an
// absolute path -> $FARSETTINGS/.config; else $XDG_CONFIG_HOME when it is an
// absolute path, else $HOME/.config, then /far2l, then /custom/$FARSETTINGS
// when that is set. Empty when HOME is needed and unset.
std::string ConfigFolder(const ProfileVariables& variables);

// The product's folder in <cfg>, as far2l's own plug-ins keep theirs.
std::string SettingsFolder(const std::string& configFolder);
inline constexpr const char* kSettingsFileName = "config.ini";
inline constexpr const char* kOldSettingsFileName = "settings.reg";  // an earlier version's REGEDIT4 file
inline constexpr const char* kOldSettingsKey = "Software\\Far2l\\Plugins\\MURVEK";

// The section of the product's settings, and the adapter's own value in
// it: the OEM code page of the product's texts.
inline constexpr const char* kSettingsSection = "MURVEK";
inline constexpr const char* kCodePageName = "CodePage";
inline constexpr unsigned kDefaultCodePage = 866;

// The adapter's own messages, in far2l's interface language.
enum class Note {
  NameNotInCodePage,  // a name or text the OEM code page cannot hold
  PathTooLong,        // a path longer than the product's fields
  TextTooLong,        // a typed text longer than the product's dialog field
  SettingsFolder,     // the settings folder cannot be made or written
  SettingsDamaged,    // the settings file has a line that cannot be read
  OldSettings,        // an earlier version's settings cannot be taken over
  BadCodePage,        // the code page in the settings cannot be used
  UnknownCodePage,    // a code page typed in the dialog cannot be used
  NotSaved,           // a setting cannot be written to the file
  PathWithBackslash,  // a catalogue whose path holds '\', which the product reads as a separator
};
void ShowNote(Note note, std::string_view detail);
std::string NoteText(Note note);

// A text in far2l's interface language (Russian or else English).
const char* InFar2lLanguage(const char* english, const char* russian);

// A note found while starting, shown at the first panel or dialog.
struct PendingNote {
  Note note;
  std::string detail;  // UTF-8
};

// Starts the product's settings: the store in <folder>/config.ini (the
// folder made when missing), an earlier version's settings.reg taken over
// when there is no config.ini yet, and the OEM code page set from the file
// (866 when it holds none or one that cannot be used). Gives what the user
// should be told.
std::vector<PendingNote> StartSettings(const std::string& configFolder);

// The settings file of this run ("" before StartSettings).
const std::string& SettingsFile();

// The folder of the journals of queued work beside a settings file, as the
// product names it; empty (no journals) without a settings file or when
// the code page cannot name the folder.
std::string JournalFolderOf(const std::string& settingsFile);

// The code page the settings file holds, when it is one the platform can
// use; nullopt when it holds none or another text (stored receives that).
std::optional<unsigned> StoredCodePage(std::optional<std::string>* stored = nullptr);

// Writes the code page into the settings file; false when it cannot.
bool SaveCodePage(unsigned page);

// A code page number as typed: decimal digits, blanks around allowed.
std::optional<unsigned> ParseCodePage(std::string_view text);

// The adapter's own configuration entry, after the product's: the code
// page, a setting of far2l's Murvek alone (the product's dialogs are the
// same on every target). Its line in far2l's configuration menu, and the
// dialog: true when a page was saved.
std::string CodePageConfigLine();
bool ConfigureCodePage();

// The settings' defaults in far2l, for a user of this home folder (UTF-8):
// the catalogues in ~/Arvid/TDR, the CD mounted at /media/cdrom, the
// command tool "avcom" found through PATH, remote requests into
// /mnt/arvid/REQUESTS (the tape drive's share, mounted).
TSettingDefaults LinuxSettingDefaults(std::string_view home);

// Runs the command tool through far2l's own command execution: in far2l's
// terminal, its output visible, far2l's screen back afterwards. The program
// and the line's words are taken as the platform's process start takes
// them, the argument stays one word, and every word is quoted for the shell.
ToolEnd RunCommandInFar2l(const std::string& commandString, const std::string& argument);

// How the tool ended, from what far2l's Execute gave: its shell's status,
// where 128 + n is signal n (also the tool's own exit code 128 + n, which
// the shell reports alike), and a stop signal's is far2l's background key.
ToolEnd ToolEndOfShellStatus(int status);

}  // namespace f2l
