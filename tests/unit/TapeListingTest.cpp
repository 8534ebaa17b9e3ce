// Navigation inside a tape and its listing.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/HostText.hpp"
#include "library/catalogue/CatalogueWalk.hpp"
#include "platform/System.hpp"
#include "tests/support/IndexCheck.hpp"
#include "library/catalogue/CatalogueWalk.hpp"
#include "tests/unit/TapeFixture.hpp"

namespace {

// Root: A (holding B), C, DOCS (README.TXT, SUB), Docs; two files at the
// root; file counts 2, 1, 3, 0, 1, 0, 0.
tdr::Tape Tree() {
  return TapeOf({File("R1"), File("R2"), File("A\\A1"), File("A\\B\\B1"), File("A\\B\\B2"), File("A\\B\\B3"), Dir("C"),
                 File("DOCS\\README.TXT"), Dir("DOCS\\SUB"), Dir("Docs")});
}

struct Place {
  std::string dir;
  std::uint16_t dirIndex;
  std::int32_t dirFirstFile;
  std::uint16_t dirFileCount;
};

}  // namespace

using TapeNavigation = TapeTest;

TEST_F(TapeNavigation, EntersDirectoriesByTheirRecords) {
  TTapeLevel& level = Open(Tree());
  // C is reached by passing over record 2, A\B, which lies a level deeper than the names being
  // compared; DOCS\\X stops at the empty component between the two separators, so X is never
  // looked up and the place is that of DOCS.
  const std::vector<Place> places = {
      {"", 0, 0, 2},          {"A", 1, 2, 1},         {"A\\B", 2, 3, 3},
      {"C", 3, 6, 0},                                                       // found by skipping B, a deeper record
      {"DOCS", 4, 6, 1},      {"DOCS\\SUB", 5, 7, 0}, {"DOCS\\", 4, 6, 1},  // an empty component ends the walk
      {"DOCS\\\\X", 4, 6, 1}, {"Docs", 6, 7, 0},                            // names compare byte for byte
  };
  for (const Place& place : places) {
    ASSERT_TRUE(level.SetDirectory(place.dir, 0)) << place.dir;
    const refwalk::Position at = PositionOf(level);
    EXPECT_EQ(at.currentDir, place.dir);
    EXPECT_EQ(at.dirIndex, place.dirIndex) << place.dir;
    EXPECT_EQ(at.dirFirstFile, place.dirFirstFile) << place.dir;
    EXPECT_EQ(at.dirFileCount, place.dirFileCount) << place.dir;
  }
}

TEST_F(TapeNavigation, RefusedPathsLeaveTheLevelWhereItWas) {
  TTapeLevel& level = Open(Tree());
  ASSERT_TRUE(level.SetDirectory("A\\B", 0));
  // Each path is refused and A\B keeps record 2, first file 3 and three files: C lies at the root,
  // not under A; docs matches neither DOCS nor Docs byte for byte; and B has no subdirectory C.
  for (const char* path : {"A\\C", "DOCS\\MISSING", "MISSING", "docs", "\\A", "A\\B\\C"}) {
    EXPECT_FALSE(level.SetDirectory(path, 0)) << path;
    EXPECT_EQ(PositionOf(level), (refwalk::Position{"A\\B", 2, 3, 3}));
  }
}

TEST_F(TapeNavigation, StoredLowerCaseCannotBeEnteredThroughTheInstance) {
  Open(Tree());
  // Upper-cased to DOCS: always the other record, never the one stored as Docs.
  EXPECT_TRUE(plugin->SetDirectory("Docs", 0));
  // Index 4 is the record stored as DOCS. The record stored as Docs has index 6, and the
  // instance's upper-casing never reaches it.
  EXPECT_EQ(PositionOf(Level()).dirIndex, 4);
  EXPECT_TRUE(plugin->SetDirectory("docs\\sub", 0));
  // The instance keeps the upper-cased path, not the text as it was typed.
  EXPECT_EQ(plugin->Path, "DOCS\\SUB");
}

