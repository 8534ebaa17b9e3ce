// The exports' guards, called directly as the host calls them.
#include <gtest/gtest.h>

#include "config/ConfigU.hpp"
#include "host/FARLang.hpp"
#include "host/Failure.hpp"
#include "lang/Msg.hpp"
#include "plugin/PluginU.hpp"
#include "tests/unit/FakeHost.hpp"

extern "C" {
// Declared with C linkage, the exports are called here just as the host calls them, so each test
// exercises the guard around the export rather than the level behind it.
void WINAPI SetStartupInfo(const PluginStartupInfo* Info);
HANDLE WINAPI OpenPlugin(int OpenFrom, int Item);
HANDLE WINAPI OpenFilePlugin(char* Name, const unsigned char* Data, int DataSize);
void WINAPI ClosePlugin(HANDLE hPlugin);
int WINAPI SetDirectory(HANDLE hPlugin, const char* Dir, int OpMode);
int WINAPI GetFindData(HANDLE hPlugin, PluginPanelItem** pPanelItem, int* pItemsNumber, int OpMode);
int WINAPI ProcessKey(HANDLE hPlugin, int Key, unsigned int ControlState);
int WINAPI Configure(int ItemNumber);
int WINAPI MakeDirectory(HANDLE hPlugin, char* Name, int OpMode);
int WINAPI PutFiles(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber, int Move, int OpMode);
}

namespace {

// A level whose work fails.
class FailingLevel : public TTopLevel {
 public:
  void GetOpenPluginInfo(OpenPluginInfo&) override {}
  // Both throw plain runtime errors, which the guards must turn into a report and the export's
  // failure value.
  bool GetFindData(PluginPanelItem**, int*, int) override { throw std::runtime_error("Listing failed"); }
  int MakeDirectory(std::string&, int) override { throw std::runtime_error("No room"); }
  std::unique_ptr<TLevel>* FindTape(const std::string&) override { return nullptr; }
};

class GuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Gives the exports the fake host's startup info, so every box they show lands in
    // host.messages for the tests to count.
    SetStartupInfo(&host.info);
    // No test keeps journals in the user's own application data.
    UseJournalFolder("");
    TLevelMakers makers = ProductLevelMakers();
    // Only the root level is replaced, so OpenPlugin builds a FailingLevel while every other maker
    // stays the product's own.
    makers.RootLevel = [](TInstance&) { return std::make_unique<FailingLevel>(); };
    UseLevelMakersForTests(makers);
  }
  // Restores the product's makers, so no later test opens a failing level.
  void TearDown() override { UseLevelMakersForTests(ProductLevelMakers()); }

  FakeHost host;
};

}  // namespace

TEST_F(GuardTest, FailuresAreReportedAndAnsweredWithTheFailureValue) {
  HANDLE plugin = OpenPlugin(OPEN_DISKMENU, 0);
  ASSERT_NE(plugin, kInvalidHandle);
  char name[] = "NEW";
  // The failure value differs by export: MakeDirectory answers -1, GetFindData FAR_FALSE, and each
  // failure adds one box titled "Application Error" whose third item is the exception's text with
  // a full stop added.
  EXPECT_EQ(MakeDirectory(plugin, name, 0), -1);
  PluginPanelItem* items = nullptr;
  int count = 0;
  EXPECT_EQ(GetFindData(plugin, &items, &count, 0), FAR_FALSE);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].items[0], "Application Error");
  EXPECT_EQ(host.messages[0].items[2], "No room.");
  EXPECT_EQ(host.messages[1].items[2], "Listing failed.");
  // Work the level does not do is refused without a report.
  EXPECT_EQ(PutFiles(plugin, nullptr, 0, 0, 0), FAR_FALSE);
  EXPECT_EQ(host.messages.size(), 2u);
  ClosePlugin(plugin);
}

namespace {

// A list of one tape whose listing and whose entering fail as chosen.
class FaultyTapes : public TTopLevel {
 public:
  explicit FaultyTapes(bool foreseen) : foreseen_(foreseen) {}
  void GetOpenPluginInfo(OpenPluginInfo&) override {}
  // Fail is noreturn, so this override needs no return statement.
  bool GetFindData(PluginPanelItem**, int*, int) override { Fail(); }
  std::unique_ptr<TLevel>* FindTape(const std::string&) override { return &tape_; }
  [[noreturn]] void Fail() const {
    if (foreseen_) RaiseExpectedFault("Cannot open file C:\\T\\A.TDR: it does not exist");
    throw std::runtime_error("Broken");
  }

 private:
  bool foreseen_;
  std::unique_ptr<TLevel> tape_;
};

}  // namespace

