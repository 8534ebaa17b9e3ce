// Drive letter rules: how a path of this computer reads on the tape drive's
// computer in remote mode, and the warning when no rule covers it.
#include <gtest/gtest.h>

#include "config/ConfigU.hpp"
#include "config/DriveLetterRules.hpp"
#include "tests/unit/FakeHost.hpp"

namespace {

class DriveLetterRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings = TSettings{};
    Settings.DriveLettersSubstitution = {"M:", "R:", "", "", "", "", "", ""};
  }
  void Rules(std::array<std::string, kSubstitutionCount> rules) {
    Settings.SituatedLocally = false;
    Settings.DriveLettersSubstitution = std::move(rules);
  }
  FakeHost host;
};

}  // namespace

TEST_F(DriveLetterRulesTest, TranslatesByTheFirstRuleThatCovers) {
  const std::string longReplacement(300, 'X');
  struct Case {
    bool local;
    std::array<std::string, kSubstitutionCount> rules;
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      // Local mode: every path passes unchanged, an empty one too.
      {true, {"M:", "R:"}, "C:\\WORK\\", "C:\\WORK\\"},
      {true, {"M:", "R:"}, "", ""},
      // The default rules keep their drives and take their own letter case.
      {false, {"M:", "R:"}, "M:\\DATA\\", "M:\\DATA\\"},
      {false, {"M:", "R:"}, "R:\\", "R:\\"},
      {false, {"M:", "R:"}, "m:\\data\\", "M:\\data\\"},
      {false, {"M:", "R:"}, "C:\\WORK\\", ""},
      // A prefix and its replacement.
      {false, {"C:=E:"}, "C:\\WORK\\", "E:\\WORK\\"},
      {false, {"C:=E:"}, "c:\\work\\", "E:\\work\\"},
      {false, {"C:=\\\\TAPES\\C=D"}, "C:\\X\\", "\\\\TAPES\\C=D\\X\\"},
      // The first rule wins, even against a longer prefix; empty rules are skipped.
      {false, {"C:", "C:\\WORK=E:"}, "C:\\WORK\\X", "C:\\WORK\\X"},
      {false, {"", "", "D:=F:"}, "D:\\A\\", "F:\\A\\"},
      // An empty prefix covers every path.
      {false, {"=X:"}, "\\A\\", "X:\\A\\"},
      // A whole path mapped to nothing gives nothing.
      {false, {"C:\\WORK="}, "C:\\WORK", ""},
      // A path shorter than the prefix is not covered.
      {false, {"C:\\WORK=E:"}, "C:\\WO", ""},
      // Only ASCII letters are compared without case: CP866 a-acute and A differ.
      {false, {"\x80:=E:"}, "\xA0:\\X\\", ""},
      {false, {"C:=" + longReplacement}, "C:\\X", longReplacement.substr(0, 255) + "\\X"},
  };
  for (const Case& c : cases) {
    Settings.SituatedLocally = c.local;
    Settings.DriveLettersSubstitution = c.rules;
    EXPECT_EQ(SubstituteDrive(c.path), c.expected) << c.path << " with rule 0 " << c.rules[0];
  }
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(DriveLetterRulesTest, WarnsWithThePathAsTheRulesLeftIt) {
  Rules({"M:", "C:\\WORK="});
  EXPECT_EQ(SubstituteOrWarn("M:\\OK\\"), "M:\\OK\\");
  EXPECT_TRUE(host.messages.empty());

  EXPECT_EQ(SubstituteOrWarn("D:\\OUT\\"), "");
  EXPECT_EQ(SubstituteOrWarn("C:\\WORK"), "");
  ASSERT_EQ(host.messages.size(), 2u);
  const MessageCall& warning = host.messages[0];
  EXPECT_EQ(warning.flags, 1u);
  EXPECT_EQ(warning.helpTopic, "ProblemsWithF5");
  EXPECT_EQ(warning.items,
            (std::vector<std::string>{MsgText(msg::NoSubstitutionTitle), MsgText(msg::NoSubstitutionLine), "D:\\OUT\\",
                                      MsgText(msg::Cancel), MsgText(msg::NoSubstitutionConfigure)}));
  EXPECT_EQ(warning.buttons, 2);
  EXPECT_EQ(host.messages[1].items[2], "");
  EXPECT_TRUE(host.dialogs.empty());
}

TEST_F(DriveLetterRulesTest, SecondButtonOpensTheRequestConfiguration) {
  Rules({"M:"});
  host.messageAnswers = {1};
  EXPECT_EQ(SubstituteOrWarn("C:\\WORK\\"), "");
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs[0].helpTopic, "ConfigurationRequestRemote");

  // In local mode only an empty path has no translation.
  Settings.SituatedLocally = true;
  host.messageAnswers = {0};
  EXPECT_EQ(SubstituteOrWarn(""), "");
  EXPECT_EQ(host.messages.back().items[2], "");
  EXPECT_EQ(host.dialogs.size(), 1u);
}
