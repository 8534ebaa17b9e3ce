/*
 * Searches the tapes in order, one catalogue at a time. Before each tape it asks the observer
 * whether to go on. It also records the tape's name, so even a tape that fails to read has an
 * index. A source that throws is logged among the failures and the next tape follows. The same
 * tick, which refreshes the hit count, is passed into each catalogue's search, so a stop ends the
 * loop either between tapes or midway through one.
 */
#include "library/search/LibrarySearch.hpp"

#include <exception>

#include "library/Library.hpp"
#include "library/search/CatalogueSearch.hpp"

SearchHits SearchLibrary(const std::vector<std::string>& tapeNames, const SearchQuery& query,
                         const CatalogueSource& source, const SearchObserver& observer) {
  SearchHits result;
  const SearchMatcher matcher(query);
  // Too many words ask for what no search looks for: nothing is found,
  // rather than hits of the first words alone.
  if (!matcher.HasWords() || matcher.TooManyWords()) return result;
  SearchProgress progress;
  progress.tapes = tapeNames.size();
  // Without an observer the search never stops early.
  const SearchTick tick = [&] {
    progress.hits = result.hits.size();
    return !observer || observer(progress);
  };
  for (std::size_t i = 0; i < tapeNames.size(); ++i) {
    progress.tape = i + 1;
    progress.tapeName = tapeNames[i];
    if (!tick()) {
      result.complete = false;
      break;
    }
    // Read before the push, so it is this tape's index.
    const auto tapeIndex = static_cast<std::uint32_t>(result.tapes.size());
    result.tapes.push_back(tapeNames[i]);
    std::shared_ptr<const Catalogue> catalogue;
    try {
      catalogue = source(tapeNames[i]);
    } catch (const std::exception& e) {
      result.failures.push_back({tapeNames[i], e.what()});
      continue;
    }
    const bool finished = SearchCatalogue(*catalogue, matcher, tapeIndex, result, tick);
    // Counted even when a stop cut the tape short.
    ++result.tapesSearched;
    // Given back before the next tape is read.
    catalogue.reset();
    if (!finished) {
      result.complete = false;
      break;
    }
  }
  progress.hits = result.hits.size();
  return result;
}

CatalogueSource CatalogueFilesIn(const std::string& folder) {
  // The Library is built once and kept inside the lambda.
  return [library = Library(folder)](const std::string& tapeName) -> std::shared_ptr<const Catalogue> {
    return Catalogue::Read(library.CataloguePath(tapeName));
  };
}
