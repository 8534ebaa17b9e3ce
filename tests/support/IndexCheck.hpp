// Compares a loaded tape level with the plain record walk over its own
// catalogue bytes (see ReferenceWalk.hpp).
#pragma once

#include <string>
#include <vector>

#include "tests/support/ReferenceWalk.hpp"

class TTapeLevel;

// Where the level is, in the walk's terms (first file -1 inside a pending
// folder).
refwalk::Position PositionOf(const TTapeLevel& level);

// For each path in order: the level's SetDirectory must succeed exactly when
// the walk finds the path, then hold the walk's navigation fields (or keep
// its previous ones), and its GetFindData with opMode must list exactly the
// walk's items. The level must hold no pending work. Gives an empty text
// when everything agrees, else a description of the first difference.
std::string CompareWithReference(TTapeLevel& level, const std::vector<std::string>& paths, int opMode);
