// The panel of a search's hits: each item shows its tape and folder before
// its description, as the host writes paths; F5 over hits of many tapes is
// one copy.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "library/Tape.hpp"
#include "platform/System.hpp"

#include "common/ScreenPath.hpp"
#include "levels/panels/FoundLevel.hpp"
#include "levels/panels/RootLevelU.hpp"
#include "tests/unit/TapeFixture.hpp"

namespace {

CatalogueEntry Named(const char (&nameField)[12]) {
  CatalogueEntry entry{};
  std::memcpy(entry.nameField, nameField, 11);
  entry.attributes = 0x20;
  return entry;
}

class FoundLevelTest : public TapeTest {
 protected:
  void SetUp() override {
    TapeTest::SetUp();
    plugin = std::make_unique<TPlugin>(nullptr);
    hits.tapes = {"TAPE1"};
    const std::uint32_t root = hits.AddFolder("");
    const std::uint32_t docs = hits.AddFolder("DOCS");
    const std::uint32_t sub = hits.AddFolder("DOCS\\SUB");
    hits.Add(0, root, Named("TOP     TXT"), "");
    hits.Add(0, docs, Named("README  TXT"), "Read me");
    hits.Add(0, sub, Named("A       TXT"), "C:\\OLD\\A.TXT once");
  }
  void TearDown() override {
    ShowPathsWithSlashes(false);
    TapeTest::TearDown();
  }

  // The place column and the description of the panel's items, in the
  // hits' order.
  std::vector<std::string> Descriptions() {
    TFoundLevel level(*plugin, dynamic_cast<TRootLevel&>(*plugin->RootLevel), "txt", hits);
    PluginPanelItem* items = nullptr;
    int count = 0;
    EXPECT_TRUE(level.GetFindData(&items, &count, 0));
    std::vector<std::string> shown;
    for (int i = 0; i < count; ++i) {
      const int columns = items[i].CustomColumnNumber;  // a packed record: read by value
      EXPECT_EQ(columns, 1);
      std::string line = columns == 1 ? items[i].CustomColumnData[0] : "";
      if (items[i].Description != nullptr) line.append("|").append(items[i].Description);
      shown.push_back(line);
    }
    FreePanelItems(items, count);
    return shown;
  }

  SearchHits hits;
};

}  // namespace

// A host that writes paths with '/' (far2l) sees the hit's place so; the
// description is no path and keeps what it holds.
TEST_F(FoundLevelTest, ItemsShowTheirPlaceAsTheHostWritesPaths) {
  const struct {
    bool slashes;
    std::vector<std::string> shown;
  } cases[] = {
      {false, {"TAPE1:\\", "TAPE1:\\DOCS|Read me", "TAPE1:\\DOCS\\SUB|C:\\OLD\\A.TXT once"}},
      {true, {"TAPE1:/", "TAPE1:/DOCS|Read me", "TAPE1:/DOCS/SUB|C:\\OLD\\A.TXT once"}},
  };
  for (const auto& c : cases) {
    ShowPathsWithSlashes(c.slashes);
    EXPECT_EQ(Descriptions(), c.shown) << "slashes " << c.slashes;
  }
}

namespace {

// Hits of A.TXT on three tapes and of a file on a CD; BAD is a catalogue
// that cannot be read.
class FoundCopyTest : public TapeTest {
 protected:
  void SetUp() override {
    TapeTest::SetUp();
    host.texts[msg::CloseQueryLine] = "Work queued for %s";
    for (const char* name : {"T1.TDR", "T2.TDR", "T3.TDR"}) files.Save(name, tdr::Write(TapeOf({File("A.TXT")})));
    files.Save("CD1.TDR", tdr::Write(TapeOf({File("X.TXT")})), false);
    files.Save("BAD.TDR", tdr::Write(TapeOf({File("A.TXT")})));
    plugin = std::make_unique<TPlugin>(nullptr);
    files.Save("BAD.TDR", "xx");
    hits = SearchHits{};
    hits.tapes = {"BAD", "CD1", "T1", "T2", "T3"};
    const std::uint32_t root = hits.AddFolder("");
    hits.Add(0, root, Named("A       TXT"), "");
    hits.Add(1, root, Named("X       TXT"), "");
    for (std::uint32_t tape : {2u, 3u, 4u}) hits.Add(tape, root, Named("A       TXT"), "");
  }
  void TearDown() override {
#ifndef _WIN32
    sys::UseEscapeCheck({});
#endif
    found.reset();
    TapeTest::TearDown();
  }

