// The hits of a search as a list to keep: a CSV file (tape, folder, name,
// size, date, description; a header line first, in the interface's
// language, lines ended by CR LF) written into a folder beside whatever it
// holds, never over it. Folders are written as the host shows paths; a
// field that begins like a formula (= + - @, a tab, a CR) goes in quotes
// after a single quote, so that a spreadsheet shows it as text.
#pragma once

#include <optional>
#include <string>

#include "library/search/SearchHits.hpp"

// The list's text in the OEM code page.
std::string HitsCsv(const SearchHits& hits);

// Writes the list as FOUND.CSV in the folder (ending in "\"), or FOUND1.CSV,
// FOUND2.CSV, ... when the name is taken, in this system's text encoding
// (UTF-8 on POSIX, a byte the code page leaves undefined as U+FFFD; the
// OEM code page on Windows). The path written, or nullopt when it cannot
// be written.
std::optional<std::string> WriteHitsList(const std::string& folder, const SearchHits& hits);
