// Navigation inside a tape and the panel listing: pending puts and folders
// first, then the catalogue's subdirectories and files.
#include "levels/TapeLevelU.hpp"

#include <cstdlib>
#include <cstring>

#include "config/ConfigU.hpp"
#include "host/FARLang.hpp"
#include "lang/Msg.hpp"
#include "platform/System.hpp"

using namespace catalogue;

namespace {

// The path of a pending folder: its name under its parent (none at the root).
std::string PendingFolderPath(const std::string& parent, const std::string& name) {
  // A parent already ending in a backslash gets none added, so "DOCS\" and "DOCS" with "NEW" both
  // give "DOCS\NEW".
  if (parent.empty()) return name;
  return parent.back() == '\\' ? parent + name : parent + "\\" + name;
}

// Directory d's entry lies d whole directory records past the table start, at the entry's place
// inside a record.
std::uint64_t DirEntryOffset(std::uint32_t dirTableOffset, std::uint16_t d) {
  return std::uint64_t{dirTableOffset} + kDirRecordSize * d + kDirEntry;
}

}  // namespace

bool TTapeLevel::SetDirectory(const std::string& dir, int) {
  // Pending folders are tried first, by their full path; both lists are walked only as far as the
  // shorter one, and an empty name never matches.
  for (std::size_t i = 0; i < NewFolders.size() && i < NewFolderParents.size(); ++i) {
    if (NewFolders[i].empty() || PendingFolderPath(NewFolderParents[i], NewFolders[i]) != dir) continue;
    CurrentDir = dir;
    DirIndex = 0;
    // -1 marks a place outside the catalogue, which GetFindData reads as listing only pending
    // items.
    DirFirstFile = -1;
    DirFileCount = 0;
    return true;
  }
  const CatalogueView view(Catalogue);
  if (dir.empty()) {
    CurrentDir.clear();
    DirIndex = 0;
    DirFirstFile = 0;
    // The root's file count is read from the first directory record of the table.
    DirFileCount = view.U16(std::uint64_t{DirTableOffset} + kDirFileCount);
    return true;
  }
  const int found = Index.Find(dir);
  // A path the index does not know fails and leaves the current directory as it was.
  if (found < 0) return false;
  const auto d = static_cast<std::uint16_t>(found);
  CurrentDir = dir;
  DirIndex = d;
  // A directory's files are a run in the file table that starts after the files of all directories
  // before it.
  DirFirstFile = static_cast<std::int32_t>(Index.FilesBefore(d));
  DirFileCount = Index.FileCount(d);
  return true;
}

bool TTapeLevel::GetFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, int opMode) {
  *pPanelItem = nullptr;
  *pItemsNumber = 0;
  // A put is listed only when both its tape folder and its source folder were recorded, and only
  // in that tape folder.
  const std::size_t puts = std::min<std::size_t>(PutTapeDirs.size(), static_cast<std::size_t>(Puts.Count()));
  std::vector<std::size_t> putsHere;
  for (std::size_t i = 0; i < puts && i < PutSourceDirs.size(); ++i) {
    if (PutTapeDirs[i] == CurrentDir) putsHere.push_back(i);
  }
  std::vector<std::size_t> foldersHere;
  for (std::size_t i = 0; i < NewFolders.size() && i < NewFolderParents.size(); ++i) {
    if (NewFolderParents[i] == CurrentDir) foldersHere.push_back(i);
  }
  // In a pending folder the child range stays empty and no catalogue entries are listed.
  const bool inCatalogue = DirFirstFile >= 0;
  const auto [firstChild, lastChild] = inCatalogue ? Index.Children(DirIndex) : decltype(Index.Children(0)){};
  // The capacity is an upper bound: hidden logs and CD entries with too long a path add nothing
  // later.
  const std::size_t capacity = putsHere.size() + foldersHere.size() +
                               static_cast<std::size_t>(lastChild - firstChild) + (inCatalogue ? DirFileCount : 0);
  PanelItemArray items(static_cast<int>(capacity));

  for (std::size_t i : putsHere) {
    // The pending description replaces the one CopyPanelItem gave, which is freed first.
    char* description = NewPanelText(FormatMsg(msg::PendingPutDescription, {PutSourceDirs[i]}));
    PluginPanelItem& item = items.Add();
    CopyPanelItem(Puts[static_cast<int>(i)], item);
    std::free(item.Description);
    item.Description = description;
  }
  for (std::size_t i : foldersHere) {
    PluginPanelItem& item = items.Add();
    item.FindData.dwFileAttributes = sys::kAttrDirectory;
    // Pending folders have no time of their own; they show the time of listing.
    const FILETIME now = sys::GetSystemTimeAsFileTime();
    item.FindData.ftCreationTime = now;
    item.FindData.ftLastWriteTime = now;
    CopyToField(item.FindData.cFileName, NewFolders[i]);
    item.Description = NewPanelText(GetMsg(msg::PendingFolderDescription));
  }
  if (inCatalogue) {
    const CatalogueView view(Catalogue);
    unsigned char spare[32];
    for (const std::uint16_t* d = firstChild; d != lastChild; ++d) {
      PanelItemFromRecord(view.Entry(DirEntryOffset(DirTableOffset, *d), spare), opMode, items);
    }
    const bool atRoot = CurrentDir.empty();
    for (std::uint32_t n = 0; n < DirFileCount; ++n) {
      // File indexes are widened to 64 bits before they are scaled into an offset.
      const std::uint64_t k = static_cast<std::uint32_t>(DirFirstFile) + std::uint64_t{n};
      const unsigned char* entry = view.Entry(kFileTable + kFileRecordSize * k, spare);
      // At the tape root the command tool's log files are left out.
      if (atRoot && MatchesMask(entry, HiddenLogMask)) continue;
      PanelItemFromRecord(entry, opMode, items);
    }
  }
  items.Release(pPanelItem, pItemsNumber);
  return true;
}

