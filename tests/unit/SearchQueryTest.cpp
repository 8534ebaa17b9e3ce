// The words of a search as patterns: a word with '*' or '?' must match a
// whole name or description word.
#include <gtest/gtest.h>

#include "library/search/SearchQuery.hpp"

TEST(WildcardMatch, MatchesWholeTexts) {
  const struct {
    const char* pattern;
    const char* text;
    bool matches;
  } cases[] = {
      {"ABC*", "ABC", true},  // a '*' may match nothing, at the end too
      {"ABC*", "ABCD", true},
      {"ABC**", "ABC", true},
      {"ABC*", "AB", false},
      {"*ABC", "ABC", true},
      {"*ABC", "XABC", true},
      {"*ABC", "ABCX", false},
      {"A*C", "AC", true},
      {"A*C", "ABBC", true},
      {"A*C", "ACB", false},
      {"A*B*", "AB", true},
      {"*AB", "AAB", true},  // the '*' takes back what it let go
      {"A*AB", "AAAB", true},
      {"*.AVI", "HOLIDAY.AVI", true},
      {"*.AVI", "HOLIDAY.AVIX", false},
      {"A?C", "ABC", true},
      {"A?C", "AC", false},
      {"?", "", false},
      {"*?", "", false},
      {"*?", "A", true},
      {"*", "", true},
      {"", "", true},
      {"", "A", false},
      {"A*", "", false},
      {"abc", "ABC", false},  // the caller folds the case
  };
  for (const auto& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.matches) << c.pattern << " " << c.text;
}
