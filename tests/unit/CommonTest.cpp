#include <gtest/gtest.h>

#include "common/Common.hpp"
#include "platform/System.hpp"
#include "tests/unit/FakeHost.hpp"
#include "tests/unit/TempFolder.hpp"

TEST(AddBackslash, AppendsOnlyWhenMissing) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Temp", "C:\\Temp\\"}, {"C:\\Temp\\", "C:\\Temp\\"}, {"C:/", "C:/\\"}, {"", "\\"}};
  for (auto [input, expected] : cases) {
    AddBackslash(input);
    EXPECT_EQ(input, expected);
  }
}

TEST(ShortNameOf, PrefersTheShortName) {
  EXPECT_STREQ(ShortNameOf("Long name.text", "LONGNA~1.TEX"), "LONGNA~1.TEX");
  EXPECT_STREQ(ShortNameOf("SHORT.TXT", ""), "SHORT.TXT");
}

TEST(DirectoryExists, OnlyForFolders) {
  TempFolder temp;
  const std::string file = temp.Write("file.txt", "x");
  EXPECT_TRUE(DirectoryExists(temp.Path()));
  EXPECT_FALSE(DirectoryExists(file));
  EXPECT_FALSE(DirectoryExists(temp.Path() + "\\missing"));
#ifdef _WIN32
  EXPECT_TRUE(DirectoryExists("C:\\"));
#else
  EXPECT_TRUE(DirectoryExists("\\"));
#endif
}

TEST(OemUpperCase, UpperCasesNationalLettersToo) {
  // CP866: "tape абв ё" -> "TAPE АБВ Ё".
  EXPECT_EQ(OemUpperCase("tape \xA0\xA1\xA2 \xF1"), "TAPE \x80\x81\x82 \xF0");
  EXPECT_EQ(OemUpperCase("1-2_x.y"), "1-2_X.Y");
  // Texts longer than 255 characters are handled whole.
  EXPECT_EQ(OemUpperCase(std::string(300, 'a') + "\xA0"), std::string(300, 'A') + "\x80");
}

TEST(OemUpperCase, EveryByteAsTheCodePagesUpperCaseIt) {
  // Plain ASCII takes a shorter way than the conversion through ANSI: both
  // must give the same, alone and beside other bytes.
  for (int b = 1; b < 256; ++b) {
    const std::string oem(1, static_cast<char>(b));
    std::string ansi = OemToAnsiText(oem);
    sys::CharUpperBuff(ansi);
    const std::string expected = AnsiToOemText(ansi);
    EXPECT_EQ(OemUpperCase(oem), expected) << "byte " << b;
    EXPECT_EQ(OemUpperCase("a" + oem + "\xA0"), "A" + expected + "\x80") << "byte " << b;
  }
}

TEST(OemToAnsiText, ConvertsBetweenTheCodePages) {
  EXPECT_EQ(OemToAnsiText("\xA0\x80"), "\xE0\xC0");
  EXPECT_EQ(AnsiToOemText("\xE0\xC0"), "\xA0\x80");
}

TEST(TapeNameOf, NameWithoutFolderAndExtensionUpperCased) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Arvid\\TDR\\Tape01.tdr", "TAPE01"},
      {"A.B.TDR", "A.B"},
      {"C:\\Dir.v2\\tape", "TAPE"},
      {"D:tape7.tdr", "TAPE7"},
      {"", ""},
  };
  for (auto [path, name] : cases) EXPECT_EQ(TapeNameOf(path), name) << path;
}

TEST(ShortPathOf, KeepsAPathThatHasNoShortForm) {
  EXPECT_EQ(ShortPathOf("C:\\no such folder\\x"), "C:\\no such folder\\x");
  TempFolder temp;
  const std::string shortPath = ShortPathOf(temp.Path());
  EXPECT_FALSE(shortPath.empty());
  EXPECT_TRUE(DirectoryExists(shortPath));
}

TEST(SplitFirst, TakesTheFirstComponent) {
  struct Case {
    const char* path;
    const char* first;
    const char* rest;
  };
  for (Case c : {Case{"A\\B\\C", "A", "B\\C"}, Case{"A", "A", ""}, Case{"\\A", "", "A"}, Case{"", "", ""}}) {
    std::string path = c.path;
    std::string first = "old";
    SplitFirst(path, first);
    EXPECT_EQ(first, c.first) << c.path;
    EXPECT_EQ(path, c.rest) << c.path;
  }
}

TEST(IsCDCatalogue, WritableMeansCD) {
  EXPECT_TRUE(IsCDCatalogue(0x20));
  EXPECT_FALSE(IsCDCatalogue(0x21));
  EXPECT_FALSE(IsCDCatalogue(0xFFFFFFFFu));
}

TEST(RefreshInfoPanel, UpdatesAndRedrawsOnlyAnInformationPanel) {
  FakeHost host;
  RefreshInfoPanel(nullptr);
  ASSERT_EQ(host.controls.size(), 1u);
  EXPECT_EQ(host.controls[0].command, FCTL_GETANOTHERPANELINFO);

  host.controls.clear();
  host.otherPanelType = PTYPE_INFOPANEL;
  RefreshInfoPanel(nullptr);
  ASSERT_EQ(host.controls.size(), 3u);
  EXPECT_EQ(host.controls[1].command, FCTL_UPDATEANOTHERPANEL);
  EXPECT_EQ(host.controls[1].param, reinterpret_cast<void*>(1));
  EXPECT_EQ(host.controls[2].command, FCTL_REDRAWANOTHERPANEL);
}
