// The far2l module loaded as far2l loads it, with a stand-in for far2l's
// services: bad input at the edge (names the code page cannot hold, paths
// longer than the product's fields, far2l's doubled keys, a profile folder
// that cannot be made) is refused with a message, and nothing is lost.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "far2l/Adapter.hpp"
#include "far2l/MBIntf.hpp"
#include "far2l/Text.hpp"
#include "platform/System.hpp"
#include "tools/mktdr/TdrWriter.hpp"

namespace {

// ---- far2l's side ------------------------------------------------------------

std::vector<std::vector<std::string>> messages;  // every box: its lines
int dialogs = 0;
// Answers the next dialog (may type into its items); without one the
// first item closes it: nothing confirmed.
std::function<int(mb::FarDialogItem*, int)> dialogAnswer;
struct MenuSeen {
  mb::DWORD flags;
  std::vector<std::string> texts;
};
std::vector<MenuSeen> menus;
// The current item FCTL_GETPANELINFO shows, when set.
std::optional<mb::PluginPanelItem> panelItem;
std::vector<std::string> dialogTitles;
std::optional<std::string> typedText;  // when set, typed into the edit fields and the first button pressed

int FakeMessage(mb::INT_PTR, mb::DWORD, const char*, const char* const* items, int count, int) {
  messages.emplace_back(items, items + count);
  return 0;
}
int FakeDialog(mb::INT_PTR, int, int, int, int, const char*, mb::FarDialogItem* items, int count) {
  ++dialogs;
  dialogTitles.emplace_back(items[0].Data);
  if (dialogAnswer) {
    const auto answer = std::move(dialogAnswer);
    dialogAnswer = nullptr;
    return answer(items, count);
  }
  if (!typedText) return 0;  // the first item: nothing confirmed
  for (int i = 0; i < count; ++i) {
    if (items[i].Type != mb::DI_EDIT) continue;
    if ((items[i].Flags & mb::DIF_VAREDIT) != 0) {
      std::strncpy(items[i].Ptr.PtrData, typedText->c_str(), static_cast<std::size_t>(items[i].Ptr.PtrLength));
    } else {
      std::strncpy(items[i].Data, typedText->c_str(), sizeof items[i].Data - 1);
    }
  }
  for (int i = 0; i < count; ++i) {
    if (items[i].Type == mb::DI_BUTTON) return i;
  }
  return -1;
}
int FakeMenu(mb::INT_PTR, int, int, int, mb::DWORD flags, const char*, const char*, const char*, const int*, int*,
             const mb::FarMenuItem* items, int count) {
  MenuSeen seen{flags, {}};
  for (int i = 0; i < count; ++i) {
    if ((flags & mb::FMENU_USEEXT) == 0) {
      seen.texts.emplace_back(items[i].Text);
      continue;
    }
    const auto& item = reinterpret_cast<const mb::FarMenuItemEx*>(items)[i];
    seen.texts.emplace_back((item.Flags & mb::MIF_USETEXTPTR) != 0 ? item.TextPtr : item.Text);
  }
  menus.push_back(seen);
  return -1;
}
int FakeControl(mb::HANDLE, int command, void* param) {
  if (command != mb::FCTL_GETPANELINFO || !panelItem) return 0;
  auto& info = *static_cast<mb::PanelInfo*>(param);
  info.PanelItems = &*panelItem;
  info.ItemsNumber = 1;
  info.CurrentItem = 0;
  return 1;
}

// What far2l's viewer was given: the file's path and bytes at the call, the
// title and flags.
struct ViewerSeen {
  std::string file, content, title;
  mb::DWORD flags;
};
std::vector<ViewerSeen> viewed;
int FakeViewer(const char* file, const char* title, int, int, int, int, mb::DWORD flags) {
  viewed.push_back({file, sys::ReadSharedFile(file).value_or("<none>"), title != nullptr ? title : "", flags});
  return 1;
}
std::vector<std::string> helpShown;
int FakeShowHelp(const char*, const char* topic, mb::DWORD) {
  helpShown.emplace_back(topic);
  return 1;
}

// The English messages as far2l serves them: the language file beside the
// module, one message per line that starts with a quote.
const std::vector<std::string>& EnglishMessages() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> lines;
    const std::string module = MURVEK_FAR2L_MODULE;
    std::ifstream file(module.substr(0, module.rfind('/')) + "/MurvekEng.lng");
    for (std::string line; std::getline(file, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() >= 2 && line.front() == '"') lines.push_back(line.substr(1, line.size() - 2));
    }
    return lines;
  }();
  return texts;
}
const char* FakeGetMsg(mb::INT_PTR, int id) {
  const std::vector<std::string>& texts = EnglishMessages();
  return id >= 0 && static_cast<std::size_t>(id) < texts.size() ? texts[static_cast<std::size_t>(id)].c_str() : "";
}

