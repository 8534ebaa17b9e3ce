// The index gives what the plain record walk gives, on generated and on
// damaged catalogues.
#include <functional>
#include <random>

#include "tests/support/IndexCheck.hpp"
#include "tests/unit/TapeFixture.hpp"

namespace {

// A random tree whose names repeat often (same names under one parent, the
// same name at different depths) and whose folders are often empty.
tdr::Tape RandomTape(std::mt19937& random, int folders, int files) {
  // "DOCS" and "Docs" differ only in case, and "AB CD" holds a space where the displayed name
  // stops, so matching and display can disagree.
  const std::vector<std::string> names = {"A", "B", "DOCS", "X.Y", "AB CD", "Q1", "LONGNAME.EXT", "Docs"};
  std::vector<std::string> paths{""};
  tdr::Tape tape;
  for (int i = 0; i < folders; ++i) {
    // Parents are drawn from every folder made so far, the root "" included, so the same name
    // often lands twice under one parent.
    const std::string& parent = paths[random() % paths.size()];
    const std::string path = (parent.empty() ? "" : parent + "\\") + names[random() % names.size()];
    paths.push_back(path);
    // About one folder in three gets a description.
    tape.entries.push_back(Dir(path, random() % 3 == 0 ? std::optional<std::string>("d " + path) : std::nullopt));
  }
  for (int i = 0; i < files; ++i) {
    const std::string& parent = paths[random() % paths.size()];
    // About one file in five is named AVD0000n.LOG, so the logs hidden at the root are exercised,
    // and i%10 makes these names repeat.
    const std::string name = random() % 5 == 0 ? "AVD0000" + std::to_string(i % 10) + ".LOG" : "F" + std::to_string(i);
    tape.entries.push_back(File((parent.empty() ? "" : parent + "\\") + name, random() % 100000,
                                random() % 2 == 0 ? std::optional<std::string>("about " + name + " ") : std::nullopt));
  }
  return tape;
}

// Paths to try: what the walk reaches, and shapes it must refuse or cut.
std::vector<std::string> PathsFor(const std::string& bytes) {
  std::vector<std::string> paths = refwalk::CandidatePaths(bytes, 400);
  // The odd shapes are a doubled '\', leading and lone '\', case variants, "AB" as a prefix of "AB
  // CD", a trailing '\', missing names, "..", and the root twice.
  for (const char* odd : {"", "A", "A\\\\B", "\\A", "\\", "docs", "Docs", "DOCS\\B\\A", "AB CD", "AB", "X.Y\\",
                          "MISSING", "A\\MISSING", "..", ""}) {
    paths.push_back(odd);
  }
  return paths;
}

// The paths the host's file search hands the level, in its order: each
// subfolder by the name its folder's listing shows, then (when entered) its
// own subfolders, then the folder again, as ".." gives it.
std::vector<std::string> SearchOrder(const std::string& bytes, std::size_t limit) {
  std::vector<std::string> order{""};
  const std::function<void(const std::string&, const refwalk::Position&)> below = [&](const std::string& path,
                                                                                      const refwalk::Position& at) {
    // Default options mean a tape, opMode 0 and logs hidden, the plain panel view.
    for (const refwalk::ReferenceItem& item : refwalk::Listing(bytes, at, {})) {
      // Once the limit is reached no more paths are added, but the loop still runs to the end.
      if ((item.attributes & sys::kAttrDirectory) == 0 || order.size() >= limit) continue;
      const std::string child = path.empty() ? item.fileName : path + "\\" + item.fileName;
      order.push_back(child);
      // A child may resolve to an earlier folder of the same name, or to none at all. When nothing
      // is entered, no step back to the parent is recorded.
      const std::optional<refwalk::Position> entered = refwalk::SetDirectory(bytes, child);
      if (!entered) continue;
      below(child, *entered);
      // After the subtree, the parent path is recorded again, as a ".." from the child would give
      // it.
      order.push_back(path);
    }
  };
  below("", *refwalk::SetDirectory(bytes, ""));
  return order;
}

class IndexAgainstWalk : public TapeTest {
 protected:
  // Loads the bytes as a tape and as a CD and compares both, with and
  // without descriptions.
  void Check(const std::string& bytes, const std::string& what) {
    // The paths come from the bytes alone, so both loads below are checked against the same list.
    const std::vector<std::string> paths = PathsFor(bytes);
    const std::vector<std::string> searched = SearchOrder(bytes, 300);
    for (bool cd : {false, true}) {
      // The flag is true for the tape load, so the second pass opens the same bytes as a CD.
      TTapeLevel& level = OpenBytes(bytes, !cd);
      for (int opMode : {0, static_cast<int>(OPM_FIND)}) {
        ASSERT_EQ(CompareWithReference(level, paths, opMode), "") << what << (cd ? " as a CD" : " as a tape");
      }
      // The search order is replayed only with OPM_FIND, as the host's file search hands it over.
      ASSERT_EQ(CompareWithReference(level, searched, OPM_FIND), "") << what << " searched";
    }
  }
};

}  // namespace

