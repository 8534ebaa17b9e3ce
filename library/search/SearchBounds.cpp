#include "library/search/SearchBounds.hpp"

#include <string>

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The number of the digits, or nullopt when there are none or too many.
std::optional<std::uint64_t> Number(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

bool LeapYear(std::uint64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

ParsedBound<std::uint64_t> ParseSizeBound(std::string_view text) {
  text = Trimmed(text);
  if (text.empty()) return {};
  const std::optional<std::uint64_t> value = Number(text);
  if (!value) return {false, std::nullopt};
  return {true, value};
}

ParsedBound<std::uint16_t> ParseDateBound(std::string_view text) {
  text = Trimmed(text);
  if (text.empty()) return {};
  const ParsedBound<std::uint16_t> bad{false, std::nullopt};
  if (text.size() != 10 || text[2] != '.' || text[5] != '.') return bad;
  const std::optional<std::uint64_t> day = Number(text.substr(0, 2)), month = Number(text.substr(3, 2)),
                                     year = Number(text.substr(6, 4));
  if (!day || !month || !year || *year < 1980 || *year > 2107 || *month < 1 || *month > 12 || *day < 1) return bad;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const std::uint64_t days = kDays[*month - 1] + (*month == 2 && LeapYear(*year) ? 1 : 0);
  if (*day > days) return bad;
  return {true, static_cast<std::uint16_t>(((*year - 1980) << 9) | (*month << 5) | *day)};
}
