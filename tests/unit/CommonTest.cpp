#include <gtest/gtest.h>

#include "common/Common.hpp"
#include "platform/System.hpp"
#include "tests/support/OemCodePage.hpp"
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

// Every OEM page a host may choose upper-cases with its own letters: the
// ANSI page follows the OEM page's language (866: 1251; 437, 850: 1252),
// and a letter whose capital the pages lack stays as it is, never '?'.
TEST(OemUpperCase, EachOemPageWithItsOwnLetters) {
  const struct {
    unsigned page;
    unsigned ansi;
    const char* in;
    const char* out;
  } cases[] = {
      {866, 1251, "tape \xA0\xA1\xA2 \xF1", "TAPE \x80\x81\x82 \xF0"},      // абв ё
      {437, 1252, "caf\x82", "CAF\x90"},                                    // é
      {437, 1252, "\x87\x81\xA4\x91\x84\x94", "\x80\x9A\xA5\x92\x8E\x99"},  // ç ü ñ æ ä ö
      {437, 1252, "voil\x85 \x98", "VOIL\x85 \x98"},                        // à ÿ: no capital in 437
      {850, 1252, "caf\x82s", "CAF\x90S"},                                  // é
      {850, 1252, "\x85\xA0\x8A\xA4\x9B", "\xB7\xB5\xD4\xA5\x9D"},          // à á è ñ ø
      {850, 1252, "\x98 \xD5 \xC9", "\x98 \xD5 \xC9"},                      // ÿ, dotless i, a box corner: kept
  };
  for (const auto& c : cases) {
    const OemCodePage page(c.page);
    if (!page.Taken()) continue;  // Windows: its own page only
    EXPECT_EQ(sys::GetACP(), c.ansi) << c.page;
    EXPECT_EQ(OemUpperCase(c.in), c.out) << c.page << " " << c.in;
    // No byte of the page turns into the wildcard '?' by upper-casing.
    for (int b = 1; b < 256; ++b) {
      if (b == '?') continue;
      EXPECT_NE(OemUpperCase(std::string(1, static_cast<char>(b))), "?") << c.page << " byte " << b;
    }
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
