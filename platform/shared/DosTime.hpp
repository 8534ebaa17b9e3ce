// DOS date and time to a file time, by the rules of the Windows call.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/Types.hpp"

namespace sys::detail {

// 100 ns intervals since 1601-01-01 of the DOS date and time, taken as they
// are (no time-zone shift); nullopt for a month outside 1..12, a day outside
// the month (February always allows 29), hours above 23, minutes above 59 or
// seconds/2 above 29.
std::optional<std::uint64_t> DosDateTimeToFileTimeValue(WORD dosDate, WORD dosTime);

// Seconds between 1601-01-01 and 1970-01-01.
inline constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
inline constexpr std::int64_t kTicksPerSecond = 10000000;

}  // namespace sys::detail
