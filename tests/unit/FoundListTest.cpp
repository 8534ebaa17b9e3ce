// The bounds of a search as typed, the list of hits as a CSV file, the
// progress box.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "common/ScreenPath.hpp"
#include "host/HostText.hpp"
#include "lang/Msg.hpp"
#include "levels/dialogs/FindDialog.hpp"
#include "library/search/HitsList.hpp"
#include "library/search/SearchBounds.hpp"
#include "platform/System.hpp"
#include "tests/support/CatalogueFiles.hpp"
#include "tests/support/OemCodePage.hpp"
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

// A host whose interface speaks English: the list's column names.
class EnglishHost : public FakeHost {
 public:
  EnglishHost() {
    texts = {{msg::HitsColumnTape, "Tape"}, {msg::HitsColumnFolder, "Folder"},
             {msg::HitsColumnName, "Name"}, {msg::HitsColumnSize, "Size"},
             {msg::HitsColumnDate, "Date"}, {msg::HitsColumnDescription, "Description"}};
  }
};

// Paths shown with '/' while it lives, as far2l shows them.
class SlashedPaths {
 public:
  SlashedPaths() { ShowPathsWithSlashes(true); }
  ~SlashedPaths() { ShowPathsWithSlashes(false); }
  SlashedPaths(const SlashedPaths&) = delete;
  SlashedPaths& operator=(const SlashedPaths&) = delete;
};

// The find dialog's edit lines in their order: the words, the sizes from
// and to, the dates from and to.
std::vector<int> EditLines(const FarDialogItem* items, int count) {
  std::vector<int> edits;
  for (int i = 0; i < count; ++i) {
    if (items[i].Type == DI_EDIT) edits.push_back(i);
  }
  return edits;
}

// Types into the dialog's edit lines (index: text) and closes it with its
// first button.
std::function<int(FarDialogItem*, int)> TypeAndFind(std::vector<std::pair<int, std::string>> typed) {
  return [typed](FarDialogItem* items, int count) {
    const std::vector<int> edits = EditLines(items, count);
    for (const auto& [line, text] : typed) CopyToField(items[edits.at(static_cast<std::size_t>(line))].Data, text);
    for (int i = 0; i < count; ++i) {
      if (items[i].Type == DI_BUTTON) return i;
    }
    return -1;
  };
}

// The list of one hit whose tape, folder and description are all the field.
std::string CsvOfField(const std::string& field) {
  SearchHits hits;
  hits.tapes = {field};
  hits.Add(0, hits.AddFolder(field), EntryOf("A       TXT", 7, DosDate(1999, 12, 31)), field);
  return HitsCsv(hits);
}

// What that list holds with the field written so.
std::string CsvWithField(const std::string& w) {
  return "Tape,Folder,Name,Size,Date,Description\r\n" + w + "," + w + ",A.TXT,7,1999-12-31," + w + "\r\n";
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
      // As people type them: one-digit days and months, two-digit years
      // (80 to 99: 1980 to 1999; 00 to 79: 2000 to 2079), year first with '-'.
      {"2004-03-14", true, DosDate(2004, 3, 14)},
      {"1.3.2004", true, DosDate(2004, 3, 1)},
      {"1.7.2003", true, DosDate(2003, 7, 1)},
      {"01.07.03", true, DosDate(2003, 7, 1)},
      {"1.7.03", true, DosDate(2003, 7, 1)},
      {"31.12.79", true, DosDate(2079, 12, 31)},
      {"01.01.80", true, DosDate(1980, 1, 1)},
      {"31.12.99", true, DosDate(1999, 12, 31)},
      {"29.02.04", true, DosDate(2004, 2, 29)},
      {"29.02.01", false, std::nullopt},
      {"2107-12-31", true, DosDate(2107, 12, 31)},
      {"2003-7-1", true, DosDate(2003, 7, 1)},
      {"1979-12-31", false, std::nullopt},
      {"2004-02-30", false, std::nullopt},
      {"03-07-01", false, std::nullopt},
      {"2003-07", false, std::nullopt},
      {"1.7", false, std::nullopt},
      {"1.7.203", false, std::nullopt},
      {"1.7.20030", false, std::nullopt},
      {"001.07.2003", false, std::nullopt},
      {"1..2003", false, std::nullopt},
      {".7.2003", false, std::nullopt},
      {"1.7.2003.", false, std::nullopt},
      {"1.7-2003", false, std::nullopt},
      {"2003/07/01", false, std::nullopt},
      {"1. 7.2003", false, std::nullopt},
      {"+1.7.2003", false, std::nullopt},
  };
  for (const auto& c : dates) {
    const ParsedBound<std::uint16_t> parsed = ParseDateBound(c.text);
    EXPECT_EQ(parsed.valid, c.valid) << c.text;
    EXPECT_EQ(parsed.bound, c.date) << c.text;
  }
}

