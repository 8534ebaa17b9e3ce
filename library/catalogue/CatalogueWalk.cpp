/*
 * The file table ends at the directory table offset when that lies between 116 and the loaded
 * size, else at the loaded size.
 */
#include "library/catalogue/CatalogueWalk.hpp"

std::uint64_t FileTableEnd(const Catalogue& catalogue) {
  const std::uint64_t loaded = catalogue.Bytes().size(), dirTable = catalogue.DirTableOffset();
  return dirTable >= catalogue::kFileTable && dirTable <= loaded ? dirTable : loaded;
}
