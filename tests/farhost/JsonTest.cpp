/*
 * Checks the JSON module through its public calls only. An object built with Set is serialized to
 * a single line and parsed back to an equal Value, escapes and surrogate pairs are decoded, broken
 * text is refused with an error naming the offset, and dotted field paths are resolved by Lookup.
 */
#include <gtest/gtest.h>

#include "farhost/Json.hpp"

namespace {

using json::Value;

TEST(FarhostJson, WritesOneLineThatReadsBackTheSame) {
  json::Object inner;
  inner.Set("text", "quote \" backslash \\ tab\t newline\n bell\x07 del\x7F Юникод");
  inner.Set("null", nullptr);
  json::Object o;
  o.Set("seq", 1);
  o.Set("negative", -5);
  // The largest 64-bit value must come back as exact digit text, which NumberText checks below; a
  // double could not hold 18446744073709551615 exactly.
  o.Set("big", static_cast<std::uint64_t>(18446744073709551615ull));
  o.Set("flag", true);
  o.Set("list", json::Array{1, "two", json::Array{}, json::Object{}});
  o.Set("inner", inner);
  std::string line = json::Serialize(o);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_NE(line.find(R"(\u0007)"), std::string::npos);
  EXPECT_NE(line.find(R"(\u007f)"), std::string::npos);
  auto back = json::Parse(line);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, Value(o));
  // Members keep their order.
  EXPECT_EQ(back->AsObject().Members().front().first, "seq");
  EXPECT_EQ(back->Find("big")->NumberText(), "18446744073709551615");
}

TEST(FarhostJson, SettingAMemberAgainReplacesItInPlace) {
  json::Object o;
  // Set returns the object, so calls chain; the second "a" keeps its first place, giving a then b,
  // with the new value 3.
  o.Set("a", 1).Set("b", 2).Set("a", 3);
  EXPECT_EQ(json::Serialize(o), R"({"a":3,"b":2})");
}

TEST(FarhostJson, ReadsEscapesAndSurrogatePairs) {
  auto v = json::Parse(R"(["\u0416\ud83d\ude00\/\b\f", -0, 12])");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->AsArray()[0].AsString(), "Ж\xF0\x9F\x98\x80/\b\f");
  EXPECT_EQ(v->AsArray()[2], Value(12));
}

TEST(FarhostJson, RefusesBrokenTextWithTheOffset) {
  for (const char* bad :
       {"", "{", "[1,]", R"({"a" 1})", R"("abc)", "1.5", "tru", "[1] 2", "\"a\nb\"", R"("\ud800\u0041")", R"("\q")"}) {
    std::string error;
    EXPECT_FALSE(json::Parse(bad, &error)) << bad;
    EXPECT_NE(error.find("offset"), std::string::npos) << bad;
  }
  // A thousand nested openings must be refused; this case also calls Parse without an error
  // string.
  std::string deep(1000, '[');
  EXPECT_FALSE(json::Parse(deep));
}

TEST(FarhostJson, LooksUpFieldPaths) {
  auto event = json::Parse(R"({"Items":[{"Data":"a"},{"Data":"bc"}],"n":null,"o":{"k":true}})");
  ASSERT_TRUE(event);
  // # gives the length of an array, string or object, and a negative index counts from the end, so
  // -1 picks the second of two items while -3 is out of range; # on null, a step past a scalar and
  // an empty last step find nothing.
  struct Case {
    const char* path;
    const char* expected;  // JSON of the result, or nullptr when nothing
  } cases[] = {
      {"Items.1.Data", R"("bc")"},
      {"Items.-1.Data", R"("bc")"},
      {"Items.#", "2"},
      {"Items.1.Data.#", "2"},
      {"o.#", "1"},
      {"n", "null"},
      {"o.k", "true"},
      {"Items.2", nullptr},
      {"Items.-3", nullptr},
      {"Items.x", nullptr},
      {"n.#", nullptr},
      {"missing", nullptr},
      {"o.k.deeper", nullptr},
      {"Items.", nullptr},
  };
  for (const auto& c : cases) {
    auto found = json::Lookup(*event, c.path);
    if (!c.expected) {
      EXPECT_FALSE(found) << c.path;
    } else {
      ASSERT_TRUE(found) << c.path;
      EXPECT_EQ(json::Serialize(*found), c.expected) << c.path;
    }
  }
}

}  // namespace
