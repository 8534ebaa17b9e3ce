// Writes ".TDR" tape catalogues: header, file table, directory table in
// depth-first pre-order with levels and file counts, description area.
// Tests, benchmarks, fuzz seeds and the demo get their catalogues here.
//
// Besides good catalogues the library makes the damaged shapes that tests
// need: a raw layout (RawCatalogue) that is written as it stands, whatever
// its header says, and small patches over finished bytes (namespace damage).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tdr {

// ---- Good catalogues -----------------------------------------------------

struct Entry {
  // Inside the tape, components joined by '\'; each component "NAME.EXT" or
  // "NAME", written byte for byte into the 8-byte name and 3-byte extension
  // fields (split at the last '.', blank-padded).
  std::string path;
  bool isDir = false;
  std::uint32_t size = 0;
  std::uint16_t dosDate = 0;               // packed DOS date
  std::uint16_t dosTime = 0;               // packed DOS time
  std::uint8_t attr = 0;                   // attribute byte as stored
  std::optional<std::string> description;  // nullopt: description offset 0
};

struct Tape {
  std::uint16_t formatCode = 4;
  std::uint16_t lengthSeconds = 3600;
  std::uint16_t usedSeconds = 1800;
  std::uint32_t catalogueLength = 0;  // header offset 8; 0 = the whole file
  // Any order; missing parent folders are created (attribute 0x10, no date,
  // no description); a folder listed after it was created that way gets the
  // listed fields. Files keep their order within their folder, folders the
  // order in which they were first met.
  std::vector<Entry> entries;
};

// The catalogue's bytes. Throws std::invalid_argument for what the format
// cannot hold: a name part longer than 8 bytes or an extension longer than
// 3, an empty path component, more than 65535 files in one folder or
// folders in the tape, a description longer than 65535 bytes.
std::string Write(const Tape& tape);

// Writes the bytes to a file (replacing it) and makes it read-only (a tape
// catalogue) or writable (a CD catalogue). Paths may use '\' as the plug-in
// does (turned into '/' off Windows). Throws std::runtime_error naming
// the file when it cannot be written.
void SaveFile(const std::string& path, const std::string& bytes, bool readOnly);

// ---- Layout ----------------------------------------------------------------

inline constexpr std::uint32_t kHeaderSize = 116;
inline constexpr std::uint32_t kFileRecordSize = 32;
inline constexpr std::uint32_t kDirRecordSize = 40;

// Header offsets.
inline constexpr std::size_t kOffHeaderSize = 0;
inline constexpr std::size_t kOffDirTableOffset = 4;
inline constexpr std::size_t kOffCatalogueLength = 8;
inline constexpr std::size_t kOffDirTableSize = 16;
inline constexpr std::size_t kOffFormatCode = 24;
inline constexpr std::size_t kOffLengthSeconds = 28;
inline constexpr std::size_t kOffUsedSeconds = 30;
inline constexpr std::size_t kOffDescrBase = 36;

// Offsets inside a 32-byte entry (file record, or a directory record's own
// entry at its offset 2).
inline constexpr std::size_t kOffName = 0;
inline constexpr std::size_t kOffExt = 8;
inline constexpr std::size_t kOffAttr = 11;
inline constexpr std::size_t kOffDescrOffset = 16;
inline constexpr std::size_t kOffTime = 22;
inline constexpr std::size_t kOffDate = 24;
inline constexpr std::size_t kOffSize = 28;
// Offsets inside a directory record.
inline constexpr std::size_t kOffLevel = 0;
inline constexpr std::size_t kOffDirEntry = 2;
inline constexpr std::size_t kOffFileCount = 38;

// One 32-byte entry as stored.
struct Record {
  std::array<char, 8> name{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::array<char, 3> ext{' ', ' ', ' '};
  std::uint8_t attr = 0;
  std::uint32_t descrOffset = 0;  // 1-based in the description area; 0 none
  std::uint16_t dosTime = 0;
  std::uint16_t dosDate = 0;
  std::uint32_t size = 0;
};

struct DirRecord {
  std::uint16_t level = 0;
  Record entry;
  std::uint16_t fileCount = 0;
};

// A catalogue as laid out, written exactly as it stands: the header values
// are not checked against the tables, so any of them may lie.
struct RawCatalogue {
  std::uint32_t headerSize = kHeaderSize;
  std::uint32_t dirTableOffset = 0;
  std::uint32_t catalogueLength = 0;
  std::int32_t dirTableSize = 0;
  std::uint16_t formatCode = 4;
  std::uint16_t lengthSeconds = 3600;
  std::uint16_t usedSeconds = 1800;
  std::uint32_t descrBase = 0;
  std::vector<Record> files;    // written at 116 on
  std::vector<DirRecord> dirs;  // written at dirTableOffset on
  std::string descriptions;     // the description area, written at descrBase on
};

// The record of a name component ("NAME.EXT" or "NAME"); throws
// std::invalid_argument when a part is too long.
Record RecordNamed(const std::string& component);

// A description as stored in the area: 16-bit length, then the bytes.
std::string DescriptionBytes(const std::string& text);

// The good layout of a tape, every header value consistent: file table at
// 116, directory table after it, description area after that.
RawCatalogue Layout(const Tape& tape);

// Writes the parts at the places the header names (file table at 116,
// directory table at dirTableOffset, descriptions at descrBase), zeros in
// any gap; a later part overwrites an earlier one where they overlap. The
// result is as long as the furthest part. The table placed at an offset
// larger than maxSize is left out, so a header may point far past the end.
std::string WriteRaw(const RawCatalogue& raw, std::size_t maxSize = 1u << 30);

// ---- Damage over finished bytes --------------------------------------------
// Each returns changed copies of good bytes (from Write or WriteRaw);
// values are stored little-endian, and a patch past the end grows the bytes
// with zeros.
namespace damage {

std::string Truncated(const std::string& bytes, std::size_t size);
std::string WithU16(std::string bytes, std::size_t offset, std::uint16_t value);
std::string WithU32(std::string bytes, std::size_t offset, std::uint32_t value);

// Header fields.
std::string WithDirTableOffset(const std::string& bytes, std::uint32_t offset);
std::string WithCatalogueLength(const std::string& bytes, std::uint32_t length);  // >= 2^31: negative
std::string WithDirTableSize(const std::string& bytes, std::int32_t size);        // negative, not a multiple of 40
std::string WithDescrBase(const std::string& bytes, std::uint32_t base);

// Directory record d, found through the header's directory table offset.
std::string WithLevel(const std::string& bytes, std::size_t dirIndex, std::uint16_t level);
std::string WithFileCount(const std::string& bytes, std::size_t dirIndex, std::uint16_t count);

// The length field of the description at 1-based area offset k.
std::string WithDescriptionLength(const std::string& bytes, std::uint32_t k, std::uint16_t length);

}  // namespace damage

// Reads a little-endian value of finished bytes (zero past the end).
std::uint32_t ReadU32(const std::string& bytes, std::size_t offset);
std::uint16_t ReadU16(const std::string& bytes, std::size_t offset);

}  // namespace tdr
