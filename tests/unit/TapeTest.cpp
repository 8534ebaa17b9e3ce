// A tape as data: its catalogue held while work is queued and given back
// when idle, gets queued once with the answers of one copy, and the journal
// that keeps the work.
#include "library/Tape.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "config/ConfigU.hpp"
#include "host/HostText.hpp"
#include "platform/System.hpp"
#include "tests/unit/TempFolder.hpp"
#include "tools/mktdr/TdrWriter.hpp"

namespace {

const WorkRules kRules = {{"GETDIR <%s> <%s> <%s>", "GETFILE <%s> <%s> <%s>", "PUTDIR <%s> <%s> <%s>",
                           "PUTFILE <%s> <%s> <%s>", "MAKEDIR <%s> <%s>", "DISMOUNT"},
                          {true, {}},
                          false};
constexpr char kOut[] = "C:\\OUT\\";

PluginPanelItem Get(const char* name) {
  PluginPanelItem item{};
  CopyToField(item.FindData.cFileName, name);
  item.Flags = CatalogueEntryFlag;
  return item;
}

class TapeTest : public testing::Test {
 protected:
  void SetUp() override {
    UseJournalFolder(folder_.Path() + "\\Journal");
    tdr::Tape tape;
    tdr::Entry entry;
    entry.path = "A.TXT";
    entry.attr = 0x20;
    tape.entries.push_back(entry);
    catalogue_ = folder_.Write("T1.TDR", tdr::Write(tape));
  }
  void TearDown() override { UseJournalFolder(""); }

  // A copy whose "Already there" box answers so, asked for the names given.
  GetsSession Session(std::deque<AlreadyThereAnswer> answers, std::vector<std::string> there = {}) {
    GetsSession session;
    session.ask = [this, answers](const std::string& path) mutable {
      asked_.push_back(path);
      if (answers.empty()) return AlreadyThereAnswer::Cancel;
      const AlreadyThereAnswer answer = answers.front();
      answers.pop_front();
      return answer;
    };
    session.exists = [there](const std::string& path) {
      for (const std::string& name : there) {
        if (path == kOut + name) return true;
      }
      return false;
    };
    session.queuedNamesIn = [](const std::string&) { return std::unordered_set<std::string>(); };
    return session;
  }

  TempFolder folder_;
  std::string catalogue_;
  std::vector<std::string> asked_;
};

}  // namespace

// Work keeps the catalogue held (the tape stays reachable when its file
// goes); without work it is given back, and a search reads the held one.
TEST_F(TapeTest, HoldsItsCatalogueWhileWorkIsQueued) {
  Tape tape(catalogue_);
  EXPECT_EQ(tape.Name(), "T1");
  tape.GiveBackWhenIdle();
  EXPECT_EQ(tape.Held(), nullptr);
  GetsSession session = Session({});
  const std::vector<PluginPanelItem> items = {Get("A.TXT")};
  const GetsOutcome outcome = tape.QueueGets(items, "", kOut, session, kRules);
  EXPECT_EQ(outcome.added, 1);
  EXPECT_TRUE(outcome.journal.Written());
  ASSERT_NE(tape.Held(), nullptr);
  EXPECT_EQ(tape.ToSearch().get(), tape.Held());
  tape.GiveBackWhenIdle();
  EXPECT_NE(tape.Held(), nullptr);
  EXPECT_TRUE(tape.Clear().Written());
  tape.GiveBackWhenIdle();
  EXPECT_EQ(tape.Held(), nullptr);
  // Read for the search alone: nothing is held after it.
  EXPECT_NE(tape.ToSearch(), nullptr);
  EXPECT_EQ(tape.Held(), nullptr);
}

// One copy, many calls: a name queued already is named, not queued twice;
// the answers to "Already there" hold for the rest of the copy; Cancel
// queues nothing of its call and ends the copy.
TEST_F(TapeTest, QueuesGetsOnceWithTheAnswersOfOneCopy) {
  using A = AlreadyThereAnswer;
  const struct {
    const char* what;
    std::deque<A> answers;
    std::vector<std::string> there;
    std::vector<std::vector<const char*>> calls;
    int queued;
    std::size_t asked;
    std::vector<std::string> queuedAlready;  // of the last call
  } cases[] = {
      {"a name queued twice in one call and again", {}, {}, {{"A.TXT", "A.TXT"}, {"A.TXT", "B.TXT"}}, 2, 0, {"A.TXT"}},
      {"skip all holds for later calls", {A::SkipAll}, {"A.TXT", "B.TXT"}, {{"A.TXT"}, {"B.TXT", "C.TXT"}}, 1, 1, {}},
      {"restore over all", {A::RestoreAll}, {"A.TXT", "B.TXT"}, {{"A.TXT"}, {"B.TXT"}}, 2, 1, {}},
      {"skip asks again", {A::Skip, A::Restore}, {"A.TXT", "B.TXT"}, {{"A.TXT"}, {"B.TXT"}}, 1, 2, {}},
      {"cancel ends the copy",
       {A::Restore, A::Cancel},
       {"A.TXT", "B.TXT"},
       {{"A.TXT"}, {"B.TXT"}, {"C.TXT"}},
       1,
       2,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    asked_.clear();
    Tape tape(catalogue_);
    GetsSession session = Session(c.answers, c.there);
    GetsOutcome last;
    for (const auto& names : c.calls) {
      std::vector<PluginPanelItem> items;
      for (const char* name : names) items.push_back(Get(name));
      last = tape.QueueGets(items, "", kOut, session, kRules);
      EXPECT_FALSE(last.refusal);
    }
    EXPECT_EQ(tape.Work().Count(), c.queued);
    EXPECT_EQ(asked_.size(), c.asked);
    EXPECT_EQ(last.queuedAlready, c.queuedAlready);
    tape.Clear();
  }
}

// Queued work is in the journal at once, and a tape made later for the same
// catalogue finds it left; taken over, it is queued there once.
TEST_F(TapeTest, ItsJournalKeepsTheWorkForTheNextTape) {
  std::string journal;
  {
    Tape tape(catalogue_);
    PendingWork added;
    added.AddFolder("NEW", "");
    EXPECT_TRUE(tape.Queue(added).Written());
  }
  LeftWork left = TakeLeftJournals([this](const std::string& catalogue) { return catalogue == catalogue_; });
  ASSERT_EQ(left.journals.size(), 1u);
  journal = left.journals[0].path;
  Tape next(catalogue_);
  PendingWork same;
  same.AddFolder("NEW", "");
  EXPECT_TRUE(next.Queue(same).Written());
  const TakenWork taken = next.TakeLeftWork(std::move(left.journals[0]), kRules);
  EXPECT_TRUE(taken.taken);
  EXPECT_TRUE(taken.journal.Written());
  EXPECT_EQ(next.Work().Count(), 1);
  // Merged into the tape's own journal, the left one goes.
  EXPECT_FALSE(sys::FileExists(journal));
  next.Clear();
}