TEST_F(TapeNavigation, RootOnlyCatalogue) {
  TTapeLevel& level = Open(tdr::Tape{});
  // An empty tape still has its root. The empty path is accepted, any name is refused and nothing
  // is listed.
  EXPECT_TRUE(level.SetDirectory("", 0));
  EXPECT_FALSE(level.SetDirectory("A", 0));
  EXPECT_TRUE(Items().empty());
}

TEST_F(TapeNavigation, NamesWithBlanksAndControlBytes) {
  // "AB CD.TXT" is entered by its whole name but listed as AB.TXT; trailing
  // control bytes do not count for entering, and a blank extension gives no dot.
  TTapeLevel& level = Open(TapeOf({Dir("AB CD.TXT"), Dir("X\x01"), File("AB CD.TXT\\NOEXT")}));
  EXPECT_TRUE(level.SetDirectory("AB CD.TXT", 0));
  // The blank extension of NOEXT gives no trailing dot.
  EXPECT_EQ(Names(), std::vector<std::string>{"NOEXT"});
  // X reaches the record stored as X followed by byte 1, because trailing control bytes are left
  // out when a name is compared for entering.
  EXPECT_TRUE(level.SetDirectory("X", 0));
  ASSERT_TRUE(level.SetDirectory("", 0));
  // The listing cuts a name at its first blank but keeps control bytes, so the same two records
  // show as AB.TXT and as X followed by byte 1.
  EXPECT_EQ(Names(), (std::vector<std::string>{"AB.TXT", "X\x01"}));
}

using TapeListing = TapeTest;

TEST_F(TapeListing, SubdirectoriesThenFilesWithTheirRecords) {
  // D1\INNER is not a direct child of the root, so the root lists three items: subdirectories
  // first, then files.
  tdr::Tape tape = TapeOf({File("B.TXT", 1234, "about b"), Dir("D1"), Dir("D1\\INNER"), Dir("D2")});
  tape.entries[0].attr = 0x21;
  tape.entries[0].dosDate = static_cast<std::uint16_t>((21 << 9) | (3 << 5) | 14);   // 2001-03-14
  tape.entries[0].dosTime = static_cast<std::uint16_t>((15 << 11) | (30 << 5) | 5);  // 15:30:10
  tape.entries[3].attr = 0;                                                          // attributes are used as stored
  Open(tape);
  const std::vector<refwalk::ReferenceItem> items = Items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].fileName, "D1");
  EXPECT_EQ(items[0].attributes, 0x10u);
  EXPECT_EQ(items[1].fileName, "D2");
  // D2 shows the 0 stored for it, with no directory bit added.
  EXPECT_EQ(items[1].attributes, 0u);
  EXPECT_EQ(items[2].fileName, "B.TXT");
  EXPECT_EQ(items[2].attributes, 0x21u);
  EXPECT_EQ(items[2].size, 1234u);
  EXPECT_EQ(items[2].flags, CatalogueEntryFlag);
  EXPECT_EQ(items[2].description, "about b");
  FILETIME expected{};
  ASSERT_TRUE(sys::DosDateTimeToFileTime(tape.entries[0].dosDate, tape.entries[0].dosTime, expected));
  // The expected value is the FILETIME that the system converts from the same DOS date and time,
  // with the high word shifted 32 bits above the low word.
  EXPECT_EQ(items[2].lastWriteTime, (std::uint64_t{expected.dwHighDateTime} << 32) | expected.dwLowDateTime);
  EXPECT_NE(items[2].lastWriteTime, 0u);
  // A record carries only a write time, so the creation and access times stay zero.
  EXPECT_EQ(items[2].creationTime, 0u);
  EXPECT_EQ(items[2].lastAccessTime, 0u);
  // Directories carry the catalogue flag as well as files.
  for (const auto& item : items) EXPECT_EQ(item.flags, CatalogueEntryFlag) << item.fileName;
}

