// Text conversion between character sets through iconv.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sys::detail {

// iconv's name of a Windows code page number.
std::string CharsetName(unsigned codePage);

// The whole text converted; a byte sequence the target cannot hold, or the
// source does not define, becomes '?'. The text unchanged when iconv does
// not know either character set.
std::string Convert(std::string_view text, const std::string& from, const std::string& to);

// The whole text converted, or nullopt when any of it cannot be.
std::optional<std::string> ConvertExactly(std::string_view text, const std::string& from, const std::string& to);

}  // namespace sys::detail
