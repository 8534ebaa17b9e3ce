// The hits of a search through the tapes as plain values: each hit is a
// catalogue entry with its tape and folder, which are kept once per tape
// and once per folder. Folders and descriptions live in one text block, so
// that a hit costs no allocation of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/catalogue/Catalogue.hpp"

struct SearchHit {
  std::uint32_t tape = 0;    // index in SearchHits::tapes
  std::uint32_t folder = 0;  // index of SearchHits::Folder
  CatalogueEntry entry{};
  std::size_t descriptionAt = 0;  // in the text block
  std::uint32_t descriptionLength = 0;

  bool IsFolder() const { return (entry.attributes & 0x10) != 0; }
};

// A tape the search could not read, and why.
struct SearchFailure {
  std::string tape;
  std::string reason;
};

class SearchHits {
 public:
  std::vector<std::string> tapes;  // tape names, in the order searched
  std::vector<SearchHit> hits;
  std::vector<SearchFailure> failures;
  std::size_t tapesSearched = 0;
  bool complete = true;  // false when the search was stopped

  // A folder path in a tape ("DOCS\OLD"; "" is the root), and its number.
  std::uint32_t AddFolder(std::string_view path);
  std::string_view Folder(std::uint32_t folder) const;
  std::size_t FolderCount() const { return folders_.size(); }
  // Adds a hit with its description.
  SearchHit& Add(std::uint32_t tape, std::uint32_t folder, const CatalogueEntry& entry, std::string_view description);
  std::string_view Description(const SearchHit& hit) const {
    return std::string_view(texts_).substr(hit.descriptionAt, hit.descriptionLength);
  }

  // The number of tapes that have hits.
  std::size_t TapesWithHits() const;
  // The memory the hits hold: records and texts.
  std::size_t OwnSize() const;

 private:
  struct Span {
    std::size_t at;
    std::size_t length;
  };
  std::vector<Span> folders_;
  std::string texts_;
};
