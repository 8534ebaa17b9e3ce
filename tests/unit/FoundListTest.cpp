// The bounds of a search as typed, the list of hits as a CSV file, the
// progress box.
#include <gtest/gtest.h>

#include <cstring>

#include "lang/Msg.hpp"
#include "levels/dialogs/FindDialog.hpp"
#include "library/search/HitsList.hpp"
#include "library/search/SearchBounds.hpp"
#include "platform/System.hpp"
#include "tests/support/CatalogueFiles.hpp"
#include "tests/unit/FakeHost.hpp"

namespace {

constexpr std::uint16_t DosDate(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

CatalogueEntry EntryOf(const char (&nameField)[12], std::uint32_t size, std::uint16_t date, std::uint8_t attr = 0x20) {
  CatalogueEntry entry{};
  std::memcpy(entry.nameField, nameField, 11);
  entry.size = size;
  entry.dosDate = date;
  entry.attributes = attr;
  return entry;
}

SearchHits TwoTapes() {
  SearchHits hits;
  hits.tapes = {"TAPE1", "\x8B\x85\x8D\x92\x80"};  // ЛЕНТА
  hits.AddFolder("");
  hits.AddFolder("DOCS\\OLD");
  hits.Add(0, 0, EntryOf("README  TXT", 1000, DosDate(2004, 3, 14)), "say \"hi\" then go");
  hits.Add(1, 1, EntryOf("LETTERS    ", 0, 0, 0x10), " \xAF\xA8\xE1\xEC\xAC\xA0");  // " письма"
  hits.Add(1, 1, EntryOf("A       TXT", 7, DosDate(1999, 12, 31)), "a, b");
  return hits;
}

}  // namespace

TEST(SearchBounds, SizesAndDatesAsTyped) {
  const struct {
    const char* text;
    bool valid;
    std::optional<std::uint64_t> size;
  } sizes[] = {
      {"", true, std::nullopt},
      {"   ", true, std::nullopt},
      {"0", true, 0},
      {" 1024 ", true, 1024},
      {"18446744073709551615", true, UINT64_MAX},
      {"18446744073709551616", false, std::nullopt},
      {"-1", false, std::nullopt},
      {"1k", false, std::nullopt},
      {"1 024", false, std::nullopt},
  };
  for (const auto& c : sizes) {
    const ParsedBound<std::uint64_t> parsed = ParseSizeBound(c.text);
    EXPECT_EQ(parsed.valid, c.valid) << c.text;
    EXPECT_EQ(parsed.bound, c.size) << c.text;
  }
  const struct {
    const char* text;
    bool valid;
    std::optional<std::uint16_t> date;
  } dates[] = {
      {"", true, std::nullopt},
      {"14.03.2004", true, DosDate(2004, 3, 14)},
      {" 01.01.1980 ", true, DosDate(1980, 1, 1)},
      {"31.12.2107", true, DosDate(2107, 12, 31)},
      {"29.02.2004", true, DosDate(2004, 2, 29)},
      {"29.02.2100", false, std::nullopt},
      {"29.02.2000", true, DosDate(2000, 2, 29)},
      {"31.04.2004", false, std::nullopt},
      {"00.01.2004", false, std::nullopt},
      {"01.13.2004", false, std::nullopt},
      {"31.12.1979", false, std::nullopt},
      {"01.01.2108", false, std::nullopt},
      {"2004-03-14", false, std::nullopt},
      {"1.3.2004", false, std::nullopt},
  };
  for (const auto& c : dates) {
    const ParsedBound<std::uint16_t> parsed = ParseDateBound(c.text);
    EXPECT_EQ(parsed.valid, c.valid) << c.text;
    EXPECT_EQ(parsed.bound, c.date) << c.text;
  }
}

TEST(HitsList, CsvFieldsQuotedWhereNeeded) {
  EXPECT_EQ(HitsCsv(TwoTapes()),
            "Tape,Folder,Name,Size,Date,Description\r\n"
            "TAPE1,,README.TXT,1000,2004-03-14,\"say \"\"hi\"\" then go\"\r\n"
            "\x8B\x85\x8D\x92\x80,DOCS\\OLD,LETTERS,,,\" \xAF\xA8\xE1\xEC\xAC\xA0\"\r\n"
            "\x8B\x85\x8D\x92\x80,DOCS\\OLD,A.TXT,7,1999-12-31,\"a, b\"\r\n");
}

// A spreadsheet splits the lines on ',' or ';' (as its locale says) and at
// line breaks: a field holding any of them, a quote, or blanks at an end
// goes in quotes, whole.
TEST(HitsList, CsvFieldsKeepSeparatorsQuotesAndBreaks) {
  const struct {
    const char* field;
    const char* written;
  } cases[] = {
      {"plain words", "plain words"},
      {"", ""},
      {"a;b", "\"a;b\""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"two\nlines", "\"two\nlines\""},
      {"two\rlines", "\"two\rlines\""},
      {" lead", "\" lead\""},
      {"trail ", "\"trail \""},
      {"in side", "in side"},
  };
  for (const auto& c : cases) {
    // The same field as a tape, a folder and a description.
    SearchHits hits;
    hits.tapes = {c.field};
    hits.Add(0, hits.AddFolder(c.field), EntryOf("A       TXT", 7, DosDate(1999, 12, 31)), c.field);
    const std::string w = c.written;
    EXPECT_EQ(HitsCsv(hits),
              "Tape,Folder,Name,Size,Date,Description\r\n" + w + "," + w + ",A.TXT,7,1999-12-31," + w + "\r\n")
        << c.field;
  }
}

TEST(HitsList, WrittenBesideOtherFilesNeverOverThem) {
  CatalogueFiles folder;
  const std::string at = folder.Folder() + "\\";
  ASSERT_TRUE(sys::WriteNewFile(at + "FOUND.CSV", "mine"));
  const std::optional<std::string> first = WriteHitsList(at, TwoTapes());
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, at + "FOUND1.CSV");
  const std::optional<std::string> second = WriteHitsList(at, TwoTapes());
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, at + "FOUND2.CSV");
  EXPECT_EQ(sys::ReadSharedFile(at + "FOUND.CSV"), "mine");
  // This system's text files: the OEM text unchanged on Windows, UTF-8 here.
  const std::optional<std::string> written = sys::ReadSharedFile(*first);
  ASSERT_TRUE(written);