TEST_F(TapeListing, RejectedDateGivesTimeZero) {
  tdr::Tape tape = TapeOf({File("BAD")});
  tape.entries[0].dosDate = static_cast<std::uint16_t>((21 << 9) | (13 << 5) | 1);  // month 13
  FILETIME unused{};
  // The system itself rejects month 13, so the zero checked below comes from the level's handling
  // of a failed conversion.
  ASSERT_FALSE(sys::DosDateTimeToFileTime(tape.entries[0].dosDate, 0, unused));
  Open(tape);
  EXPECT_EQ(Items().at(0).lastWriteTime, 0u);
}

TEST_F(TapeListing, DescriptionsDropOneTrailingBlank) {
  Open(TapeOf({File("A", 0, "one "), File("B", 0, "two  "), File("C", 0, ""), File("D"), File("E", 0, " ")}));
  const auto items = Items();
  ASSERT_EQ(items.size(), 5u);
  // Only one trailing blank goes: two blanks leave one, a single blank leaves an empty text, and a
  // file given no description lists none at all.
  EXPECT_EQ(items[0].description, "one");
  EXPECT_EQ(items[1].description, "two ");
  EXPECT_EQ(items[2].description, "");
  EXPECT_EQ(items[3].description, std::nullopt);
  EXPECT_EQ(items[4].description, "");
  // In a file search, catalogue items carry no description, even where one is stored.
  for (const auto& item : Items(OPM_FIND)) EXPECT_EQ(item.description, std::nullopt) << item.fileName;
}

TEST_F(TapeListing, CommandToolLogsHiddenAtTheRootOnly) {
  // Only AVD00001.LOG and AVD.LOG match the upper-case mask, so only they are hidden, and only at
  // the root. The lower-case copy, the LOX extension and the name with a leading X stay visible.
  const std::vector<std::string> logs = {"AVD00001.LOG", "AVD.LOG", "avd00001.log", "AVD1.LOX", "XAVD.LOG"};
  std::vector<tdr::Entry> entries;
  for (const std::string& name : logs) {
    entries.push_back(File(name));
    entries.push_back(File("SUB\\" + name));
  }
  TTapeLevel& level = Open(TapeOf(entries));
  // SUB comes first as a directory, then the visible files in their stored order.
  EXPECT_EQ(Names(), (std::vector<std::string>{"SUB", "avd00001.log", "AVD1.LOX", "XAVD.LOG"}));
  ASSERT_TRUE(level.SetDirectory("SUB", 0));
  // Below the root, all five names are listed in the order they were added.
  EXPECT_EQ(Names(), logs);
}

TEST_F(TapeListing, NameAndMaskOfRecordFields) {
  // Builds a record from an eleven-character literal, eight characters of name and three of
  // extension, padded with blanks. The bound of 12 leaves room for the literal's terminating zero.
  const auto field = [](const char(&text)[12]) {
    CatalogueEntry entry{};
    std::memcpy(entry.nameField, text, sizeof entry.nameField);
    return entry;
  };
  // The name part ends at its first blank, so AB CD becomes AB. A blank extension gives no dot,
  // and a filled one always gets a dot.
  EXPECT_EQ(field("AB CD   TXT").DisplayName(), "AB.TXT");
  EXPECT_EQ(field("README  TXT").DisplayName(), "README.TXT");
  EXPECT_EQ(field("NOEXT      ").DisplayName(), "NOEXT");
  EXPECT_EQ(field("EIGHTCHRABC").DisplayName(), "EIGHTCHR.ABC");
  // An all-blank name part still gets the dot before its extension.
  EXPECT_EQ(field("        TXT").DisplayName(), ".TXT");
  EXPECT_TRUE(field("AVD00001LOG").Matches(HiddenLogMask));
  // The mask also matches a short name padded with blanks, and it compares letter case in both the
  // name and the extension.
  EXPECT_TRUE(field("AVD     LOG").Matches(HiddenLogMask));
  EXPECT_FALSE(field("avd00001LOG").Matches(HiddenLogMask));
  EXPECT_FALSE(field("AVD00001LOg").Matches(HiddenLogMask));
}

