// The tape level's catalogue file: recognition, loading and the tape's
// figures.
#include "levels/TapeLevelU.hpp"

#include <algorithm>
#include <cstring>

#include "common/Common.hpp"
#include "host/Failure.hpp"
#include "platform/System.hpp"

namespace {

constexpr std::uint32_t kHeaderSize = 116;
constexpr std::uint64_t kOffDirTableOffset = 4;
constexpr std::uint64_t kOffCatalogueLength = 8;
constexpr std::uint64_t kOffDirTableSize = 16;
constexpr std::uint64_t kOffFormatCode = 24;
constexpr std::uint64_t kOffLengthSeconds = 28;
constexpr std::uint64_t kOffUsedSeconds = 30;
constexpr std::uint64_t kOffDescrBase = 36;
// The catalogue length at offset 8 counts the bytes of a catalogue in a
// signed 32-bit field: no catalogue holds more.
constexpr std::uint64_t kMaxCatalogueBytes = 0x7FFFFFFF;

// A name that is there but is no regular file (a pipe, a device, a link to
// one or to nothing) is never opened as a catalogue.
bool IsOtherThanAFile(const std::string& path) {
  return sys::NameExists(path) && !sys::IsRegularFile(path);
}

[[noreturn]] void CannotOpen(const std::string& path) {
  if (IsOtherThanAFile(path)) RaiseFailure("Cannot open file " + path + ": it is not a regular file");
  RaiseFailure("Cannot open file " + path);
}

// The extension of a name: from the last '.' after the last '\' or ':'.
std::string_view ExtensionOf(std::string_view name) {
  const std::size_t folderEnd = name.find_last_of("\\:");
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (folderEnd != std::string_view::npos && dot < folderEnd)) return {};
  return name.substr(dot);
}

bool EqualsAsciiUpper(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

// The sum of the sizes of file records 0 to count - 1 that lie in the
// loaded bytes (the others read as zero).
std::uint64_t SumOfSizes(const std::string& bytes, std::uint64_t count) {
  const CatalogueView view(bytes);
  const std::uint64_t tableBytes = bytes.size() > kHeaderSize ? bytes.size() - kHeaderSize : 0;
  const std::uint64_t whole = std::min<std::uint64_t>(count, tableBytes / catalogue::kFileRecordSize);
  std::uint64_t total = 0;
  const char* record = bytes.data() + kHeaderSize;
  for (std::uint64_t k = 0; k < whole; ++k, record += catalogue::kFileRecordSize) {
    std::uint32_t size;
    std::memcpy(&size, record + catalogue::kEntrySizeField, sizeof size);
    total += size;
  }
  // The record cut by the end of the data: what exists of its size field.
  if (whole < count) total += view.U32(kHeaderSize + catalogue::kFileRecordSize * whole + catalogue::kEntrySizeField);
  return total;
}

}  // namespace

bool TTapeLevel::IsCatalogue(const std::string& name, const unsigned char* data, int dataSize) {
  if (!EqualsAsciiUpper(ExtensionOf(name), ".TDR")) return false;
  if (IsOtherThanAFile(name)) return false;
  // Four bytes are needed for the header size; shorter data is refused.
  if (dataSize < 4 || data == nullptr) return false;
  const std::uint32_t headerSize = data[0] | (data[1] << 8) | (data[2] << 16) | (std::uint32_t{data[3]} << 24);
  return headerSize == kHeaderSize;
}

TTapeLevel::TTapeLevel(TPlugin& plugin, const std::string& fileName) : Plugin(plugin), FileName(fileName) {
  Load();
}

TTapeLevel::~TTapeLevel() = default;

void TTapeLevel::Load() {
  TapeName = TapeNameOf(FileName);
  IsCD = IsCDCatalogue(sys::GetFileAttributes(FileName));

  // The catalogue length at offset 8 says how much of the file is loaded.
  const std::optional<std::string> head = sys::ReadSharedFilePrefix(FileName, kOffCatalogueLength + 4);
  if (!head) CannotOpen(FileName);
  if (head->size() < kOffCatalogueLength + 4) RaiseFailure("Stream read error");
  const std::uint32_t length = CatalogueView(*head).U32(kOffCatalogueLength);
  if (length >= 0x80000000u) {
    RaiseFailure("The catalogue file " + FileName + " is damaged: its catalogue length is negative");
  }
  // Length 0 loads the whole file, which must then fit a catalogue: one
  // byte more is read, so that a file that grows meanwhile is refused too.
  const std::string tooLarge = "The catalogue file " + FileName + " is damaged: it is larger than a catalogue can be";
  if (length == 0 && sys::GetFileSize(FileName).value_or(0) > kMaxCatalogueBytes) RaiseFailure(tooLarge);
  std::optional<std::string> bytes = sys::ReadSharedFilePrefix(FileName, length == 0 ? kMaxCatalogueBytes + 1 : length);
  if (!bytes) CannotOpen(FileName);
  if (bytes->size() > kMaxCatalogueBytes) RaiseFailure(tooLarge);
  if (bytes->size() < length) RaiseFailure("Stream read error");
  Catalogue = std::move(*bytes);

  const CatalogueView view(Catalogue);
  const std::uint16_t formatCode = view.U16(kOffFormatCode);
  TapeFormat = formatCode == 2 || formatCode == 4 ? 100 : 200;
  LengthSeconds = view.U16(kOffLengthSeconds);
  UsedSeconds = view.U16(kOffUsedSeconds);
  FreeSeconds = static_cast<std::uint16_t>(LengthSeconds - UsedSeconds);
  DescrBase = view.U32(kOffDescrBase);
  DirTableOffset = view.U32(kOffDirTableOffset);
  DirCount = static_cast<std::uint16_t>(static_cast<std::int32_t>(view.U32(kOffDirTableSize)) / 40);

  Index.Build(Catalogue, DirTableOffset, DirCount);
  // Whole KiB of the sum of all sizes, kept in 32 bits.
  UsedKB = static_cast<std::int32_t>(static_cast<std::uint32_t>(SumOfSizes(Catalogue, Index.TotalFiles()) >> 10));
  // A tape that has recorded nothing yet has no known speed: 0, and so no
  // estimated free space.
  KBPerSecond = UsedSeconds == 0 ? 0 : UsedKB / static_cast<std::int32_t>(UsedSeconds);
  FreeKB = static_cast<std::int32_t>(static_cast<std::uint32_t>(KBPerSecond) * FreeSeconds);
}
