// Reads a ".TDR" tape catalogue back into the writer's form, so a tool can
// change a tape's contents and write the catalogue anew (tdr::Write).
#pragma once

#include <optional>
#include <string>

#include "tools/mktdr/TdrWriter.hpp"

namespace tdr {

// The tape a catalogue describes: its figures and every folder and file in
// table order, with the names as stored (blanks of the name and extension
// fields dropped). nullopt for bytes that are not a sound catalogue: a
// header that is not 116 bytes, tables or descriptions past the end, a
// level sequence that is not a depth-first walk from a root of level 0, or
// file counts that do not add up to the file table.
std::optional<Tape> Read(const std::string& bytes);

}  // namespace tdr
