// Where a composed request goes and how it gets there: the next free request
// name in a folder, and a file that appears whole under a name nobody else
// holds.
#pragma once

#include <string>

// The base name of request files: "MURVEK" in local mode, else the first 8
// characters of the computer's name ("BUG" when the system names none).
std::string RequestBaseName(bool local);

// The first free request name "<folder><base>.<number of 3 digits or more>"
// from number 0 on; folder ends in "\". Names are tested without following
// links.
std::string FreeRequestName(const std::string& folder, const std::string& base);

// The temporary file a request is written to before its rename: an 8.3 name
// "~MV<5 digits>.TMP" beside it, which no reader of requests takes for one
// (no request base, no number for an extension). Number 0 to kLastTemporary.
std::string TemporaryRequestName(const std::string& folder, unsigned number);
inline constexpr unsigned kLastTemporary = 99999;

// What writing a request gave: written, with the request's path; or not,
// with the file that could not be made or renamed.
struct RequestWrite {
  bool written = false;
  std::string path;
};

// Writes the file whole or not at all under path, or under the next free
// number when something takes that name meanwhile: a temporary file in the
// same folder, created new (never through a link), renamed without
// replacing anything.
RequestWrite WriteRequestFile(const std::string& path, const std::string& bytes);
