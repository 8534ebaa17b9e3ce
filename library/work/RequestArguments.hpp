// What the command tool takes as the arguments of a request line. Work is
// checked against these rules when it is queued, so that a placed request
// is never refused as a whole for one bad entry.
#pragma once

#include <cstddef>
#include <string_view>

// The longest request line the tool reads, its line end not counted.
inline constexpr std::size_t kRequestLineLimit = 4096;
// The largest request file the tool reads.
inline constexpr std::size_t kRequestFileLimit = 1048576;

// Every argument: no control byte, no "<" or ">" (the line's delimiters).
bool FitsRequestLine(std::string_view argument);

// A file or folder name: not empty, not "." or "..", none of \ / : * ? " |.
bool IsToolName(std::string_view name);

// A path inside the tape: components as names, joined by single
// backslashes; a leading and a trailing backslash are optional.
bool IsToolTapeDirectory(std::string_view directory);

// An absolute local folder: a drive letter, ":" and "\", or a leading "\";
// none of / * ? " | and no colon but the drive's.
bool IsToolLocalDirectory(std::string_view directory);
