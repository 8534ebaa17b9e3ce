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
#include <fstream>
#include <string>
#include <vector>

#include "far2l/MBIntf.hpp"
#include "platform/System.hpp"
#include "tools/mktdr/TdrWriter.hpp"

namespace {

// ---- far2l's side ------------------------------------------------------------

std::vector<std::vector<std::string>> messages;  // every box: its lines
int dialogs = 0;
std::vector<std::string> dialogTitles;
std::optional<std::string> typedText;  // when set, typed into the edit fields and the first button pressed

int FakeMessage(mb::INT_PTR, mb::DWORD, const char*, const char* const* items, int count, int) {
  messages.emplace_back(items, items + count);
  return 0;
}
int FakeDialog(mb::INT_PTR, int, int, int, int, const char*, mb::FarDialogItem* items, int count) {
  ++dialogs;
  dialogTitles.emplace_back(items[0].Data);
  if (!typedText) return 0;  // the first item: nothing confirmed
  for (int i = 0; i < count; ++i) {
    if (items[i].Type == mb::DI_EDIT) std::strcpy(items[i].Data, typedText->c_str());
  }
  for (int i = 0; i < count; ++i) {
    if (items[i].Type == mb::DI_BUTTON) return i;
  }
  return -1;
}
const char* FakeGetMsg(mb::INT_PTR, int id) {
  static std::string text;
  text = "msg" + std::to_string(id);
  return text.c_str();
}
int FakeControl(mb::HANDLE, int, void*) { return 0; }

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
  static void TearDownTestSuite() { delete module_; }

  void SetUp() override {
    char pattern[] = "/tmp/murvek-far2l-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    messages.clear();
    dialogs = 0;
    dialogTitles.clear();
    typedText.reset();
  }
  void TearDown() override { std::system(("chmod -R u+w '" + root_ + "'; rm -rf '" + root_ + "'").c_str()); }

  // Starts the module as far2l does, with FARSETTINGS naming the profile.
  void Start(const std::string& profile) {
    ::setenv("FARSETTINGS", profile.c_str(), 1);
    fsf_ = mb::FarStandardFunctions{};
    fsf_.StructSize = sizeof fsf_;
    info_ = mb::PluginStartupInfo{};
    info_.StructSize = sizeof info_;
    std::strcpy(info_.ModuleName, MURVEK_FAR2L_MODULE);
    info_.ModuleNumber = 0x55f3537313b0;
    info_.RootKey = "";
    info_.Message = FakeMessage;
    info_.Dialog = FakeDialog;
    info_.GetMsg = FakeGetMsg;
    info_.Control = FakeControl;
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
  EXPECT_STREQ(info.PluginConfigStrings[0], "msg6");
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
  typedText = "/cd";
  module_->Get<int (*)(int)>("Configure")(0);  // the product's general settings, confirmed
  EXPECT_EQ(dialogTitles.at(0), "msg8");
  EXPECT_TRUE(MessageMentions("cannot be written")) << (messages.empty() ? "" : messages[0].at(1));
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

}  // namespace
