/*
 * Folder paths and descriptions are appended to one text block and addressed by offset and length.
 * Because the offsets stay valid, views are rebuilt on demand and survive the block growing and
 * moving.
 */
#include "library/search/SearchHits.hpp"

std::uint32_t SearchHits::AddFolder(std::string_view path) {
  folders_.push_back({texts_.size(), path.size()});
  texts_.append(path);
  return static_cast<std::uint32_t>(folders_.size() - 1);
}

std::string_view SearchHits::Folder(std::uint32_t folder) const {
  // A folder number never given out reads as an empty path.
  if (folder >= folders_.size()) return {};
  return std::string_view(texts_).substr(folders_[folder].at, folders_[folder].length);
}

SearchHit& SearchHits::Add(std::uint32_t tape, std::uint32_t folder, const CatalogueEntry& entry,
                           std::string_view description) {
  SearchHit& hit = hits.emplace_back();
  hit.tape = tape;
  hit.folder = folder;
  hit.entry = entry;
  // The description goes at the block's current end. An empty one takes no bytes.
  hit.descriptionAt = texts_.size();
  hit.descriptionLength = static_cast<std::uint32_t>(description.size());
  texts_.append(description);
  return hit;
}

std::size_t SearchHits::TapesWithHits() const {
  std::vector<bool> seen(tapes.size(), false);
  std::size_t count = 0;
  for (const SearchHit& hit : hits) {
    // Each tape is counted once, and a hit whose tape index lies outside tapes is not counted.
    if (hit.tape < seen.size() && !seen[hit.tape]) {
      seen[hit.tape] = true;
      ++count;
    }
  }
  return count;
}

std::size_t SearchHits::OwnSize() const {
  // Capacities, not sizes: the memory held, plus one byte per tape name for its terminator.
  std::size_t size = hits.capacity() * sizeof(SearchHit) + folders_.capacity() * sizeof(Span) + texts_.capacity();
  for (const std::string& tape : tapes) size += sizeof tape + tape.capacity() + 1;
  return size;
}
