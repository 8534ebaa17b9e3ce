// What "Find in tapes" asks and shows: the dialog of the search, the
// progress box while it runs, and the catalogues it could not read.
#pragma once

#include <string>
#include <vector>

#include "levels/LibrarySearch.hpp"
#include "levels/SearchHits.hpp"
#include "levels/SearchQuery.hpp"

struct FindRequest {
  SearchQuery query;
  bool selectedOnly = false;
};

// The "Find" dialog, its text first filled from request.query.text. A size
// or date that is not understood is named and the dialog comes back with
// what was typed. True when the user confirmed it with words to find.
bool AskFind(FindRequest& request, bool offerSelected);

// The progress box: shown once the search has run for half a second,
// then at least four times a second; false once the user pressed Esc.
class SearchProgressBox {
 public:
  SearchProgressBox();
  bool Update(const SearchProgress& progress);

 private:
  std::uint64_t start_;
  std::uint64_t shown_ = 0;
};

// The catalogues that could not be read, each with why.
void ShowUnreadCatalogues(const std::vector<SearchFailure>& failures);
