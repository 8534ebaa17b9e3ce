// Journals of queued work: the text keeps every field a request and the
// panels need and refuses what is not a whole journal; journals on disk
// belong to one level each, and one whose level is gone is found again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "config/ConfigU.hpp"
#include "host/HostText.hpp"
#include "library/work/JournalText.hpp"
#include "library/work/WorkJournal.hpp"
#include "platform/System.hpp"
#include "tests/unit/TempFolder.hpp"

namespace {

PluginPanelItem Item(const std::string& name, const std::string& shortName, std::uint64_t size, DWORD flags) {
  PluginPanelItem item{};
  CopyToField(item.FindData.cFileName, name);
  CopyToField(item.FindData.cAlternateFileName, shortName);
  item.FindData.dwFileAttributes = 0x21;
  item.FindData.ftCreationTime = {0x89ABCDEFu, 0x01D00001u};
  item.FindData.ftLastAccessTime = {1, 0};
  item.FindData.ftLastWriteTime = {0xFFFFFFFFu, 0x7FFFFFFFu};
  item.FindData.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  item.FindData.nFileSizeLow = static_cast<DWORD>(size);
  item.PackSizeHigh = 2;
  item.PackSize = 3;
  item.Flags = flags;
  item.NumberOfLinks = 4;
  item.CRC32 = 0xDEADBEEFu;
  return item;
}

// A work of every kind, with names holding tabs, '%', line ends and OEM
// letters.
PendingWork SampleWork() {
  PendingWork work;
  work.AddGet(Item("Report\t2024%.txt", "REPORT~1.TXT", 0x123456789ull, CatalogueEntryFlag), "DOCS\\",
              "C:\\OUT\\\x8F\xE0\xA8\n\\");
  work.AddPut(Item("\xAD\xAE\xA2\xEB\xA9.dat", "", 7, 0), "D:\\SRC\\", "");
  work.AddFolder("NEW\rDIR", "DOCS");
  return work;
}

// The fields as values: the host's records are packed.
std::vector<std::uint64_t> Fields(const PluginPanelItem& item) {
  const FAR_FIND_DATA& data = item.FindData;
  return {data.dwFileAttributes,
          data.ftCreationTime.dwLowDateTime,
          data.ftCreationTime.dwHighDateTime,
          data.ftLastAccessTime.dwLowDateTime,
          data.ftLastAccessTime.dwHighDateTime,
          data.ftLastWriteTime.dwLowDateTime,
          data.ftLastWriteTime.dwHighDateTime,
          data.nFileSizeHigh,
          data.nFileSizeLow,
          item.PackSizeHigh,
          item.PackSize,
          item.Flags,
          item.NumberOfLinks,
          item.CRC32};
}

void ExpectSameItem(const PluginPanelItem& a, const PluginPanelItem& b) {
  EXPECT_EQ(FieldText(a.FindData.cFileName), FieldText(b.FindData.cFileName));
  EXPECT_EQ(FieldText(a.FindData.cAlternateFileName), FieldText(b.FindData.cAlternateFileName));
  EXPECT_EQ(Fields(a), Fields(b));
}

TEST(JournalText, KeepsEveryFieldOfEveryKindAndItsCatalogue) {
  const PendingWork work = SampleWork();
  const std::string text = JournalText("C:\\Arvid\\TDR\\ALPHA.TDR", work);
  // One line per entry and nothing a line could not carry.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  std::string problem;
  const std::optional<JournalContent> read = ParseJournal(text, &problem);
  ASSERT_TRUE(read) << problem;
  EXPECT_EQ(read->catalogue, "C:\\Arvid\\TDR\\ALPHA.TDR");
  ASSERT_EQ(read->work.Gets().size(), 1u);
  ASSERT_EQ(read->work.Puts().size(), 1u);
  ASSERT_EQ(read->work.Folders().size(), 1u);
  ExpectSameItem(read->work.Gets()[0].item, work.Gets()[0].item);
  EXPECT_EQ(read->work.Gets()[0].tapeDir, "DOCS\\");
  EXPECT_EQ(read->work.Gets()[0].destination, "C:\\OUT\\\x8F\xE0\xA8\n\\");
  ExpectSameItem(read->work.Puts()[0].item, work.Puts()[0].item);
  EXPECT_EQ(read->work.Puts()[0].sourceDir, "D:\\SRC\\");
  EXPECT_EQ(read->work.Puts()[0].tapeDir, "");
  EXPECT_EQ(read->work.Folders()[0].name, "NEW\rDIR");
  EXPECT_EQ(read->work.Folders()[0].parent, "DOCS");
  // Read back and written again, it is the same text.
  EXPECT_EQ(JournalText(read->catalogue, read->work), text);
}

TEST(JournalText, RefusesWhatIsNotAWholeJournalAndSaysWhere) {
  const std::string good = JournalText("T.TDR", SampleWork());
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  const std::string name(NM, 'N');
  struct Case {
    std::string text;
    std::string problem;
  } cases[] = {
      {"", "line 1: the journal is cut"},
      {replaced("work 2", "work 3"), "line 1: not a journal of this version"},
      {good.substr(0, good.size() - 1), "line 7: the journal is cut"},
      {good.substr(0, good.rfind("end")), "line 7: the journal is cut"},
      {replaced("end\t3", "end\t2"), "line 7: the number of entries"},
      {good + "folder\tX\t\n", "line 8: a line after the end"},
      {replaced("catalogue\t", "catalog\t"), "line 2: no catalogue line"},
      {replaced("codepage\t", "codepage\tX"), "line 3: no code page line"},
      {replaced("\nget\t", "\nhanded\tMURVEK.000\t14:02\nhanded\tMURVEK.001\t14:03\nget\t"),
       "line 5: a misplaced handed line"},
      {replaced("%25.txt", "%2"), "line 4: a bad escape"},
      {replaced("%09", "%41"), "line 4: a bad escape"},
      {replaced("%09", "\t"), "line 4: a get of another size"},
      {replaced("Report", name), "line 4: a name no item can hold"},
      {replaced("REPORT~1.TXT", "REPORT~12.TEXT"), "line 4: a short name no item can hold"},
      {replaced("DEADBEEF", "deadbeef"), "line 4: a bad number"},
      {replaced("\t4886718345\t", "\t-1\t"), "line 4: a bad number"},
      {replaced("put\t", "copy\t"), "line 5: an unknown entry"},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_FALSE(ParseJournal(c.text, &problem)) << c.problem;
    EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << "got: " << problem << "\nwanted: " << c.problem;
  }
}

// Work handed to the tool says where it went; a journal of the first
// version (no code page) is still read.
TEST(JournalText, KeepsWhereTheWorkWasHandedAndReadsTheFirstVersion) {
  const std::string text = JournalText("T.TDR", SampleWork(), HandedOn{"C:\\TEMP\\MURVEK.003", "2026-12-14 14:02"});
  const std::optional<JournalContent> read = ParseJournal(text, nullptr);
  ASSERT_TRUE(read);
  ASSERT_TRUE(read->handed);
  EXPECT_EQ(read->handed->request, "C:\\TEMP\\MURVEK.003");
  EXPECT_EQ(read->handed->at, "2026-12-14 14:02");
  EXPECT_EQ(read->work.Count(), 3);
  EXPECT_FALSE(ParseJournal(JournalText("T.TDR", SampleWork()), nullptr)->handed);

  std::string first = JournalText("T.TDR", SampleWork());
  first.replace(first.find("work 2"), 6, "work 1");
  first.erase(first.find("codepage\t"), first.find('\n', first.find("codepage\t")) + 1 - first.find("codepage\t"));
  std::string problem;
  const std::optional<JournalContent> old = ParseJournal(first, &problem);
  ASSERT_TRUE(old) << problem;
  EXPECT_EQ(old->work.Count(), 3);
}

#ifndef _WIN32
// A journal is read in the code page it was written in: its Cyrillic
// folders stay the same letters after the page setting changed.
TEST(JournalText, ReadsItsTextsInTheCodePageItRecorded) {
  ASSERT_EQ(sys::GetOEMCP(), 866u);
  PendingWork work;
  work.AddFolder("\x8F\xA0\xAF\xAA\xA0", "");  // "Папка" in CP866
  const std::string text = JournalText("\x8B\x85\x8D\x92\x80.TDR", work);
  ASSERT_TRUE(sys::UseOemCodePage(855));
  const std::optional<JournalContent> read = ParseJournal(text, nullptr);
  ASSERT_TRUE(sys::UseOemCodePage(866));
  ASSERT_TRUE(read);
  EXPECT_EQ(sys::CodePageToUtf8(855, read->work.Folders()[0].name), "Папка");
  EXPECT_EQ(sys::CodePageToUtf8(855, read->catalogue), "ЛЕНТА.TDR");
}
#endif

class JournalFolderTest : public testing::Test {
 protected:
  void SetUp() override { UseJournalFolder(folder_.Path() + "\\Journal"); }
  void TearDown() override {
    for (const sys::FindRecord& found : sys::FindFiles(JournalFolder() + "\\*", 0x27))
      sys::DeleteFile(JournalFolder() + "\\" + found.name);
    sys::RemoveDirectory(JournalFolder());
    UseJournalFolder("");
  }

