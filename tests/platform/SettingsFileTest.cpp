// HKEY_CURRENT_USER in a file a host names: the INI form far2l keeps its
// plug-ins' settings in (OEM text in memory, UTF-8 in the file), and an
// earlier REGEDIT4 file taken over. Windows keeps the system's registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <thread>

#ifndef _WIN32
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/System.hpp"
#include "tests/platform/ConcurrentWriters.hpp"
#include "tests/platform/TempFolder.hpp"

namespace {

using platform_test::TempFolder;

#ifdef _WIN32

TEST(SettingsFileTest, WindowsKeepsTheSystemsRegistry) {
  EXPECT_FALSE(sys::UseSettingsFile("C:\\settings\\config.ini", sys::SettingsForm::Ini));
  EXPECT_EQ(sys::TakeOverRegistryKey("C:\\old.reg", "Software\\Old", "New"), sys::TakeOver::NothingToTake);
  EXPECT_EQ(sys::SettingsFileProblem(), "");
}

#else

std::string Sz(const std::string& text) { return text + '\0'; }

// "Письма" in CP866 and in UTF-8.
const std::string kOemLetters = "\x8F\xA8\xE1\xEC\xAC\xA0";
const std::string kUtf8Letters = "Письма";

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = dir.path();
    std::replace(folder.begin(), folder.end(), '\\', '/');
    file = folder + "/config.ini";
    ASSERT_TRUE(sys::UseSettingsFile(file, sys::SettingsForm::Ini));
  }
  void TearDown() override { sys::UseDefaultSettingsFile(); }

  std::string Content() const { return sys::ReadSharedFile(file).value_or("<no file>"); }
  void Write(const std::string& text) const { ASSERT_TRUE(sys::WriteNewFile(file, text)); }

  std::optional<std::string> Text(const std::string& key, const std::string& name) const {
    auto opened = sys::RegistryKey::Open(key);
    if (!opened) return std::nullopt;
    auto value = opened->QueryValue(name);
    if (!value || value->type != sys::kRegString) return std::nullopt;
    return value->data;
  }

  TempFolder dir;
  std::string folder;
  std::string file;
};

TEST_F(SettingsFileTest, OemTextIsKeptAsUtf8SectionsAndLines) {
  {
    auto section = sys::RegistryKey::Create("\\MURVEK");
    ASSERT_TRUE(section);
    ASSERT_TRUE(section->SetString("TapesDirectory", "\\home\\" + kOemLetters));
    ASSERT_TRUE(section->SetString("CDDrive", " E:\\ "));  // blanks kept
    ASSERT_TRUE(section->SetString("Empty", ""));
    ASSERT_TRUE(section->SetString(kOemLetters, "1"));
    ASSERT_TRUE(section->SetString("tapesdirectory", "\\tapes\\" + kOemLetters));  // names ignore case
  }
  ASSERT_TRUE(sys::RegistryKey::Create("Other\\Below"));
  EXPECT_EQ(Content(), "[MURVEK]\nTapesDirectory=\\tapes\\" + kUtf8Letters + "\nCDDrive= E:\\ \nEmpty=\n" +
                           kUtf8Letters + "=1\n\n[Other\\Below]\n");

  EXPECT_EQ(Text("MURVEK", "TAPESDIRECTORY"), Sz("\\tapes\\" + kOemLetters));
  EXPECT_EQ(Text("murvek", "CDDrive"), Sz(" E:\\ "));
  EXPECT_EQ(Text("MURVEK", kOemLetters), Sz("1"));
  auto names = sys::RegistryKey::Open("MURVEK")->ValueNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CDDrive", "Empty", "TapesDirectory", kOemLetters}));
  EXPECT_TRUE(sys::RegistryKey::Open("Other"));  // a section's parent exists as a key
  EXPECT_TRUE(sys::DeleteRegistryTree("Other"));
  EXPECT_EQ(Content().find("Other"), std::string::npos);
}