// A foreseen fault is a plain message, and none during the host's file
// search, which goes on past the tape; anything else is reported always.
TEST_F(GuardTest, ForeseenFaultsAreMessagesAndQuietDuringTheHostsFileSearch) {
  struct Case {
    bool foreseen;
    int opMode;
    const char* title;  // of the box; nullptr: none
  };
  const std::string ours = MsgText(msg::PluginsMenuLine);
  // Worked through: a foreseen fault with opMode 0 gives two boxes titled with the menu line, one
  // per call; with OPM_FIND, with or without OPM_SILENT, it gives none; an unforeseen fault gives
  // two "Application Error" boxes even under OPM_FIND.
  const Case cases[] = {
      {true, 0, ours.c_str()},
      {true, OPM_FIND, nullptr},
      {true, OPM_FIND | OPM_SILENT, nullptr},
      {false, 0, "Application Error"},
      {false, OPM_FIND, "Application Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.foreseen) + " " + std::to_string(c.opMode));
    const bool foreseen = c.foreseen;
    TLevelMakers makers = ProductLevelMakers();
    makers.RootLevel = [foreseen](TInstance&) { return std::make_unique<FaultyTapes>(foreseen); };
    // The tape maker throws the same fault as the listing, so SetDirectory into "A" fails just as
    // GetFindData does.
    makers.TapeLevel = [foreseen](const std::string&, TInstance&) -> std::unique_ptr<TLevel> {
      FaultyTapes(foreseen).Fail();
    };
    UseLevelMakersForTests(makers);
    HANDLE plugin = OpenPlugin(OPEN_DISKMENU, 0);
    ASSERT_NE(plugin, kInvalidHandle);
    // Cleared after OpenPlugin, so only the boxes of the two calls below are counted.
    host.messages.clear();
    PluginPanelItem* items = nullptr;
    int count = 0;
    EXPECT_EQ(GetFindData(plugin, &items, &count, c.opMode), FAR_FALSE);
    EXPECT_EQ(SetDirectory(plugin, "A", c.opMode), FAR_FALSE);
    if (c.title == nullptr) {
      EXPECT_TRUE(host.messages.empty());
    } else {
      ASSERT_EQ(host.messages.size(), 2u);
      for (const MessageCall& box : host.messages) EXPECT_EQ(box.items.at(0), c.title);
    }
    ClosePlugin(plugin);
  }
}

TEST_F(GuardTest, AFailedCreationGivesTheInvalidHandle) {
  TLevelMakers makers = LevelMakers();
  makers.RootLevel = [](TInstance&) -> std::unique_ptr<TTopLevel> { throw std::runtime_error("Broken"); };
  UseLevelMakersForTests(makers);
  // A root maker that throws leaves OpenPlugin answering kInvalidHandle, after exactly one report.
  EXPECT_EQ(OpenPlugin(OPEN_PLUGINSMENU, 0), kInvalidHandle);
  ASSERT_EQ(host.messages.size(), 1u);

  // A file that is no catalogue is refused without a message.
  char name[] = "C:\\NOTE.TXT";
  const unsigned char data[] = "text";
  // Four bytes, so the terminating zero of data is not passed.
  EXPECT_EQ(OpenFilePlugin(name, data, 4), kInvalidHandle);
  EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(GuardTest, ShiftF3AndConfigureAnswerTheHostsBooleans) {
  HANDLE plugin = OpenPlugin(OPEN_DISKMENU, 0);
  // Shift+F3 is taken as handled, while plain F3 is handed back to the host.
  EXPECT_EQ(ProcessKey(plugin, VK_F3, PKF_SHIFT), FAR_TRUE);
  EXPECT_EQ(ProcessKey(plugin, VK_F3, 0), FAR_FALSE);
  EXPECT_EQ(Configure(5), FAR_FALSE);
  // The queued answer closes the next dialog with item 14, and Configure(0) then answers FAR_TRUE.
  host.dialogAnswers.push_back([](FarDialogItem*, int) { return 14; });
  EXPECT_EQ(Configure(0), FAR_TRUE);
  // At the root, ".." is refused and "\\" is accepted.
  EXPECT_EQ(SetDirectory(plugin, "..", 0), FAR_FALSE);
  EXPECT_EQ(SetDirectory(plugin, "\\", 0), FAR_TRUE);
  ClosePlugin(plugin);
}

TEST_F(GuardTest, SetStartupInfoLoadsTheSettings) {
  // Reset to defaults, so the tapes folder checked below can only come from what SetStartupInfo
  // loads.
  Settings = TSettings{};
  SetStartupInfo(&host.info);
  // Repeated after this second SetStartupInfo, as SetUp does after the first.
  UseJournalFolder("");
  EXPECT_EQ(Settings.TapesDirectory, "C:\\Arvid\\TDR");
  EXPECT_EQ(StartupInfo.ModuleNumber, host.info.ModuleNumber);
}
