/*
 * Holds the global Settings record and moves it between the registry section "\<plug-in
 * key>\MURVEK" and the configuration dialogs. LoadSettings fills every field, falling back to the
 * defaults a host adapter handed over through UseSettingDefaults, so that call has to come before
 * the load to take effect. Each dialog writes only the values it shows, through WriteSetting,
 * which raises when the store refuses. Booleans are stored as the text "1" or "0" and read back by
 * ParseBooleanSetting. Two switches a host adapter sets, the digit offer and the journal folder,
 * are kept here too.
 */
#include "config/ConfigU.hpp"

#include <cstdint>

#include "common/Common.hpp"
#include "common/ScreenPath.hpp"
#include "host/FARLang.hpp"
#include "host/Failure.hpp"
#include "lang/Msg.hpp"
#include "platform/System.hpp"

TSettings Settings;

const std::array<const char*, kSubstitutionCount> SubstitutionDefaults = {"M:", "R:", "", "", "", "", "", ""};

const char* const kDefaultRequestFolder = "\\\\ARVID\\REQUESTS";

namespace {

// A function-local static is built on first use, so a host adapter's UseSettingDefaults works
// whatever order the globals of other files are initialised in.
TSettingDefaults& Defaults() {
  static TSettingDefaults defaults;
  return defaults;
}

constexpr const char* kSection = "MURVEK";
constexpr std::size_t kMaxRootPath = 255;

// "\" + the host's plug-in key, cut to the length the registry path allows.
std::string PluginRootPath() {
  char path[kMaxRootPath + 1];
  // A null RootKey from the host leaves the root as "\" alone.
  CopyToField(path, std::string("\\") + (StartupInfo.RootKey != nullptr ? StartupInfo.RootKey : ""));
  return path;
}

std::string SectionPath() { return PluginRootPath() + "\\" + kSection; }

std::string SubstitutionName(int index) { return "DriveLettersSubstitution" + std::to_string(index); }

// Reads the settings' values from the plug-in's section, when it exists.
class SettingsReader {
 public:
  explicit SettingsReader(std::optional<sys::RegistryKey> section) : section_(std::move(section)) {}

  std::optional<std::string> Text(const char* name) const {
    // A section that could not be opened makes every value fall back to its default.
    if (!section_) return std::nullopt;
    std::optional<sys::RegValue> value = section_->QueryValue(name);
    if (!value || (value->type != sys::kRegString && value->type != sys::kRegExpandString)) return std::nullopt;
    // Registry text may carry its terminating NUL, so only what comes before the first NUL counts:
    // a stored "1\0" reads as "1".
    const std::size_t end = value->data.find('\0');
    return end == std::string::npos ? value->data : value->data.substr(0, end);
  }

  std::string String(const char* name, const char* fallback) const { return Text(name).value_or(fallback); }

  bool Boolean(const char* name, bool fallback) const {
    std::optional<std::string> text = Text(name);
    if (!text) return fallback;
    // Text that is not a number gives the fallback, just as a missing value does.
    return ParseBooleanSetting(*text).value_or(fallback);
  }

 private:
  std::optional<sys::RegistryKey> section_;
};

// Gives -1 for anything but a hex digit. The caller also rejects a to f in base 10 by comparing
// the digit with the base.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void UseSettingDefaults(TSettingDefaults defaults) { Defaults() = std::move(defaults); }

const TSettingDefaults& SettingDefaults() { return Defaults(); }

// Accepts one optional sign, then "$" or "0x" for base 16, then at least one digit. Examples: "1"
// and "$FF" are true, "-0" and "0x0" are false, and "", "+", "0x" and "1a" give nullopt. Hex
// allows up to FFFFFFFF whatever the sign; decimal allows 2147483647, or 2147483648 after "-".
std::optional<bool> ParseBooleanSetting(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == text.size()) return std::nullopt;
  // The value is read as the 32-bit integer it must fit.
  const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  // Checking after every digit keeps the value at most limit times the base plus 15, well inside
  // 64 bits, so a long run of digits cannot wrap round. "99999999999" stops at its tenth digit.
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    if (value > limit) return std::nullopt;
  }
  // Any value other than zero is true, "-1" included.
  return value != 0;
}

// Three folder settings and the eight substitution rules make eleven names, the same ones
// LoadSettings reads.
std::vector<std::string> PathSettingNames() {
  std::vector<std::string> names = {"TapesDirectory", "CDDrive", "RequestFolder"};
  for (int i = 0; i < kSubstitutionCount; ++i) names.push_back(SubstitutionName(i));
  return names;
}