// Folders are written as the system writes them: with '/' in the file,
// with '\' for the product; every other value stays as it is.
TEST_F(SettingsFileTest, PathValuesAreWrittenWithSlashes) {
  ASSERT_TRUE(sys::UseSettingsFile(file, sys::SettingsForm::Ini, {"TapesDirectory", "DriveLettersSubstitution0"}));
  {
    auto section = sys::RegistryKey::Create("\\MURVEK");
    ASSERT_TRUE(section);
    ASSERT_TRUE(section->SetString("tapesdirectory", "\\home\\" + kOemLetters));
    ASSERT_TRUE(section->SetString("DriveLettersSubstitution0", "\\home=R:\\WORK"));
    ASSERT_TRUE(section->SetString("AVComStr", "\\bin\\avcom /q"));
  }
  EXPECT_EQ(Content(), "[MURVEK]\ntapesdirectory=/home/" + kUtf8Letters +
                           "\nDriveLettersSubstitution0=/home=R:/WORK\nAVComStr=\\bin\\avcom /q\n");
  EXPECT_EQ(Text("MURVEK", "TapesDirectory"), Sz("\\home\\" + kOemLetters));
  EXPECT_EQ(Text("MURVEK", "DriveLettersSubstitution0"), Sz("\\home=R:\\WORK"));
  EXPECT_EQ(Text("MURVEK", "AVComStr"), Sz("\\bin\\avcom /q"));
  // Written by hand with '/', read as the product keeps it.
  Write("[MURVEK]\nTapesDirectory=/media/" + kUtf8Letters + "/TDR\n");
  EXPECT_EQ(Text("MURVEK", "TapesDirectory"), Sz("\\media\\" + kOemLetters + "\\TDR"));
}

TEST_F(SettingsFileTest, ReadsAHandWrittenFile) {
  Write(
      "\xEF\xBB\xBF; far2l's plug-in settings\r\n"
      "Top=root value\r\n"
      "\r\n"
      "  [MURVEK]\r\n"
      "# a comment\r\n"
      "  TapesDirectory  =/home/" +
      kUtf8Letters +
      "/TAPES\r\n"
      "Formula=a=b\r\n"
      "[murvek]\r\n"
      "AddDismount=1");
  EXPECT_EQ(sys::SettingsFileProblem(), "");
  EXPECT_EQ(Text("", "Top"), Sz("root value"));
  EXPECT_EQ(Text("MURVEK", "TapesDirectory"), Sz("/home/" + kOemLetters + "/TAPES"));
  EXPECT_EQ(Text("MURVEK", "Formula"), Sz("a=b"));
  EXPECT_EQ(Text("MURVEK", "AddDismount"), Sz("1"));  // a section met twice is one key

  // A change keeps the file as it was written and adds the new value after
  // its key's last one, in the file's line breaks.
  ASSERT_TRUE(sys::RegistryKey::Open("MURVEK")->SetString("CDDrive", "E:\\"));
  EXPECT_EQ(Content(),
            "\xEF\xBB\xBF; far2l's plug-in settings\r\nTop=root value\r\n\r\n  [MURVEK]\r\n# a comment\r\n"
            "  TapesDirectory  =/home/" +
                kUtf8Letters + "/TAPES\r\nFormula=a=b\r\n[murvek]\r\nAddDismount=1\r\nCDDrive=E:\\\r\n");
}

