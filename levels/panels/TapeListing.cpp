// Navigation inside a tape and the panel listing: pending puts and folders
// first, then the catalogue's subdirectories and files.
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/ScreenPath.hpp"
#include "config/ConfigU.hpp"
#include "host/FARLang.hpp"
#include "lang/Msg.hpp"
#include "levels/PanelItemArray.hpp"
#include "levels/panels/TapeLevelU.hpp"
#include "library/catalogue/CatalogueWalk.hpp"
#include "platform/System.hpp"

// A pending folder whose path is dir is entered ahead of the catalogue. The panel then lists only
// queued work, with inCatalogue_ false and place_ reset. Otherwise the directory is looked up in
// the catalogue.
bool TTapeLevel::SetDirectory(const std::string& dir, int opMode) {
  // Left work is offered when the user comes, never in the host's search.
  if (!leftWorkOffered_ && (opMode & (OPM_FIND | OPM_SILENT)) == 0) OfferLeftWork();
  for (const PendingFolder& folder : tape_->Work().Folders()) {
    // A folder with an empty name is skipped, so it never matches any path.
    if (folder.name.empty() || folder.Path() != dir) continue;
    currentDir_ = dir;
    inCatalogue_ = false;
    place_ = CatalogueDirectory{};
    return true;
  }
  const Catalogue& catalogue = LoadedCatalogue();
  // The host's search steps one folder in by name and back out with "..":
  // from a path of whole components such a step starts at the place held.
  const std::string_view from = currentDir_, to = dir;
  // Stepping from place_ is trusted only while the panel is in the catalogue and the current path
  // splits cleanly on backslashes: none at either end and no empty component. Then counting
  // components by backslash matches the catalogue's nesting.
  const auto whole = [this, from] {
    return inCatalogue_ && (from.empty() || (from.front() != '\\' && from.back() != '\\' &&
                                             from.find("\\\\") == std::string_view::npos));
  };
  // This is where the next component starts in a deeper path. From "DOCS" it is 5, so "DOCS\OLD"
  // gives "OLD". At the root, from is empty and the name starts at 0.
  const std::size_t nameAt = from.empty() ? 0 : from.size() + 1;
  std::optional<CatalogueDirectory> found;
  if (to.empty()) {
    found = catalogue.Root();
  } else if (to.size() > nameAt && to.starts_with(from) && (from.empty() || to[from.size()] == '\\') &&
             to.find('\\', nameAt) == std::string_view::npos && whole()) {
    // One step in: to is from, a backslash, and one name with no further backslash. Only that name
    // is looked up below place_.
    found = catalogue.FindBelow(place_, to.substr(nameAt));
  } else if (to.size() < from.size() && from[to.size()] == '\\' && from.starts_with(to) &&
             from.find('\\', to.size() + 1) == std::string_view::npos && whole()) {
    // One step out: to is from cut just before its last backslash, for example "DOCS\OLD" to
    // "DOCS". The parent of place_ is used without a search.
    found = catalogue.Parent(place_);
  } else {
    // Any other move, such as a history entry, a search hit or a path that is not whole, looks the
    // full path up.
    found = catalogue.Find(dir);
  }
  // A path the catalogue lacks leaves currentDir_, inCatalogue_ and place_ unchanged.
  if (!found) return false;
  currentDir_ = dir;
  inCatalogue_ = true;
  place_ = *found;
  return true;
}

bool TTapeLevel::GetFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, int opMode) {
  *pPanelItem = nullptr;
  *pItemsNumber = 0;
  std::vector<const PendingPut*> putsHere;
  for (const PendingPut& put : tape_->Work().Puts()) {
    if (put.tapeDir == currentDir_) putsHere.push_back(&put);
  }
  std::vector<const PendingFolder*> foldersHere;
  for (const PendingFolder& folder : tape_->Work().Folders()) {
    if (folder.parent == currentDir_) foldersHere.push_back(&folder);
  }
  const Catalogue& catalogue = LoadedCatalogue();
  const std::span<const std::uint16_t> subdirectories =
      inCatalogue_ ? catalogue.Subdirectories(place_.index) : std::span<const std::uint16_t>();
  // This counts every row that may be added. It is an upper bound, because CD entries whose full
  // path does not fit are skipped.
  const std::size_t capacity =
      putsHere.size() + foldersHere.size() + subdirectories.size() + (inCatalogue_ ? place_.fileCount : 0);
  PanelItemArray items(static_cast<int>(capacity));

  for (const PendingPut* put : putsHere) {
    PluginPanelItem& item = items.Add();
    // The queued item's own find data is shown, with a description naming the folder it comes
    // from.
    item = put->item;
    item.Description = NewPanelText(FormatMsg(msg::PendingPutDescription, {ScreenPath(put->sourceDir)}));
  }
  for (const PendingFolder* folder : foldersHere) {
    PluginPanelItem& item = items.Add();
    item.FindData.dwFileAttributes = sys::kAttrDirectory;
    // A pending folder has no catalogue time, so both times are set to the moment of listing.
    const FILETIME now = sys::GetSystemTimeAsFileTime();
    item.FindData.ftCreationTime = now;
    item.FindData.ftLastWriteTime = now;
    CopyToField(item.FindData.cFileName, folder->name);
    item.Description = NewPanelText(GetMsg(msg::PendingFolderDescription));
  }
  if (inCatalogue_) {
    for (std::uint16_t d : subdirectories) PanelItemFromEntry(catalogue.DirectoryEntry(d), opMode, items);
    // The lambda returns true for every entry.
    ForEachFile(catalogue, place_, currentDir_.empty(), [&](const CatalogueEntry& entry) {
      PanelItemFromEntry(entry, opMode, items);
      return true;
    });
  }
  // The host receives the array and its count through the out parameters.
  items.Release(pPanelItem, pItemsNumber);
  return true;
}

void TTapeLevel::PanelItemFromEntry(const CatalogueEntry& entry, int opMode, PanelItemArray& items) {
  std::string name = entry.DisplayName();
  if (tape_->IsCD()) {
    // The host copies CD entries by this path itself: one that does not fit
    // is left out rather than cut into the path of some other file.
    std::string path = Settings.CDDrive;
    // A drive setting without a trailing backslash gets one, so "E:" becomes "E:\".
    if (path.empty() || path.back() != '\\') path += '\\';
    if (!currentDir_.empty()) path += currentDir_ + "\\";
    path += name;
    // The field's size includes its terminating zero, so the path must be strictly shorter.
    if (path.size() >= sizeof(PluginPanelItem{}.FindData.cFileName)) return;
    name = std::move(path);
  }
  // No description is read during the host's search, or for an entry whose descrOffset is zero.
  const bool described = (opMode & OPM_FIND) == 0 && entry.descrOffset != 0;
  std::string description;
  if (described) description = LoadedCatalogue().Description(entry);

  PluginPanelItem& item = items.Add();
  item.FindData.dwFileAttributes = entry.attributes;
  FILETIME lastWrite{};
  // A date and time that do not convert give a zero write time.
  if (!sys::DosDateTimeToFileTime(entry.dosDate, entry.dosTime, lastWrite)) lastWrite = FILETIME{};
  item.FindData.ftLastWriteTime = lastWrite;
  item.FindData.nFileSizeLow = entry.size;
  CopyToField(item.FindData.cFileName, name);
  // The flag tells catalogue rows apart from the pending puts and folders listed beside them.
  item.Flags = CatalogueEntryFlag;
  if (described) item.Description = NewPanelText(description);
}
