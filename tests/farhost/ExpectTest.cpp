/*
 * Tests how farhost checks scenario expectations against transcript events. ValueMatches compares
 * one JSON value with the text of a condition under an operator. Check scans a list of parsed
 * events from a cursor index and reports whether an expectation holds, which event indices
 * matched, and a message when it fails. The Events and Expectation helpers build those inputs from
 * JSON lines and scenario text.
 */
#include <gtest/gtest.h>

#include "farhost/Expect.hpp"

namespace {

using namespace farhost;

// Numbers match text by value, not by spelling: -1 matches "true", 0 matches "false" and "-0", and
// 16 matches "0x10" but not "16.0". A boolean true does not match "1". Contains on a string is
// case-sensitive. An array equals its compact JSON text, and Contains finds an element's text.
TEST(FarhostExpect, ValuesMatchTheirTextByKind) {
  struct Case {
    json::Value value;
    Condition::Op op;
    const char* expected;
    bool matches;
  } cases[] = {
      {json::Value(-1), Condition::Equal, "-1", true},
      {json::Value(-1), Condition::Equal, "true", true},
      {json::Value(0), Condition::Equal, "false", true},
      {json::Value(0), Condition::Equal, "true", false},
      {json::Value(16), Condition::Equal, "0x10", true},
      {json::Value(16), Condition::Equal, "16.0", false},
      {json::Value(0), Condition::Equal, "-0", true},
      {json::Value(std::uint64_t{4294967295u}), Condition::Equal, "0xFFFFFFFF", true},
      {json::Value(1), Condition::NotEqual, "0", true},
      {json::Value(true), Condition::Equal, "true", true},
      {json::Value(true), Condition::Equal, "1", false},
      {json::Value(nullptr), Condition::Equal, "null", true},
      {json::Value(nullptr), Condition::Equal, "", false},
      {json::Value(""), Condition::Equal, "", true},
      {json::Value("null"), Condition::Equal, "null", true},
      {json::Value("E:\\"), Condition::Equal, "E:\\", true},
      {json::Value("AVCOMSTR.LOG"), Condition::Contains, "STR.L", true},
      {json::Value("AVCOMSTR.LOG"), Condition::Contains, "str", false},
      {json::Value(json::Array{1, 2}), Condition::Equal, "[1,2]", true},
      {json::Value(json::Array{"a b"}), Condition::Contains, "a b", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ValueMatches(c.value, c.op, c.expected), c.matches) << json::Serialize(c.value) << " vs " << c.expected;
}

// The parse result is dereferenced without a check, so every line passed in must be valid JSON.
std::vector<json::Value> Events(std::initializer_list<const char*> lines) {
  std::vector<json::Value> events;
  for (const char* line : lines) events.push_back(*json::Parse(line));
  return events;
}

// Takes the first command of the parsed text with no variables and no error output; the text must
// parse, and its first command must be an expect, or std::get throws.
ExpectCmd Expectation(const char* text) {
  auto commands = ParseScenario(text, {}, nullptr);
  return std::get<ExpectCmd>(commands->front().body);
}

TEST(FarhostExpect, ChecksTheEventsFromTheCursorOn) {
  auto events = Events({
      R"({"seq":1,"event":"Viewer","FileName":"A.LOG","exists":false})",
      R"({"seq":2,"event":"GetMsg","MsgId":4})",
      R"({"seq":3,"event":"Viewer","FileName":"B.RPT","exists":true})",
  });
  // From cursor 0 the first Viewer event has exists false, so the match is index 2, the B.RPT
  // event; matches holds indices into events.
  auto next = Check(events, 0, Expectation("expect Viewer exists=true"));
  EXPECT_TRUE(next.passed);
  EXPECT_EQ(next.matches, std::vector<std::size_t>{2});

  // No Viewer has both: A.LOG fails FileName~RPT and B.RPT fails exists=false. The message numbers
  // events as their seq does, so "event 1" is the A.LOG one.
  auto missed = Check(events, 0, Expectation("expect Viewer FileName~RPT exists=false"));
  EXPECT_FALSE(missed.passed);
  // The message points at the nearest event of that name.
  EXPECT_NE(missed.message.find("event 1: FileName is \"A.LOG\""), std::string::npos) << missed.message;

  // Cursor 1 skips index 0, which holds the only A.LOG event.
  EXPECT_FALSE(Check(events, 1, Expectation("expect Viewer FileName=A.LOG")).passed);
  EXPECT_TRUE(Check(events, 0, Expectation("expect * MsgId=4")).passed);
  // A field the event does not carry this time differs from any value.
  EXPECT_TRUE(Check(events, 0, Expectation("expect Viewer Title!=x")).passed);
  EXPECT_FALSE(Check(events, 0, Expectation("expect Viewer Title=x")).passed);

  // From cursor 0 both Viewer events count; from cursor 1 only index 2 is left, so the message
  // reports "1 times".
  EXPECT_TRUE(Check(events, 0, Expectation("expect count=2 Viewer")).passed);
  auto count = Check(events, 1, Expectation("expect count=2 Viewer"));
  EXPECT_FALSE(count.passed);
  EXPECT_NE(count.message.find("1 times"), std::string::npos);

  EXPECT_TRUE(Check(events, 0, Expectation("expect no Dialog")).passed);
  // "no" fails as soon as one event matches, and the message quotes that event, here the B.RPT
  // one.
  auto none = Check(events, 0, Expectation("expect no Viewer exists=true"));
  EXPECT_FALSE(none.passed);
  EXPECT_NE(none.message.find("B.RPT"), std::string::npos);
}

}  // namespace
