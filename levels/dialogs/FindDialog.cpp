/*
 * Asks for a search of the tape catalogues, checks its size and date bounds and its words, and
 * writes the answers into the caller's query; it also feeds search progress to a ProgressBox and
 * lists catalogues that could not be read. AskFind loops on one dialog: a bad bound, too many
 * words, no place or no word brings the dialog back with what was typed. The query fields are
 * written after each pass whose bounds parse, so a later Cancel leaves the last such values in the
 * query.
 */
#include "levels/dialogs/FindDialog.hpp"

#include "host/FARLang.hpp"
#include "host/MessageLines.hpp"
#include "lang/Msg.hpp"
#include "library/search/SearchBounds.hpp"
#include "platform/System.hpp"

namespace {

void ShowBadValue(const std::string& text) {
  FarMessage(FMSG_WARNING, "FindInTapes", {int{msg::FindMenuLine}, int{msg::FindBadValue}, text, int{msg::Ok}}, 1);
}

void ShowTooManyWords(std::size_t words) {
  FarMessage(FMSG_WARNING, "FindInTapes",
             {int{msg::FindMenuLine},
              FormatMsg(msg::FindTooManyWords, {std::to_string(words), std::to_string(SearchMatcher::kMaxWords)}),
              int{msg::Ok}},
             1);
}

}  // namespace

bool AskFind(FindRequest& request, bool offerSelected) {
  SearchQuery& query = request.query;
  // Only the words are filled from the query; the four bound fields start empty on each call, and
  // all these strings outlive the loop, so a redrawn dialog shows what was typed last.
  std::string text = query.text, sizeFrom, sizeTo, dateFrom, dateTo;
  // Selected-only starts checked only when the caller offers it and the request had it set.
  bool names = (query.places & kSearchNames) != 0, folders = (query.places & kSearchFolders) != 0,
       descriptions = (query.places & kSearchDescriptions) != 0, matchCase = !query.ignoreCase, yoAsYe = query.yoAsYe,
       selectedOnly = offerSelected && request.selectedOnly;
  // The edit line the cursor starts on: the words, or the value refused.
  const std::string* focus = &text;
  for (;;) {
    // Compares addresses, not text: the cursor goes to the very string that focus points at, even
    // when two fields hold the same value.
    const auto at = [&focus](const std::string& field) { return focus == &field; };
    const FarValues dialog = {
        // clang-format off
        DI_DOUBLEBOX, 3,  1,  72, kNoFocus,       kOff,              0,            int{msg::FindMenuLine},
        DI_TEXT,      5,  2,  0,  kNoFocus,       kOff,              0,            int{msg::FindText},
        DI_EDIT,      5,  3,  70, at(text),       "MURVEK-FindText", kHistoryEdit, &text,
        DI_TEXT,      5,  4,  0,  kNoFocus,       kOff,              kSeparator,   nullptr,
        DI_CHECKBOX,  5,  5,  0,  kNoFocus,       &names,            0,            int{msg::FindInNames},
        DI_CHECKBOX,  5,  6,  0,  kNoFocus,       &folders,          0,            int{msg::FindInFolders},
        DI_CHECKBOX,  5,  7,  0,  kNoFocus,       &descriptions,     0,            int{msg::FindInDescriptions},
        DI_CHECKBOX,  5,  8,  0,  kNoFocus,       &matchCase,        0,            int{msg::FindMatchCase},
        DI_CHECKBOX,  38, 8,  0,  kNoFocus,       &yoAsYe,           0,            int{msg::FindYoAsYe},
        DI_TEXT,      5,  9,  0,  kNoFocus,       kOff,              kSeparator,   nullptr,
        DI_TEXT,      5,  10, 0,  kNoFocus,       kOff,              0,            int{msg::FindSizeRange},
        DI_EDIT,      38, 10, 53, at(sizeFrom),   nullptr,           0,            &sizeFrom,
        DI_EDIT,      56, 10, 70, at(sizeTo),     nullptr,           0,            &sizeTo,
        DI_TEXT,      5,  11, 0,  kNoFocus,       kOff,              0,            int{msg::FindDateRange},
        DI_EDIT,      38, 11, 53, at(dateFrom),   nullptr,           0,            &dateFrom,
        DI_EDIT,      56, 11, 70, at(dateTo),     nullptr,           0,            &dateTo,
        DI_CHECKBOX,  5,  12, 0,  kNoFocus,       &selectedOnly,     0,            int{msg::FindSelectedOnly},
        DI_TEXT,      5,  13, 0,  kNoFocus,       kOff,              kSeparator,   nullptr,
        DI_BUTTON,    0,  14, 0,  kNoFocus,       kOff,              kButtonRow,   int{msg::FindButton},
        DI_BUTTON,    0,  14, 0,  kNoFocus,       kOff,              kButtonRow,   int{msg::Cancel},
        // clang-format on
    };
    if (!FarDialog("FindInTapes", dialog)) return false;
    // Each field is parsed on its own; a bound is used only after all four parse.
    const ParsedBound<std::uint64_t> minSize = ParseSizeBound(sizeFrom), maxSize = ParseSizeBound(sizeTo);
    const ParsedBound<std::uint16_t> fromDate = ParseDateBound(dateFrom), toDate = ParseDateBound(dateTo);
    // The first field that fails, in dialog order (size from, size to, date from, date to), is
    // named and gets the cursor.
    const std::string* bad = !minSize.valid    ? &sizeFrom
                             : !maxSize.valid  ? &sizeTo
                             : !fromDate.valid ? &dateFrom
                             : !toDate.valid   ? &dateTo
                                               : nullptr;
    if (bad != nullptr) {
      ShowBadValue(*bad);
      focus = bad;
      continue;
    }
    // Later refusals (too many words, no place or no word) bring the dialog back on the words
    // line.
    focus = &text;
    query.text = text;
    query.places =
        (names ? kSearchNames : 0u) | (folders ? kSearchFolders : 0u) | (descriptions ? kSearchDescriptions : 0u);
    query.ignoreCase = !matchCase;
    query.yoAsYe = yoAsYe;
    query.minSize = minSize.bound;
    query.maxSize = maxSize.bound;
    query.fromDate = fromDate.bound;
    query.toDate = toDate.bound;
    // Masked again, so an unoffered selected-only is never returned as set.
    request.selectedOnly = offerSelected && selectedOnly;
    // Built from the query just written; the query keeps those values even if the dialog comes
    // back.
    const SearchMatcher matcher(query);
    if (matcher.TooManyWords()) {
      // Shows the count found beside the limit.
      ShowTooManyWords(matcher.WordCount());
      continue;
    }
    // No place or no word asks for nothing: the dialog stays.
    if (query.places == 0 || !matcher.HasWords()) continue;
    return true;
  }
}