void LoadSettings() {
  std::string root = PluginRootPath();
  { std::optional<sys::RegistryKey> created = sys::RegistryKey::Create(root); }
  // The root key is created first and released at once. The section itself is only opened, and
  // when it is missing the reader yields every default.
  const SettingsReader reader(sys::RegistryKey::Open(root + "\\" + kSection));

  Settings.AddToDisksMenu = reader.Boolean("AddToDisksMenu", true);
  // Only the first character of the stored text counts. An empty text means no hot digit, which is
  // how ConfigureGeneral stores that case.
  const std::string digit = reader.String("DisksMenuDigit", "4");
  Settings.DisksMenuDigit = digit.empty() ? '\0' : digit[0];
  // These are the defaults UseSettingDefaults last handed over. A later handover reaches Settings
  // only at the next load.
  const TSettingDefaults& defaults = SettingDefaults();
  Settings.TapesDirectory = reader.String("TapesDirectory", defaults.TapesDirectory.c_str());
  Settings.CDDrive = reader.String("CDDrive", defaults.CDDrive.c_str());
  Settings.SituatedLocally = reader.Boolean("SituatedLocally", true);
  Settings.AVComStr = reader.String("AVComStr", defaults.AVComStr.c_str());
  Settings.RequestFolder = reader.String("RequestFolder", defaults.RequestFolder.c_str());
  // Rules 0 and 1 default to "M:" and "R:" and the other six to empty; Translate skips empty
  // rules.
  for (int i = 0; i < kSubstitutionCount; ++i) {
    Settings.DriveLettersSubstitution[i] = reader.String(SubstitutionName(i).c_str(), SubstitutionDefaults[i]);
  }
  Settings.AddDismount = reader.Boolean("AddDismount", false);
}

namespace {

// A settings file that cannot take the change is named with the reason;
// the registry itself only says what failed.
[[noreturn]] void CannotSave(const std::string& what) {
  // Without a settings file only what failed is reported. With one, the message names the file as
  // it is drawn on screen, together with the reason the platform gives, or a general one.
  const std::string file = sys::SettingsFilePath();
  if (file.empty()) RaiseFailure(what);
  const std::string why = sys::WhySettingsCannotBeSaved();
  RaiseExpectedFault("The settings cannot be saved in " + ScreenPath(file) + ": " +
                     (why.empty() ? "it cannot be written" : why));
}

}  // namespace

// Opens or creates the section anew for each value. A failure in either step does not return,
// since CannotSave raises.
void WriteSetting(const char* name, const std::string& value) {
  const std::string path = SectionPath();
  std::optional<sys::RegistryKey> section = sys::RegistryKey::Create(path);
  if (!section) CannotSave("The registry key HKEY_CURRENT_USER" + path + " cannot be created");
  if (!section->SetString(name, value)) CannotSave(std::string("The registry value ") + name + " cannot be written");
}

// Stored as "1" or "0", which ParseBooleanSetting reads back as true or false.
void WriteSetting(const char* name, bool value) { WriteSetting(name, std::string(value ? "1" : "0")); }

// ---- Configuration dialogs --------------------------------------------------

namespace {

// Offered unless a host adapter turns it off through OfferDisksMenuDigit.
bool disksMenuDigitOffered = true;

// A folder typed anew must exist; one left as it was is not asked about
// again. False, after saying so, when it does not.
bool FolderAccepted(const std::string& typed, const std::string& before, const char* helpTopic) {
  // An unchanged folder passes even when it is missing. The comparison is on exact text, so the
  // same folder typed with other letter case or a trailing "\" is checked as new.
  if (typed == before || DirectoryExists(typed)) return true;
  FarMessage(FMSG_WARNING, helpTopic,
             {int{msg::PluginsMenuLine}, int{msg::FolderMissingLine}, ScreenPath(typed), int{msg::FolderMissingHint},
              int{msg::Ok}},
             1);
  return false;
}

}  // namespace

void OfferDisksMenuDigit(bool offered) { disksMenuDigitOffered = offered; }

std::string ExpandHomeFolder(const std::string& path) {
  // Only a leading "~" that stands alone or is followed by a slash of either kind is expanded.
  // "~x" and "a~" come back unchanged, and so does every path when the system gives no home
  // folder. With home "/home/u", "~/tapes" becomes "/home/u\tapes" and "~\" becomes "/home/u".
  if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '\\' && path[1] != '/')) return path;
  std::string home = sys::HomeFolder();
  if (home.empty()) return path;
  if (path.size() <= 2) return home;
  AddBackslash(home);
  return home + path.substr(2);
}