  // F5 on every hit into E:\OUT, the "Already there" box answered so.
  bool CopyAll(std::deque<int> answers) {
    found = std::make_unique<TFoundLevel>(*plugin, dynamic_cast<TTopLevel&>(*plugin->RootLevel), "a", hits);
    std::vector<PluginPanelItem> items;
    for (std::size_t i = 0; i < hits.hits.size(); ++i) items.push_back(found->ItemOf(i));
    host.dialogAnswers.push_back([](FarDialogItem*, int) { return 4; });
    host.messageAnswers = std::move(answers);
    host.messages.clear();
    return found->GetFiles(items.data(), static_cast<int>(items.size()), 0, "E:\\OUT", 0);
  }
  // The count of each tape's queued gets, T1 to T3.
  std::vector<int> Queued() {
    std::vector<int> counts;
    auto& tapes = dynamic_cast<TTopLevel&>(*plugin->RootLevel);
    for (const char* name : {"T1", "T2", "T3"}) counts.push_back(tapes.TapeOf(name)->Work().Count());
    return counts;
  }
  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (const MessageCall& box : host.messages) titles.push_back(box.items.at(0));
    return titles;
  }

  SearchHits hits;
  std::unique_ptr<TFoundLevel> found;
};

}  // namespace

// One question per name for the whole copy: its "all" answers and Cancel
// hold across tapes; a tape that cannot be read is named and the others
// are still queued; a CD's hits are named, never queued.
TEST_F(FoundCopyTest, AnswersHoldAcrossTapes) {
  enum { kRestore, kRestoreAll, kSkip, kSkipAll, kCancel };
  const std::string there = MsgText(msg::AlreadyThereTitle);
  const std::string cd = MsgText(msg::CDHitsTitle);
  const std::string unread = MsgText(msg::PluginsMenuLine);
  const struct {
    const char* what;
    std::deque<int> answers;  // after the box naming BAD
    std::vector<int> queued;
    std::vector<std::string> titles;  // after the box naming BAD
  } cases[] = {
      {"Skip all", {kSkipAll}, {1, 0, 0}, {there, cd}},
      {"Restore over all", {kRestoreAll}, {1, 1, 1}, {there, cd}},
      {"Skip asks again", {kSkip, kSkip}, {1, 0, 0}, {there, there, cd}},
      {"Cancel ends the copy", {kCancel}, {1, 0, 0}, {there}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::deque<int> answers = c.answers;
    answers.push_front(0);  // the box naming BAD
    CopyAll(answers);
    EXPECT_EQ(Queued(), c.queued);
    std::vector<std::string> titles = Titles();
    ASSERT_FALSE(titles.empty());
    EXPECT_NE(std::find_if(host.messages[0].items.begin(), host.messages[0].items.end(),
                           [](const std::string& line) { return line.find("BAD") != std::string::npos; }),
              host.messages[0].items.end());
    titles.erase(titles.begin());
    EXPECT_EQ(titles, c.titles);
  }
}

// Work queued from the hits keeps its tape's catalogue: the tape is still
// entered and listed when the file is gone.
TEST_F(FoundCopyTest, TheTapeIsEnteredWhenItsCatalogueIsGone) {
  hits.hits.erase(hits.hits.begin(), hits.hits.begin() + 2);
  EXPECT_TRUE(CopyAll({1}));  // "Restore over all"
  EXPECT_EQ(Queued(), (std::vector<int>{1, 1, 1}));
  files.Save("T2.TDR", "", false);  // writable, so that it can go
  ASSERT_TRUE(sys::DeleteFile(files.Folder() + "\\T2.TDR"));
  ASSERT_TRUE(plugin->EnterPath("T2"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A.TXT"}));
}

#ifndef _WIN32
// Esc in a long copy stops it; what was queued stays.
TEST_F(FoundCopyTest, EscStopsTheCopyBetweenTapes) {
  hits.hits.erase(hits.hits.begin(), hits.hits.begin() + 2);
  int looks = 0;
  sys::UseEscapeCheck([&looks] { return ++looks > 1; });
  CopyAll({1});
  EXPECT_EQ(Queued(), (std::vector<int>{1, 0, 0}));
}
#endif