  static LeftWork LeftFor(const std::string& catalogue) {
    return TakeLeftJournals([&](const std::string& c) { return c == catalogue; });
  }

  TempFolder folder_;
};

TEST_F(JournalFolderTest, EachLevelHoldsItsOwnJournalAndALevelGoneLeavesItsWorkToBeFound) {
  PendingWork work = SampleWork();
  std::optional<WorkJournal> first(std::in_place, "T.TDR", "T");
  WorkJournal second("T.TDR", "T");
  ASSERT_TRUE(first->Keep(work).Written());
  ASSERT_TRUE(second.Keep(work).Written());
  // Two levels of one tape in one process never share a file.
  EXPECT_NE(first->Path(), second.Path());
  // Both are held: nothing is left.
  EXPECT_TRUE(LeftFor("T.TDR").journals.empty());

  // A level that goes with its work still queued (its host ended) leaves it.
  const std::string firstPath = first->Path();
  first.reset();
  LeftWork left = LeftFor("T.TDR");
  ASSERT_EQ(left.journals.size(), 1u);
  EXPECT_EQ(left.journals[0].path, firstPath);
  EXPECT_EQ(left.journals[0].content.work.Count(), 3);
  // Held by whoever found it: a second look finds nothing, nor does one for
  // another tape.
  EXPECT_TRUE(LeftFor("T.TDR").journals.empty());
  EXPECT_TRUE(LeftFor("U.TDR").journals.empty());

  // Let go, it stays; a new level of the tape does not write over it.
  left = {};
  WorkJournal third("T.TDR", "T");
  ASSERT_TRUE(third.Keep(work).Written());
  EXPECT_NE(third.Path(), firstPath);
  EXPECT_NE(third.Path(), second.Path());

  left = LeftFor("T.TDR");
  ASSERT_EQ(left.journals.size(), 1u);
  // Taken over by a level that holds a journal already, it goes once its
  // work is written in that one, not before.
  third.TakeOver(std::move(left.journals[0]));
  EXPECT_TRUE(sys::FileExists(firstPath));
  const JournalOutcome merged = third.Keep(work);
  EXPECT_TRUE(merged.Written());
  EXPECT_TRUE(merged.unremoved.empty());
  EXPECT_FALSE(sys::FileExists(firstPath));
}

TEST_F(JournalFolderTest, EmptyWorkRemovesTheJournalAndTakenOverOneIsTheLevelsOwn) {
  PendingWork work = SampleWork();
  std::optional<WorkJournal> gone(std::in_place, "T.TDR", "T");
  ASSERT_TRUE(gone->Keep(work).Written());
  const std::string path = gone->Path();
  gone.reset();

  WorkJournal taker("T.TDR", "T");
  LeftWork left = LeftFor("T.TDR");
  ASSERT_EQ(left.journals.size(), 1u);
  taker.TakeOver(std::move(left.journals[0]));
  left = {};
  EXPECT_EQ(taker.Path(), path);
  // Still held after the finder let go.
  EXPECT_TRUE(LeftFor("T.TDR").journals.empty());
  work.Clear();
  ASSERT_TRUE(taker.Keep(work).Written());
  EXPECT_FALSE(sys::FileExists(path));
  EXPECT_TRUE(LeftFor("T.TDR").journals.empty());
}

// A journal is written whole beside its file and renamed over it: when the
// new file cannot be made (a kill or a full disk midway), the journal still
// holds the work it held, whole.
TEST_F(JournalFolderTest, AWriteThatCannotFinishLeavesTheJournalAsItWas) {
  PendingWork work = SampleWork();
  WorkJournal journal("T.TDR", "T");
  ASSERT_TRUE(journal.Keep(work).Written());
  const std::string before = sys::ReadSharedFile(journal.Path()).value_or("");
  ASSERT_FALSE(before.empty());
  // Where the new file would go, nothing can be written.
  const std::string fresh = journal.Path().substr(0, journal.Path().size() - 4) + ".new";
  ASSERT_TRUE(sys::CreateDirectory(fresh));
  work.Clear();
  work.AddFolder("OTHER", "");
  const JournalOutcome outcome = journal.Keep(work);
  sys::RemoveDirectory(fresh);
  EXPECT_EQ(outcome.unwritten, journal.Path());
  EXPECT_EQ(sys::ReadSharedFile(journal.Path()).value_or(""), before);
}

// A journal's number belongs to the level that holds its lock, also while
// its file is missing (its write failed, or someone removed it): another
// level of the tape never takes it.
TEST_F(JournalFolderTest, ANumberHeldByAnotherLevelIsNeverTaken) {
  const PendingWork work = SampleWork();
  WorkJournal first("T.TDR", "T");
  ASSERT_TRUE(first.Keep(work).Written());
  ASSERT_TRUE(sys::DeleteFile(first.Path()));
  WorkJournal second("T.TDR", "T");
  ASSERT_TRUE(second.Keep(work).Written());
  EXPECT_NE(second.Path(), first.Path());
}

TEST_F(JournalFolderTest, ADamagedJournalIsSetAsideAndNamed) {
  ASSERT_TRUE(sys::CreateDirectory(JournalFolder()));
  const std::string path = JournalFolder() + "\\T.1.jnl";
  ASSERT_TRUE(sys::WriteNewFile(path, "Murvek queued work 1\ncatalogue\tT.TDR\nget\tX\n"));
  LeftWork left = LeftFor("T.TDR");
  EXPECT_TRUE(left.journals.empty());
  ASSERT_EQ(left.damaged.size(), 1u);
  EXPECT_EQ(left.damaged[0].keptAs, JournalFolder() + "\\T.1.bad");
  EXPECT_EQ(left.damaged[0].problem, "line 3: a get of another size");
  EXPECT_FALSE(sys::FileExists(path));
  EXPECT_TRUE(sys::FileExists(left.damaged[0].keptAs));
}

TEST_F(JournalFolderTest, WithoutAFolderNothingIsWrittenAndNothingFound) {
  UseJournalFolder("");
  WorkJournal journal("T.TDR", "T");
  EXPECT_TRUE(journal.Keep(SampleWork()).Written());
  EXPECT_TRUE(journal.Path().empty());
  EXPECT_TRUE(LeftFor("T.TDR").journals.empty());
}

}  // namespace
