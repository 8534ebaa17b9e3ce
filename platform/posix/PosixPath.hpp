// Windows-style paths on a POSIX file system: the product's OEM text becomes
// the file system's UTF-8, '\' becomes '/', and a name that does not exist
// exactly is looked up ignoring case (ASCII's and the OEM code page's).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include "platform/Types.hpp"

namespace sys::detail {

// The native path for a host path (OEM text). Every component that does not
// exist under its exact name becomes the one entry of its folder that
// matches it ignoring case (kept as given when none or several do).
// nullopt for a drive-letter path ("C:..."), which never exists here, and
// for a path the OEM code page cannot carry over (FileSystemName).
std::optional<std::string> NativePath(std::string_view hostPath);

// A native path in the host's convention: OEM text, '/' becomes '\'.
// nullopt when the OEM code page cannot hold a character of it.
std::optional<std::string> HostPath(std::string_view nativePath);

// The attributes the host sees for a file system entry of this name.
DWORD AttributesOf(std::string_view name, const struct stat& st);

// FILETIME of a POSIX time.
FILETIME FileTimeOf(const struct timespec& ts);

// Windows refuses to write, replace or delete a read-only file.
bool IsReadOnlyFile(const std::string& nativePath);

// Writes all the bytes to a file descriptor, going on after interruptions.
bool WriteAll(int fd, std::string_view data);

}  // namespace sys::detail