TEST(HitsList, CsvFieldsQuotedWhereNeeded) {
  const EnglishHost host;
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
  const EnglishHost host;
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
    EXPECT_EQ(CsvOfField(c.field), CsvWithField(c.written)) << c.field;
  }
}

TEST(HitsList, WrittenBesideOtherFilesNeverOverThem) {
  const EnglishHost host;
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

// The list as the user's screen shows things: the column names in the
// interface's language, the folders as the host writes paths.
TEST(HitsList, HeaderInTheInterfaceLanguageFoldersAsTheHostWritesThem) {
  FakeHost host;
  // Лента, Папка, Имя, Размер, Дата, Описание in CP866.
  host.texts = {
      {msg::HitsColumnTape, "\x8B\xA5\xAD\xE2\xA0"}, {msg::HitsColumnFolder, "\x8F\xA0\xAF\xAA\xA0"},
      {msg::HitsColumnName, "\x88\xAC\xEF"},         {msg::HitsColumnSize, "\x90\xA0\xA7\xAC\xA5\xE0"},
      {msg::HitsColumnDate, "\x84\xA0\xE2\xA0"},     {msg::HitsColumnDescription, "\x8E\xAF\xA8\xE1\xA0\xAD\xA8\xA5"}};
  const SlashedPaths slashes;
  CatalogueFiles folder;
  const std::optional<std::string> path = WriteHitsList(folder.Folder() + "\\", TwoTapes());
  ASSERT_TRUE(path);
  const std::optional<std::string> written = sys::ReadSharedFile(*path);
  ASSERT_TRUE(written);
  const std::string header =
      "\x8B\xA5\xAD\xE2\xA0,\x8F\xA0\xAF\xAA\xA0,\x88\xAC\xEF,\x90\xA0\xA7\xAC\xA5\xE0,\x84\xA0\xE2\xA0,"
      "\x8E\xAF\xA8\xE1\xA0\xAD\xA8\xA5\r\n";
  EXPECT_TRUE(written->starts_with(sys::OemToTextFile(header))) << *written;
  EXPECT_NE(written->find(",DOCS/OLD,LETTERS,"), std::string::npos) << *written;
  EXPECT_EQ(written->find('\\'), std::string::npos) << *written;
}

// A field that a spreadsheet would take for a formula is written so it
// shows as text: in quotes, after a single quote.
TEST(HitsList, FieldsThatLookLikeFormulasStayText) {
  const EnglishHost host;
  const struct {
    const char* field;
    const char* written;
  } cases[] = {
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1", "\"'+1\""},
      {"-1", "\"'-1\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"\tx", "\"'\tx\""},
      {"\rx", "\"'\rx\""},
      {"a=b", "a=b"},
      {"1-2", "1-2"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CsvOfField(c.field), CsvWithField(c.written)) << c.field;
  }
  // A name too: "-A.TXT".
  SearchHits hits;
  hits.tapes = {"T"};
  hits.Add(0, hits.AddFolder(""), EntryOf("-A      TXT", 7, 0), "");
  EXPECT_EQ(HitsCsv(hits), "Tape,Folder,Name,Size,Date,Description\r\nT,,\"'-A.TXT\",7,,\r\n");
}

#ifndef _WIN32
// A byte the code page leaves undefined is marked where it stands; every
// other field stays UTF-8.
TEST(HitsList, AByteThePageLacksSpoilsNoOtherField) {
  const EnglishHost host;
  const OemCodePage page(1251);
  ASSERT_TRUE(page.Taken());
  SearchHits hits;
  hits.tapes = {"\xCB\xC5\xCD\xD2\xC0"};                                          // ЛЕНТА in CP1251
  hits.Add(0, hits.AddFolder(""), EntryOf("A       TXT", 7, 0), "\xEE\x98\xEA");  // о, undefined, к
  CatalogueFiles folder;
  const std::optional<std::string> path = WriteHitsList(folder.Folder() + "\\", hits);
  ASSERT_TRUE(path);
  EXPECT_EQ(sys::ReadSharedFile(*path),
            "Tape,Folder,Name,Size,Date,Description\r\n"
            "\xD0\x9B\xD0\x95\xD0\x9D\xD0\xA2\xD0\x90,,A.TXT,7,,"
            "\xD0\xBE\xEF\xBF\xBD\xD0\xBA\r\n");
}
#endif