void TTapeLevel::PanelItemFromRecord(const unsigned char* entry, int opMode, PanelItemArray& items) const {
  std::string name = NameFromRecord(entry);
  if (IsCD) {
    // The host copies CD entries by this path itself: one that does not fit
    // is left out rather than cut into the path of some other file.
    std::string path = Settings.CDDrive;
    if (path.empty() || path.back() != '\\') path += '\\';
    if (!CurrentDir.empty()) path += CurrentDir + "\\";
    path += name;
    // cFileName also holds the terminator, so a path of its full size already does not fit.
    if (path.size() >= sizeof(PluginPanelItem{}.FindData.cFileName)) return;
    name = std::move(path);
  }
  const CatalogueView record(std::string_view(reinterpret_cast<const char*>(entry), kEntrySize));
  std::string description;
  const std::uint32_t descrOffset = record.U32(kEntryDescrOffset);
  // Descriptions are skipped during the host's find, and offset 0 means the entry has none.
  const bool described = (opMode & OPM_FIND) == 0 && descrOffset != 0;
  if (described) {
    const CatalogueView view(Catalogue);
    // Description offsets count from 1: offset 1 is DescrBase itself, where a 16-bit length comes
    // before the text.
    const std::uint64_t at = std::uint64_t{DescrBase} + descrOffset - 1;
    description = view.Bytes(at + 2, view.U16(at));
    if (!description.empty() && description.back() == ' ') description.pop_back();
  }

  PluginPanelItem& item = items.Add();
  item.FindData.dwFileAttributes = entry[kEntryAttr];
  FILETIME lastWrite{};
  // A date and time that do not convert leave the time zero.
  if (!sys::DosDateTimeToFileTime(record.U16(kEntryDate), record.U16(kEntryTime), lastWrite)) lastWrite = FILETIME{};
  item.FindData.ftLastWriteTime = lastWrite;
  item.FindData.nFileSizeLow = record.U32(kEntrySizeField);
  CopyToField(item.FindData.cFileName, name);
  item.Flags = CatalogueEntryFlag;
  if (described) item.Description = NewPanelText(description);
}

std::string TTapeLevel::NameFromRecord(const unsigned char* nameField) {
  // The field is 8 bytes of base and 3 of extension padded with blanks, each part ending at its
  // first blank: "README  TXT" gives "README.TXT", and a blank extension gives no dot.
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

bool TTapeLevel::MatchesMask(const unsigned char* nameField, const char* mask) {
  // Compares the 11 name bytes exactly, without case folding; '?' in the mask matches any byte.
  for (int i = 0; i < 11; ++i) {
    if (mask[i] != '?' && static_cast<unsigned char>(mask[i]) != nameField[i]) return false;
  }
  return true;
}