TEST_F(TapeListing, CDEntriesCarryRealPaths) {
  const tdr::Tape tape = TapeOf({File("README.TXT"), File("DOCS\\README.TXT")});
  struct Case {
    std::string cdDrive;
    std::vector<std::string> root;
    std::vector<std::string> docs;
  };
  const std::vector<Case> cases = {
      {"E:\\", {"E:\\DOCS", "E:\\README.TXT"}, {"E:\\DOCS\\README.TXT"}},
      {"E:", {"E:\\DOCS", "E:\\README.TXT"}, {"E:\\DOCS\\README.TXT"}},
      {"", {"\\DOCS", "\\README.TXT"}, {"\\DOCS\\README.TXT"}},
  };
  for (const Case& c : cases) {
    Settings.CDDrive = c.cdDrive;
    // Opened with false, the tape is a CD, whose items are listed as paths under the configured
    // drive.
    TTapeLevel& level = Open(tape, false);
    EXPECT_EQ(Names(), c.root) << c.cdDrive;
    ASSERT_TRUE(level.SetDirectory("DOCS", 0));
    EXPECT_EQ(Names(), c.docs) << c.cdDrive;
  }
}

TEST_F(TapeListing, CDPathThatDoesNotFitIsLeftOut) {
  // 250 + "\" + "DOCS\" + name: A fits in 259 characters, README.TXT not.
  Settings.CDDrive = std::string(250, 'X') + "\\";
  TTapeLevel& level = Open(TapeOf({File("DOCS\\A"), File("DOCS\\README.TXT")}), false);
  ASSERT_TRUE(level.SetDirectory("DOCS", 0));
  EXPECT_EQ(Names(), std::vector<std::string>{std::string(250, 'X') + "\\DOCS\\A"});
}

// Pending work queued as the host queues it: puts from a local folder into
// the tape folder shown, new folders named in the folder dialog.
class PendingListing : public TapeTest {
 protected:
  void SetUp() override {
    TapeTest::SetUp();
    Settings.SituatedLocally = true;
    // Put changes the process's current directory, so the directory is saved here and restored in
    // TearDown.
    startFolder_ = sys::GetCurrentDirectory();
  }
  void TearDown() override {
    sys::SetCurrentDirectory(startFolder_);
    TapeTest::TearDown();
  }
  void Put(const std::string& name, const std::string& source, const std::string& tapeDir) {
    ASSERT_TRUE(Level().SetDirectory(tapeDir, 0));
    // PutFiles takes the item's folder from the current directory, which must be set first. The
    // listing then describes the item as coming from that folder.
    ASSERT_TRUE(sys::SetCurrentDirectory(source));
    PluginPanelItem item{};
    std::snprintf(item.FindData.cFileName, sizeof item.FindData.cFileName, "%s", name.c_str());
    // The size 77 is what the pending item reports in the listing.
    item.FindData.nFileSizeLow = 77;
    item.FindData.dwFileAttributes = 0x20;
    // This description does not reach the listing, which shows from and the folder instead.
    char description[] = "source's own";
    item.Description = description;
    EXPECT_TRUE(Level().PutFiles(&item, 1, 0, 0));
  }
  void Folder(const std::string& name, const std::string& parent) {
    ASSERT_TRUE(Level().SetDirectory(parent, 0));
    // The answer writes the name into the dialog's item 2 and returns 4 as the button pressed.
    // MakeDirectory then queues the folder and returns 1.
    host.dialogAnswers.push_back([name](FarDialogItem* items, int) {
      CopyToField(items[2].Data, name);
      return 4;
    });
    std::string made;
    EXPECT_EQ(Level().MakeDirectory(made, 0), 1);
  }

 private:
  std::string startFolder_;
};

