#include "library/Library.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "common/Common.hpp"

namespace {

// Catalogue files are found whatever their read-only, hidden, system and
// archive attributes; folders are not.
constexpr DWORD kCatalogueSearchMask = 0x2F;

// The first eight bytes of a name as a number that orders as the bytes do
// (unsigned, shorter names padded with zero): most comparisons of the sort
// end here.
std::uint64_t OrderKey(const std::string& name) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    key = (key << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  }
  return key;
}

// One sort for the whole list; among files of the same tape name the one
// found last is kept, in the place of the name. Positions are sorted, not
// the entries: by name, then by the order found, which makes it stable.
void SortTapes(std::vector<ListedTape>& tapes) {
  struct Position {
    std::uint64_t key;
    std::uint32_t index;
  };
  std::vector<Position> order(tapes.size());
  for (std::size_t i = 0; i < tapes.size(); ++i) order[i] = {OrderKey(tapes[i].name), static_cast<std::uint32_t>(i)};
  std::sort(order.begin(), order.end(), [&tapes](const Position& a, const Position& b) {
    if (a.key != b.key) return a.key < b.key;
    const int names = tapes[a.index].name.compare(tapes[b.index].name);
    return names != 0 ? names < 0 : a.index < b.index;
  });
  std::vector<ListedTape> sorted;
  sorted.reserve(tapes.size());
  for (const Position& at : order) {
    ListedTape& tape = tapes[at.index];
    if (!sorted.empty() && sorted.back().name == tape.name) {
      sorted.back() = std::move(tape);
    } else {
      sorted.push_back(std::move(tape));
    }
  }
  tapes = std::move(sorted);
}

}  // namespace

Library::Library(std::string folder) : folder_(std::move(folder)) {
  if (!folder_.empty() && folder_.back() == '\\') folder_.pop_back();
}

std::string Library::CataloguePath(const std::string& tapeName) const { return folder_ + "\\" + tapeName + ".TDR"; }

LibraryListing Library::ReadTapes() const {
  LibraryListing listing;
  std::vector<std::string> unnamed;
  const std::vector<sys::FindRecord> files = sys::FindFiles(folder_ + "\\*.TDR", kCatalogueSearchMask, &unnamed);
  for (std::string& name : unnamed) {
    listing.unlisted.push_back({std::move(name), "its name has letters the code page in use cannot hold"});
  }
  listing.tapes.reserve(files.size());
  for (const sys::FindRecord& file : files) {
    if ((file.attributes & sys::kAttrDirectory) != 0) continue;
    std::string tapeName = TapeNameOf(file.name);
    // Entering a tape opens CataloguePath(name): only a file that this path
    // reaches is the tape's. On POSIX a name may hold a backslash, or equal
    // another ignoring case, and then the path reaches another file or none.
    const std::string_view name(file.name);
    const bool reached = (name.size() == tapeName.size() + 4 && name.starts_with(tapeName) && name.ends_with(".TDR")) ||
                         sys::GetEntryName(CataloguePath(tapeName)) == file.name;
    if (!reached) {
      const bool separator = name.find('\\') != std::string_view::npos;
      listing.unlisted.push_back(
          {file.name, separator ? "its name holds \\, which the tape's path takes for a folder separator"
                                : "its name differs only in letter case from another catalogue's"});
      continue;
    }
    ListedTape& tape = listing.tapes.emplace_back();
    tape.name = std::move(tapeName);
    tape.isCD = IsCDCatalogue(file.attributes);
    tape.file = file;
  }
  SortTapes(listing.tapes);
  return listing;
}
