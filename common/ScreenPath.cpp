/*
 * One process-wide switch, set by ShowPathsWithSlashes, decides whether ScreenPath's copy has each
 * backslash turned into '/'.
 */
#include "common/ScreenPath.hpp"

#include <algorithm>

namespace {

bool slashesShown = false;

}  // namespace

void ShowPathsWithSlashes(bool slashes) { slashesShown = slashes; }

std::string ScreenPath(std::string_view path) {
  std::string shown(path);
  if (slashesShown) std::replace(shown.begin(), shown.end(), '\\', '/');
  return shown;
}
