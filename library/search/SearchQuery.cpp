#include "library/search/SearchQuery.hpp"

#include "common/Common.hpp"
#include "platform/System.hpp"

std::array<unsigned char, 256> OemFoldTable() {
  std::array<unsigned char, 256> table{};
  // All bytes through one conversion: one call to the code page, not 256.
  std::string all(255, '\0');
  for (int b = 1; b < 256; ++b) all[static_cast<std::size_t>(b - 1)] = static_cast<char>(b);
  const std::string upper = OemUpperCase(all);
  for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b);
  // A code page that cannot map a byte back one to one keeps the bytes.
  if (upper.size() != all.size()) return table;
  for (int b = 1; b < 256; ++b) {
    const auto folded = static_cast<unsigned char>(upper[static_cast<std::size_t>(b - 1)]);
    // A letter folds to a letter: never to a wildcard, and a byte beyond
    // ASCII not to ASCII (a look-alike the ANSI page gave for it).
    const bool wildcard = folded == '*' || folded == '?';
    if (wildcard || (b >= 0x80 && folded < 0x80)) continue;
    table[static_cast<std::size_t>(b)] = folded;
  }
  return table;
}

void FoldYoAsYe(std::array<unsigned char, 256>& table) {
  // ё Ё е Е in CP1251, which every system knows, taken into the OEM page.
  const std::optional<std::string> letters = sys::ConvertCodePage(1251, sys::GetOEMCP(), "\xB8\xA8\xE5\xC5");
  if (!letters || letters->size() != 4) return;  // a page without them
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>((*letters)[i]); };
  table[byte(0)] = table[byte(2)];
  table[byte(1)] = table[byte(3)];
}

bool WildcardMatch(std::string_view pattern, std::string_view text) {
  // The usual greedy walk with one point to go back to: linear for one '*',
  // never worse than pattern times text.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && pattern[p] == text[t]))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

SearchMatcher::SearchMatcher(const SearchQuery& query)
    : places_(query.places),
      minSize_(query.minSize),
      maxSize_(query.maxSize),
      fromDate_(query.fromDate),
      toDate_(query.toDate) {
  if (query.ignoreCase) {
    fold_ = OemFoldTable();
  } else {
    for (int b = 0; b < 256; ++b) fold_[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b);
  }
  if (query.yoAsYe) FoldYoAsYe(fold_);
  std::string folded;
  Fold(query.text, folded);
  std::size_t at = 0;
  while (at < folded.size()) {
    const std::size_t start = folded.find_first_not_of(" \t", at);
    if (start == std::string::npos) break;
    std::size_t end = folded.find_first_of(" \t", start);
    if (end == std::string::npos) end = folded.size();
    at = end;
    // Past the most that count, the words are only counted: such a query
    // is refused.
    if (++wordCount_ > kMaxWords) continue;
    const std::string_view token = std::string_view(folded).substr(start, end - start);
    // A word of stars alone matches everything: it asks for nothing more.
    const bool starsOnly = token.find_first_not_of('*') == std::string_view::npos;
    Word word{starsOnly ? std::string(1, '*') : std::string(token)};
    word.wild = word.text.find_first_of("*?") != std::string::npos;
    words_.push_back(std::move(word));
  }
  all_ = words_.size() >= kMaxWords ? ~std::uint64_t{0} : (std::uint64_t{1} << words_.size()) - 1;
}

bool SearchMatcher::InBounds(std::uint64_t size, std::uint16_t dosDate) const {
  if (minSize_ && size < *minSize_) return false;
  if (maxSize_ && size > *maxSize_) return false;
  if (fromDate_ && dosDate < *fromDate_) return false;
  if (toDate_ && dosDate > *toDate_) return false;
  return true;
}

void SearchMatcher::Fold(std::string_view text, std::string& out) const {
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out[i] = static_cast<char>(fold_[static_cast<unsigned char>(text[i])]);
  }
}

std::uint64_t SearchMatcher::Match(std::string_view folded, char separator) const {
  std::uint64_t matched = 0;
  for (std::size_t i = 0; i < words_.size(); ++i) {
    const Word& word = words_[i];
    bool found;
    if (!word.wild) {
      found = folded.find(word.text) != std::string_view::npos;
    } else if (separator == '\0') {
      found = WildcardMatch(word.text, folded);
    } else {
      found = false;
      std::size_t at = 0;
      while (!found && at <= folded.size()) {
        std::size_t end = folded.find(separator, at);
        if (end == std::string_view::npos) end = folded.size();
        if (end > at) found = WildcardMatch(word.text, folded.substr(at, end - at));
        at = end + 1;
      }
    }
    if (found) matched |= std::uint64_t{1} << i;
  }
  return matched;
}

std::uint64_t SearchMatcher::MatchName(std::string_view folded) const { return Match(folded, '\0'); }

std::uint64_t SearchMatcher::MatchPath(std::string_view folded) const { return Match(folded, '\\'); }

std::uint64_t SearchMatcher::MatchDescription(std::string_view folded) const { return Match(folded, ' '); }
