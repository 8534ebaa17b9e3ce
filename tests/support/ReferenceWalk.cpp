/*
 * Rebuilds, straight from a catalogue's bytes, what entering a folder and listing it should give,
 * by visiting directory records in table order with no index. Every multi-byte read is
 * little-endian, and any byte past the end reads as zero, so a cut catalogue behaves as if
 * zero-padded. SetDirectory matches a '\'-separated path one component per level and returns a
 * Position. Listing turns that Position into child folders and then file records, each built by
 * AddItem. CandidatePaths chains the two over reachable folders, and ItemsOf brings host item
 * arrays into the same ReferenceItem form for comparison.
 */
#include "tests/support/ReferenceWalk.hpp"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/System.hpp"

namespace refwalk {

namespace {

// Returning 0 instead of failing lets every reader below run on truncated or damaged bytes without
// bounds checks of its own.
unsigned Byte(const std::string& bytes, std::uint64_t offset) {
  return offset < bytes.size() ? static_cast<unsigned char>(bytes[offset]) : 0u;
}

// Bytes 0x34 0x12 give 0x1234, low byte first.
std::uint32_t U16(const std::string& bytes, std::uint64_t offset) {
  return Byte(bytes, offset) | (Byte(bytes, offset + 1) << 8);
}

std::uint32_t U32(const std::string& bytes, std::uint64_t offset) {
  return U16(bytes, offset) | (U16(bytes, offset + 2) << 16);
}

struct Header {
  std::uint32_t dirTableOffset;
  std::uint16_t dirCount;
  std::uint32_t descrBase;
};

Header HeaderOf(const std::string& bytes) {
  // The table size at offset 16 is divided as a signed value and then cut to 16 bits, so 100 gives
  // 2, 39 gives 0 and -40 gives -1, which becomes 65535.
  return {U32(bytes, 4), static_cast<std::uint16_t>(static_cast<std::int32_t>(U32(bytes, 16)) / 40), U32(bytes, 36)};
}

std::uint64_t DirRecord(const Header& header, std::uint32_t d) {
  // The sum is taken in 64 bits, so a table offset near 2^32, such as 0xFFFFFF00, plus 40*d does
  // not wrap back into the data.
  return std::uint64_t{header.dirTableOffset} + 40ull * d;
}

std::string Entry(const std::string& bytes, std::uint64_t offset) {
  std::string entry(32, '\0');
  // The entry is copied byte by byte through Byte, so a record cut by the end of the bytes is
  // zero-filled rather than read out of range.
  for (std::uint64_t i = 0; i < 32; ++i) entry[i] = static_cast<char>(Byte(bytes, offset + i));
  return entry;
}

std::string TrimmedField(const std::string& entry, std::size_t from, std::size_t size) {
  std::string field = entry.substr(from, size);
  while (!field.empty() && static_cast<unsigned char>(field.back()) <= 32) field.pop_back();
  return field;
}

// NavigationName is what path components are matched against. DisplayName instead stops at the
// first space, so a name field "AB CD" navigates as "AB CD" but displays as "AB".
std::string NavigationName(const std::string& entry) {
  std::string name = TrimmedField(entry, 0, 8);
  const std::string ext = TrimmedField(entry, 8, 3);
  if (!ext.empty()) name += "." + ext;
  return name;
}

std::string DisplayName(const std::string& entry) {
  std::string name;
  for (std::size_t i = 0; i < 8 && entry[i] != ' '; ++i) name += entry[i];
  std::string ext;
  for (std::size_t i = 8; i < 11 && entry[i] != ' '; ++i) ext += entry[i];
  if (!ext.empty()) name += "." + ext;
  return name;
}

// A time of a packed host record, which may lie at any address.
std::uint64_t TimeOf(const void* packed) {
  FILETIME time;
  // Copying into a local FILETIME avoids reading through a possibly misaligned pointer.
  std::memcpy(&time, packed, sizeof time);
  return FileTimeValue(time);
}

// Up to the first zero byte, as the host reads a C string.
std::string CText(const std::string& text) { return text.substr(0, text.find('\0')); }

void AddItem(const std::string& bytes, const Header& header, const std::string& entry, const Position& at,
             const ListingOptions& options, std::vector<ReferenceItem>& items) {
  ReferenceItem item;
  item.fileName = DisplayName(entry);
  // For a CD the name becomes a full path, so drive "E:", folder "DIR" and name "A.TXT" give
  // "E:\DIR\A.TXT". A '\' is added only when the drive setting lacks one.
  if (options.isCD) {
    std::string path = options.cdDrive;
    if (path.empty() || path.back() != '\\') path += "\\";
    if (!at.currentDir.empty()) path += at.currentDir + "\\";
    path += item.fileName;
    if (path.size() > 259) return;  // never cut into another file's path
    item.fileName = path;
  }
  // A display name keeps embedded zero bytes, so it is cut at the first one, as the host would
  // read it.
  item.fileName = CText(item.fileName);
  item.attributes = static_cast<unsigned char>(entry[11]);
  FILETIME time{};
  // The 16-bit values at offsets 24 and 22 go in that order; if the conversion fails,
  // lastWriteTime stays 0.
  if (sys::DosDateTimeToFileTime(static_cast<WORD>(U16(entry, 24)), static_cast<WORD>(U16(entry, 22)), time)) {
    item.lastWriteTime = FileTimeValue(time);
  }
  item.size = U32(entry, 28);
  item.flags = 1;
  const std::uint32_t k = U32(entry, 16);
  // A description is read only when opMode bit 2 is clear and the entry's number is nonzero. The
  // number is 1-based from descrBase: with base 1000 and number 1, the length is read at 1000 and
  // the text starts at 1002.
  if ((options.opMode & 2) == 0 && k != 0) {
    const std::uint64_t at16 = std::uint64_t{header.descrBase} + k - 1;
    const std::uint32_t length = U16(bytes, at16);
    std::string text(length, '\0');
    // The text is pre-sized to the claimed length in zeros and only the bytes that exist are
    // copied in, so a length running past the end gives zero padding, which CText then cuts off.
    if (at16 + 2 < bytes.size()) {
      const std::uint64_t available = std::min<std::uint64_t>(length, bytes.size() - (at16 + 2));
      text.replace(0, available, bytes, at16 + 2, available);
    }
    // Only one trailing space is dropped, and only when it is the last byte of the full claimed
    // length.
    if (length > 0 && text.back() == ' ') text.pop_back();
    item.description = CText(text);
  }
  items.push_back(item);
}

}  // namespace

std::optional<Position> SetDirectory(const std::string& bytes, const std::string& dir) {
  const Header header = HeaderOf(bytes);
  // An empty path always resolves, to the root record 0 with its first file at 0 and its file
  // count at offset 38.
  if (dir.empty()) return Position{"", 0, 0, static_cast<std::uint16_t>(U16(bytes, DirRecord(header, 0) + 38))};
  std::string rest = dir;
  // This splits off text up to the next '\'. Once the path is used up it returns an empty string,
  // so a trailing '\' or a doubled one ends the match at the folder already found, while the
  // Position keeps the path exactly as given.
  const auto next = [&rest]() {
    const std::size_t cut = rest.find('\\');
    std::string component = rest.substr(0, cut);
    rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    return component;
  };
  std::string component = next();
  std::int64_t wanted = 1;
  // files sums the counts of every record visited so far, because file records are stored in
  // directory-table order. A folder's first file is therefore the total of all earlier records'
  // counts.
  std::uint32_t files = U16(bytes, DirRecord(header, 0) + 38);
  if (header.dirCount <= 1) return std::nullopt;
  for (std::uint32_t j = 1; j < header.dirCount; ++j) {
    const std::uint64_t record = DirRecord(header, j);
    const std::int64_t level = U16(bytes, record);
    const std::uint32_t count = U16(bytes, record + 38);
    files += count;
    // With levels 0,1 A,3 A,2 A,1 A,2 B, looking for "A\B" matches record 1, skips the level-3
    // record, passes the level-2 A, and stops at the next level-1 record. The first match wins, so
    // the later A\B is never reached.
    if (level > wanted) continue;
    if (level < wanted) return std::nullopt;
    if (NavigationName(Entry(bytes, record + 2)) != component) continue;
    component = next();
    if (component.empty()) {
      return Position{dir, static_cast<std::uint16_t>(j), static_cast<std::int32_t>(files - count),
                      static_cast<std::uint16_t>(count)};
    }
    ++wanted;
  }
  return std::nullopt;
}

std::vector<ReferenceItem> Listing(const std::string& bytes, const Position& at, const ListingOptions& options) {
  std::vector<ReferenceItem> items;
  // A negative first file means a position that lists nothing.
  if (at.dirFirstFile < 0) return items;
  const Header header = HeaderOf(bytes);
  const std::int64_t parentLevel = U16(bytes, DirRecord(header, at.dirIndex));
  // Children are exactly the later records one level deeper than this one: deeper records are
  // skipped, and the first shallower record ends the subtree.
  for (std::uint32_t j = at.dirIndex + 1u; j < header.dirCount; ++j) {
    const std::int64_t level = U16(bytes, DirRecord(header, j));
    if (level > parentLevel + 1) continue;
    if (level < parentLevel + 1) break;
    AddItem(bytes, header, Entry(bytes, DirRecord(header, j) + 2), at, options, items);
  }
  // File records end where the directory table begins (or with the bytes,
  // when its offset is damaged): a count that claims more lists no more.
  const std::uint64_t end =
      header.dirTableOffset >= 116 && header.dirTableOffset <= bytes.size() ? header.dirTableOffset : bytes.size();
  for (std::uint32_t n = 0; n < at.dirFileCount; ++n) {
    // The index is widened before the add, so a first file near 2^31 plus n cannot wrap.
    const std::uint64_t k = static_cast<std::uint32_t>(at.dirFirstFile) + std::uint64_t{n};
    if (116 + 32 * k >= end) break;
    const std::string entry = Entry(bytes, 116 + 32 * k);
    // At the root, entries whose name starts with "AVD" and whose extension is "LOG" are hidden
    // unless showLogs is set.
    const bool log = entry.compare(0, 3, "AVD") == 0 && entry.compare(8, 3, "LOG") == 0;
    if (at.currentDir.empty() && log && !options.showLogs) continue;
    AddItem(bytes, header, entry, at, options, items);
  }
  return items;
}

std::vector<ReferenceItem> ItemsOf(const PluginPanelItem* items, int count) {
  std::vector<ReferenceItem> result;
  for (int i = 0; i < count; ++i) {
    const PluginPanelItem& source = items[i];
    ReferenceItem item;
    const char* name = source.FindData.cFileName;
    std::size_t length = 0;
    while (length < sizeof source.FindData.cFileName && name[length] != '\0') ++length;
    item.fileName.assign(name, length);
    item.attributes = source.FindData.dwFileAttributes;
    item.creationTime = TimeOf(&source.FindData.ftCreationTime);
    item.lastAccessTime = TimeOf(&source.FindData.ftLastAccessTime);
    item.lastWriteTime = TimeOf(&source.FindData.ftLastWriteTime);
    // The host splits the 64-bit size into high and low 32-bit halves.
    item.size = (std::uint64_t{source.FindData.nFileSizeHigh} << 32) | source.FindData.nFileSizeLow;
    item.flags = source.Flags;
    const char* description = source.Description;
    if (description != nullptr) item.description = std::string(description);
    result.push_back(item);
  }
  return result;
}

std::vector<std::string> CandidatePaths(const std::string& bytes, std::size_t limit) {
  std::vector<std::string> paths;
  std::set<std::uint16_t> entered;
  // The root always resolves, so dereferencing the result here needs no check.
  std::vector<Position> todo{*SetDirectory(bytes, "")};
  const Header header = HeaderOf(bytes);
  while (!todo.empty() && paths.size() < limit) {
    const Position at = todo.back();
    todo.pop_back();
    // Several paths can resolve to the same record under first-match naming, so each directory
    // record is expanded only once.
    if (!entered.insert(at.dirIndex).second) continue;
    const std::int64_t parentLevel = U16(bytes, DirRecord(header, at.dirIndex));
    for (std::uint32_t j = at.dirIndex + 1u; j < header.dirCount && paths.size() < limit; ++j) {
      const std::int64_t level = U16(bytes, DirRecord(header, j));
      if (level > parentLevel + 1) continue;
      if (level < parentLevel + 1) break;
      const std::string name = CText(NavigationName(Entry(bytes, DirRecord(header, j) + 2)));
      const std::string path = at.currentDir.empty() ? name : at.currentDir + "\\" + name;
      paths.push_back(path);
      // Each folder is offered twice, the second time with a trailing '\'.
      paths.push_back(path + "\\");
      if (const auto inner = SetDirectory(bytes, path)) todo.push_back(*inner);
    }
  }
  // Two paths are pushed per folder, so the list can reach limit+1 before the loop checks; the
  // extra one is cut here.
  if (paths.size() > limit) paths.resize(limit);
  return paths;
}

std::string Describe(const ReferenceItem& item) {
  // Only the last write time is printed; the creation and access times take part in == but are not
  // shown.
  return "{" + item.fileName + " attr=" + std::to_string(item.attributes) +
         " time=" + std::to_string(item.lastWriteTime) + " size=" + std::to_string(item.size) +
         " flags=" + std::to_string(item.flags) +
         " descr=" + (item.description ? "\"" + *item.description + "\"" : "none") + "}";
}

}  // namespace refwalk
