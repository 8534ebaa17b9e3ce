// The two ways of listing every directory of a tape that the walk figures
// compare.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class TPlugin;
class TTapeLevel;

// Enters and lists every directory below the instance's current one as the
// host's file search does: GetFindData with OPM_FIND, SetDirectory into each
// subfolder by the name the listing gave, the same below it, SetDirectory("..")
// back, FreeFindData. Gives the number of items listed. afterListing, when
// given, runs after every GetFindData, while its items are held.
std::size_t HostWalk(TPlugin& plugin, const std::function<void()>& afterListing = {});

// The same walk with the level's own SetDirectory and the whole paths that
// the instance would hand it, without the instance's path work: the part
// of the walk's time that the level itself takes.
std::size_t LevelWalk(TTapeLevel& level, const std::string& path = "");

// One pass over the directory table and one over the file table of the
// bytes of a well-formed catalogue that builds the panel items of every
// directory (as many arrays and items as the walk, made by a tape level's
// own item builder) and releases them. Gives the number of items built.
std::size_t ReferencePass(const std::string& bytes, TTapeLevel& builder);
