// The plug-in's settings: the one global record, its loading from the
// registry under the host's plug-in key, and the configuration dialogs.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

inline constexpr int kSubstitutionCount = 8;

struct TSettings {
  bool AddToDisksMenu = false;
  char DisksMenuDigit = 0;  // 0: no hot digit
  std::string TapesDirectory;
  std::string CDDrive;
  bool SituatedLocally = false;
  std::string AVComStr;
  std::string RequestFolder;
  std::array<std::string, kSubstitutionCount> DriveLettersSubstitution;
  bool AddDismount = false;
};

extern TSettings Settings;

// Defaults of DriveLettersSubstitution0 to 7.
extern const std::array<const char*, kSubstitutionCount> SubstitutionDefaults;

// The default request share on the tape drive's machine.
extern const char* const kDefaultRequestFolder;

// What a setting holds while the store has no value for it. The built-in
// ones are a Windows installation's (C:\Arvid\TDR, the E: drive, ARVID20.EXE);
// a host adapter for another system hands its own over before the settings
// are loaded.
struct TSettingDefaults {
  std::string TapesDirectory = "C:\\Arvid\\TDR";
  std::string CDDrive = "E:\\";
  std::string AVComStr = "C:\\Arvid\\ARVID20.EXE -Y_AVCOMST.EXE";
  std::string RequestFolder = kDefaultRequestFolder;
};
void UseSettingDefaults(TSettingDefaults defaults);
const TSettingDefaults& SettingDefaults();

// The folder where tape levels journal their queued work, so that it
// outlives a host that ends without asking; empty: no journals. The
// plug-in names the user's application data at start, a host adapter may
// name another folder after that.
void UseJournalFolder(std::string folder);
const std::string& JournalFolder();

// The names of the settings that hold paths (folders, drive letter rules):
// a store in another system's form may write them in that system's way.
std::vector<std::string> PathSettingNames();

// Fills Settings from the registry; a missing key or value, or a value of a
// type other than text, gives that setting's default.
void LoadSettings();

// Writers of one value under the plug-in's key, created when missing; a
// registry failure raises a Failure naming the value.
void WriteSetting(const char* name, const std::string& value);
void WriteSetting(const char* name, bool value);

// Reads a boolean setting's stored text: decimal, or hexadecimal after "$"
// or "0x"; nullopt when it is not a number.
std::optional<bool> ParseBooleanSetting(const std::string& text);

// A folder setting as typed, with a leading "~" ("~" alone, "~\..." or
// "~/...") standing for the user's home folder where the system has one.
std::string ExpandHomeFolder(const std::string& path);

// Whether the general dialog offers the disks menu line's hot digit: a host
// that does not read it (far2l) has it left out.
void OfferDisksMenuDigit(bool offered);

// The configuration dialogs: item 0 is the general one, item 1 the request
// dialog for where the tape drive is. True when the user confirmed. A
// tapes' folder typed anew that does not exist is refused with a message
// and the dialog comes back.
bool ConfigureItem(int itemNumber);
bool ConfigureGeneral();
bool ConfigureRequestLocal();
bool ConfigureRequestRemote();
