// Time, the machine's name and the environment.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>

#include "platform/System.hpp"

namespace {

struct DosCase {
  WORD date;
  WORD time;
  // expected is compared against FileTimeValue of the result; nullopt means the conversion must
  // return false.
  std::optional<std::uint64_t> expected;  // 100 ns since 1601; nullopt: rejected
  const char* what;
};

// A DOS date packs years since 1980 into bits 9 to 15, the month into bits 5 to 8 and the day into
// bits 0 to 4; for example, Date(2023, 6, 15) is (43 << 9) | (6 << 5) | 15 = 22223.
WORD Date(int year, int month, int day) { return static_cast<WORD>(((year - 1980) << 9) | (month << 5) | day); }
// Seconds are stored in two-second units, so Time(13, 45, 15) is 13:45:30, and a value of 30 is
// second 60.
WORD Time(int hour, int minute, int halfSeconds) {
  return static_cast<WORD>((hour << 11) | (minute << 5) | halfSeconds);
}

// February 29 of a common year rolls over to March 1, while February 30 and April 31 are rejected
// outright.
TEST(SysDosDateTimeTest, ConvertsValidStampsAndRejectsTheRest) {
  const DosCase cases[] = {
      {Date(1980, 1, 1), Time(0, 0, 0), 119600064000000000ULL, "the first DOS day"},
      {Date(2023, 6, 15), Time(13, 45, 15), 133313103300000000ULL, "an ordinary stamp"},
      {Date(2024, 2, 29), Time(23, 59, 29), 133537247980000000ULL, "leap day, last second"},
      {Date(2000, 2, 29), Time(12, 0, 0), 125962992000000000ULL, "leap day of a century"},
      {Date(2107, 12, 31), Time(23, 59, 29), 159992927980000000ULL, "the last DOS second"},
      {Date(2023, 2, 29), 0, 133221024000000000ULL, "February 29 of a common year: March 1"},
      {Date(2100, 2, 29), 0, 157520160000000000ULL, "February 29 of 2100: March 1"},
      {Date(2024, 2, 30), 0, std::nullopt, "February 30"},
      {Date(2023, 4, 31), 0, std::nullopt, "April 31"},
      {Date(2023, 1, 0), 0, std::nullopt, "day 0"},
      {Date(2023, 0, 1), 0, std::nullopt, "month 0"},
      {Date(2023, 13, 1), 0, std::nullopt, "month 13"},
      {Date(2023, 1, 1), Time(24, 0, 0), std::nullopt, "hour 24"},
      {Date(2023, 1, 1), Time(0, 60, 0), std::nullopt, "minute 60"},
      {Date(2023, 1, 1), Time(0, 0, 30), std::nullopt, "second 60"},
  };
  for (const auto& c : cases) {
    FILETIME ft{};
    const bool ok = sys::DosDateTimeToFileTime(c.date, c.time, ft);
    EXPECT_EQ(ok, c.expected.has_value()) << c.what;
    if (ok && c.expected) {
      EXPECT_EQ(FileTimeValue(ft), *c.expected) << c.what;
    }
  }
}

TEST(SysSystemTimeTest, IsTheCurrentUtcTime) {
  const std::int64_t before = std::time(nullptr);
  const std::uint64_t now = FileTimeValue(sys::GetSystemTimeAsFileTime());
  const std::int64_t after = std::time(nullptr);
  // A FILETIME counts 10,000,000 ticks per second from 1601, and 11644473600 seconds lie between
  // 1601 and 1970, the start of time(). The one-second slack covers truncation at a second's edge.
  const std::int64_t seconds = static_cast<std::int64_t>(now / 10000000) - 11644473600LL;
  EXPECT_GE(seconds, before - 1);
  EXPECT_LE(seconds, after + 1);
}

TEST(SysComputerNameTest, IsTheNetBiosNameWhenItFitsTheBuffer) {
  const auto name = sys::GetComputerName(256);
  ASSERT_TRUE(name.has_value());
  ASSERT_FALSE(name->empty());
  EXPECT_LE(name->size(), 15u);
  EXPECT_EQ(name->find_first_of(".abcdefghijklmnopqrstuvwxyz"), std::string::npos) << *name;
  // The buffer size counts a terminating NUL: a 6-character name needs 7, and 6 or 0 gives
  // nullopt.
  EXPECT_EQ(sys::GetComputerName(name->size() + 1), name);
  EXPECT_EQ(sys::GetComputerName(name->size()), std::nullopt);
  EXPECT_EQ(sys::GetComputerName(0), std::nullopt);
}

TEST(SysEnvironmentTest, ReportsSetAndUnsetVariables) {
  const auto path = sys::GetEnvironmentVariable("PATH");
  ASSERT_TRUE(path.has_value());
  EXPECT_FALSE(path->empty());
  EXPECT_EQ(sys::GetEnvironmentVariable("MURVEK_SURELY_UNSET_VARIABLE_42"), std::nullopt);
}

}  // namespace
