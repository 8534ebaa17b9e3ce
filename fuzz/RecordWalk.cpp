/*
 * Recomputes from the loaded catalogue bytes where a directory path leads and what its listing
 * holds, the answer the tape level is checked against. Every read goes through Byte, so offsets
 * past the catalogue's end read as zero. SetDirectory walks the directory table, taking each
 * directory's subtree to follow it, and sums file counts to find its files. Listing scans from
 * that Position for children and files and passes each record to the level's own item builder.
 */
#include "fuzz/RecordWalk.hpp"

#include "levels/PanelItemBlock.hpp"
#include "levels/TapeLevelU.hpp"
#include "tools/mktdr/TdrWriter.hpp"

std::uint8_t RecordWalk::Byte(std::uint64_t offset) const {
  return offset < level_.Catalogue.size() ? static_cast<std::uint8_t>(level_.Catalogue[offset]) : 0;
}

std::uint16_t RecordWalk::U16(std::uint64_t offset) const {
  return static_cast<std::uint16_t>(Byte(offset) | Byte(offset + 1) << 8);
}

std::uint64_t RecordWalk::DirRecord(std::uint32_t d) const {
  return std::uint64_t{level_.DirTableOffset} + std::uint64_t{tdr::kDirRecordSize} * d;
}

// Name bytes without trailing bytes of value 32 or less, then "." and the
// extension bytes trimmed alike when any remain.
std::string RecordWalk::NavigationName(std::uint64_t entry) const {
  // Trailing bytes up to 32, zeros read past the end included, are dropped but inner blanks stay:
  // name "AB CD   " with extension "X  " gives "AB CD.X".
  auto trimmed = [&](std::uint64_t from, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(Byte(from + static_cast<unsigned>(i)));
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
    return text;
  };
  std::string name = trimmed(entry + tdr::kOffName, 8);
  const std::string ext = trimmed(entry + tdr::kOffExt, 3);
  if (!ext.empty()) name += "." + ext;
  return name;
}

std::optional<RecordWalk::Position> RecordWalk::SetDirectory(const std::string& path) const {
  const std::uint32_t dirCount = level_.DirCount;
  if (path.empty()) return Position{0, 0, U16(DirRecord(0) + tdr::kOffFileCount)};
  std::string rest = path;
  auto nextComponent = [&rest] {
    const std::size_t cut = rest.find('\\');
    std::string component = rest.substr(0, cut);
    rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    return component;
  };
  std::string component = nextComponent();
  unsigned wanted = 1;
  // files sums the counts of records 0 to j, so files - count is record j's first file index: root
  // with 2 files and DOCS at j = 1 with 2 give files 4 and first file 2.
  std::uint32_t files = U16(DirRecord(0) + tdr::kOffFileCount);
  if (dirCount <= 1) return std::nullopt;
  for (std::uint32_t j = 1; j < dirCount; ++j) {
    const unsigned level = U16(DirRecord(j) + tdr::kOffLevel);
    const std::uint16_t count = U16(DirRecord(j) + tdr::kOffFileCount);
    files += count;
    // Deeper records belong to a sibling that did not match and are skipped; a shallower one ends
    // the matched parent's subtree, so the component is absent. Names compare exactly, so Docs
    // never matches DOCS.
    if (level > wanted) continue;
    if (level < wanted) return std::nullopt;
    if (NavigationName(DirRecord(j) + tdr::kOffDirEntry) != component) continue;
    component = nextComponent();
    if (component.empty()) {
      return Position{static_cast<std::uint16_t>(j), static_cast<std::int32_t>(files - count), count};
    }
    ++wanted;
  }
  return std::nullopt;
}

std::vector<RecordWalk::Item> RecordWalk::Listing(const Position& at, const std::string& currentDir, int opMode) const {
  // The entries the walk lists: subdirectory records, then file records.
  std::vector<std::pair<std::uint64_t, bool>> entries;
  // Children are the records exactly one level below, up to the first record at the parent's level
  // or above.
  const unsigned parentLevel = U16(DirRecord(at.dirIndex) + tdr::kOffLevel);
  for (std::uint32_t j = at.dirIndex + 1u; j < level_.DirCount; ++j) {
    const unsigned level = U16(DirRecord(j) + tdr::kOffLevel);
    if (level > parentLevel + 1) continue;
    if (level < parentLevel + 1) break;
    entries.emplace_back(DirRecord(j) + tdr::kOffDirEntry, true);
  }
  for (std::uint32_t n = 0; n < at.dirFileCount; ++n) {
    // File n sits at the directory's first file index plus n, counted in file records after the
    // header.
    const std::uint64_t entry = tdr::kHeaderSize + std::uint64_t{tdr::kFileRecordSize} *
                                                       (static_cast<std::uint32_t>(at.dirFirstFile) + std::uint64_t{n});
    unsigned char name[11];
    for (unsigned i = 0; i < 11; ++i) name[i] = Byte(entry + i);
    if (currentDir.empty() && TTapeLevel::MatchesMask(name, HiddenLogMask)) continue;
    entries.emplace_back(entry, false);
  }

  // Their items, made by the level's own builder, which leaves out what it
  // cannot show (a CD path that does not fit).
  PanelItemArray built(static_cast<int>(entries.size()));
  std::vector<std::size_t> builtFrom;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    unsigned char record[tdr::kFileRecordSize];
    // Directory entries are copied with the file-record length from inside their directory record,
    // so both kinds reach the builder in one shape.
    for (unsigned i = 0; i < tdr::kFileRecordSize; ++i) record[i] = Byte(entries[e].first + i);
    const int before = built.Count();
    level_.PanelItemFromRecord(record, opMode, built);
    // The builder may add nothing; builtFrom records which entry each built item came from,
    // keeping items paired with entries.
    if (built.Count() > before) builtFrom.push_back(e);
  }
  PluginPanelItem* block = nullptr;
  int count = 0;
  built.Release(&block, &count);
  std::vector<Item> items;
  for (int i = 0; i < count; ++i) {
    const PluginPanelItem& item = block[i];
    const FAR_FIND_DATA& found = item.FindData;
    const char* description = item.Description;  // a packed field: read by value
    const auto [entry, isDirectory] = entries[builtFrom[static_cast<std::size_t>(i)]];
    items.push_back({found.dwFileAttributes, found.ftLastWriteTime, found.nFileSizeLow, found.cFileName, item.Flags,
                     description ? std::optional<std::string>(description) : std::nullopt, isDirectory,
                     isDirectory ? NavigationName(entry) : std::string()});
  }
  FreePanelItems(block, count);
  return items;
}
