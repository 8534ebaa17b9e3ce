// The two ways of listing every directory of a tape that the walk figures
// compare.
#pragma once

#include <cstddef>

class TPlugin;
class TTapeLevel;

// Enters and lists every directory below the instance's current one as the
// host's file search does: GetFindData with OPM_FIND, SetDirectory into each
// subfolder by the name the listing gave, the same below it, SetDirectory("..")
// back, FreeFindData. Gives the number of items listed.
std::size_t HostWalk(TPlugin& plugin);

// One pass over the directory table and one over the file table of a
// well-formed catalogue that builds the panel items of every directory (as
// many arrays and items as the walk, made by the level's own item builder)
// and releases them. Gives the number of items built.
std::size_t ReferencePass(const TTapeLevel& level);
