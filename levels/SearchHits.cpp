/*
 * Derives two figures from the hit lists: how many distinct tapes have hits, each tape index
 * counted once, and a rough byte count of the memory held by the hit records, their descriptions
 * and the folder and tape names.
 */
#include "levels/SearchHits.hpp"

std::size_t SearchHits::TapesWithHits() const {
  std::vector<bool> seen(tapes.size(), false);
  std::size_t count = 0;
  for (const SearchHit& hit : hits) {
    // A hit whose tape index lies past the tape list is not counted.
    if (hit.tape < seen.size() && !seen[hit.tape]) {
      seen[hit.tape] = true;
      ++count;
    }
  }
  return count;
}

std::size_t SearchHits::OwnSize() const {
  std::size_t size = hits.capacity() * sizeof(SearchHit);
  // Short texts live inside their string; longer ones on the heap.
  for (const SearchHit& hit : hits) {
    if (hit.description.capacity() > 15) size += hit.description.capacity() + 1;
  }
  for (const std::string& folder : folders) size += sizeof folder + folder.capacity() + 1;
  for (const std::string& tape : tapes) size += sizeof tape + tape.capacity() + 1;
  return size;
}
