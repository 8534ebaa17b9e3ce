// The size and date bounds of a search as the user types them: empty for
// no bound, a size in bytes, a date as D.M.YYYY, D.M.YY or YYYY-MM-DD.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A parsed bound: whether the text was understood, and the bound it gives
// (nullopt for an empty text).
template <class T>
struct ParsedBound {
  bool valid = true;
  std::optional<T> bound;
};

// Digits only, at most 2^64 - 1; blanks around are dropped.
ParsedBound<std::uint64_t> ParseSizeBound(std::string_view text);
// A two-digit year below this is of the 2000s, from it of the 1900s: 00
// to 79 are 2000 to 2079, 80 to 99 are 1980 to 1999, which is where DOS
// dates begin.
inline constexpr std::uint64_t kCenturyPivot = 80;

// A date as a packed DOS date: D.M.YYYY or D.M.YY (day and month of one
// or two digits, a two-digit year by kCenturyPivot) or YYYY-MM-DD (month
// and day of one or two digits); 1980 to 2107, a day the month has.
ParsedBound<std::uint16_t> ParseDateBound(std::string_view text);
