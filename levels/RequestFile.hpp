// Where a composed request goes and how it gets there: the next free request
// name in a folder, and a file that appears whole under a name nobody else
// holds.
#pragma once

#include <optional>
#include <string>

// The base name of request files: "MURVEK" in local mode, else the first 8
// characters of the computer's name ("BUG" when the system names none).
std::string RequestBaseName(bool local);

// The first free request name "<folder><base>.<number of 3 digits or more>"
// from number 0 on; folder ends in "\". A name whose ".TMP" name exists is
// taken; names are tested without following links.
std::string FreeRequestName(const std::string& folder, const std::string& base);

// Writes the file whole or not at all under path, or under the next free
// number when something takes that name meanwhile: a temporary file beside
// it, created new (never through a link), renamed without replacing
// anything. The path written; nullopt when it cannot be written.
std::optional<std::string> WriteRequestFile(const std::string& path, const std::string& bytes);
