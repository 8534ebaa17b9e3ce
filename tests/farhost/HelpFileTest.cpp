// The help file reader of interactive farhost: topics, headers, highlights,
// links and doubled marks, texts converted from the OEM code page.
#include "farhost/interactive/HelpFile.hpp"

#include <gtest/gtest.h>

namespace farhost::tui {
namespace {

// A line as "text|kind|topic" spans joined by " / " (P plain, H highlight, L link).
std::string Spans(const HelpLine& line) {
  std::string out;
  for (const auto& span : line) {
    if (!out.empty()) out += " / ";
    char kind = span.kind == HelpSpan::Kind::Plain ? 'P' : span.kind == HelpSpan::Kind::Highlight ? 'H' : 'L';
    out += span.text + "|" + kind + (span.topic.empty() ? "" : "|" + span.topic);
  }
  return out;
}

TEST(HelpFile, LineMarks) {
  struct Case {
    const char* line;
    const char* spans;
  } cases[] = {
      {" plain text", " plain text|P"},
      {" #F2# places", " |P / F2|H /  places|P"},
      {" see ~the request~@PlaceRequest@.", " see |P / the request|L|PlaceRequest / .|P"},
      {" ##, ~~ and @@ stay", " #, ~ and @ stay|P"},
      {" #bold ~link~@T@ still#", " |P / bold |H / link|L|T /  still|H"},
      {" a lone ~ is text", " a lone ~ is text|P"},
      {"\x8F\xE0\xA8\xA2\xA5\xE2", "Привет|P"},  // CP866
  };
  for (const auto& c : cases) EXPECT_EQ(Spans(ParseHelpLine(c.line)), c.spans) << c.line;
}

TEST(HelpFile, TopicsTitlesAndLanguage) {
  auto file = HelpFile::Parse(
      ".Language=English,English\r\n.PluginContents=Murvek\r\n\r\n@Contents\r\n$ #Murvek tapes#\r\n"
      " First line\r\n ~Go~@Other@\r\n\r\n\r\n@Other\r\n$ #Other topic#\r\n text\r\n");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Language(), "English");
  const HelpTopic* contents = file->Topic("Contents");
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->title, "Murvek tapes");
  ASSERT_EQ(contents->lines.size(), 2u);  // trailing blank lines dropped
  EXPECT_EQ(Spans(contents->lines[1]), " |P / Go|L|Other");
  ASSERT_TRUE(file->Topic("Other"));
  EXPECT_EQ(file->Topic("Other")->title, "Other topic");
  EXPECT_EQ(file->Topic("Missing"), nullptr);
  EXPECT_FALSE(HelpFile::Parse(".Language=English,English\r\nno topics\r\n"));
}

}  // namespace
}  // namespace farhost::tui
