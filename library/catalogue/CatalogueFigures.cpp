/*
 * Turns a catalogue header's format code and tape times, together with the summed file sizes, into
 * a tape's figures. TapeInfoFigures then only rescales those stored figures into the panel's
 * minutes and MiB.
 */
#include "library/catalogue/CatalogueFigures.hpp"

#include "lang/Msg.hpp"

CatalogueFigures FiguresOf(std::uint16_t formatCode, std::uint16_t lengthSeconds, std::uint16_t usedSeconds,
                           std::uint64_t sumOfSizes) {
  CatalogueFigures figures;
  // Codes 2 and 4 give format 100; every other code, 0 included, gives 200.
  figures.TapeFormat = formatCode == 2 || formatCode == 4 ? 100 : 200;
  figures.LengthSeconds = lengthSeconds;
  figures.UsedSeconds = usedSeconds;
  figures.FreeSeconds = static_cast<std::uint16_t>(lengthSeconds - usedSeconds);
  // Whole KiB of the sum of all sizes, kept in 32 bits.
  figures.UsedKB = static_cast<std::int32_t>(static_cast<std::uint32_t>(sumOfSizes >> 10));
  // A tape that has recorded nothing yet has no known speed: 0, and so no
  // estimated free space.
  figures.KBPerSecond = usedSeconds == 0 ? 0 : figures.UsedKB / static_cast<std::int32_t>(usedSeconds);
  // Speed is whole KiB per second by integer division: 2929 KiB over 60 s gives 48, and 100 free
  // seconds then estimate 4800 KiB.
  figures.FreeKB = static_cast<std::int32_t>(static_cast<std::uint32_t>(figures.KBPerSecond) * figures.FreeSeconds);
  return figures;
}

std::int32_t MegabytesOf(std::int32_t kilobytes) {
  // Adding 1023 before dividing rounds up: 1025 KiB gives 2048 / 1024 = 2 MiB, and 0 KiB gives 0.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(kilobytes) + 1023u) / 1024;
}

std::vector<TapeInfoFigure> TapeInfoFigures(const CatalogueFigures& figures, bool isCD) {
  std::vector<TapeInfoFigure> lines;
  // A CD shows only its used space: format, rate, times, free and total space are tape lines.
  if (!isCD) {
    lines.push_back({msg::InfoTapeFormat, figures.TapeFormat});
    lines.push_back({msg::InfoRate, figures.KBPerSecond});
    lines.push_back({msg::InfoUsedTime, figures.UsedSeconds / 60});
    lines.push_back({msg::InfoFreeTime, figures.FreeSeconds / 60});
    lines.push_back({msg::InfoLength, figures.LengthSeconds / 60});
  }
  lines.push_back({msg::InfoUsedSpace, MegabytesOf(figures.UsedKB)});
  if (!isCD) {
    lines.push_back({msg::InfoFreeSpace, MegabytesOf(figures.FreeKB)});
    // Used and free KiB are added in 32 bits before rounding, so total space can differ from used
    // plus free MiB by one.
    lines.push_back(
        {msg::InfoTotalSpace, MegabytesOf(static_cast<std::int32_t>(static_cast<std::uint32_t>(figures.UsedKB) +
                                                                    static_cast<std::uint32_t>(figures.FreeKB)))});
  }
  return lines;
}
