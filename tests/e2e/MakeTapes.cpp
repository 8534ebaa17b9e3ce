// Writes the catalogues that the end-to-end scenarios open, into the folder
// named on the command line:
//   ROOT\  a TapesDirectory: TAPE1, TAPE2, NEWTAPE (tapes) and CD1 (a CD);
//   FILES\ catalogues opened directly: SOLO, NEGATIVE (negative catalogue
//          length) and SHORT (shorter than its catalogue length).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "tools/mktdr/TdrWriter.hpp"

namespace {

tdr::Entry Entry(const std::string& path, std::uint32_t size, const char* description = nullptr, bool isDir = false) {
  tdr::Entry entry;
  entry.path = path;
  entry.isDir = isDir;
  entry.size = size;
  entry.attr = isDir ? 0x10 : 0x20;
  entry.dosDate = static_cast<std::uint16_t>((21 << 9) | (3 << 5) | 14);   // 2001-03-14
  entry.dosTime = static_cast<std::uint16_t>((15 << 11) | (30 << 5) | 5);  // 15:30:10
  if (description != nullptr) entry.description = description;
  return entry;
}

tdr::Tape TapeOf(std::vector<tdr::Entry> entries, std::uint16_t usedSeconds = 1800) {
  tdr::Tape tape;
  tape.formatCode = 4;
  tape.lengthSeconds = 3600;
  tape.usedSeconds = usedSeconds;
  tape.entries = std::move(entries);
  return tape;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: e2e_make_tapes FOLDER\n");
    return 2;
  }
  try {
    const std::string root = std::string(argv[1]) + "/ROOT/";
    const std::string files = std::string(argv[1]) + "/FILES/";
    std::filesystem::create_directories(root);
    std::filesystem::create_directories(files);

    // 180000 KiB in 1800 of 3600 seconds: 100 KiB/s, 176 MiB used and free.
    tdr::SaveFile(
        root + "TAPE1.TDR",
        tdr::Write(TapeOf({Entry("BIG.DAT", 184320000u, "The big one "), Entry("AVD00001.LOG", 10),
                           Entry("DOCS", 0, "Documents", true), Entry("DOCS\\README.TXT", 1000, "Read me first "),
                           Entry("DOCS\\NOTES", 10), Entry("DOCS\\SUB", 0, nullptr, true)})),
        true);
    tdr::SaveFile(root + "TAPE2.TDR", tdr::Write(TapeOf({Entry("X\\Y.TXT", 5)})), true);
    tdr::SaveFile(root + "NEWTAPE.TDR", tdr::Write(TapeOf({Entry("A", 4096)}, 0)), true);
    tdr::SaveFile(root + "CD1.TDR", tdr::Write(TapeOf({Entry("DOCS\\README.TXT", 2048, "On the CD")})), false);

    const std::string solo = tdr::Write(TapeOf({Entry("A\\B.TXT", 1)}));
    tdr::SaveFile(files + "SOLO.TDR", solo, true);
    tdr::SaveFile(files + "NEGATIVE.TDR", tdr::damage::WithCatalogueLength(solo, 0x80000000u), true);
    tdr::SaveFile(files + "SHORT.TDR", tdr::damage::WithCatalogueLength(solo, 100000), true);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "e2e_make_tapes: %s\n", failure.what());
    return 1;
  }
  return 0;
}
