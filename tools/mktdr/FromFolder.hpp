// A tape made from a real folder tree: names made 8.3 and upper case with
// clashes resolved, sizes, dates and attributes taken from the files.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tools/mktdr/TdrWriter.hpp"

namespace tdr {

// Gives the entries of one folder distinct upper-case 8.3 names. A long name
// that fits keeps its letters; one that does not, or that clashes with a
// name given before, becomes its first letters with "~N" and its extension
// cut to three.
class ShortNamer {
 public:
  std::string Name(const std::string& longName);

 private:
  std::set<std::string> taken_;
};

// The catalogue entries of everything under root (root itself is the tape's
// root). Entries that cannot be recorded faithfully (unreadable folders,
// files over 4 GiB, dates outside 1980 to 2107) are reported in warnings.
std::vector<Entry> EntriesFromFolder(const std::filesystem::path& root, std::vector<std::string>& warnings);

}  // namespace tdr