// A value that is not understood is named, and the dialog comes back with
// what was typed and the cursor on that value.
TEST(FindDialog, ABadValueBringsTheDialogBackAtIt) {
  for (int bad = 1; bad <= 4; ++bad) {
    FakeHost host;
    host.dialogAnswers.push_back(TypeAndFind({{0, "report"}, {bad, "1.13.2003"}}));  // a size for none, a day for none
    FindRequest request;
    EXPECT_FALSE(AskFind(request, false)) << bad;  // the second dialog is left with Esc
    ASSERT_EQ(host.messages.size(), 1u) << bad;
    EXPECT_NE(host.messages[0].Body().find("1.13.2003"), std::string::npos) << bad;
    ASSERT_EQ(host.dialogs.size(), 2u) << bad;
    const std::vector<FarDialogItem>& again = host.dialogs[1].items;
    const std::vector<int> edits = EditLines(again.data(), static_cast<int>(again.size()));
    ASSERT_EQ(edits.size(), 5u);
    for (int line = 0; line < 5; ++line) {
      EXPECT_EQ(again[static_cast<std::size_t>(edits[line])].Focus != 0, line == bad) << bad << " " << line;
    }
    EXPECT_STREQ(again[static_cast<std::size_t>(edits[0])].Data, "report");
    EXPECT_STREQ(again[static_cast<std::size_t>(edits[bad])].Data, "1.13.2003");
  }
}

// More words than the search looks for are refused with a message that
// says how many it takes; the dialog comes back on the words.
TEST(FindDialog, MoreThanSixtyFourWordsAreRefused) {
  FakeHost host;
  host.texts[msg::FindTooManyWords] = "%s words; at most %s";
  std::string words;
  for (int i = 1; i <= 65; ++i) words += "w" + std::to_string(i) + " ";
  host.dialogAnswers.push_back(TypeAndFind({{0, words}}));
  FindRequest request;
  EXPECT_FALSE(AskFind(request, false));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].flags & FMSG_WARNING, unsigned{FMSG_WARNING});
  EXPECT_EQ(host.messages[0].Body(), "65 words; at most 64");
  ASSERT_EQ(host.dialogs.size(), 2u);
  const std::vector<FarDialogItem>& again = host.dialogs[1].items;
  const std::vector<int> edits = EditLines(again.data(), static_cast<int>(again.size()));
  EXPECT_NE(again[static_cast<std::size_t>(edits[0])].Focus, 0);
  EXPECT_EQ(FieldText(again[static_cast<std::size_t>(edits[0])].Data), words);
}

// "ё as е" is a choice of the dialog, on unless the user turned it off.
TEST(FindDialog, YoAsYeIsOnUntilTurnedOff) {
  FakeHost host;
  auto yo = [](const FarDialogItem* items, int count) {
    for (int i = 0; i < count; ++i) {
      if (items[i].Type == DI_CHECKBOX && FieldText(items[i].Data) == MsgText(msg::FindYoAsYe)) return i;
    }
    return -1;
  };
  host.dialogAnswers.push_back([&](FarDialogItem* items, int count) {
    const int at = yo(items, count);
    EXPECT_GE(at, 0);
    if (at >= 0) {
      EXPECT_EQ(items[at].Selected, 1);
      items[at].Selected = 0;
    }
    return TypeAndFind({{0, "report"}})(items, count);
  });
  FindRequest request;
  ASSERT_TRUE(AskFind(request, false));
  EXPECT_FALSE(request.query.yoAsYe);
  host.dialogAnswers.push_back([&](FarDialogItem* items, int count) {
    const int at = yo(items, count);
    EXPECT_GE(at, 0);
    if (at >= 0) {
      EXPECT_EQ(items[at].Selected, 0);  // as the request holds it
    }
    return -1;
  });
  EXPECT_FALSE(AskFind(request, false));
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