TEST_F(PendingListing, PendingPutsAndFoldersComeFirst) {
  Open(TapeOf({File("DOCS\\README.TXT"), Dir("DOCS\\SUB"), File("TOP")}));
  const std::string source = files.MakeFolder("SRC"), other = files.MakeFolder("OTHER");
  Put("new.txt", source, "DOCS");
  Put("root.txt", source, "");
  Folder("NEW", "DOCS");
  Folder("OTHER", "");
  Put("late.txt", other, "DOCS");

  ASSERT_TRUE(Level().SetDirectory("DOCS", 0));
  const auto items = Items();
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item.fileName);
  // Inside DOCS, pending puts come first in the order queued, whatever their source, then pending
  // folders, then catalogue subdirectories and files. root.txt and OTHER were queued at the root
  // and do not appear.
  EXPECT_EQ(names, (std::vector<std::string>{"new.txt", "late.txt", "NEW", "SUB", "README.TXT"}));
  EXPECT_EQ(items[0].description, "from " + source + "\\");
  EXPECT_EQ(items[1].description, "from " + other + "\\");
  EXPECT_EQ(items[0].size, 77u);
  // Pending items carry no catalogue flag, unlike catalogue records.
  EXPECT_EQ(items[0].flags, 0u);
  EXPECT_EQ(items[2].attributes, 0x10u);
  EXPECT_EQ(items[2].description, MsgText(msg::PendingFolderDescription));
  EXPECT_EQ(items[2].flags, 0u);
  EXPECT_NE(items[2].lastWriteTime, 0u);
  // A pending folder's write time and creation time are the same nonzero value, and its access
  // time stays zero.
  EXPECT_EQ(items[2].lastWriteTime, items[2].creationTime);
  EXPECT_EQ(items[2].lastAccessTime, 0u);
  // Pending items keep their descriptions in a file search.
  const auto found = Items(OPM_FIND);
  EXPECT_EQ(found[0].description, "from " + source + "\\");
  EXPECT_EQ(found[2].description, MsgText(msg::PendingFolderDescription));
  // README.TXT, a catalogue record, loses its description in the search, as catalogue items do.
  EXPECT_EQ(found[4].description, std::nullopt);
}

TEST_F(PendingListing, PendingFoldersAreEnteredBeforeTheCatalogue) {
  TTapeLevel& level = Open(TapeOf({File("DOCS\\README.TXT"), File("TOP")}));
  Folder("NEW", "");
  Folder("SUB", "NEW");
  Folder("DEEP", "NEW\\SUB");
  Folder("DOCS", "");
  Put("P.TXT", files.Folder(), "NEW");

  ASSERT_TRUE(level.SetDirectory("NEW", 0));
  // A folder that exists only as pending work has directory index 0, first file -1 and no files,
  // since no catalogue directory backs it.
  EXPECT_EQ(PositionOf(level), (refwalk::Position{"NEW", 0, -1, 0}));
  // The put queued into NEW is listed before the pending subfolder SUB.
  EXPECT_EQ(Names(), (std::vector<std::string>{"P.TXT", "SUB"}));
  EXPECT_TRUE(level.SetDirectory("NEW\\SUB", 0));
  EXPECT_EQ(Names(), std::vector<std::string>{"DEEP"});
  EXPECT_TRUE(level.SetDirectory("NEW\\SUB\\DEEP", 0));
  EXPECT_TRUE(Names().empty());
  // A pending folder hides the catalogue directory of the same path.
  ASSERT_TRUE(level.SetDirectory("DOCS", 0));
  // The catalogue holds DOCS with README.TXT, yet the pending DOCS is entered instead: first file
  // is -1 and nothing is listed.
  EXPECT_EQ(PositionOf(level).dirFirstFile, -1);
  EXPECT_TRUE(Names().empty());
  ASSERT_TRUE(level.SetDirectory("", 0));
  // At the root the catalogue is used again, with first file 0.
  EXPECT_EQ(PositionOf(level).dirFirstFile, 0);
}

// A parent ending in "\" gets no second one.
TEST(PendingFolder, PathIsTheNameUnderItsParent) {
  EXPECT_EQ((PendingFolder{"DEEP", "NEW\\"}).Path(), "NEW\\DEEP");
  EXPECT_EQ((PendingFolder{"DEEP", "NEW"}).Path(), "NEW\\DEEP");
  // An empty parent gives the bare name, with no leading separator.
  EXPECT_EQ((PendingFolder{"NEW", ""}).Path(), "NEW");
}
