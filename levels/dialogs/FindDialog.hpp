// What "Find in tapes" asks and shows: the dialog of the search, the
// progress box while it runs, and the catalogues it could not read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "levels/dialogs/ProgressBox.hpp"
#include "library/search/LibrarySearch.hpp"
#include "library/search/SearchHits.hpp"
#include "library/search/SearchQuery.hpp"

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
  // The clock (milliseconds) and the look for Esc; by default the steady
  // clock and the console's input.
  explicit SearchProgressBox(std::function<std::uint64_t()> clock = {}, std::function<bool()> escape = {});
  bool Update(const SearchProgress& progress);

 private:
  ProgressBox box_;
};

// The catalogues that could not be read, each with why.
void ShowUnreadCatalogues(const std::vector<SearchFailure>& failures);
// A box of catalogues, each with why, under a title and a headline (message
// numbers); nothing when there are none.
void ShowCatalogues(int title, int headline, const std::vector<SearchFailure>& failures);
