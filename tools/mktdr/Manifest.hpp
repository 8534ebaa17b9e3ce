// The manifest: a text description of one tape that the catalogue writer
// turns into a catalogue. See docs/mktdr.md for the format.
#pragma once

#include <istream>
#include <stdexcept>
#include <string>

#include "tools/mktdr/TdrWriter.hpp"

namespace tdr {

// A manifest that cannot be read; what() is "SOURCE:LINE: reason".
class ManifestError : public std::runtime_error {
 public:
  ManifestError(const std::string& source, int line, const std::string& reason);
  int Line() const { return line_; }

 private:
  int line_;
};

// Reads a whole manifest; source names it in error texts.
Tape ParseManifest(std::istream& in, const std::string& source);

}  // namespace tdr
