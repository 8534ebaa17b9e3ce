// The hits of a search through the tapes as plain values: each hit is a
// catalogue entry with its tape and folder, which are kept once per tape
// and once per folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "levels/Catalogue.hpp"

struct SearchHit {
  std::uint32_t tape = 0;    // index in SearchHits::tapes
  std::uint32_t folder = 0;  // index in SearchHits::folders
  CatalogueEntry entry{};
  std::string description;  // empty when it has none

  bool IsFolder() const { return (entry.attributes & 0x10) != 0; }
};

// A tape the search could not read, and why.
struct SearchFailure {
  std::string tape;
  std::string reason;
};

struct SearchHits {
  std::vector<std::string> tapes;    // tape names, in the order searched
  std::vector<std::string> folders;  // folder paths in a tape ("DOCS\OLD"); "" is the root
  std::vector<SearchHit> hits;
  std::vector<SearchFailure> failures;
  std::size_t tapesSearched = 0;
  bool complete = true;  // false when the search was stopped

  // The number of tapes that have hits.
  std::size_t TapesWithHits() const;
  // The memory the hits hold, roughly: records and texts.
  std::size_t OwnSize() const;
};
