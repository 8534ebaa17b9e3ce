// The product's settings in far2l's profile: the folder far2l's rules give,
// the INI file started there (an earlier version's file taken over, the code
// page read before anything converts), and the adapter's code page dialog.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "far2l/Adapter.hpp"
#include "platform/System.hpp"

namespace {

using f2l::Note;
using f2l::PendingNote;

TEST(ConfigFolderTest, ResolvedAsFar2lResolvesIt) {
  const std::nullopt_t unset = std::nullopt;
  const struct {
    std::optional<std::string> farSettings, xdg, home;
    const char* folder;
  } cases[] = {
      {unset, unset, "/home/me", "/home/me/.config/far2l"},
      {"/srv/profile", "/xdg", "/home/me", "/srv/profile/.config"},  // -u /DIR: nothing else counts
      {"/srv/profile", unset, unset, "/srv/profile/.config"},
      {unset, "/xdg", "/home/me", "/xdg/far2l"},
      {unset, "relative/xdg", "/home/me", "/home/me/.config/far2l"},  // far2l ignores a relative one
      {unset, "", "/home/me", "/home/me/.config/far2l"},
      {"work", unset, "/home/me", "/home/me/.config/far2l/custom/work"},  // -u NAME
      {"work", "/xdg", "/home/me", "/xdg/far2l/custom/work"},
      {"./work", unset, "/home/me", "/home/me/.config/far2l/custom/./work"},  // not absolute: a name
      {"", unset, "/home/me", "/home/me/.config/far2l"},
      {unset, "/xdg", unset, "/xdg/far2l"},
      {unset, unset, unset, ""},
      {unset, unset, "", ""},
      {"work", "relative", unset, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(f2l::ConfigFolder({c.farSettings, c.xdg, c.home}), c.folder)
        << c.farSettings.value_or("(unset)") << " " << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
  EXPECT_EQ(f2l::SettingsFolder("/home/me/.config/far2l"), "/home/me/.config/far2l/plugins/murvek");
}

TEST(CodePageTextTest, OnlyANumberAsTyped) {
  const struct {
    const char* text;
    std::optional<unsigned> page;
  } cases[] = {
      {"866", 866u},           {" 437 ", 437u},        {"00850", 850u},         {"65535", 65535u},
      {"", std::nullopt},      {"0", std::nullopt},    {"65536", std::nullopt}, {"123456", std::nullopt},
      {"8 66", std::nullopt},  {"-866", std::nullopt}, {"cp866", std::nullopt}, {"866\t", std::nullopt},
      {"0x362", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(f2l::ParseCodePage(c.text), c.page) << "'" << c.text << "'";
}

// ---- Starting in a profile folder --------------------------------------------

class StartSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/murvek-settings-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    config_ = pattern;
    folder_ = config_ + "/plugins/murvek";
    file_ = folder_ + "/config.ini";
  }
  void TearDown() override {
    // The process's own platform: back as the other tests expect it.
    sys::UseOemCodePage(866);
    sys::UseDefaultSettingsFile();
    EXPECT_EQ(std::system(("chmod -R u+w '" + config_ + "' 2>/dev/null; rm -rf '" + config_ + "'").c_str()), 0)
        << "could not remove " << config_;
  }

  void WriteFile(const std::string& path, const std::string& text) {
    ::mkdir((config_ + "/plugins").c_str(), 0700);
    ::mkdir(folder_.c_str(), 0700);
    ASSERT_TRUE(sys::WriteNewFile(path, text));
  }
  std::string Read(const std::string& path) { return sys::ReadSharedFile(path).value_or("<no file>"); }

  static bool Has(const std::vector<PendingNote>& notes, Note note, const std::string& text) {
    for (const PendingNote& n : notes) {
      if (n.note == note && n.detail.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::string config_, folder_, file_;
};

TEST_F(StartSettingsTest, TheProductsSettingsLiveInTheIniFileOfItsFolder) {
  EXPECT_TRUE(f2l::StartSettings(config_).empty());
  EXPECT_EQ(f2l::SettingsFile(), file_);
  struct stat st {};
  ASSERT_EQ(::stat(folder_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The product's RootKey is empty: its section is [MURVEK].
  auto section = sys::RegistryKey::Create(std::string("\\") + f2l::kProductRootKey + "\\MURVEK");
  ASSERT_TRUE(section);
  ASSERT_TRUE(section->SetString("CDDrive", "E:\\"));
  // Folders are written in far2l's way, with '/'.
  EXPECT_EQ(Read(file_), "[MURVEK]\nCDDrive=E:/\n");
}

TEST_F(StartSettingsTest, TheCodePageIsSetFromTheFileBeforeAnythingElse) {
  WriteFile(file_, "[MURVEK]\nCodePage=437\n");
  EXPECT_TRUE(f2l::StartSettings(config_).empty());
  EXPECT_EQ(sys::GetOEMCP(), 437u);

  // None given: 866, without a word.
  WriteFile(file_, "[MURVEK]\nCDDrive=E:\n");
  EXPECT_TRUE(f2l::StartSettings(config_).empty());
  EXPECT_EQ(sys::GetOEMCP(), 866u);

  // One that cannot be used: 866, and a note naming the file and the value.
  const struct {
    const char* stored;
    const char* shown;
  } bad[] = {
      {"65001", "65001"}, {"abc", "abc"}, {"12345", "12345"}, {"", ""}, {"\xE4\xB8\xAD", "?"},  // not in CP866
  };
  for (const auto& b : bad) {
    sys::UseOemCodePage(437);
    WriteFile(file_, std::string("[MURVEK]\nCodePage=") + b.stored + "\n");
    const std::vector<PendingNote> notes = f2l::StartSettings(config_);
    EXPECT_EQ(sys::GetOEMCP(), 866u) << b.stored;
    ASSERT_EQ(notes.size(), 1u) << b.stored;
    EXPECT_EQ(notes[0].note, Note::BadCodePage);
    EXPECT_EQ(notes[0].detail, file_ + "\nCodePage=" + b.shown);
  }
}

TEST_F(StartSettingsTest, AnEarlierVersionsFileIsTakenOverOnceWithItsCodePage) {
  // The earlier version kept REGEDIT4 in the same folder, in the page it ran with.
  const std::string old = folder_ + "/settings.reg";
  const std::string oldText =
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Far2l\\Plugins\\MURVEK]\r\n"
      "\"TapesDirectory\"=\"\\\\home\\\\\x8F\xA8\xE1\xEC\xAC\xA0\"\r\n"
      "\"SituatedLocally\"=\"1\"\r\n\r\n";
  WriteFile(old, oldText);
  EXPECT_TRUE(f2l::StartSettings(config_).empty());
  EXPECT_EQ(Read(file_), "[MURVEK]\nTapesDirectory=/home/Письма\nSituatedLocally=1\n");
  EXPECT_EQ(Read(old), oldText);

  // Once: the new file's values stay the new file's.
  ASSERT_TRUE(sys::RegistryKey::Open("MURVEK")->SetString("SituatedLocally", "0"));
  EXPECT_TRUE(f2l::StartSettings(config_).empty());
  EXPECT_EQ(Read(file_), "[MURVEK]\nTapesDirectory=/home/Письма\nSituatedLocally=0\n");

  // An earlier run in another page (its users set it through the
  // environment): the page goes over with the values.
  ASSERT_EQ(::unlink(file_.c_str()), 0);
  WriteFile(old, "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Far2l\\Plugins\\MURVEK]\n\"CDDrive\"=\"\x80:\"\n");
  sys::UseOemCodePage(437);
  EXPECT_TRUE(f2l::StartSettings(config_).empty());
  EXPECT_EQ(Read(file_), "[MURVEK]\nCDDrive=Ç:\nCodePage=437\n");
  EXPECT_EQ(sys::GetOEMCP(), 437u);
}

TEST_F(StartSettingsTest, WhatCannotBeReadIsToldAndKept) {
  const std::string old = folder_ + "/settings.reg";
  WriteFile(old, "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Far2l\\Plugins\\MURVEK]\n\"A\"=\"open\n");
  std::vector<PendingNote> notes = f2l::StartSettings(config_);
  EXPECT_TRUE(Has(notes, Note::OldSettings, old));
  EXPECT_EQ(Read(file_), "<no file>");

  WriteFile(file_, "[MURVEK]\nCodePage=437\nnot a setting\n");
  notes = f2l::StartSettings(config_);
  EXPECT_TRUE(Has(notes, Note::SettingsDamaged, file_ + "\nline 3:"));
  EXPECT_EQ(sys::GetOEMCP(), 437u);  // what can be read is used
  EXPECT_FALSE(f2l::SaveCodePage(850));
  EXPECT_EQ(Read(file_), "[MURVEK]\nCodePage=437\nnot a setting\n");
}

// ---- The adapter's dialog ------------------------------------------------------

std::vector<std::string> typedAnswers;  // what the user types, one per dialog; none left: Esc
std::vector<std::vector<std::string>> boxes;
int asked = 0;

int FakeDialog(mb::INT_PTR, int, int, int, int, const char*, mb::FarDialogItem* items, int count) {
  ++asked;
  if (typedAnswers.empty()) return -1;
  for (int i = 0; i < count; ++i) {
    if (items[i].Type == mb::DI_EDIT) std::strcpy(items[i].Data, typedAnswers.front().c_str());
  }
  typedAnswers.erase(typedAnswers.begin());
  for (int i = 0; i < count; ++i) {
    if (items[i].Type == mb::DI_BUTTON) return i;  // the first button: OK
  }
  return -1;
}

int FakeMessage(mb::INT_PTR, mb::DWORD, const char*, const char* const* items, int count, int) {
  boxes.emplace_back(items, items + count);
  return 0;
}

class CodePageDialogTest : public StartSettingsTest {
 protected:
  void SetUp() override {
    StartSettingsTest::SetUp();
    f2l::Far.Dialog = FakeDialog;
    f2l::Far.Message = FakeMessage;
    typedAnswers.clear();
    boxes.clear();
    asked = 0;
    ASSERT_TRUE(f2l::StartSettings(config_).empty());
  }
  void TearDown() override {
    f2l::Far.Dialog = nullptr;
    f2l::Far.Message = nullptr;
    StartSettingsTest::TearDown();
  }
};

TEST_F(CodePageDialogTest, APageIsSavedForTheNextStartOnly) {
  typedAnswers = {" 437 "};
  EXPECT_TRUE(f2l::ConfigureCodePage());
  EXPECT_EQ(Read(file_), "[MURVEK]\nCodePage=437\n");
  EXPECT_EQ(sys::GetOEMCP(), 866u);  // loaded catalogues keep their meaning
  EXPECT_TRUE(boxes.empty());
}

TEST_F(CodePageDialogTest, APageThatCannotBeUsedIsRefusedAndAskedAgain) {
  typedAnswers = {"65001", "8 66"};  // then Esc
  EXPECT_FALSE(f2l::ConfigureCodePage());
  EXPECT_EQ(asked, 3);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0][boxes[0].size() - 2], "65001");
  EXPECT_EQ(boxes[1][boxes[1].size() - 2], "8 66");
  EXPECT_EQ(Read(file_), "<no file>");  // nothing saved
  EXPECT_EQ(sys::GetOEMCP(), 866u);
}

TEST_F(CodePageDialogTest, ASettingThatCannotBeWrittenIsReported) {
  WriteFile(file_, "[MURVEK]\nCodePage=866\n");
  ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
  typedAnswers = {"437"};
  EXPECT_FALSE(f2l::ConfigureCodePage());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0][boxes[0].size() - 2], file_);
  EXPECT_EQ(Read(file_), "[MURVEK]\nCodePage=866\n");
}

}  // namespace
