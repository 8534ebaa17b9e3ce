/*
 * Counts the panel items of every directory of a tape in three ways. HostWalk and LevelWalk list
 * the current directory, enter each directory item that SetDirectory accepts, recurse and come
 * back, and free the listing only after its names were used. HostWalk goes through the plug-in
 * instance by name and "..", while LevelWalk goes to the tape level by whole paths. ReferencePass
 * builds the same items straight from the catalogue's directory and file tables.
 */
#include "bench/Walks.hpp"

#include <cstdint>
#include <deque>
#include <vector>

#include "levels/PanelItemArray.hpp"
#include "levels/panels/TapeLevelU.hpp"
#include "library/catalogue/CatalogueWalk.hpp"
#include "platform/System.hpp"
#include "plugin/PluginU.hpp"
#include "tools/mktdr/TdrWriter.hpp"

std::size_t HostWalk(TPlugin& plugin, const std::function<void()>& afterListing) {
  PluginPanelItem* items = nullptr;
  int count = 0;
  plugin.CurrentLevel->GetFindData(&items, &count, OPM_FIND);
  // Runs before any subfolder is entered, so the callback sees this listing's items while they are
  // still held.
  if (afterListing) afterListing();
  std::size_t listed = static_cast<std::size_t>(count);
  for (int i = 0; i < count; ++i) {
    if ((items[i].FindData.dwFileAttributes & sys::kAttrDirectory) == 0) continue;
    if (plugin.SetDirectory(items[i].FindData.cFileName, OPM_FIND)) {
      listed += HostWalk(plugin, afterListing);
      plugin.SetDirectory("..", OPM_FIND);
    }
  }
  plugin.CurrentLevel->FreeFindData(items, count);
  return listed;
}

std::size_t LevelWalk(TTapeLevel& level, const std::string& path) {
  PluginPanelItem* items = nullptr;
  int count = 0;
  level.GetFindData(&items, &count, OPM_FIND);
  std::size_t listed = static_cast<std::size_t>(count);
  for (int i = 0; i < count; ++i) {
    if ((items[i].FindData.dwFileAttributes & sys::kAttrDirectory) == 0) continue;
    const std::string name = items[i].FindData.cFileName;
    // The root's path is empty, so its children's paths are bare names; below that, names join
    // with a backslash, e.g. path "A" and name "B" give "A\B".
    const std::string below = path.empty() ? name : path + "\\" + name;
    if (level.SetDirectory(below, OPM_FIND)) {
      listed += LevelWalk(level, below);
      // Going back is a SetDirectory to the parent's whole path (the empty one at the root), not
      // "..".
      level.SetDirectory(path, OPM_FIND);
    }
  }
  level.FreeFindData(items, count);
  return listed;
}

std::size_t ReferencePass(const std::string& catalogue, TTapeLevel& builder) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(catalogue.data());
  const unsigned char* dirTable = bytes + tdr::ReadU32(catalogue, tdr::kOffDirTableOffset);
  auto dirRecord = [&](std::uint32_t d) { return dirTable + tdr::kDirRecordSize * d; };
  auto u16 = [](const unsigned char* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); };
  const std::uint32_t dirCount = tdr::ReadU32(catalogue, tdr::kOffDirTableSize) / tdr::kDirRecordSize;

  // Subdirectory counts, from the last directory seen at each level.
  std::vector<std::uint32_t> subdirs(dirCount);
  // Directories come depth-first with their depths, so a directory's parent is the last one seen
  // one level up; entry 0 is the root. Depths 0, 1, 2, 1 give the root 2 subdirectories and
  // directory 1 one.
  std::vector<std::uint32_t> lastAtLevel{0};
  for (std::uint32_t d = 1; d < dirCount; ++d) {
    const std::uint16_t depth = u16(dirRecord(d) + tdr::kOffLevel);
    lastAtLevel.resize(depth + 1u);
    ++subdirs[lastAtLevel[depth - 1u]];
    lastAtLevel[depth] = d;
  }

  // The arrays of the directories whose subtree is still being read.
  std::deque<PanelItemArray> open;
  std::vector<std::uint16_t> openDepth;
  // Each directory's files follow the previous directory's in the file table, so one cursor reads
  // it in the directory table's order.
  std::uint32_t nextFile = 0;
  std::size_t built = 0;
  auto openDirectory = [&](std::uint32_t d, std::uint16_t depth) {
    const std::uint16_t files = u16(dirRecord(d) + tdr::kOffFileCount);
    PanelItemArray& items = open.emplace_back(static_cast<int>(subdirs[d] + files));
    openDepth.push_back(depth);
    for (std::uint32_t k = nextFile; k < nextFile + files; ++k) {
      const unsigned char* record = bytes + tdr::kHeaderSize + tdr::kFileRecordSize * k;
      const CatalogueEntry entry = CatalogueEntry::Of(record);
      // Root files matching HiddenLogMask are left out, though the array's size counted them.
      if (d == 0 && entry.Matches(HiddenLogMask)) continue;
      builder.PanelItemFromEntry(entry, OPM_FIND, items);
    }
    nextFile += files;
  };
  auto closeDirectory = [&] {
    built += static_cast<std::size_t>(open.back().Count());
    open.pop_back();
    openDepth.pop_back();
  };

  openDirectory(0, 0);
  for (std::uint32_t d = 1; d < dirCount; ++d) {
    const std::uint16_t depth = u16(dirRecord(d) + tdr::kOffLevel);
    while (openDepth.back() >= depth) closeDirectory();
    builder.PanelItemFromEntry(CatalogueEntry::Of(dirRecord(d) + tdr::kOffDirEntry), OPM_FIND, open.back());
    openDirectory(d, depth);
  }
  while (!open.empty()) closeDirectory();
  return built;
}
