#include "library/catalogue/Catalogue.hpp"

#include <algorithm>
#include <cstring>

#include "common/Common.hpp"
#include "common/ScreenPath.hpp"
#include "host/Failure.hpp"
#include "library/catalogue/FileSizeSums.hpp"

using namespace catalogue;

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
bool IsOtherThanAFile(const std::string& path) { return sys::NameExists(path) && !sys::IsRegularFile(path); }

// The folder a path names its file in; empty when it names none.
std::string FolderOf(const std::string& path) {
  const std::size_t cut = path.find_last_of('\\');
  return cut == std::string::npos || cut == 0 ? std::string() : path.substr(0, cut);
}

// Why a catalogue cannot be opened, as the user can act on it: a file that
// is gone, whose folder is gone, or that is no regular file.
[[noreturn]] void CannotOpen(const std::string& path) {
  const std::string shown = "Cannot open file " + ScreenPath(path);
  if (IsOtherThanAFile(path)) RaiseExpectedFault(shown + ": it is not a regular file");
  if (!sys::NameExists(path)) {
    const std::string folder = FolderOf(path);
    if (!folder.empty() && !DirectoryExists(folder)) {
      RaiseExpectedFault(shown + ": its folder " + ScreenPath(folder) + " does not exist");
    }
    RaiseExpectedFault(shown + ": it does not exist");
  }
  RaiseExpectedFault(shown + ": it cannot be read");
}

// A catalogue cut short: it ends before its header, or before the length
// its header states.
[[noreturn]] void CutShort(const std::string& path, const char* before) {
  RaiseExpectedFault("The catalogue file " + ScreenPath(path) + " is damaged: it ends before " + before);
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

}  // namespace

CatalogueEntry CatalogueEntry::Of(const unsigned char* record) {
  const CatalogueView view(std::string_view(reinterpret_cast<const char*>(record), kEntrySize));
  CatalogueEntry entry;
  std::memcpy(entry.nameField, record, sizeof entry.nameField);
  entry.attributes = record[kEntryAttr];
  entry.descrOffset = view.U32(kEntryDescrOffset);
  entry.dosTime = view.U16(kEntryTime);
  entry.dosDate = view.U16(kEntryDate);
  entry.size = view.U32(kEntrySizeField);
  return entry;
}

std::string CatalogueEntry::DisplayName() const {
  std::size_t base = 0;
  while (base < 8 && nameField[base] != ' ') ++base;
  std::size_t ext = 0;
  while (ext < 3 && nameField[8 + ext] != ' ') ++ext;
  std::string name(reinterpret_cast<const char*>(nameField), base);
  if (ext > 0) {
    name += '.';
    name.append(reinterpret_cast<const char*>(nameField + 8), ext);
  }
  return name;
}

bool CatalogueEntry::Matches(const char* mask) const {
  for (int i = 0; i < 11; ++i) {
    if (mask[i] != '?' && static_cast<unsigned char>(mask[i]) != nameField[i]) return false;
  }
  return true;
}

bool Catalogue::Recognised(std::string_view name, const unsigned char* data, int dataSize) {
  if (!EqualsAsciiUpper(ExtensionOf(name), ".TDR")) return false;
  if (IsOtherThanAFile(std::string(name))) return false;
  // Four bytes are needed for the header size; shorter data is refused.
  if (dataSize < 4 || data == nullptr) return false;
  const std::uint32_t headerSize = data[0] | (data[1] << 8) | (data[2] << 16) | (std::uint32_t{data[3]} << 24);
  return headerSize == kHeaderSize;
}

