#include "platform/shared/Text.hpp"

#include "platform/System.hpp"

namespace sys::detail {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool MatchesWildcard(std::string_view mask, std::string_view name) {
  if (mask == "*.*") mask = "*";
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t m = 0;
  std::size_t s = 0;
  std::size_t starMask = kNone;  // where the last '*' stood, to backtrack to
  std::size_t starName = 0;
  while (s < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = s;
    } else if (m < mask.size() && (mask[m] == '?' || AsciiLower(mask[m]) == AsciiLower(name[s]))) {
      ++m;
      ++s;
    } else if (starMask != kNone) {
      m = starMask + 1;  // let the last '*' swallow one more character
      s = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

bool PassesAttributeMask(DWORD attributes, DWORD mask) {
  constexpr DWORD kSpecial = kAttrHidden | kAttrSystem | kAttrVolume | kAttrDirectory;
  return (attributes & kSpecial & ~mask) == 0;
}

}  // namespace sys::detail
