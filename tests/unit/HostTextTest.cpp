/*
 * Checks FormatText, which fills each %s with its argument taken literally, turns %% into %, and
 * throws FormatError when the count of placeholders and arguments differs or another conversion
 * appears; it also checks CopyToField, which cuts text to the field and ends it with a zero.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/HostText.hpp"

TEST(FormatText, FillsStringPlaceholdersInOrder) {
  struct Case {
    const char* pattern;
    std::initializer_list<std::string_view> args;
    const char* expected;
  };
  const Case cases[] = {
      {"plain", {}, "plain"},
      {"%s on %s", {"TAPE1", "\\DIR"}, "TAPE1 on \\DIR"},
      {"100%% of %s", {"x"}, "100% of x"},
      {"%s", {""}, ""},
      {"%s%s", {"a%s", "b"}, "a%sb"},  // arguments are never read as patterns
  };
  for (const Case& c : cases) EXPECT_EQ(FormatText(c.pattern, c.args), c.expected) << c.pattern;
}

TEST(FormatText, RejectsPatternsThatDoNotFitTheirArguments) {
  EXPECT_THROW(FormatText("%s and %s", {"one"}), FormatError);
  EXPECT_THROW(FormatText("%s", {"one", "two"}), FormatError);
  EXPECT_THROW(FormatText("%d", {"1"}), FormatError);
  EXPECT_THROW(FormatText("%n", {}), FormatError);
  EXPECT_THROW(FormatText("trailing %", {}), FormatError);
}

TEST(CopyToField, CutsAndTerminates) {
  char field[6];
  // Filling with 'x' first shows that the terminating zero is written rather than found already in
  // the field.
  std::memset(field, 'x', sizeof field);
  CopyToField(field, "abc");
  EXPECT_STREQ(field, "abc");
  // Six bytes hold five letters and the zero, so "abcdefgh" becomes "abcde".
  CopyToField(field, "abcdefgh");
  EXPECT_STREQ(field, "abcde");
  EXPECT_EQ(FieldText(field), "abcde");
}
