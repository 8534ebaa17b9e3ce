// The mounted tape's catalogue as the tool keeps it up to date: what a put
// or a new folder writes is entered in it, its figures grow with the time
// the recording took, and it is written back whole after each command, so
// that the .TDR file always describes what is on the tape.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/avcom-sim/Disk.hpp"
#include "tools/mktdr/TdrWriter.hpp"

namespace avcom {

class TapeCatalogue {
 public:
  // Reads the catalogue; the exit code of the fault (50 cannot be read,
  // 51 damaged) when it cannot be used.
  static int Load(const std::string& path, std::optional<TapeCatalogue>& out);

  // The entry at a path inside the tape (components joined by '\', names
  // compared ignoring ASCII case); nullptr when the catalogue lacks it.
  const tdr::Entry* Find(const std::string& path) const;

  // True when a name fits the catalogue's 8-byte name and 3-byte
  // extension fields.
  static bool Fits(const std::string& name);

  // Enters a folder unless the catalogue has it.
  void AddFolder(const std::string& path, disk::DosStamp stamp);
  // Enters a file; an entry of that path is replaced by the new one.
  void AddFile(const std::string& path, std::uint32_t size, disk::DosStamp stamp, std::uint8_t attr);

  // The exit code for recording so many bytes: 0, or 39 when the tape's
  // free time cannot hold them.
  int Room(std::uint64_t bytes) const;
  // Takes the recording time of so many bytes from the free time.
  void Recorded(std::uint64_t bytes);

  // Writes the catalogue anew in one step (read-only, as a tape's is); the
  // exit code 52 when it cannot be written, 53 when it cannot hold the tape.
  int Save() const;

 private:
  TapeCatalogue(std::string path, tdr::Tape tape);
  std::uint64_t SecondsFor(std::uint64_t bytes) const;
  // A path in the spelling of the catalogue's entries where it has them,
  // the rest in capitals as the tape's file system keeps names.
  std::string Spelled(const std::string& path) const;

  std::string path_;
  tdr::Tape tape_;
  std::uint32_t bytesPerSecond_;  // the tape's recording speed
};

}  // namespace avcom
