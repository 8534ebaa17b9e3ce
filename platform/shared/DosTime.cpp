#include "platform/shared/DosTime.hpp"

namespace sys::detail {
namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1601-01-01 of a date in the proleptic Gregorian calendar.
std::int64_t DaysSince1601(int year, int month, int day) {
  std::int64_t days = 0;
  std::int64_t y = year - 1601;
  days += y * 365 + y / 4 - y / 100 + y / 400;
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  return days + day - 1;
}

}  // namespace

std::optional<std::uint64_t> DosDateTimeToFileTimeValue(WORD dosDate, WORD dosTime) {
  const int year = 1980 + (dosDate >> 9);
  const int month = (dosDate >> 5) & 0x0F;
  const int day = dosDate & 0x1F;
  const int hour = dosTime >> 11;
  const int minute = (dosTime >> 5) & 0x3F;
  const int second = (dosTime & 0x1F) * 2;
  // February takes a 29th day in every year, as Windows answers; in a common
  // year that day counts on to March 1.
  const int lastDay = month == 2 ? 29 : (month >= 1 && month <= 12 ? DaysInMonth(year, month) : 0);
  if (month < 1 || month > 12 || day < 1 || day > lastDay) return std::nullopt;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const std::int64_t seconds = ((DaysSince1601(year, month, day) * 24 + hour) * 60 + minute) * 60 + second;
  return static_cast<std::uint64_t>(seconds * kTicksPerSecond);
}

}  // namespace sys::detail
