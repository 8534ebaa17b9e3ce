/*
 * Walks one catalogue through WalkCatalogue, with a Walk object taking each folder and entry in
 * turn. Each folder's path is folded and matched once, and that bit set is reused for every entry
 * beneath it. An entry is first tested against the size and date bounds. Its name and then its
 * description are folded and matched only while some word is still unmatched. A folder's path goes
 * into the hits only at its first hit there. Every 1024 entries the tick is asked whether to go
 * on.
 */
#include "library/search/CatalogueSearch.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "library/catalogue/CatalogueWalk.hpp"

namespace {

// How many entries are looked at between two ticks: often enough to stop
// at once, rarely enough to cost nothing.
constexpr unsigned kEntriesPerTick = 1024;

// The name a listing shows, without a string of its own.
std::string_view NameOf(const CatalogueEntry& entry, char (&buffer)[12]) {
  std::size_t length = 0;
  // The base name ends at the first blank of its 8 bytes and the extension takes up to 3 bytes
  // after them: "README  TXT" gives "README.TXT", at most 8 + 1 + 3 = 12 characters, the buffer's
  // size.
  for (std::size_t i = 0; i < 8 && entry.nameField[i] != ' '; ++i)
    buffer[length++] = static_cast<char>(entry.nameField[i]);
  std::size_t ext = 0;
  while (ext < 3 && entry.nameField[8 + ext] != ' ') ++ext;
  // An extension of blanks only adds no dot.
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
      : catalogue_(catalogue), matcher_(matcher), tape_(tapeIndex), hits_(hits), tick_(tick) {}

  bool Run() { return WalkCatalogue(catalogue_, *this); }

  // The entries that follow lie in this folder.
  void Folder(const std::string& path) {
    // A folder that comes again after it already took a number in the hits keeps that number, so
    // its path is stored once.
    if (folderIndex_ >= 0 && folderPath_ == path) return;
    folderPath_ = path;
    folderIndex_ = -1;
    pathBits_ = 0;
    // The root (an empty path) and a search that leaves out folders start every entry with no word
    // matched.
    if ((matcher_.Places() & kSearchFolders) != 0 && !path.empty()) {
      matcher_.Fold(path, folded_);
      pathBits_ = matcher_.MatchPath(folded_);
    }
  }

  bool Entry(const CatalogueEntry& entry) { return Consider(entry); }

 private:
  std::uint32_t FolderIndex() {
    // Taken only at a folder's first hit, so folders without hits cost nothing in the hits.
    if (folderIndex_ < 0) {
      folderIndex_ = hits_.AddFolder(folderPath_);
    }
    return static_cast<std::uint32_t>(folderIndex_);
  }

  std::string_view DescriptionOf(const CatalogueEntry& entry) {
    if (entry.descrOffset == 0) return {};
    const std::string& bytes = catalogue_.Bytes();
    // A descrOffset of 0 means no description, so the offset counts from 1. The sum is done in 64
    // bits.
    const std::uint64_t at = std::uint64_t{catalogue_.DescrBase()} + entry.descrOffset - 1;
    const CatalogueView view(bytes);
    // A 2-byte length comes before the text.
    const std::uint64_t length = view.U16(at);
    if (at + 2 + length > bytes.size()) {
      // Cut by the end of the data: the catalogue's own reading fills zeros.
      spare_ = catalogue_.Description(entry);
      // The view points into spare_, and the next call here overwrites it.
      return spare_;
    }
    std::string_view text(bytes.data() + at + 2, length);
    // One trailing blank is dropped.
    if (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
  }

  bool Consider(const CatalogueEntry& entry) {
    if (++sinceTick_ >= kEntriesPerTick) {
      sinceTick_ = 0;
      // A false from the tick is the only way this returns false.
      if (tick_ && !tick_()) return false;
    }
    if (!matcher_.InBounds(entry.size, entry.dosDate)) return true;
    const std::uint64_t all = matcher_.AllWords();
    const unsigned places = matcher_.Places();
    // Path bits first: the name and the description are folded only if words are still missing.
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
    // A null data pointer means the description was never read. A hit keeps its description even
    // when descriptions were not searched.
    if (entry.descrOffset != 0 && description.data() == nullptr) description = DescriptionOf(entry);
    hits_.Add(tape_, FolderIndex(), entry, description);
    return true;
  }

  const Catalogue& catalogue_;
  const SearchMatcher& matcher_;
  std::uint32_t tape_;
  SearchHits& hits_;
  const SearchTick& tick_;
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
  return Walk(catalogue, matcher, tapeIndex, hits, tick).Run();
}
