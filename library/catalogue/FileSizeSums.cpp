#include "library/catalogue/FileSizeSums.hpp"

#include <algorithm>
#include <cstring>

#include "library/catalogue/CatalogueIndex.hpp"

using namespace catalogue;

namespace {

std::uint32_t SizeAt(const char* record) {
  std::uint32_t size;
  std::memcpy(&size, record + kEntrySizeField, sizeof size);
  return size;
}

// Whole records in bytes: those that end within them.
std::uint64_t WholeRecords(std::string_view bytes) {
  return bytes.size() > kFileTable ? (bytes.size() - kFileTable) / kFileRecordSize : 0;
}

}  // namespace

void FileSizeSums::Take(std::string_view readSoFar) {
  const std::uint64_t whole = WholeRecords(readSoFar);
  // A stride at a time: the inner loop does no 64-bit division, which a
  // 32-bit build makes a call.
  while (records_ < whole) {
    if (records_ % kStride == 0 && records_ / kStride == checkpoints_.size()) checkpoints_.push_back(sum_);
    const std::uint64_t end = std::min(whole, (records_ / kStride + 1) * kStride);
    const char* record = readSoFar.data() + kFileTable + kFileRecordSize * records_;
    std::uint64_t sum = sum_;
    for (auto left = static_cast<std::size_t>(end - records_); left > 0; --left, record += kFileRecordSize) {
      sum += SizeAt(record);
    }
    sum_ = sum;
    records_ = end;
  }
}

std::uint64_t FileSizeSums::SumOfFirst(std::string_view bytes, std::uint64_t count) const {
  const std::uint64_t whole = std::min(count, WholeRecords(bytes));
  // From the last checkpoint at or below what is asked and already summed.
  const std::uint64_t at = std::min<std::uint64_t>(std::min(whole, records_) / kStride, checkpoints_.size() - 1);
  std::uint64_t total = checkpoints_[at];
  const char* record = bytes.data() + kFileTable + kFileRecordSize * (at * kStride);
  for (std::uint64_t k = at * kStride; k < whole; ++k, record += kFileRecordSize) total += SizeAt(record);
  // The record cut by the end of the data: what exists of its size field.
  if (whole < count) total += CatalogueView(bytes).U32(kFileTable + kFileRecordSize * whole + kEntrySizeField);
  return total;
}