bool ConfigureGeneral() {
  // The dialog edits a copy, so a cancel leaves Settings untouched; afterwards only the fields
  // this dialog shows are copied back.
  TSettings edited = Settings;
  std::string digitText = Settings.DisksMenuDigit != '\0' ? std::string(1, Settings.DisksMenuDigit) : std::string();
  // The second radio button is bound to this flag. Only SituatedLocally, which is bound to the
  // first button, is read back.
  bool remote = !edited.SituatedLocally;

  FarValues dialog = {
      // clang-format off
      DI_DOUBLEBOX,   3, 1,  72, kNoFocus, kOff,                    0,             int{msg::GeneralTitle},
      DI_CHECKBOX,    5, 2,  0,  kNoFocus, &edited.AddToDisksMenu,  0,             int{msg::GeneralAddToDisksMenu},
      DI_FIXEDIT,     7, 3,  7,  kFocus,   kOff,                    0,             &digitText,
      DI_TEXT,        9, 3,  0,  kNoFocus, kOff,                    0,             int{msg::GeneralDisksMenuDigit},
      DI_TEXT,        5, 4,  0,  kNoFocus, kOff,                    kSeparator,    nullptr,
      DI_TEXT,        5, 5,  0,  kNoFocus, kOff,                    0,             int{msg::GeneralTapesDirectory},
      DI_EDIT,        5, 6,  70, kNoFocus, "MURVEK-TapesDirectory", kHistoryEdit,  &edited.TapesDirectory,
      DI_TEXT,        5, 7,  0,  kNoFocus, kOff,                    0,             int{msg::GeneralCDDrive},
      DI_EDIT,        5, 8,  70, kNoFocus, "MURVEK-CDDrive",        kHistoryEdit,  &edited.CDDrive,
      DI_TEXT,        5, 9,  0,  kNoFocus, kOff,                    kSeparator,    nullptr,
      DI_TEXT,        5, 10, 0,  kNoFocus, kOff,                    0,             int{msg::GeneralDrivePlace},
      DI_RADIOBUTTON, 5, 11, 0,  kNoFocus, &edited.SituatedLocally, kRadioGroup,   int{msg::GeneralSituatedLocally},
      DI_RADIOBUTTON, 5, 12, 0,  kNoFocus, &remote,                 0,             int{msg::GeneralSituatedRemotely},
      DI_TEXT,        5, 13, 0,  kNoFocus, kOff,                    kSeparator,    nullptr,
      DI_BUTTON,      0, 14, 0,  kNoFocus, kOff,                    kButtonRow,    int{msg::Ok},
      DI_BUTTON,      0, 14, 0,  kNoFocus, kOff,                    kButtonRow,    int{msg::Cancel},
      // clang-format on
  };
  // Each item is eight values in a row, so item n starts at n*8 and its focus value sits at n*8+4.
  // The erase comes after item 1, so item 1 keeps its place.
  if (!disksMenuDigitOffered) {
    // Items 2 and 3, the digit's field and its label; the focus goes to
    // the check box above them.
    dialog.erase(dialog.begin() + 2 * 8, dialog.begin() + 4 * 8);
    dialog[1 * 8 + 4] = kFocus;
  }
  for (;;) {
    // A cancel ends here with nothing saved. When the folder is refused, the loop shows the dialog
    // again with the values as typed, already expanded.
    if (!FarDialog("ConfigurationGeneral", dialog)) return false;
    // Expansion comes before the check, so "~" is tested as the folder it stands for.
    edited.TapesDirectory = ExpandHomeFolder(edited.TapesDirectory);
    edited.CDDrive = ExpandHomeFolder(edited.CDDrive);
    // The CD drive is not asked about: a drive without a disc has no folder.
    if (FolderAccepted(edited.TapesDirectory, Settings.TapesDirectory, "ConfigurationGeneral")) break;
  }

  Settings.AddToDisksMenu = edited.AddToDisksMenu;
  Settings.TapesDirectory = edited.TapesDirectory;
  Settings.CDDrive = edited.CDDrive;
  Settings.SituatedLocally = edited.SituatedLocally;
  WriteSetting("AddToDisksMenu", Settings.AddToDisksMenu);
  // Without the digit field, the digit is neither changed nor written.
  if (disksMenuDigitOffered) {
    Settings.DisksMenuDigit = digitText.empty() ? '\0' : digitText[0];
    // No digit is written as an empty text, which LoadSettings reads back as no digit.
    WriteSetting("DisksMenuDigit", Settings.DisksMenuDigit != '\0' ? std::string(1, Settings.DisksMenuDigit) : "");
  }
  WriteSetting("TapesDirectory", Settings.TapesDirectory);
  WriteSetting("CDDrive", Settings.CDDrive);
  WriteSetting("SituatedLocally", Settings.SituatedLocally);
  return true;
}

