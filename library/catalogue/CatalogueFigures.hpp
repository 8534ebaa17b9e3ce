// A tape's figures as its catalogue header and file sizes give them, and the
// lines of figures that its information panel shows. Plain arithmetic, in
// the signed 32-bit and 16-bit fields of the figures themselves.
#pragma once

#include <cstdint>
#include <vector>

// The tape's figures, computed once when the catalogue is read.
struct CatalogueFigures {
  std::int32_t TapeFormat = 0;   // 100 or 200
  std::int32_t KBPerSecond = 0;  // 0 while nothing is recorded
  std::int32_t UsedKB = 0;       // all file sizes together, whole KiB
  std::uint16_t LengthSeconds = 0;
  std::uint16_t UsedSeconds = 0;
  std::uint16_t FreeSeconds = 0;  // LengthSeconds - UsedSeconds, modulo 65536
  std::int32_t FreeKB = 0;        // KBPerSecond * FreeSeconds
};

// The figures of a header's format code and times and the sum of all file
// sizes in bytes.
CatalogueFigures FiguresOf(std::uint16_t formatCode, std::uint16_t lengthSeconds, std::uint16_t usedSeconds,
                           std::uint64_t sumOfSizes);

// Whole MiB of a KiB figure, rounded up.
std::int32_t MegabytesOf(std::int32_t kilobytes);

// One figure line of a tape's information panel: its message and value.
struct TapeInfoFigure {
  int msgId;
  long long value;
};
// The figure lines of a tape or a CD, in panel order: times in whole
// minutes, space in MiB.
std::vector<TapeInfoFigure> TapeInfoFigures(const CatalogueFigures& figures, bool isCD);
