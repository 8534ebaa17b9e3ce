/*
 * Searches one tape's catalogue for entries within the matcher's bounds whose query words are all
 * found across the folder path, the name and the description, and adds each of them to the hits. A
 * Walk takes the root's files first, then each subdirectory depth first in listed order, using a
 * stack of its own; a subdirectory's own entry is weighed, under its parent's path, before that
 * subdirectory's files. The current folder's path match and hit-folder index are kept across its
 * entries, and a folder is added to the hits only at its first hit. A tick every 1024 entries can
 * stop the search, which then gives false.
 */
#include "levels/CatalogueSearch.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "levels/TapeLevelU.hpp"

namespace {

// How many entries are looked at between two ticks: often enough to stop
// at once, rarely enough to cost nothing.
constexpr unsigned kEntriesPerTick = 1024;

// The name a listing shows, without a string of its own.
std::string_view NameOf(const CatalogueEntry& entry, char (&buffer)[12]) {
  // Reads the first 11 bytes as an 8-byte blank-padded name and a 3-byte extension: "AB      C  "
  // gives "AB.C", and no dot is written when the extension is blank; 12 bytes hold the longest
  // result.
  std::size_t length = 0;
  for (std::size_t i = 0; i < 8 && entry.nameField[i] != ' '; ++i)
    buffer[length++] = static_cast<char>(entry.nameField[i]);
  std::size_t ext = 0;
  while (ext < 3 && entry.nameField[8 + ext] != ' ') ++ext;
  if (ext > 0) {
    buffer[length++] = '.';
    for (std::size_t i = 0; i < ext; ++i) buffer[length++] = static_cast<char>(entry.nameField[8 + i]);
  }
  return {buffer, length};
}

class Walk {
 public:
  Walk(const Catalogue& catalogue, const SearchMatcher& matcher, std::uint32_t tapeIndex, SearchHits& hits,
       const SearchTick& tick)
      : catalogue_(catalogue), matcher_(matcher), tape_(tapeIndex), hits_(hits), tick_(tick) {
    // The directory table follows the file table; a damaged offset leaves
    // the loaded bytes as the end.
    const std::uint64_t loaded = catalogue.Bytes().size(), dirTable = catalogue.DirTableOffset();
    // For example, an offset below kFileTable or beyond the loaded bytes makes the loaded size the
    // file table's end.
    fileTableEnd_ = dirTable >= catalogue::kFileTable && dirTable <= loaded ? dirTable : loaded;
  }

