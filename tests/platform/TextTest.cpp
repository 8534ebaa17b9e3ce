// Code pages, UTF-8 and command-line splitting.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/System.hpp"

#ifdef _WIN32
#include "platform/win32/WinApi.hpp"  // windows.h without the macros that rename sys:: calls
#include <shellapi.h>
#endif

namespace {

TEST(SysCodePagesTest, UsesTheRussianPair) {
  EXPECT_EQ(sys::GetACP(), 1251u);
  EXPECT_EQ(sys::GetOEMCP(), 866u);
}

// A host that keeps the page as a setting of its own chooses it: POSIX
// takes a single-byte page iconv knows, Windows only its own.
TEST(SysCodePagesTest, AHostChoosesTheOemPage) {
  const unsigned own = sys::GetOEMCP();
#ifdef _WIN32
  const unsigned other = own == 437 ? 850 : 437;
  EXPECT_TRUE(sys::CanUseOemCodePage(own));
  EXPECT_TRUE(sys::UseOemCodePage(own));
  EXPECT_FALSE(sys::CanUseOemCodePage(other));
  EXPECT_FALSE(sys::UseOemCodePage(other));
  EXPECT_EQ(sys::GetOEMCP(), own);
#else
  for (unsigned refused : {0u, 65001u, 932u, 54936u, 12345u, 99999u}) {
    EXPECT_FALSE(sys::CanUseOemCodePage(refused)) << refused;
    EXPECT_FALSE(sys::UseOemCodePage(refused)) << refused;
    EXPECT_EQ(sys::GetOEMCP(), own) << refused;
  }
  ASSERT_TRUE(sys::CanUseOemCodePage(437));
  ASSERT_TRUE(sys::UseOemCodePage(437));
  EXPECT_EQ(sys::GetOEMCP(), 437u);
  // The ANSI page follows the OEM page's language: 1252 for 437.
  EXPECT_EQ(sys::GetACP(), 1252u);
  EXPECT_EQ(sys::CharToOem("\xC0"), "?");     // an A with grave, which CP437 lacks
  EXPECT_EQ(sys::OemToChar("\x80"), "\xC7");  // a C with cedilla in both
  ASSERT_TRUE(sys::UseOemCodePage(own));
  EXPECT_EQ(sys::GetACP(), 1251u);
  EXPECT_EQ(sys::CharToOem("\xC0"), "\x80");
#endif
}

// For a host that speaks UTF-8: a single-byte page's text whole, nothing
// for a page or a byte that is not known.
TEST(SysCodePagesTest, GivesASingleBytePageInUtf8) {
  const struct {
    unsigned page;
    std::string text;
    std::optional<std::string> utf8;
  } cases[] = {
      {866, "\x80\xA0\xF0 Tape 1", "\xD0\x90\xD0\xB0\xD0\x81 Tape 1"},  // А а Ё
      {866, "\xFC\xFF", "\xE2\x84\x96\xC2\xA0"},                        // numero, no-break space
      {1251, "\xC0\xB9", "\xD0\x90\xE2\x84\x96"},                       // А, numero
      {437, "\x80", "\xC3\x87"},                                        // C with cedilla
      {866, "", ""},
      {12345, "\x80", std::nullopt},  // no such page
#ifndef _WIN32
      {1251, "A\x98", std::nullopt},  // a byte the page leaves undefined
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(sys::CodePageToUtf8(c.page, c.text), c.utf8) << c.page << " " << c.text;
}

TEST(SysCodePagesTest, ConvertsBetweenOemAndAnsi) {
  const struct {
    std::string oem;
    std::string ansi;
  } cases[] = {
      {"\x80\x8F\x9F", "\xC0\xCF\xDF"},                          // capital letters
      {"\xA0\xAF\xE0\xEF", "\xE0\xEF\xF0\xFF"},                  // small letters, both halves
      {"\xF0\xF1", "\xA8\xB8"},                                  // yo
      {"\xF2\xF3\xF4\xF5\xF6\xF7", "\xAA\xBA\xAF\xBF\xA1\xA2"},  // Ukrainian and Belarusian letters
      {"\xF8\xFA\xFC\xFF", "\xB0\xB7\xB9\xA0"},                  // degree, middle dot, numero, no-break space
      {"Tape 01: A-Z, a-z ~!", "Tape 01: A-Z, a-z ~!"},
      {std::string("a\0b\x01\x1F", 5), std::string("a\0b\x01\x1F", 5)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sys::OemToChar(c.oem), c.ansi) << c.ansi;
    EXPECT_EQ(sys::CharToOem(c.ansi), c.oem) << c.ansi;
  }
}

// A character the other page lacks becomes Windows' look-alike, else '?'.
TEST(SysCodePagesTest, ReplacesWhatTheOtherPageLacks) {
  EXPECT_EQ(sys::OemToChar("\xC9\xCD\xBB\xB3\xC0\xC4\xD9\xB0\xF9\xFB\xFE"), "\xE3=\xAC\xA6L--\x2D\x95v\xA6");
  EXPECT_EQ(sys::CharToOem("\x85\x96\x97\xAB\xBB\x93\x94\xA9\xAE\x99\xA7"), ":--<>\"\"cRT\x15");
  EXPECT_EQ(sys::CharToOem("\x80\x88\x98"), "???");  // Dje, euro, and a byte 1251 leaves undefined
}

TEST(SysCodePagesTest, ConvertsLongTextsWhole) {
  std::string ansi;
  while (ansi.size() < 100000) ansi += "Kassette \xCA\xE0\xF1\xF1\xE5\xF2\xE0 \xB8\xA8 ";
  const std::string oem = sys::CharToOem(ansi);
  EXPECT_EQ(oem.size(), ansi.size());
  EXPECT_EQ(sys::OemToChar(oem), ansi);
}

TEST(SysCodePagesTest, UpperCasesNationalLetters) {
  std::string lower, upper;
  for (int c = 0xE0; c <= 0xFF; ++c) {
    lower += static_cast<char>(c);
    upper += static_cast<char>(c - 0x20);
  }
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {lower, upper},
      {upper, upper},
      {"\xB8\xA8", "\xA8\xA8"},  // yo
      {"abc xyz ABC", "ABC XYZ ABC"},
      {"0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", "0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"},
      {std::string("a\0b", 3), std::string("A\0B", 3)},  // the whole length, past a zero byte
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    sys::CharUpperBuff(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

// UTF-8 as names and texts from a UTF-8 system are read: one sequence per
// character, so no other bytes can pass for a name's letter ('/' included).
TEST(SysDecodeUtf8Test, TakesWellFormedSequencesOnly) {
  const struct {
    std::string_view text;
    std::size_t at;
    std::optional<char32_t> code;  // nullopt: refused
    std::size_t length;
  } cases[] = {
      {"A", 0, U'A', 1},
      {"\xD0\x96-", 0, U'\u0416', 2},      // a Cyrillic letter, bytes after it left alone
      {"a\xE2\x82\xAC", 1, U'\u20AC', 3},  // the euro sign inside a text
      {"\xC2\x80", 0, U'\u0080', 2},       // the smallest of each length
      {"\xE0\xA0\x80", 0, U'\u0800', 3},
      {"\xF0\x90\x80\x80", 0, U'\U00010000', 4},
      {"\xDF\xBF", 0, U'\u07FF', 2},  // the largest of each length
      {"\xEF\xBF\xBF", 0, U'\uFFFF', 3},
      {"\xF4\x8F\xBF\xBF", 0, U'\U0010FFFF', 4},
      {"\xED\x9F\xBF", 0, U'\uD7FF', 3},  // around the surrogates
      {"\xEE\x80\x80", 0, U'\uE000', 3},
      // Overlong forms.
      {"\xC0\xAF", 0, std::nullopt, 0},  // '/'
      {"\xC1\xBF", 0, std::nullopt, 0},
      {"\xE0\x80\xAF", 0, std::nullopt, 0},  // '/' in three bytes
      {"\xE0\x90\x81", 0, std::nullopt, 0},  // a Cyrillic letter in three bytes
      {"\xE0\x9F\xBF", 0, std::nullopt, 0},
      {"\xF0\x8F\xBF\xBF", 0, std::nullopt, 0},
      // Surrogates, and past the last character.
      {"\xED\xA0\x80", 0, std::nullopt, 0},
      {"\xED\xBF\xBF", 0, std::nullopt, 0},
      {"\xF4\x90\x80\x80", 0, std::nullopt, 0},
      {"\xF5\x80\x80\x80", 0, std::nullopt, 0},
      // Cut short, stray and broken.
      {"\xD0", 0, std::nullopt, 0},
      {"\xE2\x82", 0, std::nullopt, 0},
      {"\xF0\x90\x80", 0, std::nullopt, 0},
      {"a\xE2\x82\xAC", 2, std::nullopt, 0},  // inside a character
      {"\x80", 0, std::nullopt, 0},
      {"\xD0\x41", 0, std::nullopt, 0},  // a letter where the sequence goes on
      {"\xE2\x82\x41", 0, std::nullopt, 0},
      {"\xFF", 0, std::nullopt, 0},
      {"A", 1, std::nullopt, 0},  // past the end
  };
  for (const auto& c : cases) {
    const std::optional<sys::Utf8Char> decoded = sys::DecodeUtf8(c.text, c.at);
    SCOPED_TRACE(testing::Message() << testing::PrintToString(std::string(c.text)) << " at " << c.at);
    EXPECT_EQ(decoded.has_value(), c.code.has_value());
    if (!decoded || !c.code) continue;
    EXPECT_EQ(static_cast<std::uint32_t>(decoded->code), static_cast<std::uint32_t>(*c.code));
    EXPECT_EQ(decoded->length, c.length);
  }
}

// ---- Command lines ----------------------------------------------------------

struct SplitCase {
  const char* line;
  std::vector<std::string> args;
};

const SplitCase kSplitCases[] = {
    {"prog", {"prog"}},
    {"prog  a\t b ", {"prog", "a", "b"}},
    {"\"C:\\Program Files\\x.exe\" a", {"C:\\Program Files\\x.exe", "a"}},
    {"\"open program", {"open program"}},
    {"dir\\prog\\ x", {"dir\\prog\\", "x"}},  // the program name takes backslashes as they are
    {"\"p\"x y", {"p", "x", "y"}},
    {"p \"a b\" c", {"p", "a b", "c"}},
    {"p a\\\\b", {"p", "a\\\\b"}},        // backslashes before no quote stay
    {"p a\\\"b", {"p", "a\"b"}},          // an odd count escapes the quote
    {"p a\\\\\"b c\"", {"p", "a\\b c"}},  // an even count halves, the quote opens
    {"p \"\"", {"p", ""}},
    {"p \"a\"\"b\"", {"p", "a\"b"}},
    {"p \"open argument", {"p", "open argument"}},
    {"p \"\"\"", {"p", "\""}},  // inside quotes the third quote of a run is literal
};

TEST(SysSplitCommandLineTest, FollowsTheWindowsRules) {
  EXPECT_TRUE(sys::SplitCommandLine("").empty());
  for (const auto& c : kSplitCases) EXPECT_EQ(sys::SplitCommandLine(c.line), c.args) << c.line;
}

#ifdef _WIN32
// The expectations above are what the system itself answers.
TEST(SysSplitCommandLineTest, AgreesWithCommandLineToArgvW) {
  for (const auto& c : kSplitCases) {
    const std::string line = c.line;
    std::wstring wide(line.begin(), line.end());
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(wide.c_str(), &count);
    ASSERT_NE(argv, nullptr);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) {
      std::wstring arg = argv[i];
      args.emplace_back(arg.begin(), arg.end());
    }
    ::LocalFree(argv);
    EXPECT_EQ(args, c.args) << c.line;
  }
}
#endif

}  // namespace