TEST_F(IndexAgainstWalk, GeneratedCatalogues) {
  // A fixed seed keeps each generated catalogue the same from run to run.
  std::mt19937 random(7);
  for (int round = 0; round < 8; ++round) {
    // Round r has 5+6r folders and 10+10r files, up to 47 folders and 80 files in round 7.
    Check(tdr::Write(RandomTape(random, 5 + round * 6, 10 + round * 10)), "round " + std::to_string(round));
  }
}

TEST_F(IndexAgainstWalk, WideRoot) {
  std::vector<tdr::Entry> entries;
  // Folders D0 to D699 sit under the root with two or three files each, because i%700 repeats.
  for (int i = 0; i < 1500; ++i) entries.push_back(File("D" + std::to_string(i % 700) + "\\F"));
  // D0\D0 through D49\D49 put the same name at two depths.
  for (int i = 0; i < 50; ++i) entries.push_back(Dir("D" + std::to_string(i) + "\\D" + std::to_string(i)));
  Check(tdr::Write(TapeOf(entries)), "wide root");
}

TEST_F(IndexAgainstWalk, DamagedCatalogues) {
  std::mt19937 random(11);
  namespace damage = tdr::damage;
  for (int round = 0; round < 3; ++round) {
    const std::string good = tdr::Write(RandomTape(random, 30, 60));
    const auto dirs = static_cast<std::uint16_t>(tdr::ReadU32(good, tdr::kOffDirTableSize) / 40);
    const std::uint32_t dirTable = tdr::ReadU32(good, tdr::kOffDirTableOffset);
    // Records are picked from 1 to dirs-1, so the root record 0 is damaged only where a shape
    // names it.
    const auto anyDir = [&] { return static_cast<std::size_t>(1 + random() % (dirs - 1)); };

    std::string shuffled = good;  // levels out of order and jumping
    for (int i = 0; i < 8; ++i)
      shuffled = damage::WithLevel(shuffled, anyDir(), static_cast<std::uint16_t>(random() % 6));
    const std::vector<std::pair<std::string, std::string>> shapes = {
        {"levels out of order", shuffled},
        {"a level jump", damage::WithLevel(good, anyDir(), 5)},
        {"root record at level 2", damage::WithLevel(good, 0, 2)},
        {"root record at the deepest level", damage::WithLevel(good, 0, 65535)},
        {"level 0 inside", damage::WithLevel(good, anyDir(), 0)},
        {"counts past the file table", damage::WithFileCount(good, dirs - 1, 500)},
        {"table size negative", damage::WithDirTableSize(good, -80)},
        {"table size not a multiple of 40", damage::WithDirTableSize(good, 40 * dirs - 13)},
        {"table size past the end", damage::WithDirTableSize(good, 40 * dirs + 4000)},
        {"table past the end", damage::WithDirTableOffset(good, static_cast<std::uint32_t>(good.size()) - 60)},
        {"table far past the end", damage::WithDirTableOffset(good, 0xFFFFFF00u)},
        {"descriptions past the end", damage::WithDescrBase(good, static_cast<std::uint32_t>(good.size()) - 3)},
        {"descriptions far past the end", damage::WithDescrBase(good, 0xFFFFFFFFu)},
        {"description length past the end", damage::WithDescriptionLength(good, 1, 60000)},
        {"truncated in the directory table", damage::WithCatalogueLength(good, dirTable + 40 * (dirs / 2) + 7)},
        {"truncated in the file table", damage::WithCatalogueLength(good, dirTable / 2)},
        {"names with control and high bytes",
         damage::WithU32(damage::WithU32(good, dirTable + 40 + 2, 0x01FF8041u), 116, 0x0A0D0009u)},
    };
    for (const auto& [what, bytes] : shapes) Check(bytes, what + " (round " + std::to_string(round) + ")");
  }
}

