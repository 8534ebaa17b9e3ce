/*
 * Text helpers: a case-insensitive comparison, DOS-style wildcard matching with '*' and '?', a
 * filter on special file attributes, and a strict UTF-8 decoder. Both the comparison and the
 * matcher compare characters through AsciiLower.
 */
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
  // "*.*" is taken as "*", so it also matches names without a dot.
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
  // A name passes only when each special attribute it carries is also in the mask; a plain file
  // passes any mask.
  return (attributes & kSpecial & ~mask) == 0;
}

}  // namespace sys::detail

namespace sys {

std::optional<Utf8Char> DecodeUtf8(std::string_view text, std::size_t at) {
  if (at >= text.size()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return Utf8Char{lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - at < length) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3Fu);
  }
  // Rejects overlong forms, such as E0 80 80 decoding to 0 below 0x800, as well as surrogates and
  // code points above 0x10FFFF.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return Utf8Char{code, length};
}

}  // namespace sys
