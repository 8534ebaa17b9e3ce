// The far2l module loaded as far2l loads it, with a stand-in for far2l's
// services: bad input at the edge (names the code page cannot hold, paths
// longer than the product's fields, far2l's doubled keys, a profile folder
// that cannot be made) is refused with a message, and nothing is lost.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

int FakeMessage(mb::INT_PTR, mb::DWORD, const char*, const char* const* items, int count, int) {
  messages.emplace_back(items, items + count);
  return 0;
}
int FakeDialog(mb::INT_PTR, int, int, int, int, const char*, mb::FarDialogItem*, int) {
  ++dialogs;
  return 0;  // the first item: nothing confirmed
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
    info_.GetMsg = FakeGetMsg;
    info_.Control = FakeControl;
    info_.FSF = &fsf_;
    module_->Get<void (*)(const mb::PluginStartupInfo*)>("SetStartupInfo")(&info_);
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
  EXPECT_TRUE(MessageMentions("msg213"));
  EXPECT_TRUE(MessageMentions(root_ + "/Arvid/TDR"));
  EXPECT_EQ(dialogs, 1);
  Close(h);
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

}  // namespace