// Saving a setting changes its own line only: comments, blank lines, the
// values and sections of others stay where and as they were written.
TEST_F(SettingsFileTest, SavingKeepsCommentsAndLinesOfOthers) {
  const std::string head =
      "; written by hand\n"
      "[Other]\n"
      "Unknown = kept as written\n"
      "\n"
      "# Murvek's own\n"
      "[MURVEK]\n"
      "; the tapes\n"
      "TapesDirectory = /old\n"
      "Extra=1\n";
  const std::string tail =
      "\n"
      "; the end\n";
  const struct {
    const char* what;
    std::function<bool()> change;
    std::string after;
  } rows[] = {
      {"a value changed keeps its name as written",
       [] { return sys::RegistryKey::Open("MURVEK")->SetString("TapesDirectory", "/new"); },
       "; written by hand\n[Other]\nUnknown = kept as written\n\n# Murvek's own\n[MURVEK]\n; the tapes\n"
       "TapesDirectory =/new\nExtra=1\n" +
           tail},
      {"a new value follows its key's last one",
       [] { return sys::RegistryKey::Open("MURVEK")->SetString("CDDrive", "/cd"); }, head + "CDDrive=/cd\n" + tail},
      {"a value removed takes its line only", [] { return sys::RegistryKey::Open("MURVEK")->DeleteValue("Extra"); },
       "; written by hand\n[Other]\nUnknown = kept as written\n\n# Murvek's own\n[MURVEK]\n; the tapes\n"
       "TapesDirectory = /old\n" +
           tail},
      {"a new key comes at the end", [] { return sys::RegistryKey::Create("New")->SetString("A", "1"); },
       head + tail + "\n[New]\nA=1\n"},
      {"a key removed takes its lines, not the comments", [] { return sys::DeleteRegistryTree("Other"); },
       "; written by hand\n\n# Murvek's own\n[MURVEK]\n; the tapes\nTapesDirectory = /old\nExtra=1\n" + tail},
      {"the same value again leaves the file alone",
       [] { return sys::RegistryKey::Open("MURVEK")->SetString("TapesDirectory", " /old"); }, head + tail},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Write(head + tail);
    ASSERT_TRUE(row.change());
    EXPECT_EQ(Content(), row.after);
  }
}

TEST_F(SettingsFileTest, KeepsOnlyWhatReadsBackTheSame) {
  auto section = sys::RegistryKey::Create("MURVEK");
  ASSERT_TRUE(section);
  EXPECT_FALSE(section->SetValue("Count", sys::kRegDword, std::string("\x01\x00\x00\x00", 4)));  // strings only
  EXPECT_FALSE(section->SetValue("Path", sys::kRegExpandString, Sz("%HOME%")));
  EXPECT_FALSE(section->SetString("Lines", "one\ntwo"));
  EXPECT_FALSE(section->SetValue("Nul", sys::kRegString, std::string("a\0b\0", 4)));
  for (const char* name : {"a=b", " padded", "padded ", "[x", ";x", "#x"}) {
    EXPECT_FALSE(section->SetString(name, "v")) << name;
  }
  EXPECT_FALSE(sys::RegistryKey::Create("Bad\nKey"));
  EXPECT_TRUE(section->SetValue("Unterminated", sys::kRegString, "text"));
  EXPECT_EQ(Text("MURVEK", "Unterminated"), Sz("text"));
  EXPECT_EQ(Content(), "[MURVEK]\nUnterminated=text\n");
}

TEST_F(SettingsFileTest, AValueTheCodePageCannotHoldReadsAsMissingAndStaysInTheFile) {
  Write("[MURVEK]\nTapesDirectory=/home/\xE4\xB8\xAD\nBroken=\xD0\nCDDrive=E:\n");
  EXPECT_FALSE(Text("MURVEK", "TapesDirectory"));
  EXPECT_FALSE(Text("MURVEK", "Broken"));
  EXPECT_EQ(Text("MURVEK", "CDDrive"), Sz("E:"));
  ASSERT_TRUE(sys::RegistryKey::Open("MURVEK")->SetString("CDDrive", "F:"));
  EXPECT_EQ(Content(), "[MURVEK]\nTapesDirectory=/home/\xE4\xB8\xAD\nBroken=\xD0\nCDDrive=F:\n");
}

