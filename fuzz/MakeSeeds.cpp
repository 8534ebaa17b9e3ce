// Writes the fuzz target's seed catalogues into a folder: good tapes of
// several shapes from the catalogue writer, and the damaged shapes that the
// reader must survive.
//   fuzz_seeds FOLDER
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/mktdr/TdrWriter.hpp"

namespace {

// Every entry gets the same fixed DOS-packed date and time, so repeated runs write the same bytes;
// attr defaults to 0x10, the DOS directory bit, which NODIRBIT below overrides with 0x00.
tdr::Entry Dir(std::string path, std::uint8_t attr = 0x10) {
  tdr::Entry entry;
  entry.path = std::move(path);
  entry.isDir = true;
  entry.attr = attr;
  entry.dosDate = (21 << 9) | (3 << 5) | 4;
  entry.dosTime = (5 << 11) | (6 << 5) | 7;
  return entry;
}

// Files get attribute 0x20; leaving description out keeps it unset, unlike the empty string given
// to the SUB log below.
tdr::Entry File(std::string path, std::uint32_t size, std::optional<std::string> description = std::nullopt) {
  tdr::Entry entry;
  entry.path = std::move(path);
  entry.size = size;
  entry.attr = 0x20;
  entry.dosDate = (21 << 9) | (3 << 5) | 4;
  entry.dosTime = (5 << 11) | (6 << 5) | 7;
  entry.description = std::move(description);
  return entry;
}

// A small tape with the cases navigation and listing treat specially.
tdr::Tape Tricky() {
  tdr::Tape tape;
  // Each directory precedes its contents; the entries cover trailing blanks in descriptions, an
  // empty description, names equal but for case, a blank inside a name, the largest 32-bit size,
  // and a file in C whose name and description carry control and high bytes, the description built
  // with an explicit length so its leading zero byte survives.
  tape.entries = {
      Dir("DOCS"),
      File("DOCS\\README.TXT", 1000, "Read me "),
      File("DOCS\\NOTES", 1023, "two blanks  "),
      Dir("DOCS\\SUB"),
      File("DOCS\\SUB\\AVD00001.LOG", 1, ""),
      Dir("Docs"),
      Dir("AB CD.X"),
      File("AB CD.X\\AB CD.TXT", 5),
      Dir("A"),
      Dir("A\\B"),
      Dir("C"),
      File("C\\\x01\xE9\xFF.\x7F", 7, std::string("\x00\xFF", 2)),
      File("AVD00001.LOG", 10),
      File("AVD.LOG", 10),
      File("avd00001.log", 10),
      File("BIG.DAT", 0xFFFFFFFFu),
      Dir("NODIRBIT", 0x00),
  };
  return tape;
}

// A tape of many small directories, deeper than wide.
tdr::Tape Deep() {
  tdr::Tape tape;
  std::string path;
  // Twelve nested levels L0 to L11, each with one F.TXT of level * 100 bytes, from 0 at L0 to 1100
  // at L11.
  for (int level = 0; level < 12; ++level) {
    path += (path.empty() ? "" : "\\") + std::string("L") + std::to_string(level);
    tape.entries.push_back(Dir(path));
    tape.entries.push_back(File(path + "\\F.TXT", static_cast<std::uint32_t>(level * 100), "level"));
  }
  return tape;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
    return 2;
  }
  try {
    const std::string tricky = tdr::Write(Tricky());
    tdr::Tape empty;
    // The section offsets are read back from the written header so the cuts below land inside each
    // section: dirs + 50 ends 50 bytes into the directory table.
    const std::uint32_t dirs = tdr::ReadU32(tricky, tdr::kOffDirTableOffset);
    const std::uint32_t descriptions = tdr::ReadU32(tricky, tdr::kOffDescrBase);
    const std::vector<std::pair<const char*, std::string>> seeds = {
        {"empty", tdr::Write(empty)},
        {"tricky", tricky},
        {"deep", tdr::Write(Deep())},
        {"truncated-in-files", tdr::damage::Truncated(tricky, tdr::kHeaderSize + 40)},
        {"truncated-in-dirs", tdr::damage::Truncated(tricky, dirs + 50)},
        {"truncated-in-descriptions", tdr::damage::Truncated(tricky, descriptions + 3)},
        {"dirs-past-end", tdr::damage::WithDirTableOffset(tricky, 0x7FFFFFF0u)},
        {"descriptions-past-end", tdr::damage::WithDescrBase(tricky, 0xFFFFFFF0u)},
        {"level-jump", tdr::damage::WithLevel(tricky, 2, 5)},
        {"level-zero", tdr::damage::WithLevel(tricky, 3, 0)},
        {"huge-count", tdr::damage::WithFileCount(tricky, 1, 0xFFFF)},
        {"negative-dir-size", tdr::damage::WithDirTableSize(tricky, -400)},
        {"odd-dir-size", tdr::damage::WithDirTableSize(tricky, 7 * 40 + 13)},
        {"long-description", tdr::damage::WithDescriptionLength(tricky, 1, 0xFFFF)},
        {"negative-length", tdr::damage::WithCatalogueLength(tricky, 0x80000000u)},
        {"short-length", tdr::damage::WithCatalogueLength(tricky, 200)},
        {"unused-tape", tdr::damage::WithU16(tricky, tdr::kOffUsedSeconds, 0)},
    };
    // Each seed is saved as FOLDER/name.tdr, so names must differ; an exception on the way gives
    // status 1, a wrong argument count 2.
    for (const auto& [name, bytes] : seeds) {
      tdr::SaveFile(std::string(argv[1]) + "/" + name + ".tdr", bytes, false);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fuzz_seeds: %s\n", error.what());
    return 1;
  }
  return 0;
}
