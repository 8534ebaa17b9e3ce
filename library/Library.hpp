// The library of tapes: the catalogues of one folder. It makes every
// catalogue's path (one rule for the whole product), lists the tapes as
// they are now, and names the catalogues it cannot list with why, so that
// no tape is left out without a word.
#pragma once

#include <string>
#include <vector>

#include "platform/System.hpp"

// A tape as the folder holds it.
struct ListedTape {
  std::string name;      // upper-case OEM, the catalogue's name without ".TDR"
  sys::FindRecord file;  // the folder search's record of the catalogue
  bool isCD = false;     // a writable catalogue: a CD
};

// A catalogue of the folder that no tape name reaches.
struct UnlistedCatalogue {
  std::string name;  // as the folder lists it ('?' for letters the code page lacks)
  std::string why;
};

struct LibraryListing {
  std::vector<ListedTape> tapes;  // sorted by name (byte order), one per name
  std::vector<UnlistedCatalogue> unlisted;
};

class Library {
 public:
  // The catalogues of this folder (no trailing backslash needed).
  explicit Library(std::string folder);

  const std::string& Folder() const { return folder_; }
  // The catalogue file that entering the tape opens: folder\NAME.TDR.
  std::string CataloguePath(const std::string& tapeName) const;
  // The tapes as the folder holds them now; among files of one tape name
  // the one the search found last is kept.
  LibraryListing ReadTapes() const;

 private:
  std::string folder_;
};
