/*
 * Tests tdr::ShortNamer and tdr::EntriesFromFolder from the mktdr tool. A ShortNamer hands out
 * upper-case 8.3 names and remembers the names it has given, so clashing long names get numbered
 * ~N tails; each instance keeps its own set. EntriesFromFolder walks a folder built with
 * TempFolder and returns entries with short-name paths, sizes, attributes and dates, in the order
 * checked here. It throws std::runtime_error on a path that is not a folder.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "tests/unit/TempFolder.hpp"
#include "tools/mktdr/FromFolder.hpp"

namespace {

namespace fs = std::filesystem;

// The plug-in's '\' paths as the standard library takes them here.
fs::path Native(std::string path) {
#ifndef _WIN32
  // TempFolder paths use '\' separators; off Windows they are turned into '/' so std::filesystem
  // splits the components.
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
#endif
  return fs::path(path);
}

TEST(ShortNamer, MakesDistinctUpperCaseShortNames) {
  tdr::ShortNamer namer;
  const std::pair<const char*, const char*> cases[] = {
      {"readme.txt", "README.TXT"},
      {"README.TXT", "README~1.TXT"},  // same name once upper-cased
      {"Readme.Txt", "README~2.TXT"},
      {"Program Files", "PROGRA~1"},  // blank dropped
      {"ProgramFiles", "PROGRA~2"},   // too long
      {"archive.tar.gz", "ARCHIV~1.GZ"},
      {".profile", "PROFIL~1"},
      {"a+b.c", "A_B~1.C"},
      {"notes.text", "NOTES~1.TEX"},
      {"x", "X"},
      {"d\xC3\xA9j\xC3\xA0", "D__J__~1"},  // national letters are not kept
      {"...", "_~1"},
      {"PROGRA~1", "PROGRA~3"},  // a real name that a made-up one took
  };
  for (const auto& [longName, shortName] : cases) EXPECT_EQ(namer.Name(longName), shortName) << longName;
  // From ten clashes on the tail takes a letter more of the name.
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(namer.Name("longfilename.txt"), "LONGFI~" + std::to_string(i) + ".TXT");
  // A tenth clash needs a two-digit tail, so the name part shrinks to five letters to keep eight
  // characters.
  EXPECT_EQ(namer.Name("longfilename.txt"), "LONGF~10.TXT");
}

TEST(ShortNamer, EachFolderHasItsOwnNames) {
  tdr::ShortNamer first, second;
  EXPECT_EQ(first.Name("a.txt"), "A.TXT");
  // second has never seen first's A.TXT, so the name comes back unchanged.
  EXPECT_EQ(second.Name("A.TXT"), "A.TXT");
}

TEST(EntriesFromFolder, TakesNamesSizesDatesAndAttributes) {
  TempFolder temp;
  temp.Write("b.txt", "12345");
  temp.Write(".hidden", "");
  temp.MakeFolder("Sub Dir");
  const std::string locked = temp.Write("Sub Dir\\read only.dat", "xy");
  // Removing every write bit should give the entry the read-only attribute bit 0x01.
  fs::permissions(Native(locked), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);

  std::vector<std::string> warnings;
  const std::vector<tdr::Entry> entries = tdr::EntriesFromFolder(Native(temp.Path()), warnings);
  // Write permission is restored before any assertion can end the test, so the temporary folder
  // can still be removed.
  fs::permissions(Native(locked), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_TRUE(warnings.empty());

  // The attribute values are DOS bits: 0x20 archive, 0x10 folder, 0x02 hidden and 0x01 read-only,
  // so .hidden gets 0x22 and the locked file 0x21. Order is checked too: the folder's child
  // follows the folder, and B.TXT comes last.
  const struct {
    const char* path;
    bool isDir;
    std::uint32_t size;
    std::uint8_t attr;
  } expected[] = {
      {"HIDDEN~1", false, 0, 0x22},
      {"SUBDIR~1", true, 0, 0x10},
      {"SUBDIR~1\\READON~1.DAT", false, 2, 0x21},
      {"B.TXT", false, 5, 0x20},
  };
  ASSERT_EQ(entries.size(), std::size(expected));
  const std::time_t now = std::time(nullptr);
  const int year = std::localtime(&now)->tm_year + 1900;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(expected[i].path);
    EXPECT_EQ(entries[i].path, expected[i].path);
    EXPECT_EQ(entries[i].isDir, expected[i].isDir);
    EXPECT_EQ(entries[i].size, expected[i].size);
    EXPECT_EQ(entries[i].attr, expected[i].attr);
    // A DOS date keeps the years since 1980 above bit 9, so shifting by 9 leaves that offset;
    // freshly written files must carry the current local year.
    EXPECT_EQ(entries[i].dosDate >> 9, year - 1980);
    EXPECT_EQ(entries[i].description, std::nullopt);
  }
}

TEST(EntriesFromFolder, RefusesWhatIsNotAFolder) {
  TempFolder temp;
  std::vector<std::string> warnings;
  EXPECT_THROW(tdr::EntriesFromFolder(Native(temp.Write("f.txt")), warnings), std::runtime_error);
  EXPECT_THROW(tdr::EntriesFromFolder(Native(temp.Path() + "\\missing"), warnings), std::runtime_error);
}

}  // namespace
