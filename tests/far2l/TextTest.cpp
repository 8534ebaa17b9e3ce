// The adapter's text and path conversions, and the records it hands far2l.
#include <gtest/gtest.h>

#include <cstring>

#include "far2l/Records.hpp"
#include "far2l/Text.hpp"

namespace {

using f2l::OemCodePage;

TEST(OemCodePageTest, EveryCp866ByteRoundTripsThroughUtf8) {
  const OemCodePage page(866);
  for (unsigned b = 0x20; b < 0x100; ++b) {
    const std::string oem(1, static_cast<char>(b));
    const std::string utf8 = page.ToUtf8(oem);
    EXPECT_EQ(page.ToOem(utf8), oem) << "byte " << b;
  }
  EXPECT_EQ(page.ToUtf8("\x8F\xA8\xE1\xEC\xAC\xA0 \xF1"), "Письма ё");
}

TEST(OemCodePageTest, RefusesWhatThePageCannotHold) {
  const OemCodePage page(866);
  const char* const refused[] = {
      "price \xE2\x82\xAC",  // the euro sign: no byte in CP866
      "\xE4\xB8\xAD.txt",    // a CJK letter
      "bad \xD0",            // a cut sequence
      "\xC0\xAF",            // an overlong '/'
      "\xE0\x90\x81",        // an overlong three-byte form of a letter the page has (Ё)
      "\xED\xA0\x80",        // a surrogate
  };
  for (const char* text : refused) EXPECT_FALSE(page.ToOem(text).has_value()) << text;
  // Another page has other letters: the euro sign is in 858.
  EXPECT_TRUE(OemCodePage(858).ToOem("\xE2\x82\xAC").has_value());
}

TEST(PathTest, SeparatorsAndCodePageBothWays) {
  EXPECT_EQ(f2l::ProductName("/home/me/RESTORE/"), "\\home\\me\\RESTORE\\");
  EXPECT_EQ(f2l::ProductName("/"), "\\");
  EXPECT_EQ(f2l::ProductName("ПИСЬМА"), "\x8F\x88\x91\x9C\x8C\x80");
  EXPECT_FALSE(f2l::ProductName("/tmp/\xE4\xB8\xAD").has_value());
  EXPECT_EQ(f2l::HostName("\\tmp\\\x8F\x88\x91\x9C\x8C\x80\\"), "/tmp/ПИСЬМА/");
  EXPECT_EQ(f2l::HostName(""), "");
}

TEST(FieldTest, Utf8IsCutAtACharacterBoundary) {
  struct Case {
    std::size_t fieldSize;
    const char* text;
    const char* expected;
    bool whole;
  };
  const Case cases[] = {
      {4, "ЖЖЖ", "Ж", false},                       // 2 bytes; the next letter would end past byte 3
      {4, "abc", "abc", true},                      // exactly the field
      {4, "a\xE2\x82\xAC", "a", false},             // a three-byte character (the euro sign) cut at the end
      {5, "a\xE2\x82\xAC", "a\xE2\x82\xAC", true},  // and fitting
      {1, "Ж", "", false},                          // room for the terminator only
  };
  for (const Case& c : cases) {
    char field[8];
    std::memset(field, 'x', sizeof field);
    EXPECT_EQ(f2l::CopyUtf8Field(field, c.fieldSize, c.text), c.whole) << c.text;
    EXPECT_STREQ(field, c.expected) << c.text << " in " << c.fieldSize;
  }
}

TEST(RecordsTest, ItemsCarrySizesNamesAndDescriptionsAcross) {
  PluginPanelItem items[2]{};
  std::strcpy(items[0].FindData.cFileName, "\\CD\\DOCS\\\x8E\x92\x97\x85\x92.TXT");
  items[0].FindData.nFileSizeHigh = 5;
  items[0].FindData.nFileSizeLow = 7;
  items[0].FindData.dwFileAttributes = 0x21;
  char description[] = "\x8F\xA8\xE1\xEC\xAC\xA0";
  items[0].Description = description;
  std::strcpy(items[1].FindData.cFileName, "DOCS");
  items[1].FindData.dwFileAttributes = 0x10;

  f2l::HostItems host(items, 2);
  ASSERT_EQ(host.Count(), 2);
  const mb::PluginPanelItem& file = host.Data()[0];
  EXPECT_STREQ(file.FindData.cFileName, "/CD/DOCS/ОТЧЕТ.TXT");
  EXPECT_EQ(file.FindData.nFileSize, (std::uint64_t{5} << 32) | 7);
  EXPECT_EQ(file.FindData.dwFileAttributes, 0x21u);
  EXPECT_STREQ(file.Description, "Письма");
  EXPECT_EQ(host.Data()[1].Description, nullptr);
  EXPECT_EQ(host.Data()[1].FindData.dwUnixMode & 0170000, 0040000u);

  // And back, as far2l hands items over.
  PluginPanelItem back{};
  std::string kept;
  ASSERT_TRUE(f2l::ToProductItem(file, back, kept));
  EXPECT_STREQ(back.FindData.cFileName, items[0].FindData.cFileName);
  EXPECT_EQ(back.FindData.nFileSizeHigh, 5u);
  EXPECT_STREQ(back.Description, description);
}

TEST(RecordsTest, AnItemTheCodePageCannotNameIsRefusedWhole) {
  mb::PluginPanelItem items[2]{};
  std::strcpy(items[0].FindData.cFileName, "GOOD.TXT");
  std::strcpy(items[1].FindData.cFileName, "\xE4\xB8\xAD.txt");
  std::string badName;
  f2l::ProductItems product(items, 2, badName);
  EXPECT_EQ(badName, "\xE4\xB8\xAD.txt");
  EXPECT_EQ(product.Count(), 0);
}

TEST(RecordsTest, LongNamesNeverOverrunFar2lsField) {
  PluginPanelItem item{};
  // 250 Cyrillic letters: 250 OEM bytes, 500 UTF-8 bytes.
  std::memset(item.FindData.cFileName, '\x80', 250);
  f2l::HostItems host(&item, 1);
  const char* name = host.Data()[0].FindData.cFileName;
  EXPECT_LT(std::strlen(name), 255u);
  EXPECT_EQ(std::strlen(name) % 2, 0u);  // whole letters only
}

TEST(RecordsTest, PanelInfoFolderTooLongForTheProductStaysEmpty) {
  mb::PanelInfo host{};
  std::string longDir = "/" + std::string(300, 'a');
  std::strcpy(host.CurDir, longDir.c_str());
  PanelInfo product{};
  f2l::ProductPanelInfo kept;
  kept.Fill(host, product);
  EXPECT_STREQ(product.CurDir, "");
  std::strcpy(host.CurDir, "/tmp/x");
  kept.Fill(host, product);
  EXPECT_STREQ(product.CurDir, "\\tmp\\x");
}

}  // namespace