TEST_F(SettingsFileTest, ADamagedFileIsReadAsFarAsItCanBeAndNeverRewritten) {
  const std::string good = "[MURVEK]\nTapesDirectory=/tapes\n";
  const struct {
    std::string text;
    const char* line;
  } damaged[] = {
      {good + "a line without an equals sign\n", "line 3:"},
      {good + "[Other\nLost=1\n[MURVEK]\nCDDrive=E:\n", "line 3:"},
      {good + std::string("Nul=a\0b\n", 8), "line 3:"},
      {std::string("[Other\0]\nLost=1\n", 16) + good, "line 1:"},
  };
  for (const auto& d : damaged) {
    Write(d.text);
    // What can be read is read ...
    EXPECT_EQ(Text("MURVEK", "TapesDirectory"), Sz("/tapes")) << d.text;
    // A value under a key line that cannot be read lands nowhere.
    EXPECT_FALSE(Text("Other", "Lost")) << d.text;
    EXPECT_FALSE(Text("MURVEK", "Lost")) << d.text;
    // ... the reason is told ...
    EXPECT_EQ(sys::SettingsFileProblem().rfind(d.line, 0), 0u) << sys::SettingsFileProblem();
    // ... and no change is made.
    auto section = sys::RegistryKey::Open("MURVEK");
    ASSERT_TRUE(section);
    EXPECT_FALSE(section->SetString("TapesDirectory", "/other"));
    EXPECT_FALSE(section->DeleteValue("TapesDirectory"));
    EXPECT_FALSE(sys::RegistryKey::Create("New"));
    EXPECT_EQ(Content(), d.text);
  }
  Write(good + "[Other]\nCDDrive=E:\n");
  EXPECT_EQ(sys::SettingsFileProblem(), "");
  EXPECT_TRUE(sys::RegistryKey::Open("MURVEK")->SetString("CDDrive", "E:"));
}