bool ConfigureRequestLocal() {
  // The fields point straight into Settings, so after a confirmation only the two values need
  // writing; no folder is checked here.
  const FarValues dialog = {
      // clang-format off
      DI_DOUBLEBOX, 3, 1, 72, kNoFocus, kOff,                 0,            int{msg::RequestLocalTitle},
      DI_TEXT,      5, 2, 0,  kNoFocus, kOff,                 0,            int{msg::RequestLocalAVComStr},
      DI_EDIT,      5, 3, 70, kFocus,   "MURVEK-AVComStr",    kHistoryEdit, &Settings.AVComStr,
      DI_TEXT,      5, 4, 0,  kNoFocus, kOff,                 kSeparator,   nullptr,
      DI_CHECKBOX,  5, 5, 0,  kNoFocus, &Settings.AddDismount, 0,           int{msg::RequestAddDismount},
      DI_TEXT,      5, 6, 0,  kNoFocus, kOff,                 kSeparator,   nullptr,
      DI_BUTTON,    0, 7, 0,  kNoFocus, kOff,                 kButtonRow,   int{msg::Ok},
      DI_BUTTON,    0, 7, 0,  kNoFocus, kOff,                 kButtonRow,   int{msg::Cancel},
      // clang-format on
  };
  if (!FarDialog("ConfigurationRequestLocal", dialog)) return false;

  WriteSetting("AVComStr", Settings.AVComStr);
  WriteSetting("AddDismount", Settings.AddDismount);
  return true;
}

bool ConfigureRequestRemote() {
  FarValues dialog = {
      // clang-format off
      DI_DOUBLEBOX, 3, 1, 72, kNoFocus, kOff,                   0,            int{msg::RequestRemoteTitle},
      DI_TEXT,      5, 2, 0,  kNoFocus, kOff,                   0,            int{msg::RequestRemoteFolder},
      DI_EDIT,      5, 3, 70, kFocus,   "MURVEK-RequestFolder", kHistoryEdit, &Settings.RequestFolder,
      DI_TEXT,      5, 4, 0,  kNoFocus, kOff,                   kSeparator,   nullptr,
      DI_TEXT,      5, 5, 0,  kNoFocus, kOff,                   0,            int{msg::RequestRemoteSubstitutions},
      // clang-format on
  };
  for (int i = 0; i < kSubstitutionCount; ++i) {
    // The eight rule fields fill rows 6 to 13 and share one history list; the rows below them
    // start at row 14 to match.
    dialog.insert(dialog.end(), {DI_EDIT, 5, 6 + i, 70, kNoFocus, "MURVEK-DriveLettersSubstitution", kHistoryEdit,
                                 &Settings.DriveLettersSubstitution[i]});
  }
  dialog.insert(dialog.end(), {
                                  // clang-format off
      DI_TEXT,      5, 14, 0,  kNoFocus, kOff,                  kSeparator,   nullptr,
      DI_CHECKBOX,  5, 15, 0,  kNoFocus, &Settings.AddDismount, 0,            int{msg::RequestAddDismount},
      DI_TEXT,      5, 16, 0,  kNoFocus, kOff,                  kSeparator,   nullptr,
      DI_BUTTON,    0, 17, 0,  kNoFocus, kOff,                  kButtonRow,   int{msg::Ok},
      DI_BUTTON,    0, 17, 0,  kNoFocus, kOff,                  kButtonRow,   int{msg::Cancel},
  });
  // clang-format on
  if (!FarDialog("ConfigurationRequestRemote", dialog)) return false;
  // Not asked about here: a share on the other computer may be out of
  // reach for a while, and placing a request looks for it again.
  Settings.RequestFolder = ExpandHomeFolder(Settings.RequestFolder);

  // All eight rules are written, empty ones too, so clearing a rule in the dialog also clears it
  // in the store.
  WriteSetting("RequestFolder", Settings.RequestFolder);
  WriteSetting("AddDismount", Settings.AddDismount);
  for (int i = 0; i < kSubstitutionCount; ++i) {
    WriteSetting(SubstitutionName(i).c_str(), Settings.DriveLettersSubstitution[i]);
  }
  return true;
}

// Item 1 opens the local or the remote request dialog by the mode now in Settings. Any other
// number opens nothing and gives false.
bool ConfigureItem(int itemNumber) {
  switch (itemNumber) {
    case 0:
      return ConfigureGeneral();
    case 1:
      return Settings.SituatedLocally ? ConfigureRequestLocal() : ConfigureRequestRemote();
    default:
      return false;
  }
}

namespace {
// Empty until a folder is named, which means no journals.
std::string journalFolder;
}  // namespace

// Trailing backslashes are dropped but a lone "\" is kept: "C:\Journal\\" becomes "C:\Journal",
// and "\" stays "\".
void UseJournalFolder(std::string folder) {
  while (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
  journalFolder = std::move(folder);
}

const std::string& JournalFolder() { return journalFolder; }
