/*
 * Exercises lngfile::ParseLanguageFile and LoadLanguageFile with tables of cases. Each GoodCase
 * input must parse to exactly the listed entries, in order. Each BadCase input must fail with an
 * error text that begins with the given line prefix. The lambda passed to INSTANTIATE_TEST_SUITE_P
 * turns each case's name into its gtest name, so names must be unique identifiers. Further tests
 * check the header's language and description fields. They also check that every prefix of the
 * shipped Russian file either fails or yields a prefix of the full file's entries, and that
 * loading a missing file names the path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lang/LanguageFile.hpp"
#include "tests/lang/LangTestFiles.hpp"

namespace {

using lngfile::ParseLanguageFile;

// One input the parser must accept, and the texts it must produce, in file order.
struct GoodCase {
  const char* name;
  std::string input;
  std::vector<std::string> entries;
};

class ParsesTo : public testing::TestWithParam<GoodCase> {};

// ASSERT_TRUE ends the test on a failed parse, so the entries are only read from a real result,
// and the parser's own error text is printed.
TEST_P(ParsesTo, Entries) {
  std::string error;
  auto parsed = ParseLanguageFile(GetParam().input, &error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->entries, GetParam().entries);
}

const std::string kHead = ".Language=English,English\r\n";

INSTANTIATE_TEST_SUITE_P(
    LanguageFile, ParsesTo,
    testing::Values(GoodCase{"HeaderOnly", ".Language=English,English", {}},
                    GoodCase{"CommentsAndBlankLines",
                             "// before the header\r\n\r\n" + kHead + "// 0\r\n\"a\"\r\n   \r\n\t// 1\r\n\"b\"\r\n",
                             {"a", "b"}},
                    GoodCase{"BareLfAndNoFinalLineEnd", ".Language=English,English\n\"a\"\n\"b\"", {"a", "b"}},
                    GoodCase{"ByteOrderMark", "\xEF\xBB\xBF" + kHead + "\"a\"\r\n", {"a"}},
                    GoodCase{"EmptyEntry", kHead + "\"\"\r\n", {""}},
                    GoodCase{"BlanksAroundQuotedText", kHead + "  \"  a  \"  \t\r\n", {"  a  "}},
                    GoodCase{"Escapes", kHead + R"("say \"hi\" \\ there")" + "\r\n", {R"(say "hi" \ there)"}},
                    GoodCase{"LoneBackslashesStay",
                             kHead + R"("C:\DIR\"  )" + "\r\n" + R"("\%s\n")" + "\n",
                             {R"(C:\DIR\)", R"(\%s\n)"}},
                    GoodCase{"InnerQuoteStays", kHead + R"("a"b")" + "\n", {R"(a"b)"}},
                    GoodCase{"UnquotedLinesOnlyLabelEntries",
                             kHead + "MOk\r\n\"OK\"\r\n.Options x\r\n50%\r\n\"a\"\r\n",
                             {"OK", "a"}},
                    GoodCase{"HighBytesPassThrough", kHead + "\"\x8B\xA5\xAD\xE2\xA0\"\r\n", {"\x8B\xA5\xAD\xE2\xA0"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
  const char* name;
  std::string input;
  const char* error;  // expected text of the error, line number first
};

class Refuses : public testing::TestWithParam<BadCase> {};

TEST_P(Refuses, WithLineNumber) {
  std::string error;
  EXPECT_FALSE(ParseLanguageFile(GetParam().input, &error));
  EXPECT_EQ(error.rfind(GetParam().error, 0), 0u) << error;
}

INSTANTIATE_TEST_SUITE_P(
    LanguageFile, Refuses,
    testing::Values(BadCase{"Empty", "", "line 1:"}, BadCase{"OnlyComments", "// a\r\n\r\n// b\r\n", "line 3:"},
                    BadCase{"EntryBeforeHeader", "// c\r\n\"a\"\r\n.Language=English,English\r\n", "line 2:"},
                    BadCase{"HeaderWithoutName", ".Language= ,English\r\n", "line 1:"},
                    BadCase{"SecondHeader", kHead + "\"a\"\r\n.Language=Russian,Russian\r\n", "line 3:"},
                    BadCase{"TruncatedEntry", kHead + "\"a\"\r\n\"unfinished", "line 3:"},
                    BadCase{"LoneQuote", kHead + "\"\r\n", "line 2:"},
                    BadCase{"TextAfterClosingQuote", kHead + "\"a\" b\r\n", "line 2:"},
                    BadCase{"NulByte", kHead + std::string("\"a\0b\"\r\n", 7), "line 2:"}),
    [](const auto& info) { return std::string(info.param.name); });

// The .Language keyword matches in any letter case and after leading blanks, and both fields are
// trimmed while inner blanks stay. Without a comma the description falls back to the language
// name. A null error pointer is accepted.
TEST(LanguageFile, HeaderNamesLanguageAndDescription) {
  auto parsed = ParseLanguageFile(" .LANGUAGE= Russian , Russian (x) \r\n", nullptr);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->language, "Russian");
  EXPECT_EQ(parsed->description, "Russian (x)");
  parsed = ParseLanguageFile(".Language=English", nullptr);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->description, "English");
}

// A file cut anywhere either fails or yields the entries before the cut,
// never anything else. Its first 4 KiB hold every kind of line: header,
// comments, blank lines, empty and non-ASCII entries.
TEST(LanguageFile, EveryTruncationOfARealFileIsSafe) {
  const std::string bytes = langtest::ReadBytes(langtest::LangFile("MurvekRus.lng"));
  auto full = ParseLanguageFile(bytes, nullptr);
  ASSERT_TRUE(full);
  // Cuts run up to the file size or 4096, whichever is smaller. Cut 0 is the empty input, which
  // fails as the Empty case shows.
  for (std::size_t cut = 0; cut < std::min<std::size_t>(bytes.size(), 4096); ++cut) {
    auto part = ParseLanguageFile(std::string_view(bytes).substr(0, cut), nullptr);
    if (!part) continue;
    // A successful prefix may hold fewer entries but never more, and each must equal the full
    // parse's entry at the same index. A cut inside a quoted entry therefore has to fail rather
    // than yield a shortened text.
    ASSERT_LE(part->entries.size(), full->entries.size()) << cut;
    for (std::size_t i = 0; i < part->entries.size(); ++i)
      ASSERT_EQ(part->entries[i], full->entries[i]) << "cut at " << cut << ", entry " << i;
  }
}

TEST(LanguageFile, LoadReportsAMissingFile) {
  const std::string path = langtest::LangFile("NoSuch.lng");
  std::string error;
  EXPECT_FALSE(lngfile::LoadLanguageFile(path, &error));
  // The error must contain the exact path that was tried.
  EXPECT_NE(error.find(path), std::string::npos) << error;
}

}  // namespace
