// The search through a library of tapes: their catalogues one at a time,
// each given back before the next is read, so memory holds the largest
// catalogue and the hits whatever the number of tapes. A catalogue that
// cannot be read is named among the failures and the search goes on.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/catalogue/Catalogue.hpp"
#include "library/search/SearchHits.hpp"
#include "library/search/SearchQuery.hpp"

// Where the search stands, for a progress box.
struct SearchProgress {
  std::size_t tape = 0;  // 1-based: the tape being searched
  std::size_t tapes = 0;
  std::string_view tapeName;
  std::size_t hits = 0;
};

// Gives a tape's catalogue: one held elsewhere (a tape with queued work,
// shared without an owner), or one read for the search, which the search
// lets go of before it asks for the next. Raises the reading's failure.
using CatalogueSource = std::function<std::shared_ptr<const Catalogue>(const std::string& tapeName)>;

// Called at each tape and often while one is searched; false stops the
// search, keeping what it found.
using SearchObserver = std::function<bool(const SearchProgress&)>;

// Searches the named tapes in their order.
SearchHits SearchLibrary(const std::vector<std::string>& tapeNames, const SearchQuery& query,
                         const CatalogueSource& source, const SearchObserver& observer);

// The source that reads TapesDirectory-like folder\<tape>.TDR.
CatalogueSource CatalogueFilesIn(const std::string& folder);
