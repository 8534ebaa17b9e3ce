#include <gtest/gtest.h>

#include <sstream>

#include "tools/mktdr/Manifest.hpp"

namespace {

tdr::Tape Parse(const std::string& text) {
  std::istringstream in(text);
  return tdr::ParseManifest(in, "t.mft");
}

TEST(Manifest, ReadsEveryField) {
  const tdr::Tape tape = Parse(
      "# a tape\r\n"
      "tape format=2 length=0x1000 used=7 catalogue-length=300\r\n"
      "\n"
      "dir  DOCS 0 1995-06-30 12:34:56 0x10 \"Documents \"\n"
      "file DOCS\\README.TXT 4294967295 2107-12-31 23:59:59 32\n"
      "file \"DOCS\\\\AB CD.T\\x01\\xE9\" 5 0xFFFF 0x0000 0xff \"\"\n"
      "\tfile\tA\\B\\\xE9T\xE9.X 1 1980-01-01 00:00:01 0 \"say \\\"hi\\\" \\\\ o\"\n");
  EXPECT_EQ(tape.formatCode, 2);
  EXPECT_EQ(tape.lengthSeconds, 0x1000);
  EXPECT_EQ(tape.usedSeconds, 7);
  EXPECT_EQ(tape.catalogueLength, 300u);
  ASSERT_EQ(tape.entries.size(), 4u);

  const tdr::Entry& docs = tape.entries[0];
  EXPECT_TRUE(docs.isDir);
  EXPECT_EQ(docs.path, "DOCS");
  // The year is kept as its offset from 1980 in the top seven bits, the month above bit 5 and the
  // day in the low five bits: 1995 gives 15.
  EXPECT_EQ(docs.dosDate, (15 << 9) | (6 << 5) | 30);
  // 56 seconds are stored as 28.
  EXPECT_EQ(docs.dosTime, (12 << 11) | (34 << 5) | 28);  // two-second steps
  EXPECT_EQ(docs.attr, 0x10);
  EXPECT_EQ(docs.description, "Documents ");

  const tdr::Entry& readme = tape.entries[1];
  EXPECT_FALSE(readme.isDir);
  EXPECT_EQ(readme.path, "DOCS\\README.TXT");
  EXPECT_EQ(readme.size, 4294967295u);
  // 2107 is the last year that fits: 2107 - 1980 = 127, the largest seven-bit value.
  EXPECT_EQ(readme.dosDate, (127 << 9) | (12 << 5) | 31);
  EXPECT_EQ(readme.dosTime, (23 << 11) | (59 << 5) | 29);
  EXPECT_EQ(readme.description, std::nullopt);

  const tdr::Entry& odd = tape.entries[2];
  EXPECT_EQ(odd.path, "DOCS\\AB CD.T\x01\xE9");
  // Hex date and time words are stored as given, without the calendar checks that a written date
  // gets.
  EXPECT_EQ(odd.dosDate, 0xFFFF);
  EXPECT_EQ(odd.dosTime, 0);
  EXPECT_EQ(odd.attr, 0xFF);
  // An empty quoted description stays an empty string, unlike an absent one, which is nullopt as
  // readme shows.
  EXPECT_EQ(odd.description, "");

  // Tabs serve as blanks before and between fields, and an unquoted path may hold bytes above
  // 0x7F.
  EXPECT_EQ(tape.entries[3].path, "A\\B\\\xE9T\xE9.X");
  EXPECT_EQ(tape.entries[3].description, "say \"hi\" \\ o");
}

TEST(Manifest, EmptyManifestIsAnEmptyTapeWithDefaults) {
  const tdr::Tape tape = Parse("# nothing\n");
  EXPECT_EQ(tape.formatCode, 4);
  EXPECT_EQ(tape.lengthSeconds, 3600);
  EXPECT_EQ(tape.usedSeconds, 1800);
  EXPECT_EQ(tape.catalogueLength, 0u);
  EXPECT_TRUE(tape.entries.empty());
}

// Every bad line is named by its number with what is wrong in it.
TEST(Manifest, BadLinesNameTheLineAndTheFault) {
  const std::string good = "file A.TXT 1 2000-01-01 00:00:00 0x20\n";
  // LONGNAME9.TXT has nine name bytes and B.TEXT four extension bytes. 4294967296 and 0x10000 are
  // one past the 32-bit and 16-bit limits.
  const struct {
    std::string line;
    std::string reason;
  } cases[] = {
      {"folder A 0 2000-01-01 00:00:00 0x10", "unknown line kind \"folder\""},
      {"file A 1 2000-01-01 00:00:00", "needs PATH SIZE DATE TIME ATTR"},
      {"file B 1 2000-01-01 00:00:00 0x20 two words", "too many fields"},
      {"file B x1 2000-01-01 00:00:00 0x20", "size is not a number: \"x1\""},
      {"file B 4294967296 2000-01-01 00:00:00 0x20", "size 4294967296 is larger than 4294967295"},
      {"file B 1 2000-01-01 00:00:00 256", "attribute 256 is larger than 255"},
      {"file B 1 2000-13-01 00:00:00 0x20", "date 2000-13-01 cannot be stored"},
      {"file B 1 1979-12-31 00:00:00 0x20", "date 1979-12-31 cannot be stored"},
      {"file B 1 2000/01/01 00:00:00 0x20", "date \"2000/01/01\" is neither"},
      {"file B 1 2000-01-01 24:00:00 0x20", "time 24:00:00 is not a time of day"},
      {"file B 1 2000-01-01 0x10000 0x20", "time 0x10000 is larger than 65535"},
      {"file LONGNAME9.TXT 1 2000-01-01 00:00:00 0x20", "does not fit 8 name and 3 extension bytes"},
      {"file B.TEXT 1 2000-01-01 00:00:00 0x20", "does not fit 8 name and 3 extension bytes"},
      {"file DOCS\\\\B 1 2000-01-01 00:00:00 0x20", "has an empty component"},
      {"file DOCS\\..\\B 1 2000-01-01 00:00:00 0x20", "has a component .."},
      {"file A.TXT 2 2000-01-01 00:00:00 0x20", "A.TXT is already given on line 1"},
      {"file \"B 1 2000-01-01 00:00:00 0x20", "unterminated quoted text"},
      {"file \"B\\q\" 1 2000-01-01 00:00:00 0x20", "unknown escape \\q"},
      {"file \"B\"x 1 2000-01-01 00:00:00 0x20", "must be followed by a blank"},
      {"tape format=1 speed=3", "unknown tape field \"speed\""},
      {"tape length=70000", "length 70000 is larger than 65535"},
      {"tape used", "tape field \"used\" is not KEY=VALUE"},
      {"tape used=1 used=2", "tape field used is given twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      Parse(good + "# comment\n" + c.line + "\n" + good.substr(0, 5) + "C.TXT 1 2000-01-01 00:00:00 0\n");
      ADD_FAILURE() << "accepted";
    } catch (const tdr::ManifestError& error) {
      const std::string what = error.what();
      // Line() must agree with the number in the message prefix.
      EXPECT_EQ(error.Line(), 3);
      EXPECT_EQ(what.rfind("t.mft:3: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
  }
}

TEST(Manifest, SecondTapeLineAndFileHoldingEntriesAreRefused) {
  try {
    Parse("tape used=1\nfile A 1 2000-01-01 00:00:00 0\ntape used=2\n");
    ADD_FAILURE() << "accepted";
  } catch (const tdr::ManifestError& error) {
    EXPECT_STREQ(error.what(), "t.mft:3: a second tape line (the first is line 1)");
  }
  try {
    Parse("file A 1 2000-01-01 00:00:00 0\nfile B 1 2000-01-01 00:00:00 0\nfile A\\X\\Y 1 2000-01-01 00:00:00 0\n");
    ADD_FAILURE() << "accepted";
  } catch (const tdr::ManifestError& error) {
    EXPECT_STREQ(error.what(), "t.mft:3: A\\X\\Y lies inside A, which line 1 gives as a file");
  }
}

// What the program writes from a manifest reads back as given.
TEST(Manifest, WrittenCatalogueHoldsTheManifestValues) {
  // Write takes a parsed Tape and returns the catalogue as a string of bytes, read back with
  // ReadU16 and ReadU32 at the named offsets.
  const std::string bytes =
      tdr::Write(Parse("tape format=2 length=100 used=50\n"
                       "file \"DOCS\\\\AB CD.TXT\" 77 2000-01-02 03:04:06 0x21 \"hello\"\n"));
  EXPECT_EQ(tdr::ReadU16(bytes, tdr::kOffFormatCode), 2);
  EXPECT_EQ(tdr::ReadU16(bytes, tdr::kOffUsedSeconds), 50);
  // The only file record follows the header.
  EXPECT_EQ(bytes.substr(tdr::kHeaderSize, 11), "AB CD   TXT");
  EXPECT_EQ(static_cast<unsigned char>(bytes[tdr::kHeaderSize + tdr::kOffAttr]), 0x21);
  EXPECT_EQ(tdr::ReadU32(bytes, tdr::kHeaderSize + tdr::kOffSize), 77u);
  // 06 seconds are stored as 3 in two-second steps.
  EXPECT_EQ(tdr::ReadU16(bytes, tdr::kHeaderSize + tdr::kOffTime), (3 << 11) | (4 << 5) | 3);
  // A record refers to its description by a nonzero offset k counted from 1, so the text starts at
  // the header's base plus k - 1.
  const std::uint32_t k = tdr::ReadU32(bytes, tdr::kHeaderSize + tdr::kOffDescrOffset);
  ASSERT_NE(k, 0u);
  const std::size_t at = tdr::ReadU32(bytes, tdr::kOffDescrBase) + k - 1;
  // The stored description is a 16-bit length, here 5, followed by its bytes.
  EXPECT_EQ(tdr::ReadU16(bytes, at), 5);
  EXPECT_EQ(bytes.substr(at + 2, 5), "hello");
}

}  // namespace