SearchProgressBox::SearchProgressBox(std::function<std::uint64_t()> clock, std::function<bool()> escape)
    : box_(std::move(clock), std::move(escape)) {}

bool SearchProgressBox::Update(const SearchProgress& progress) {
  // The lines are built only when the box is due, so skipped updates cost no formatting.
  return box_.Update(msg::FindMenuLine, [&progress] {
    return std::vector<std::string>{
        FormatMsg(msg::SearchProgressTape,
                  {std::to_string(progress.tape), std::to_string(progress.tapes), progress.tapeName}),
        FormatMsg(msg::SearchProgressHits, {std::to_string(progress.hits)})};
  });
}

void ShowUnreadCatalogues(const std::vector<SearchFailure>& failures) {
  ShowCatalogues(msg::FindMenuLine, msg::FoundUnreadable, failures);
}

void ShowCatalogues(int title, int headline, const std::vector<SearchFailure>& failures) {
  if (failures.empty()) return;
  // A box of a screen's height, each reason wrapped to the screen's width:
  // the tapes that do not fit are summed up by their count.
  constexpr std::size_t kShownLines = 12;
  FarValues box;
  box.emplace_back(title);
  box.emplace_back(headline);
  std::size_t shown = 0;
  // The first failure is always shown, however many lines it wraps to. Later ones are added while
  // the total stays within 12. Example: reasons wrapping to 5, 5 and 3 lines give 10 lines shown;
  // the third would make 13, so the box ends with "... +1".
  for (std::size_t lines = 0; shown < failures.size(); ++shown) {
    const std::vector<std::string> wrapped =
        WrapMessageText(failures[shown].tape + ": " + failures[shown].reason, MessageLineWidth());
    if (shown > 0 && lines + wrapped.size() > kShownLines) break;
    lines += wrapped.size();
    for (const std::string& line : wrapped) box.emplace_back(line);
  }
  if (shown < failures.size()) box.emplace_back("... +" + std::to_string(failures.size() - shown));
  box.emplace_back(int{msg::Ok});
  FarMessage(FMSG_WARNING, nullptr, box, 1);
}
