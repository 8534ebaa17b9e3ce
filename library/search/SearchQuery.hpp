// What a search through the tapes looks for, and the test of one entry
// against it. The text is split into words at blanks; an entry matches
// when every word matches in one of the chosen places. A word without
// wildcards matches anywhere inside a place; a word with '*' or '?' must
// match a whole name, a whole folder of the path or a whole word of the
// description. Texts are OEM; case is folded through the OEM code page,
// and ё through е (Russian users type е for both) unless asked not to. At
// most 64 words are looked for; a longer text is refused, never cut.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where a word may match.
enum SearchPlace : unsigned {
  kSearchNames = 1,
  kSearchFolders = 2,
  kSearchDescriptions = 4,
};

// The search as the user asked for it, plain values.
struct SearchQuery {
  std::string text;
  unsigned places = kSearchNames | kSearchDescriptions;
  bool ignoreCase = true;
  // ё and Ё are the same letters as е and Е.
  bool yoAsYe = true;
  // Inclusive bounds; a date is a packed DOS date, which orders as the dates.
  std::optional<std::uint64_t> minSize, maxSize;
  std::optional<std::uint16_t> fromDate, toDate;
};

// A query made ready for matching: its words folded, a folding table.
class SearchMatcher {
 public:
  // The most words a query may hold: each has a bit of its own.
  static constexpr std::size_t kMaxWords = 64;

  explicit SearchMatcher(const SearchQuery& query);

  // False when the text holds no word: nothing would be looked for.
  bool HasWords() const { return !words_.empty(); }
  // The words the text holds, counted past kMaxWords too.
  std::size_t WordCount() const { return wordCount_; }
  // A text of more than kMaxWords words, which no search takes.
  bool TooManyWords() const { return wordCount_ > kMaxWords; }
  unsigned Places() const { return places_; }
  // Whether the size and date of an entry lie inside the bounds.
  bool InBounds(std::uint64_t size, std::uint16_t dosDate) const;

  // The folded copy of a text, written into out (reused between calls).
  void Fold(std::string_view text, std::string& out) const;

  // Which words a folded text matches, as bits (word i: bit i); a folder
  // path's components are separated by '\', a description's words by
  // blanks. At most kMaxWords words count.
  std::uint64_t MatchName(std::string_view folded) const;
  std::uint64_t MatchPath(std::string_view folded) const;
  std::uint64_t MatchDescription(std::string_view folded) const;
  // The bits of all words: an entry is a hit when its matches cover them.
  std::uint64_t AllWords() const { return all_; }

 private:
  struct Word {
    std::string text;  // folded
    bool wild = false;
  };
  std::uint64_t Match(std::string_view folded, char separator) const;

  std::vector<Word> words_;
  std::size_t wordCount_ = 0;
  std::uint64_t all_ = 0;
  unsigned places_ = 0;
  std::array<unsigned char, 256> fold_{};
  std::optional<std::uint64_t> minSize_, maxSize_;
  std::optional<std::uint16_t> fromDate_, toDate_;
};

// Whether text matches a whole wildcard pattern ('*' any run, '?' one byte).
bool WildcardMatch(std::string_view pattern, std::string_view text);

// The OEM code page's case folding, one byte to one: every letter to its
// upper-case form as the product upper-cases paths. A byte whose upper
// case would be a wildcard, or ASCII for a byte that is none (a look-alike
// of another page), stays itself.
std::array<unsigned char, 256> OemFoldTable();

// Makes ё and Ё fold as е and Е do in a folding table, in whichever OEM
// code page holds them (866: 0xF1, 0xF0 as 0xA5, 0x85).
void FoldYoAsYe(std::array<unsigned char, 256>& table);
