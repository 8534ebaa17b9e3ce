// The product's settings in far2l's profile folder: where the folder is,
// the store in its INI file, an earlier version's file taken over, and the
// code page read from it before anything converts a text.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "far2l/Adapter.hpp"
#include "far2l/Text.hpp"
#include "platform/System.hpp"

namespace f2l {
namespace {

std::string settingsFile;

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool IsAbsolute(const std::optional<std::string>& path) { return path && !path->empty() && path->front() == '/'; }

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Makes every missing folder of an absolute path; an error text on failure.
std::string MakeFolders(const std::string& path) {
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string folder = path.substr(0, at);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return folder + ": " + std::strerror(errno);
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return folder + ": not a folder";
  }
  if (::access(path.c_str(), W_OK) != 0) return path + ": " + std::strerror(errno);
  return {};
}

std::optional<sys::RegistryKey> SettingsSection() { return sys::RegistryKey::Open(kSettingsSection); }

// An earlier version kept the settings in settings.reg beside: taken over
// once, with the code page it ran with, and left as it was.
void TakeOverOldSettings(const std::string& folder, std::vector<PendingNote>& notes) {
  const std::string old = folder + "/" + kOldSettingsFileName;
  if (Exists(settingsFile) || !Exists(old)) return;
  // Not yet set from the settings: the page the earlier version ran with.
  const unsigned page = sys::GetOEMCP();
  switch (sys::TakeOverRegistryKey(old, kOldSettingsKey, kSettingsSection)) {
    case sys::TakeOver::Taken:
      if (page != kDefaultCodePage && !SaveCodePage(page)) notes.push_back({Note::NotSaved, settingsFile});
      break;
    case sys::TakeOver::Failed:
      notes.push_back({Note::OldSettings, old});
      break;
    case sys::TakeOver::NothingToTake:
      break;
  }
}

// Sets the platform's OEM page from the settings before any text is
// converted; 866, and a note, when the file holds one that cannot be used.
void ApplyCodePage(std::vector<PendingNote>& notes) {
  std::optional<std::string> stored;
  const std::optional<unsigned> page = StoredCodePage(&stored);
  if (page && sys::UseOemCodePage(*page)) return;
  sys::UseOemCodePage(kDefaultCodePage);
  if (stored) notes.push_back({Note::BadCodePage, settingsFile + "\n" + kCodePageName + "=" + HostText(*stored)});
}

}  // namespace

ProfileVariables ProfileVariablesOfThisRun() {
  return {Variable("FARSETTINGS"), Variable("XDG_CONFIG_HOME"), Variable("HOME")};
}

std::string ConfigFolder(const ProfileVariables& variables) {
  if (IsAbsolute(variables.farSettings)) return *variables.farSettings + "/.config";
  std::string base;
  if (IsAbsolute(variables.xdgConfigHome)) {
    base = *variables.xdgConfigHome;
  } else if (variables.home && !variables.home->empty()) {
    base = *variables.home + "/.config";
  } else {
    return {};
  }
  base += "/far2l";
  if (variables.farSettings && !variables.farSettings->empty()) base += "/custom/" + *variables.farSettings;
  return base;
}

std::string SettingsFolder(const std::string& configFolder) { return configFolder + "/plugins/murvek"; }

const std::string& SettingsFile() { return settingsFile; }

std::string JournalFolderOf(const std::string& settingsFile) {
  const std::size_t slash = settingsFile.rfind('/');
  if (slash == std::string::npos) return {};
  return ProductName(settingsFile.substr(0, slash) + "/journal").value_or(std::string());
}

bool SaveCodePage(unsigned page) {
  std::optional<sys::RegistryKey> section = sys::RegistryKey::Create(kSettingsSection);
  return section && section->SetString(kCodePageName, std::to_string(page));
}

std::optional<unsigned> ParseCodePage(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  if (number == 0 || number > 65535) return std::nullopt;
  return number;
}

std::optional<unsigned> StoredCodePage(std::optional<std::string>* stored) {
  std::optional<std::string> text;
  if (std::optional<sys::RegistryKey> section = SettingsSection()) {
    if (std::optional<sys::RegValue> value = section->QueryValue(kCodePageName)) {
      text = value->data.substr(0, value->data.find('\0'));
    } else {
      // Present, but not text this code page holds: no page either.
      for (const std::string& name : section->ValueNames()) {
        if (name == kCodePageName) text = "?";
      }
    }
  }
  if (stored != nullptr) *stored = text;
  const std::optional<unsigned> page = text ? ParseCodePage(*text) : std::nullopt;
  if (!page || !sys::CanUseOemCodePage(*page)) return std::nullopt;
  return page;
}

std::vector<PendingNote> StartSettings(const std::string& configFolder) {
  std::vector<PendingNote> notes;
  if (configFolder.empty()) {
    // No profile: no file, so nothing is read or written elsewhere.
    settingsFile.clear();
    sys::UseSettingsFile("", sys::SettingsForm::Ini);
    notes.push_back({Note::SettingsFolder, "HOME: not set"});
  } else {
    const std::string folder = SettingsFolder(configFolder);
    settingsFile = folder + "/" + kSettingsFileName;
    // Folders read in far2l's way in the file: with '/'.
    sys::UseSettingsFile(settingsFile, sys::SettingsForm::Ini, PathSettingNames());
    if (std::string error = MakeFolders(folder); !error.empty()) {
      notes.push_back({Note::SettingsFolder, error});
    } else {
      TakeOverOldSettings(folder, notes);
      if (std::string problem = sys::SettingsFileProblem(); !problem.empty()) {
        notes.push_back({Note::SettingsDamaged, settingsFile + "\n" + problem});
      }
    }
  }
  ApplyCodePage(notes);
  return notes;
}

}  // namespace f2l