// What far2l shows in an item's field: its own buffer with DIF_VAREDIT.
std::string ShownText(const mb::FarDialogItem& item) {
  if ((item.Flags & mb::DIF_VAREDIT) != 0) return item.Ptr.PtrData;
  return std::string(item.Data, strnlen(item.Data, sizeof item.Data));
}

// Types a text into an item as far2l's edit line would, within its buffer.
void Type(mb::FarDialogItem& item, const std::string& text) {
  if ((item.Flags & mb::DIF_VAREDIT) != 0) {
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(item.Ptr.PtrLength));
    std::memcpy(item.Ptr.PtrData, text.data(), n);
    item.Ptr.PtrData[n] = '\0';
  } else {
    const std::size_t n = std::min(text.size(), sizeof item.Data - 1);
    std::memcpy(item.Data, text.data(), n);
    item.Data[n] = '\0';
  }
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

using Export = void*;

class Module {
 public:
  explicit Module(const std::string& path) : library_(sys::Library::Load(path, &error_)) {}
  bool Loaded() const { return library_.has_value(); }
  const std::string& Error() const { return error_; }
  template <class F>
  F Get(const char* name) const {
    return reinterpret_cast<F>(library_->Symbol(name));
  }

 private:
  std::string error_;
  std::optional<sys::Library> library_;
};

class ModuleTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    module_ = new Module(MURVEK_FAR2L_MODULE);
    ASSERT_TRUE(module_->Loaded()) << module_->Error();
  }
  // Kept loaded to the end of the run, as far2l keeps its plug-ins: the
  // module's caches for the whole run (its locale) go only at exit.
  static void TearDownTestSuite() {}

  void SetUp() override {
    char pattern[] = "/tmp/murvek-far2l-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    messages.clear();
    dialogs = 0;
    dialogAnswer = nullptr;
    menus.clear();
    panelItem.reset();
    dialogTitles.clear();
    typedText.reset();
    viewed.clear();
    helpShown.clear();
  }
  void TearDown() override {
    EXPECT_EQ(std::system(("chmod -R u+w '" + root_ + "' && rm -rf '" + root_ + "'").c_str()), 0)
        << "could not remove " << root_;
  }

  // Starts the module as far2l does, with FARSETTINGS naming the profile,
  // for a user whose home holds the default tapes folder unless told not to.
  void Start(const std::string& profile, bool tapesFolder = true) {
    ::setenv("FARSETTINGS", profile.c_str(), 1);
    ::setenv("HOME", root_.c_str(), 1);
    if (tapesFolder) std::filesystem::create_directories(root_ + "/Arvid/TDR");
    fsf_ = mb::FarStandardFunctions{};
    fsf_.StructSize = sizeof fsf_;
    info_ = mb::PluginStartupInfo{};
    info_.StructSize = sizeof info_;
    std::strcpy(info_.ModuleName, MURVEK_FAR2L_MODULE);
    info_.ModuleNumber = 0x55f3537313b0;
    info_.RootKey = "";
    info_.Message = FakeMessage;
    info_.Dialog = FakeDialog;
    info_.Menu = FakeMenu;
    info_.GetMsg = FakeGetMsg;
    info_.Control = FakeControl;
    info_.Viewer = FakeViewer;
    info_.ShowHelp = FakeShowHelp;
    info_.FSF = &fsf_;
    module_->Get<void (*)(const mb::PluginStartupInfo*)>("SetStartupInfo")(&info_);
  }

  // The settings file of a profile, written before the module starts.
  static std::string SettingsFile(const std::string& profile) { return profile + "/.config/plugins/murvek/config.ini"; }
  static void WriteSettings(const std::string& profile, const std::string& text) {
    ASSERT_EQ(std::system(("mkdir -p '" + profile + "/.config/plugins/murvek'").c_str()), 0);
    std::ofstream(SettingsFile(profile)) << text;
  }
  static std::string ReadSettings(const std::string& profile) {
    return sys::ReadSharedFile(SettingsFile(profile)).value_or("<no file>");
  }

  mb::HANDLE OpenList() { return module_->Get<mb::HANDLE (*)(int, mb::INT_PTR)>("OpenPlugin")(1, 0); }
  void Close(mb::HANDLE h) { module_->Get<void (*)(mb::HANDLE)>("ClosePlugin")(h); }

  // A tape with one folder, opened as far2l opens a catalogue file.
  mb::HANDLE OpenTape() {
    tdr::Tape tape;
    tape.entries.push_back({"DOCS", true, 0, 0x1EDE, 0, 0x10, std::nullopt});
    tape.entries.push_back({"DOCS\\README.TXT", false, 10, 0x1EDE, 0, 0x20, std::string("Read me")});
    const std::string file = root_ + "/ALPHA.TDR";
    tdr::SaveFile(file, tdr::Write(tape), true);
    const std::string bytes = *sys::ReadSharedFile(file);
    std::string name = file;
    return module_->Get<mb::HANDLE (*)(char*, const unsigned char*, int, int)>("OpenFilePlugin")(
        name.data(), reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), 0);
  }

  // The Delayed dialog of a copy from the tape's DOCS to dest, answered.
  int GetReadme(mb::HANDLE h, const std::string& dest, std::function<int(mb::FarDialogItem*, int)> answer) {
    auto getFiles = module_->Get<int (*)(mb::HANDLE, mb::PluginPanelItem*, int, int, char*, int)>("GetFiles");
    // The item as the panel listed it.
    auto find = module_->Get<int (*)(mb::HANDLE, mb::PluginPanelItem**, int*, int)>("GetFindData");
    auto free = module_->Get<void (*)(mb::HANDLE, mb::PluginPanelItem*, int)>("FreeFindData");
    mb::PluginPanelItem* listed = nullptr;
    int count = 0;
    mb::PluginPanelItem item{};
    if (find(h, &listed, &count, 0) != 0) {
      for (int i = 0; i < count; ++i) {
        if (std::strcmp(listed[i].FindData.cFileName, "README.TXT") == 0) item = listed[i];
      }
      free(h, listed, count);
    }
    item.Description = nullptr;
    std::vector<char> buffer(mb::NM, '\0');
    std::memcpy(buffer.data(), dest.data(), dest.size());
    dialogAnswer = std::move(answer);
    return getFiles(h, &item, 1, 0, buffer.data(), 0);
  }

  // How many queued entries far2l is shown in a folder of this machine.
  int QueuedIn(mb::HANDLE h, const std::string& folder) {
    auto find = module_->Get<int (*)(mb::HANDLE, mb::PluginPanelItem**, int*, const char*)>("GetVirtualFindData");
    auto free = module_->Get<void (*)(mb::HANDLE, mb::PluginPanelItem*, int)>("FreeVirtualFindData");
    mb::PluginPanelItem* items = nullptr;
    int count = 0;
    if (find(h, &items, &count, folder.c_str()) == 0) return 0;
    free(h, items, count);
    return count;
  }

  int SetDirectory(mb::HANDLE h, const char* dir) {
    return module_->Get<int (*)(mb::HANDLE, const char*, int)>("SetDirectory")(h, dir, 0);
  }
  int ProcessKey(mb::HANDLE h, int key, unsigned state) {
    return module_->Get<int (*)(mb::HANDLE, int, unsigned)>("ProcessKey")(h, key, state);
  }

  bool MessageMentions(const std::string& text) const {
    for (const auto& box : messages) {
      for (const auto& line : box) {
        if (line.find(text) != std::string::npos) return true;
      }
    }
    return false;
  }

  static Module* module_;
  std::string root_;
  mb::PluginStartupInfo info_{};
  mb::FarStandardFunctions fsf_{};
};