#ifdef _WIN32
  EXPECT_EQ(*written, HitsCsv(TwoTapes()));
#else
  EXPECT_NE(written->find("\xD0\x9B\xD0\x95\xD0\x9D\xD0\xA2\xD0\x90,DOCS"), std::string::npos) << *written;
#endif
  EXPECT_FALSE(WriteHitsList(at + "MISSING\\", TwoTapes()));
}

TEST(SearchProgressBox, QuietAtFirstThenFourTimesASecondUntilEsc) {
  FakeHost host;
  host.texts[msg::SearchProgressTape] = "%s/%s %s";
  host.texts[msg::SearchProgressHits] = "hits %s";
  std::uint64_t now = 1000;
  bool escape = false;
  SearchProgressBox box([&now] { return now; }, [&escape] { return escape; });
  SearchProgress at;
  at.tapes = 9;
  at.tapeName = "TAPE3";
  // (time, tape) steps: nothing before half a second, then a box at most
  // every 200 ms.
  const struct {
    std::uint64_t time;
    std::size_t hits;
    std::size_t boxes;
  } steps[] = {{1000, 0, 0}, {1499, 1, 0}, {1500, 2, 1}, {1600, 3, 1}, {1699, 4, 1}, {1700, 5, 2}, {1950, 6, 3}};
  for (const auto& step : steps) {
    now = step.time;
    at.tape = 3;
    at.hits = step.hits;
    EXPECT_TRUE(box.Update(at)) << step.time;
    EXPECT_EQ(host.messages.size(), step.boxes) << step.time;
  }
  ASSERT_EQ(host.messages.size(), 3u);
  EXPECT_EQ(host.messages.back().buttons, 0);
  EXPECT_EQ(host.messages.back().items, (std::vector<std::string>{MsgText(msg::FindMenuLine), "3/9 TAPE3", "hits 6"}));
  escape = true;
  EXPECT_FALSE(box.Update(at));
}
