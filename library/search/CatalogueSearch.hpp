// The search through one catalogue: every folder and file, as a listing of
// the tape would show them (the command tool's logs at the root left out),
// tested against a matcher.
#pragma once

#include <cstdint>
#include <functional>

#include "library/catalogue/Catalogue.hpp"
#include "library/search/SearchHits.hpp"
#include "library/search/SearchQuery.hpp"

// Called now and then during the search with the number of entries looked
// at so far; false stops the search.
using SearchTick = std::function<bool()>;

// Adds the catalogue's hits to hits, their tape being tapeIndex. False when
// tick stopped it (the hits found so far stay).
bool SearchCatalogue(const Catalogue& catalogue, const SearchMatcher& matcher, std::uint32_t tapeIndex,
                     SearchHits& hits, const SearchTick& tick);
