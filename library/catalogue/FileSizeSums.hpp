// The sizes of a catalogue's file records summed while its bytes arrive:
// each part of the file is summed as soon as it is read, while it is still
// in the processor's cache, instead of in a second pass over the whole file
// once the index says how many records count.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class FileSizeSums {
 public:
  // Sums the records that the bytes read so far (the file from its start)
  // complete; called with ever longer prefixes of the same bytes.
  void Take(std::string_view readSoFar);

  // The sum of the sizes of file records 0 to count - 1 in bytes, the
  // whole catalogue as taken: records past its end read as zero, and of the
  // record cut by the end what exists of its size field.
  std::uint64_t SumOfFirst(std::string_view bytes, std::uint64_t count) const;

 private:
  // A checkpoint every so many records: a sum of any count needs at most
  // this many records summed again.
  static constexpr std::uint64_t kStride = 4096;

  std::vector<std::uint64_t> checkpoints_{0};  // [i]: the sum of the first i * kStride records
  std::uint64_t records_ = 0;                  // records summed so far
  std::uint64_t sum_ = 0;                      // their sum
};
