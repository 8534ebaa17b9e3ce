// What the command tool stand-in needs of the file system beyond the
// platform layer: files replaced without a moment in which the old one is
// gone, a log that is only ever appended to, file dates set from a tape's
// catalogue, and where a path really leads once links are followed.
// Paths are in the host's form ('\' separators) as everywhere in the tool.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Types.hpp"

namespace avcom::disk {

enum class Outcome { Done, DiskFull, Failed };

// Writes the bytes to a new file beside the target and renames it over the
// target (a link in the target's place is replaced, never followed). The
// old file stays as it was unless everything was written; the new file is
// made read-only when asked.
Outcome Replace(const std::string& path, std::string_view data, bool readOnly = false);

// Adds the bytes at the end of a file, creating it when missing.
bool Append(const std::string& path, std::string_view data);

// A packed DOS date and time.
struct DosStamp {
  WORD date = 0;
  WORD time = 0;
};

// Sets a file's last change to a DOS date and time taken as local time, as
// the file system of the tape drive's computer keeps it.
bool SetLastWrite(const std::string& path, DosStamp stamp);

// The local DOS date and time of a file time (UTC); nullopt outside the
// years DOS can hold.
std::optional<DosStamp> LocalStampOf(const FILETIME& utc);

// The path with every link followed and every "." and ".." resolved, for an
// existing file or folder; nullopt when it cannot be resolved.
std::optional<std::string> Resolved(const std::string& path);

// True when the existing path, its links followed, lies in the folder root
// or below it.
bool LeadsInto(const std::string& path, const std::string& root);

// A path from the command line in the host's form. On POSIX it may come as
// the file system writes it (UTF-8, '/'), as a program there is handed a
// path, or as the plug-in's own text (OEM, '\'): it is taken the first way
// when, read so, it names something, else the second. On Windows it is the
// path as it is.
std::string ArgumentPath(const std::string& argument);

}  // namespace avcom::disk
