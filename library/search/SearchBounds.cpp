#include "library/search/SearchBounds.hpp"

#include <array>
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

namespace {

// The numbers of a date's parts split at sep: each of 1 to maxDigits[i]
// digits and at least minDigits[i]; nullopt for anything else.
std::optional<std::array<std::uint64_t, 3>> DateParts(std::string_view text, char sep,
                                                      const std::array<std::size_t, 3>& minDigits,
                                                      const std::array<std::size_t, 3>& maxDigits) {
  std::array<std::uint64_t, 3> parts{};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t end = i < 2 ? text.find(sep) : text.size();
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view digits = text.substr(0, end);
    if (digits.size() < minDigits[i] || digits.size() > maxDigits[i]) return std::nullopt;
    const std::optional<std::uint64_t> number = Number(digits);
    if (!number) return std::nullopt;
    parts[i] = *number;
    text.remove_prefix(i < 2 ? end + 1 : end);
  }
  return parts;
}

}  // namespace

ParsedBound<std::uint16_t> ParseDateBound(std::string_view text) {
  text = Trimmed(text);
  if (text.empty()) return {};
  const ParsedBound<std::uint16_t> bad{false, std::nullopt};
  std::uint64_t day = 0, month = 0, year = 0;
  if (text.find('-') != std::string_view::npos) {
    // YYYY-MM-DD, the month and day of one or two digits.
    const auto parts = DateParts(text, '-', {4, 1, 1}, {4, 2, 2});
    if (!parts) return bad;
    year = (*parts)[0];
    month = (*parts)[1];
    day = (*parts)[2];
  } else {
    // D.M.YYYY or D.M.YY, the day and month of one or two digits.
    const auto parts = DateParts(text, '.', {1, 1, 2}, {2, 2, 4});
    if (!parts || text.size() - text.rfind('.') == 4) return bad;  // a year of three digits
    day = (*parts)[0];
    month = (*parts)[1];
    year = (*parts)[2];
    if (text.size() - text.rfind('.') == 3) year += year < kCenturyPivot ? 2000 : 1900;
  }
  if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1) return bad;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const std::uint64_t days = kDays[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0);
  if (day > days) return bad;
  return {true, static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day)};
}