TEST_F(SettingsFileTest, AFileWithoutWritePermissionIsNotReplaced) {
  Write("[MURVEK]\nCDDrive=E:\n");
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  auto section = sys::RegistryKey::Open("MURVEK");
  ASSERT_TRUE(section);
  EXPECT_EQ(Text("MURVEK", "CDDrive"), Sz("E:"));  // still read
  EXPECT_FALSE(section->SetString("CDDrive", "F:"));
  EXPECT_EQ(Content(), "[MURVEK]\nCDDrive=E:\n");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST_F(SettingsFileTest, ReplacesTheFileWholeThroughALinkKeepingItsMode) {
  // A new file is the owner's only.
  ASSERT_TRUE(sys::RegistryKey::Create("MURVEK")->SetString("A", "1"));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // A change writes a new file and renames it into place: a reader holding
  // the old one keeps it whole, and nothing is left beside it.
  const ino_t before = st.st_ino;
  ASSERT_TRUE(sys::RegistryKey::Open("MURVEK")->SetString("B", "2"));
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_NE(st.st_ino, before);
  for (const sys::FindRecord& entry : sys::FindFiles(dir / "*", sys::kAttrHidden)) {
    EXPECT_TRUE(entry.name == "config.ini" || entry.name == "config.ini.lock") << entry.name;
  }

  // Through a link to the real file: the link stays, the target's mode too.
  ASSERT_EQ(::rename(file.c_str(), (folder + "/real.ini").c_str()), 0);
  ASSERT_EQ(::chmod((folder + "/real.ini").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("real.ini", file.c_str()), 0);
  ASSERT_TRUE(sys::RegistryKey::Open("MURVEK")->SetString("C", "3"));
  ASSERT_EQ(::lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Content(), "[MURVEK]\nA=1\nB=2\nC=3\n");
}

// Each change locks, reads, writes aside and renames: writers in parallel
// lose nothing.
TEST_F(SettingsFileTest, ConcurrentWritersLoseNothing) { ExpectConcurrentWritersLoseNothing("MURVEK"); }

TEST_F(SettingsFileTest, HowTheFileIsChosen) {
  EXPECT_FALSE(sys::UseSettingsFile("relative/config.ini", sys::SettingsForm::Ini));
  ASSERT_TRUE(sys::RegistryKey::Create("MURVEK")->SetString("A", "1"));  // still the same file

  // No file at all: nothing is read, nothing written.
  ASSERT_TRUE(sys::UseSettingsFile("", sys::SettingsForm::Ini));
  EXPECT_FALSE(sys::RegistryKey::Open("MURVEK"));
  EXPECT_FALSE(sys::RegistryKey::Create("MURVEK"));

  // The default file again: the REGEDIT4 one its variable names.
  const std::string reg = folder + "/user.reg";
  ::setenv("MURVEK_REGISTRY", reg.c_str(), 1);
  sys::UseDefaultSettingsFile();
  ASSERT_TRUE(sys::RegistryKey::Create("Software\\Murvek")->SetString("B", "2"));
  ::unsetenv("MURVEK_REGISTRY");
  EXPECT_NE(sys::ReadSharedFile(dir / "user.reg").value_or("").find("\"B\"=\"2\""), std::string::npos);

  // A REGEDIT4 file named like the INI one.
  ASSERT_TRUE(sys::UseSettingsFile(reg, sys::SettingsForm::Regedit4));
  EXPECT_EQ(Text("Software\\Murvek", "B"), Sz("2"));
  EXPECT_EQ(Content(), "[MURVEK]\nA=1\n");
}

// ---- An earlier REGEDIT4 file taken over -------------------------------------

class TakeOverTest : public SettingsFileTest {
 protected:
  std::string OldFile() const { return folder + "/settings.reg"; }
  sys::TakeOver TakeOver() const {
    return sys::TakeOverRegistryKey(OldFile(), "Software\\Far2l\\Plugins\\MURVEK", "MURVEK");
  }
};

TEST_F(TakeOverTest, TakesTheStringsOverOnceAndLeavesTheOldFileAsItWas) {
  const std::string old =
      "REGEDIT4\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Far2l\\Plugins\\MURVEK]\r\n"
      "\"TapesDirectory\"=\"\\\\home\\\\" +
      kOemLetters +
      "\"\r\n"
      "\"AddDismount\"=\"1\"\r\n"
      "\"Count\"=dword:00000001\r\n"
      "\"Lines\"=hex(1):61,0a,62,00\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
      "\"Else\"=\"x\"\r\n";
  ASSERT_TRUE(sys::WriteNewFile(dir / "settings.reg", old));
  EXPECT_EQ(TakeOver(), sys::TakeOver::Taken);
  EXPECT_EQ(Content(), "[MURVEK]\nTapesDirectory=\\home\\" + kUtf8Letters + "\nAddDismount=1\n");
  EXPECT_EQ(Text("MURVEK", "TapesDirectory"), Sz("\\home\\" + kOemLetters));
  EXPECT_EQ(sys::ReadSharedFile(dir / "settings.reg"), old);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // Once: a file that exists is never filled again.
  ASSERT_TRUE(sys::RegistryKey::Open("MURVEK")->SetString("TapesDirectory", "\\new"));
  EXPECT_EQ(TakeOver(), sys::TakeOver::NothingToTake);
  EXPECT_EQ(Text("MURVEK", "TapesDirectory"), Sz("\\new"));
}

TEST_F(TakeOverTest, AnOldFileThatCannotBeReadWholeMakesNoNewFile) {
  const std::string refused = "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Far2l\\Plugins\\MURVEK]\n\"A\"=\"open\n";
  ASSERT_TRUE(sys::WriteNewFile(dir / "settings.reg", refused));
  EXPECT_EQ(TakeOver(), sys::TakeOver::Failed);
  EXPECT_FALSE(sys::FileExists(dir / "config.ini"));
  EXPECT_EQ(sys::ReadSharedFile(dir / "settings.reg"), refused);

  // Without the key, or without the file: nothing to take.
  ASSERT_TRUE(sys::WriteNewFile(dir / "settings.reg", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Other]\n\"A\"=\"1\"\n"));
  EXPECT_EQ(TakeOver(), sys::TakeOver::NothingToTake);
  ASSERT_TRUE(sys::DeleteFile(dir / "settings.reg"));
  EXPECT_EQ(TakeOver(), sys::TakeOver::NothingToTake);
  EXPECT_FALSE(sys::FileExists(dir / "config.ini"));
}

#endif

}  // namespace
