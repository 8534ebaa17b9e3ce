// Text rules both backends share: ASCII case folding, the Windows wildcard
// match, the Delphi attribute-mask filter and UTF-8 decoding (System.hpp).
#pragma once

#include <string_view>

#include "platform/Types.hpp"

namespace sys::detail {

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// '*' (any run) and '?' (one character), letters compared ignoring ASCII
// case; "*.*" matches every name, as in the Windows search.
bool MatchesWildcard(std::string_view mask, std::string_view name);

// Delphi's FindFirst rule: an entry is skipped when it has any of hidden,
// system, volume or directory that the mask lacks.
bool PassesAttributeMask(DWORD attributes, DWORD mask);

}  // namespace sys::detail