std::unique_ptr<Catalogue> Catalogue::Read(const std::string& fileName) {
  // Taken first: a file written while it is read looks changed next time.
  std::optional<sys::FileStamp> stamp = sys::GetFileStamp(fileName);
  // The catalogue length at offset 8 says how much of the file is loaded.
  const std::optional<std::string> head = sys::ReadSharedFilePrefix(fileName, kOffCatalogueLength + 4);
  if (!head) CannotOpen(fileName);
  if (head->size() < kOffCatalogueLength + 4) CutShort(fileName, "its header");
  const std::uint32_t length = CatalogueView(*head).U32(kOffCatalogueLength);
  if (length >= 0x80000000u) {
    RaiseExpectedFault("The catalogue file " + ScreenPath(fileName) + " is damaged: its catalogue length is negative");
  }
  // Length 0 loads the whole file, which must then fit a catalogue: one
  // byte more is read, so that a file that grows meanwhile is refused too.
  const std::string tooLarge =
      "The catalogue file " + ScreenPath(fileName) + " is damaged: it is larger than a catalogue can be";
  if (length == 0 && sys::GetFileSize(fileName).value_or(0) > kMaxCatalogueBytes) RaiseExpectedFault(tooLarge);
  FileSizeSums sums;
  std::optional<std::string> bytes = sys::ReadSharedFilePrefix(fileName, length == 0 ? kMaxCatalogueBytes + 1 : length,
                                                               [&](std::string_view soFar) { sums.Take(soFar); });
  if (!bytes) CannotOpen(fileName);
  if (bytes->size() > kMaxCatalogueBytes) RaiseExpectedFault(tooLarge);
  if (bytes->size() < length) CutShort(fileName, "the length its header states");
  return std::unique_ptr<Catalogue>(new Catalogue(std::move(*bytes), stamp, sums));
}

Catalogue::Catalogue(std::string bytes, std::optional<sys::FileStamp> stamp)
    : Catalogue(std::move(bytes), stamp, FileSizeSums()) {}

Catalogue::Catalogue(std::string bytes, std::optional<sys::FileStamp> stamp, const FileSizeSums& sums)
    : bytes_(std::move(bytes)), stamp_(stamp) {
  const CatalogueView view(bytes_);
  descrBase_ = view.U32(kOffDescrBase);
  dirTableOffset_ = view.U32(kOffDirTableOffset);
  dirCount_ = static_cast<std::uint16_t>(static_cast<std::int32_t>(view.U32(kOffDirTableSize)) / 40);
  index_.Build(bytes_, dirTableOffset_, dirCount_);
  figures_ = FiguresOf(view.U16(kOffFormatCode), view.U16(kOffLengthSeconds), view.U16(kOffUsedSeconds),
                       sums.SumOfFirst(bytes_, index_.TotalFiles()));
}

bool Catalogue::FileChanged(const std::string& fileName) const {
  const std::optional<sys::FileStamp> now = sys::GetFileStamp(fileName);
  return !now || !stamp_ || *now != *stamp_;
}

CatalogueDirectory Catalogue::Root() const {
  return {0, 0, CatalogueView(bytes_).U16(std::uint64_t{dirTableOffset_} + kDirFileCount)};
}

std::optional<CatalogueDirectory> Catalogue::Found(int d) const {
  if (d < 0) return std::nullopt;
  const auto record = static_cast<std::uint16_t>(d);
  return CatalogueDirectory{record, index_.FilesBefore(record), index_.FileCount(record)};
}

std::optional<CatalogueDirectory> Catalogue::Find(std::string_view path) const { return Found(index_.Find(path)); }

std::optional<CatalogueDirectory> Catalogue::FindBelow(const CatalogueDirectory& at, std::string_view name) const {
  return Found(index_.FindBelow(at.index, name));
}

CatalogueDirectory Catalogue::Parent(const CatalogueDirectory& at) const {
  const std::uint16_t d = index_.Parent(at.index);
  return d == 0 ? Root() : *Found(d);
}

std::span<const std::uint16_t> Catalogue::Subdirectories(std::uint16_t d) const {
  const auto [first, last] = index_.Children(d);
  return {first, last};
}

CatalogueEntry Catalogue::DirectoryEntry(std::uint16_t d) const {
  unsigned char spare[32];
  return CatalogueEntry::Of(
      CatalogueView(bytes_).Entry(std::uint64_t{dirTableOffset_} + kDirRecordSize * d + kDirEntry, spare));
}

CatalogueEntry Catalogue::FileEntry(std::uint64_t k) const {
  unsigned char spare[32];
  return CatalogueEntry::Of(CatalogueView(bytes_).Entry(kFileTable + kFileRecordSize * k, spare));
}

std::string Catalogue::Description(const CatalogueEntry& entry) const {
  if (entry.descrOffset == 0) return {};
  const CatalogueView view(bytes_);
  const std::uint64_t at = std::uint64_t{descrBase_} + entry.descrOffset - 1;
  std::string description = view.Bytes(at + 2, view.U16(at));
  if (!description.empty() && description.back() == ' ') description.pop_back();
  return description;
}
