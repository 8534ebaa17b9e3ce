// Reading a loaded catalogue, and the index that makes entering and listing
// a directory cost what the directory holds rather than what the tape holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Catalogue layout: header, file table at 116, directory table, descriptions.
namespace catalogue {
inline constexpr std::uint64_t kFileTable = 116;
inline constexpr std::uint64_t kFileRecordSize = 32;
inline constexpr std::uint64_t kDirRecordSize = 40;
inline constexpr std::uint64_t kEntrySize = 32;
// Offsets inside a directory record.
inline constexpr std::uint64_t kDirLevel = 0;
inline constexpr std::uint64_t kDirEntry = 2;
inline constexpr std::uint64_t kDirFileCount = 38;
// Offsets inside an entry (file record layout).
inline constexpr std::uint64_t kEntryAttr = 11;
inline constexpr std::uint64_t kEntryDescrOffset = 16;
inline constexpr std::uint64_t kEntryTime = 22;
inline constexpr std::uint64_t kEntryDate = 24;
inline constexpr std::uint64_t kEntrySizeField = 28;
}  // namespace catalogue

// The loaded bytes read at absolute offsets; bytes past the end read as
// zero, so no offset found in a damaged catalogue reads outside the buffer.
class CatalogueView {
 public:
  CatalogueView() = default;
  explicit CatalogueView(std::string_view bytes) : bytes_(bytes) {}

  std::uint16_t U16(std::uint64_t offset) const;
  std::uint32_t U32(std::uint64_t offset) const;
  // The 32 bytes of an entry: a pointer into the buffer when they all lie
  // inside it, else into the given buffer, filled with what exists and zeros.
  const unsigned char* Entry(std::uint64_t offset, unsigned char (&spare)[32]) const;
  // length bytes from offset on, zeros past the end.
  std::string Bytes(std::uint64_t offset, std::size_t length) const;
  std::uint64_t Size() const { return bytes_.size(); }

 private:
  std::string_view bytes_;
};

// The name a directory record is entered by: its 8 name bytes without
// trailing bytes of value 32 or less, then "." and the 3 extension bytes
// trimmed the same way when they are not empty.
struct NavigationName {
  char text[12];
  std::uint8_t length = 0;
  std::string_view View() const { return {text, length}; }
};
NavigationName NavigationNameOf(const unsigned char* nameField);

// Built once when the catalogue is loaded, from one pass over the directory
// table. For every directory record it keeps the records that the tree walk
// would meet as its subdirectories (those one level deeper before the first
// record at its own level or above), in table order for listings and, sorted
// by name on first use, for lookups. A lookup first tries the subdirectory
// after the one last found in the same list: the host's search enters them
// in listing order. Every record also keeps the one it is listed under, so
// that going back up costs nothing. Every answer equals the plain walk's,
// for damaged level sequences too.
class CatalogueIndex {
 public:
  void Build(std::string_view catalogue, std::uint32_t dirTableOffset, std::uint16_t dirCount);

  // Sum of the file counts of all directory records (the file record count).
  std::uint64_t TotalFiles() const { return totalFiles_; }
  // The running file index of the walk before record d: the sum of the
  // counts of records 0 to d - 1, kept in 32 bits.
  std::uint32_t FilesBefore(std::uint16_t d) const { return filesBefore_[d]; }
  std::uint16_t FileCount(std::uint16_t d) const { return fileCounts_[d]; }
  // The subdirectory records that a listing of record d shows, in table order.
  std::pair<const std::uint16_t*, const std::uint16_t*> Children(std::uint16_t d) const {
    if (d >= dirCount_) return {nullptr, nullptr};
    return {children_.data() + listStart_[d], children_.data() + listStart_[d + 1]};
  }

  // The directory record that the walk down the path arrives at, or -1.
  // The path is not empty; an empty component ends the walk where it is.
  int Find(std::string_view path) const;
  // One step of that walk: the record that the path of record d (0: the
  // root) followed by the name leads to, or -1.
  int FindBelow(std::uint16_t d, std::string_view name) const;
  // The record that a record found by the walk lies below (0: the root).
  std::uint16_t Parent(std::uint16_t d) const { return d < parents_.size() ? parents_[d] : 0; }

 private:
  // The children of list l: list d for d < dirCount, and the walk's own list
  // of the root (wanted level 1) when record 0's level is not 0.
  int FirstNamed(std::size_t list, std::string_view name) const;
  // Reads the names of list l and sorts them, on its first lookup.
  void SortList(std::size_t list) const;

  CatalogueView view_;
  std::uint32_t dirTableOffset_ = 0;
  std::uint16_t dirCount_ = 0;
  std::uint64_t totalFiles_ = 0;
  std::vector<std::uint32_t> filesBefore_;
  std::vector<std::uint16_t> fileCounts_;
  std::vector<std::uint32_t> listStart_;  // list l is [listStart_[l], listStart_[l + 1])
  std::vector<std::uint16_t> children_;   // table order
  std::vector<std::uint16_t> parents_;    // the list each record lies in; 0 for the walk's root list
  std::size_t rootWalkList_ = 0;
  // Made for a list on its first lookup, all indexed by table position:
  struct ListedName {
    NavigationName name;
    bool firstOfName = false;  // no earlier subdirectory of the list has this name
  };
  mutable std::vector<ListedName> names_;
  mutable std::vector<std::uint16_t> byName_;  // positions in the list, sorted by name, then position
  // Per list: the position last found, or one of two marks above every
  // position (a list holds at most 65,534 records).
  static constexpr std::uint16_t kUnsorted = 0xFFFF;
  static constexpr std::uint16_t kNoneFound = 0xFFFE;
  mutable std::vector<std::uint16_t> lastFound_;
};
