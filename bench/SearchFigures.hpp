// The search through the tapes against its reference, and the search's
// memory and its answer to Esc, for the search figures.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "library/search/SearchHits.hpp"

// The tape names of a library's catalogue files.
std::vector<std::string> TapeNamesIn(const std::vector<std::string>& files);

// The product's search of a library for one text in names and
// descriptions, case ignored.
SearchHits SearchText(const std::string& folder, const std::vector<std::string>& tapes, const std::string& text);

// Reads every catalogue file and compares, in one pass over its records,
// each name and description with the text folded as the search folds it.
// Gives the number of entries that hold it.
std::size_t SearchReference(const std::vector<std::string>& files, const std::string& text);

// The peak growth of resident anonymous memory during the search (taken at
// every tick of the search, while its catalogue and hits are held),
// against the largest catalogue file plus the hits' own size; measured in
// a child process.
double SearchMemoryRatio(const std::string& folder, const std::string& text);

// Milliseconds from Esc (pressed by another thread halfway through the
// search's time) to the search's return; the worst of the given rounds.
double SearchEscMilliseconds(const std::string& folder, const std::string& text, int rounds);
