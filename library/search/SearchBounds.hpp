// The size and date bounds of a search as the user types them: empty for
// no bound, a size in bytes, a date as DD.MM.YYYY.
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
// DD.MM.YYYY (1980 to 2107, a day the month has), as a packed DOS date.
ParsedBound<std::uint16_t> ParseDateBound(std::string_view text);