TEST_F(IndexAgainstWalk, HugeFileCounts) {
  const std::string good = tdr::Write(TapeOf({File("R", 1, "r"), File("A\\F", 2, "f"), Dir("A\\B"), Dir("C")}));
  // The root claims 3000 files and record 1 claims 65535, both far past the file records that
  // exist.
  const std::string bytes = tdr::damage::WithFileCount(tdr::damage::WithFileCount(good, 1, 65535), 0, 3000);
  // Listings of 65535 items are slow to compare: a few paths suffice.
  const std::vector<std::string> paths = {"", "A", "A\\B", "C", "A\\"};
  // The tape is checked with opMode 0 and the CD with OPM_FIND, so both load kinds and both modes
  // are covered.
  EXPECT_EQ(CompareWithReference(OpenBytes(bytes, true), paths, 0), "");
  EXPECT_EQ(CompareWithReference(OpenBytes(bytes, false), paths, OPM_FIND), "");
}

TEST_F(IndexAgainstWalk, HandMadeLevelSequences) {
  // Raw directory tables: names repeat so that first matches matter.
  const std::vector<std::vector<std::pair<std::uint16_t, std::string>>> tables = {
      {{0, ""}, {1, "A"}, {3, "A"}, {2, "A"}, {1, "A"}, {2, "B"}},
      {{0, ""}, {2, "A"}, {1, "A"}, {2, "A"}, {0, "A"}, {1, "B"}},
      {{1, ""}, {1, "A"}, {2, "B"}, {2, "A"}, {0, "C"}, {1, "C"}},
      {{0, ""}, {1, "A"}, {1, "A"}, {2, "B"}, {1, "A"}, {2, "C"}},
      {{5, ""}, {6, "A"}, {1, "B"}, {7, "C"}, {6, "D"}},
  };
  for (std::size_t t = 0; t < tables.size(); ++t) {
    tdr::RawCatalogue raw;
    for (const auto& [level, name] : tables[t]) {
      tdr::DirRecord record;
      record.level = level;
      // The root record keeps the default entry, so its name stays unset.
      if (!name.empty()) record.entry = tdr::RecordNamed(name);
      // Each record owns one file, named in table order, so folder j lists file Fj.
      record.fileCount = 1;
      raw.dirs.push_back(record);
      raw.files.push_back(tdr::RecordNamed("F" + std::to_string(raw.files.size())));
    }
    // The directory table starts right after the file records, so the file-table end check stops
    // exactly there.
    raw.dirTableOffset = tdr::kHeaderSize + 32 * static_cast<std::uint32_t>(raw.files.size());
    raw.dirTableSize = static_cast<std::int32_t>(40 * raw.dirs.size());
    const std::string bytes = tdr::WriteRaw(raw);
    std::vector<std::string> paths = PathsFor(bytes);
    // In table 1, "A\A" skips the level-2 record, matches A at index 2 and then A at index 3,
    // listing F3. "B" is never found, because the level-0 record at index 4 ends the search first.
    for (const char* path : {"A\\A", "A\\B", "A\\A\\A", "B", "C", "A\\C", "B\\C", "A\\D", "B\\D"})
      paths.push_back(path);
    TTapeLevel& level = OpenBytes(bytes);
    EXPECT_EQ(CompareWithReference(level, paths, 0), "") << "table " << t;
    EXPECT_EQ(CompareWithReference(level, SearchOrder(bytes, 300), OPM_FIND), "") << "table " << t << " searched";
  }
}