  bool Run() {
    struct Pending {
      std::uint16_t record;
      std::string path;
    };
    // Children are pushed in reverse, so they pop in listed order and each subtree is finished
    // before its next sibling.
    std::vector<Pending> stack;
    const CatalogueDirectory root = catalogue_.Root();
    if (!Directory(root, "")) return false;
    for (auto it = catalogue_.Subdirectories(root.index).rbegin(); it != catalogue_.Subdirectories(root.index).rend();
         ++it) {
      stack.push_back({*it, ""});
    }
    while (!stack.empty()) {
      Pending next = std::move(stack.back());
      stack.pop_back();
      // The folder's own entry lies in its parent.
      const CatalogueEntry entry = catalogue_.DirectoryEntry(next.record);
      // The entry is matched under the parent's path, so a folder that is a hit is listed in its
      // parent folder.
      BeginFolder(next.path);
      if (!Consider(entry)) return false;
      const NavigationName name = NavigationNameOf(entry.nameField);
      std::string path = next.path.empty() ? std::string(name.View()) : next.path + "\\" + std::string(name.View());
      const Catalogue& c = catalogue_;
      const CatalogueDirectory here{next.record, c.Index().FilesBefore(next.record), c.Index().FileCount(next.record)};
      if (!Directory(here, path)) return false;
      const std::span<const std::uint16_t> children = catalogue_.Subdirectories(next.record);
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, path});
    }
    return true;
  }

 private:
  bool Directory(const CatalogueDirectory& directory, const std::string& path) {
    BeginFolder(path);
    const bool atRoot = path.empty();
    for (std::uint32_t n = 0; n < directory.fileCount; ++n) {
      const std::uint64_t k = std::uint64_t{directory.firstFile} + n;
      // A damaged count may claim records past the file table (the
      // directory table, descriptions, zeros past the bytes): no file of
      // the tape, and up to 65,535 of them per folder.
      if (catalogue::kFileTable + catalogue::kFileRecordSize * k >= fileTableEnd_) break;
      const CatalogueEntry entry = catalogue_.FileEntry(k);
      if (atRoot && entry.Matches(HiddenLogMask)) continue;
      if (!Consider(entry)) return false;
    }
    return true;
  }

  // The entries that follow lie in this folder.
  void BeginFolder(const std::string& path) {
    // Returns early only once the folder has an index in the hits; until then the path bits are
    // computed again, which gives the same value.
    if (folderIndex_ >= 0 && folderPath_ == path) return;
    folderPath_ = path;
    folderIndex_ = -1;
    pathBits_ = 0;
    if ((matcher_.Places() & kSearchFolders) != 0 && !path.empty()) {
      matcher_.Fold(path, folded_);
      pathBits_ = matcher_.MatchPath(folded_);
    }
  }

  std::uint32_t FolderIndex() {
    if (folderIndex_ < 0) {
      // Folders enter the hits only at their first hit, so folders without any hit never appear
      // there.
      folderIndex_ = hits_.AddFolder(folderPath_);
    }
    return static_cast<std::uint32_t>(folderIndex_);
  }

  std::string_view DescriptionOf(const CatalogueEntry& entry) {
    if (entry.descrOffset == 0) return {};
    const std::string& bytes = catalogue_.Bytes();
    // An offset of 0 means no description, so 1 points at DescrBase itself; there a 16-bit length
    // comes before the text.
    const std::uint64_t at = std::uint64_t{catalogue_.DescrBase()} + entry.descrOffset - 1;
    const CatalogueView view(bytes);
    const std::uint64_t length = view.U16(at);
    if (at + 2 + length > bytes.size()) {
      // Cut by the end of the data: the catalogue's own reading fills zeros.
      spare_ = catalogue_.Description(entry);
      return spare_;
    }
    std::string_view text(bytes.data() + at + 2, length);
    if (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
  }

  bool Consider(const CatalogueEntry& entry) {
    // Entries outside the bounds count toward the tick too; a tick that gives false makes
    // Consider, Directory and Run give false in turn.
    if (++sinceTick_ >= kEntriesPerTick) {
      sinceTick_ = 0;
      if (tick_ && !tick_()) return false;
    }
    if (!matcher_.InBounds(entry.size, entry.dosDate)) return true;
    // Each place adds the bits of the query words it contains, and a place is skipped once every
    // bit is set: with two words all is 0b11, so a path holding word 0 and a name holding word 1
    // make a hit.
    const std::uint64_t all = matcher_.AllWords();
    const unsigned places = matcher_.Places();
    std::uint64_t matched = pathBits_;
    if ((places & kSearchNames) != 0 && matched != all) {
      char buffer[12];
      matcher_.Fold(NameOf(entry, buffer), folded_);
      matched |= matcher_.MatchName(folded_);
    }
    std::string_view description;
    if ((places & kSearchDescriptions) != 0 && matched != all && entry.descrOffset != 0) {
      description = DescriptionOf(entry);
      matcher_.Fold(description, folded_);
      matched |= matcher_.MatchDescription(folded_);
    }
    if (matched != all) return true;
    // A default view has null data, which marks a description not yet read; hits always carry the
    // description, even when names or the path alone matched.
    if (entry.descrOffset != 0 && description.data() == nullptr) description = DescriptionOf(entry);
    hits_.Add(tape_, FolderIndex(), entry, description);
    return true;
  }

  const Catalogue& catalogue_;
  const SearchMatcher& matcher_;
  std::uint32_t tape_;
  SearchHits& hits_;
  const SearchTick& tick_;
  std::uint64_t fileTableEnd_ = 0;
  unsigned sinceTick_ = 0;
  std::string folderPath_;
  long long folderIndex_ = -1;
  std::uint64_t pathBits_ = 0;
  std::string folded_;
  std::string spare_;
};

}  // namespace

bool SearchCatalogue(const Catalogue& catalogue, const SearchMatcher& matcher, std::uint32_t tapeIndex,
                     SearchHits& hits, const SearchTick& tick) {
  // The Walk lives for a single catalogue; true means every folder was searched.
  return Walk(catalogue, matcher, tapeIndex, hits, tick).Run();
}