Module* ModuleTest::module_ = nullptr;

TEST_F(ModuleTest, OnlyFar2lsEntryPointsAreVisible) {
  EXPECT_NE(module_->Get<void*>("GetFindData"), nullptr);
  EXPECT_EQ(module_->Get<void*>("Murvek_GetFindData"), nullptr);
  EXPECT_EQ(module_->Get<void*>("GetMinFarVersion"), nullptr);  // a 1.x answer would be refused
}

TEST_F(ModuleTest, EachKeyReachesTheProductOnceThoughFar2lSendsItTwice) {
  Start(root_ + "/profile");
  const mb::HANDLE h = OpenList();
  ASSERT_NE(h, mb::kInvalidHandle);
  auto processKey = module_->Get<int (*)(mb::HANDLE, int, unsigned)>("ProcessKey");
  const int f8 = 0x77;  // the list's "about" box
  EXPECT_EQ(processKey(h, f8 | mb::PKF_PREPROCESS, 0), 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(processKey(h, f8, 0), 1);
  EXPECT_EQ(messages.size(), 1u);
  // The console-resize pseudo key comes only with the preprocess bit.
  EXPECT_EQ(processKey(h, 0x08 | mb::PKF_PREPROCESS, 0), 0);
  EXPECT_EQ(messages.size(), 1u);
  Close(h);
}

TEST_F(ModuleTest, ANameTheCodePageCannotHoldIsRefusedWithAMessage) {
  Start(root_ + "/profile");
  const mb::HANDLE h = OpenTape();
  ASSERT_NE(h, mb::kInvalidHandle);
  mb::PluginPanelItem items[2]{};
  std::strcpy(items[0].FindData.cFileName, "NEW.TXT");
  std::strcpy(items[1].FindData.cFileName, "\xE4\xB8\xAD.txt");
  auto putFiles = module_->Get<int (*)(mb::HANDLE, mb::PluginPanelItem*, int, int, int)>("PutFiles");
  EXPECT_EQ(putFiles(h, items, 2, 0, 0), 0);
  EXPECT_TRUE(MessageMentions("\xE4\xB8\xAD.txt"));
  EXPECT_TRUE(MessageMentions("code page 866"));

  // A folder name far2l hands over the same way.
  auto setDirectory = module_->Get<int (*)(mb::HANDLE, const char*, int)>("SetDirectory");
  messages.clear();
  EXPECT_EQ(setDirectory(h, "\xE4\xB8\xAD", 0), 0);
  EXPECT_TRUE(MessageMentions("\xE4\xB8\xAD"));
  // Silent during a search: nothing to show, still refused.
  messages.clear();
  EXPECT_EQ(setDirectory(h, "\xE4\xB8\xAD", mb::OPM_FIND), 0);
  EXPECT_TRUE(messages.empty());
  Close(h);
}

TEST_F(ModuleTest, ADestinationLongerThanTheProductsFieldsIsRefused) {
  Start(root_ + "/profile");
  const mb::HANDLE h = OpenTape();
  ASSERT_NE(h, mb::kInvalidHandle);
  auto setDirectory = module_->Get<int (*)(mb::HANDLE, const char*, int)>("SetDirectory");
  ASSERT_EQ(setDirectory(h, "DOCS", 0), 1);
  mb::PluginPanelItem item{};
  std::strcpy(item.FindData.cFileName, "README.TXT");
  auto getFiles = module_->Get<int (*)(mb::HANDLE, mb::PluginPanelItem*, int, int, char*, int)>("GetFiles");

  char dest[mb::NM] = {};
  const std::string longPath = "/tmp/" + std::string(300, 'd');
  std::strcpy(dest, longPath.c_str());
  EXPECT_EQ(getFiles(h, &item, 1, 0, dest, 0), 0);
  EXPECT_TRUE(MessageMentions("longer than"));
  EXPECT_EQ(dialogs, 0);  // the product never saw it

  // A path that fits goes on to the product's "Delayed" dialog.
  std::strcpy(dest, "/tmp/ПИСЬМА");
  getFiles(h, &item, 1, 0, dest, 0);
  EXPECT_EQ(dialogs, 1);
  Close(h);
}

TEST_F(ModuleTest, TheCodePageIsASettingWithAConfigurationEntryOfItsOwn) {
  const std::string profile = root_ + "/profile";
  Start(profile);
  mb::PluginInfo info{};
  module_->Get<void (*)(mb::PluginInfo*)>("GetPluginInfo")(&info);
  ASSERT_EQ(info.PluginConfigStringsNumber, 3);  // the product's two, then the adapter's
  EXPECT_STREQ(info.PluginConfigStrings[0], "Murvek tapes: general settings");
  EXPECT_STREQ(info.PluginConfigStrings[2], "Murvek tapes: code page");

  auto configure = module_->Get<int (*)(int)>("Configure");
  typedText = "437";
  EXPECT_EQ(configure(2), 1);
  ASSERT_EQ(dialogTitles.size(), 1u);
  EXPECT_EQ(dialogTitles[0], "Murvek tapes: code page");
  EXPECT_EQ(ReadSettings(profile), "[MURVEK]\nCodePage=437\n");
  EXPECT_TRUE(messages.empty());

  // Read at the next start, before any text is converted.
  Start(profile);
  const mb::HANDLE h = OpenTape();
  ASSERT_NE(h, mb::kInvalidHandle);
  mb::PluginPanelItem item{};
  std::strcpy(item.FindData.cFileName, "\xD0\x96.txt");  // a Cyrillic letter: not in CP437
  EXPECT_EQ(module_->Get<int (*)(mb::HANDLE, mb::PluginPanelItem*, int, int, int)>("PutFiles")(h, &item, 1, 0, 0), 0);
  EXPECT_TRUE(MessageMentions("code page 437"));
  Close(h);
  Start(root_ + "/other");  // the module's page back to 866 for the other tests
}

TEST_F(ModuleTest, ACodePageThatCannotBeUsedIsNotedAndTheDefaultUsed) {
  const std::string profile = root_ + "/profile";
  WriteSettings(profile, "[MURVEK]\nCodePage=65001\n");
  Start(profile);
  EXPECT_TRUE(messages.empty());  // not at the start: at the first panel
  const mb::HANDLE h = OpenList();
  ASSERT_EQ(messages.size(), 1u);
  const std::vector<std::string>& box = messages[0];
  // far2l cuts long lines: the file and the value have one each.
  EXPECT_NE(std::find(box.begin(), box.end(), SettingsFile(profile)), box.end());
  EXPECT_NE(std::find(box.begin(), box.end(), "CodePage=65001"), box.end());
  EXPECT_TRUE(MessageMentions("866 is used"));
  Close(h);
}

TEST_F(ModuleTest, ASettingTheFileCannotTakeIsReportedByTheProduct) {
  const std::string profile = root_ + "/profile";
  WriteSettings(profile, "[MURVEK]\nCDDrive=E:\\\n");
  ASSERT_EQ(::chmod(SettingsFile(profile).c_str(), 0444), 0);
  Start(profile);
  typedText = root_;                           // a folder that exists: a missing one brings the dialog back
  module_->Get<int (*)(int)>("Configure")(0);  // the product's general settings, confirmed
  EXPECT_EQ(dialogTitles.at(0), "Murvek tapes: general settings");
  // A message that names the file and why, not a failure report.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].at(0), "Murvek tapes");
  std::string text;
  for (std::size_t i = 1; i + 1 < messages[0].size(); ++i) text += messages[0][i];
  EXPECT_NE(text.find("config.ini:"), std::string::npos) << text;
  EXPECT_NE(text.find("it is read-only"), std::string::npos) << text;
  EXPECT_NE(text.find(SettingsFile(profile).substr(0, 20)), std::string::npos) << text;
  EXPECT_EQ(ReadSettings(profile), "[MURVEK]\nCDDrive=E:\\\n");
}

TEST_F(ModuleTest, SettingsLiveInFar2lsProfileWhichIsMadeWhenMissing) {
  const std::string profile = root_ + "/new/profile";
  Start(profile);
  const std::string folder = profile + "/.config/plugins/murvek";
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  const mb::HANDLE h = OpenList();
  EXPECT_TRUE(messages.empty());
  Close(h);
}

TEST_F(ModuleTest, AProfileFolderThatCannotBeMadeIsReportedOnce) {
  // A file where the profile's folder should be: no folder can be made.
  std::ofstream(root_ + "/blocked") << "x";
  Start(root_ + "/blocked");
  const mb::HANDLE h = OpenList();
  EXPECT_TRUE(MessageMentions("far2l's profile"));
  EXPECT_TRUE(MessageMentions(root_ + "/blocked"));
  messages.clear();
  Close(h);
  const mb::HANDLE again = OpenList();
  EXPECT_TRUE(messages.empty());
  Close(again);
}

TEST_F(ModuleTest, AFreshProfileHasLinuxDefaultsAndSaysTheTapesFolderIsMissing) {
  Start(root_ + "/profile", false);
  const mb::HANDLE h = OpenList();
  // Offered the general settings (the stand-in answers its first button).
  EXPECT_TRUE(MessageMentions("The folder of the tape catalogues does not exist"));
  EXPECT_TRUE(MessageMentions(root_ + "/Arvid/TDR"));
  EXPECT_EQ(dialogs, 1);
  // The dialog cancelled, the folder is still missing: no empty panel.
  EXPECT_EQ(h, mb::kInvalidHandle);
  if (h != mb::kInvalidHandle) Close(h);
}

// The command tool writes its logs in the DOS code page: far2l's viewer,
// which reads UTF-8, is shown a UTF-8 copy titled with the log's path,
// removed when the viewer returns; without a log the product says so.
TEST_F(ModuleTest, LogsAreViewedInTheirCodePage) {
  Start(root_ + "/profile");
  const mb::HANDLE h = OpenList();
  ASSERT_NE(h, mb::kInvalidHandle);
  const int shiftF3 = 0x72;
  EXPECT_EQ(ProcessKey(h, shiftF3, mb::PKF_SHIFT), 1);
  EXPECT_TRUE(viewed.empty());
  EXPECT_TRUE(MessageMentions("The command tool has written no log here yet:"));
  EXPECT_TRUE(MessageMentions(root_ + "/Arvid/TDR"));

  const std::string log = root_ + "/Arvid/TDR/AVCOMSTR.LOG";
  // "Лента 1: готово" in CP866, with the tool's CR LF.
  std::ofstream(log, std::ios::binary) << "\x8B\xA5\xAD\xE2\xA0 1: \xA3\xAE\xE2\xAE\xA2\xAE\r\n";
  EXPECT_EQ(ProcessKey(h, shiftF3, mb::PKF_SHIFT), 1);
  ASSERT_EQ(viewed.size(), 1u);
  EXPECT_EQ(viewed[0].content, "Лента 1: готово\r\n");
  EXPECT_EQ(viewed[0].title, log);
  EXPECT_NE(viewed[0].file, log);
  EXPECT_NE(viewed[0].flags & mb::VF_DISABLEHISTORY, 0u);
  EXPECT_FALSE(std::filesystem::exists(viewed[0].file)) << "the copy was left behind";
  EXPECT_EQ(sys::ReadSharedFile(log).value_or("").size(), 17u);  // the log itself unchanged
  Close(h);
}

// F1 opens the panel's own topic through far2l's help; the general
// settings leave out the disks menu digit, which far2l never reads.
TEST_F(ModuleTest, F1OpensThePanelsTopicAndTheDigitIsNotOffered) {
  Start(root_ + "/profile");
  const mb::HANDLE h = OpenList();
  ASSERT_NE(h, mb::kInvalidHandle);
  EXPECT_EQ(ProcessKey(h, 0x70, 0), 1);
  EXPECT_EQ(helpShown, std::vector<std::string>{"Contents"});
  Close(h);
  const mb::HANDLE tape = OpenTape();
  ASSERT_NE(tape, mb::kInvalidHandle);
  EXPECT_EQ(ProcessKey(tape, 0x70, 0), 1);
  EXPECT_EQ(helpShown.back(), "Tape");
  Close(tape);

  int fixedEdits = -1;
  dialogAnswer = [&fixedEdits](mb::FarDialogItem* items, int count) {
    fixedEdits = 0;
    for (int i = 0; i < count; ++i) fixedEdits += items[i].Type == mb::DI_FIXEDIT ? 1 : 0;
    return -1;
  };
  module_->Get<int (*)(int)>("Configure")(0);
  EXPECT_EQ(fixedEdits, 0);
}

TEST(SettingDefaults, AreLinuxPlacesInTheProductsForm) {
  const TSettingDefaults defaults = f2l::LinuxSettingDefaults("/home/ира");
  EXPECT_EQ(f2l::HostName(defaults.TapesDirectory), "/home/ира/Arvid/TDR");
  EXPECT_EQ(defaults.CDDrive, "\\media\\cdrom");
  EXPECT_EQ(defaults.AVComStr, "avcom");
  EXPECT_EQ(defaults.RequestFolder, "\\mnt\\arvid\\REQUESTS");
  // A home the code page cannot name leaves the folder to be set.
  EXPECT_EQ(f2l::LinuxSettingDefaults("/home/€").TapesDirectory, "");
  EXPECT_EQ(f2l::LinuxSettingDefaults("").TapesDirectory, "");
}

TEST_F(ModuleTest, MenuLinesTitlesAndPathsReachFar2lWholeAndWithSlashes) {
  Start(root_ + "/profile");
  const mb::HANDLE h = OpenTape();
  ASSERT_NE(h, mb::kInvalidHandle);
  ASSERT_EQ(SetDirectory(h, "DOCS"), 1);
  mb::OpenPluginInfo info{};
  module_->Get<void (*)(mb::HANDLE, mb::OpenPluginInfo*)>("GetOpenPluginInfo")(h, &info);
  EXPECT_STREQ(info.PanelTitle, " Tape ALPHA:/DOCS ");

  // 90 letters: a menu line of 120 bytes in the product, 210 in UTF-8.
  const std::string dest = "/tmp/" + Repeated("Ж", 90);
  ASSERT_EQ(GetReadme(h, dest, [](mb::FarDialogItem*, int) { return 4; }), 1);
  EXPECT_EQ(ProcessKey(h, 0x71, 0), 1);  // F2
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_NE(menus[0].flags & mb::FMENU_USEEXT, 0u);
  EXPECT_EQ(menus[0].texts, std::vector<std::string>{"Get /DOCS/README.TXT to " + dest + "/"});
  Close(h);
}

TEST_F(ModuleTest, DialogFieldsHoldTheProductsWholeTextAndTakeItBack) {
  Start(root_ + "/profile");
  const mb::HANDLE h = OpenTape();
  ASSERT_NE(h, mb::kInvalidHandle);
  ASSERT_EQ(SetDirectory(h, "DOCS"), 1);

  // The longest destination the product takes: 259 bytes in CP866, 513 in
  // UTF-8. Confirmed as shown, it is queued whole.
  const std::string dest = "/tmp/" + Repeated("Ж", 254);
  std::string shown;
  ASSERT_EQ(GetReadme(h, dest,
                      [&](mb::FarDialogItem* items, int) {
                        shown = ShownText(items[2]);
                        return 4;
                      }),
            1);
  EXPECT_EQ(shown, dest);
  EXPECT_EQ(QueuedIn(h, dest + "/"), 1);

  // A description of 400 letters (800 bytes) is shown whole by Ctrl+Z.
  const std::string description = Repeated("Щ", 400);
  panelItem = mb::PluginPanelItem{};
  std::strcpy(panelItem->FindData.cFileName, "README.TXT");
  panelItem->Description = const_cast<char*>(description.c_str());
  dialogAnswer = [&](mb::FarDialogItem* items, int) {
    shown = ShownText(items[2]);
    return -1;
  };
  EXPECT_EQ(ProcessKey(h, 'Z', 1), 1);
  EXPECT_EQ(shown, description);
  Close(h);
}

TEST_F(ModuleTest, ATypedTextLongerThanTheProductsFieldIsRefusedNotCut) {
  Start(root_ + "/profile");
  const mb::HANDLE h = OpenTape();
  ASSERT_NE(h, mb::kInvalidHandle);
  ASSERT_EQ(SetDirectory(h, "DOCS"), 1);
  // The product refuses a text that fills its field (a classic host may
  // have cut it); the adapter refuses it first, naming it as typed.
  struct Case {
    const char* what;
    std::function<std::string(const mb::FarDialogItem&)> typed;
    bool taken;
  };
  const char* const adapters = "Longer than Murvek's field of 510 bytes";
  const Case cases[] = {
      {"510 bytes", [](const mb::FarDialogItem&) { return "/" + std::string(509, 'a'); }, true},
      {"511 bytes: the product's whole field", [](const mb::FarDialogItem&) { return "/" + std::string(510, 'a'); },
       false},
      {"512 bytes", [](const mb::FarDialogItem&) { return "/" + std::string(511, 'b'); }, false},
      {"511 letters after the slash: 512 bytes in CP866",
       [](const mb::FarDialogItem&) { return "/" + Repeated("Ж", 511); }, false},
      {"as much as far2l's buffer holds",
       [](const mb::FarDialogItem& item) { return "/" + Repeated("Ж", item.Ptr.PtrLength); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    std::string typed;
    const int result = GetReadme(h, "/tmp", [&](mb::FarDialogItem* items, int) {
      typed = c.typed(items[2]);
      Type(items[2], typed);
      return 4;
    });
    EXPECT_EQ(result, c.taken ? 1 : 0);
    EXPECT_EQ(MessageMentions(adapters), !c.taken);
    if (!c.taken) {
      EXPECT_TRUE(MessageMentions(typed.substr(0, 100)));
    }
  }
  Close(h);
}

TEST_F(ModuleTest, PathFieldsOfTheSettingsAreShownAndTypedWithSlashes) {
  const std::string profile = root_ + "/profile";
  WriteSettings(profile, "[MURVEK]\nSituatedLocally=0\n");
  Start(profile);
  std::string folder, rule;
  dialogAnswer = [&](mb::FarDialogItem* items, int count) {
    EXPECT_EQ(count, 18);
    folder = ShownText(items[2]);
    rule = ShownText(items[5]);
    Type(items[6], "/home/me=X:/TAPES");
    return 16;  // OK
  };
  EXPECT_EQ(module_->Get<int (*)(int)>("Configure")(1), 1);
  EXPECT_EQ(folder, "/mnt/arvid/REQUESTS");
  EXPECT_EQ(rule, "M:");
  const std::string saved = ReadSettings(profile);
  EXPECT_NE(saved.find("\nDriveLettersSubstitution1=/home/me=X:/TAPES\n"), std::string::npos) << saved;
}

}  // namespace

// A catalogue whose path holds a backslash, which the product would read
// as a folder separator, is refused with a message that says so.
TEST_F(ModuleTest, ACatalogueNameWithABackslashIsRefusedWithAMessage) {
  Start(root_ + "/profile");
  tdr::Tape tape;
  tape.entries.push_back({"A.TXT", false, 10, 0x1EDE, 0, 0x20, std::nullopt});
  const std::string bytes = tdr::Write(tape);
  struct Case {
    std::string file;
    bool opens;
  };
  ASSERT_EQ(::mkdir((root_ + "/odd\\folder").c_str(), 0700), 0);
  const Case cases[] = {
      {root_ + "/A\\B.TDR", false},
      {root_ + "/odd\\folder/C.TDR", false},
      {root_ + "/PLAIN.TDR", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    {
      std::ofstream out(c.file, std::ios::binary);  // as it is: no '\\' turned into '/'
      out << bytes;
    }
    messages.clear();
    std::string name = c.file;
    const mb::HANDLE h = module_->Get<mb::HANDLE (*)(char*, const unsigned char*, int, int)>("OpenFilePlugin")(
        name.data(), reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), 0);
    if (c.opens) {
      EXPECT_NE(h, mb::kInvalidHandle);
      if (h != mb::kInvalidHandle) Close(h);
    } else {
      EXPECT_EQ(h, mb::kInvalidHandle);
      EXPECT_TRUE(MessageMentions("backslash"));
      EXPECT_TRUE(MessageMentions(c.file));
    }
  }
}
