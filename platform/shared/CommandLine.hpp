// Command-line rules the backends share.
#pragma once

#include <string>
#include <string_view>

namespace sys::detail {

// True when a program candidate of an unquoted command line names a file
// the process start would take (each backend by its own search).
bool IsProgramFile(const std::string& candidate);

// One argument quoted so that the CommandLineToArgvW rules give it back
// unchanged; an argument that needs no quotes stays as it is.
std::string QuoteArgument(std::string_view argument);

}  // namespace sys::detail
