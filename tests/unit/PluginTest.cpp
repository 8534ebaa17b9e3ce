/*
 * Tests TPlugin's folder changes, close handling, virtual items, plugin info and command line
 * against fake levels instead of real catalogues. SetUp replaces the product level makers with
 * lambdas: the root maker builds a TestTopLevel holding three tape names with no levels yet, and
 * the tape maker builds a TestTapeLevel and records it in `created`. TearDown puts the product
 * makers back. Each TestTapeLevel records every inner path it is asked for, so a test can read
 * back the exact path TPlugin handed it. A test builds TPlugin after SetUp, with nullptr for an
 * instance that starts at the top, or with a catalogue file name for an instance opened inside
 * that tape.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "config/ConfigU.hpp"
#include "plugin/PluginU.hpp"
#include "tests/unit/FakeHost.hpp"

namespace {

// A tape level of the tests: accepts the paths it is told about and
// remembers every path it was asked for; whileAsked runs before it answers.
class TestTapeLevel : public TLevel {
 public:
  // Keeps the name the tape maker was given, so a test can check how TPlugin built it from
  // TapesDirectory and the tape name.
  explicit TestTapeLevel(std::string fileName) : fileName(std::move(fileName)) {}
  void GetOpenPluginInfo(OpenPluginInfo&) override {}
  bool GetFindData(PluginPanelItem**, int*, int) override { return true; }
  // The path is recorded before the hook runs, so a nested change made from the hook still comes
  // after this call in `asked`.
  bool SetDirectory(const std::string& dir, int) override {
    asked.push_back(dir);
    if (whileAsked) whileAsked(dir);
    // Only the tape root (the empty path) and the full paths in `known` are accepted: "DIR\\SUB"
    // gives true, "MISSING" gives false.
    return dir.empty() || known.count(dir) > 0;
  }
  // Counts the queries and answers with mayClose, so a test can make this level refuse to close.
  bool CloseQuery() override {
    ++closeQueries;
    return mayClose;
  }
  bool GetVirtualFindData(PluginPanelItem**, int*, const std::string& path) override {
    virtualPaths.push_back(path);
    return true;
  }

  std::string fileName;
  // Inner paths are full paths from the tape root, in upper case and joined by backslashes, so a
  // test passes only if TPlugin hands over "DIR\\SUB" rather than "SUB".
  std::set<std::string> known{"DIR", "DIR\\SUB", "X"};
  std::vector<std::string> asked;
  // Runs inside SetDirectory, which lets a test call back into the plugin while a folder change is
  // still under way.
  std::function<void(const std::string&)> whileAsked;
  bool mayClose = true;
  int closeQueries = 0;
  std::vector<std::string> virtualPaths;
};

class TestTopLevel : public TTopLevel {
 public:
  void GetOpenPluginInfo(OpenPluginInfo&) override {}
  bool GetFindData(PluginPanelItem**, int*, int) override { return true; }
  // The address of the map slot is returned, so the level that TPlugin creates is stored in the
  // map and Tape() can find it. The lookup is case-sensitive, and an unknown name gives nullptr.
  std::unique_ptr<TLevel>* FindTape(const std::string& name) override {
    auto tape = tapes.find(name);
    return tape != tapes.end() ? &tape->second : nullptr;
  }
  bool CloseQuery() override { return mayClose; }
  // Records each search text, so the command-line test can check what text reached the top level.
  void FindInTapes(const std::string& text) override { searches.push_back(text); }

  std::map<std::string, std::unique_ptr<TLevel>> tapes;
  bool mayClose = true;
  std::vector<std::string> searches;
};

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadSettings();
    Settings.TapesDirectory = "C:\\TDR";
    Settings.CDDrive = "E:\\";
    TLevelMakers makers = ProductLevelMakers();
    // The raw pointer is kept before ownership passes to the plugin, and it stays valid only while
    // that plugin lives.
    makers.RootLevel = [this](TInstance&) {
      auto top = std::make_unique<TestTopLevel>();
      // operator[] adds each name with an empty level: the tape is known, but nothing is created
      // until it is first entered.
      top->tapes["TAPE1"];
      top->tapes["TAPE2"];
      top->tapes["\x80\x81"];  // a Cyrillic tape name, upper-case in CP866
      this->top = top.get();
      return top;
    };
    makers.TapeLevel = [this](const std::string& fileName, TInstance&) -> std::unique_ptr<TLevel> {
      // The maker throws before recording anything, so `created` shows only the levels that were
      // actually built.
      if (failCreation) throw std::runtime_error("cannot read " + fileName);
      auto level = std::make_unique<TestTapeLevel>(fileName);
      created.push_back(level.get());
      return level;
    };
    // The makers must be swapped before any TPlugin is built, because the constructor already
    // calls the root maker.
    UseLevelMakersForTests(makers);
  }
  // The product makers are put back so that later suites do not build these fake levels.
  void TearDown() override { UseLevelMakersForTests(ProductLevelMakers()); }

  // For a name never entered this returns nullptr. For a name missing from the map, operator[]
  // adds an empty slot first.
  TestTapeLevel* Tape(const std::string& name) { return static_cast<TestTapeLevel*>(top->tapes[name].get()); }

  FakeHost host;
  TestTopLevel* top = nullptr;
  std::vector<TestTapeLevel*> created;
  // Set by a test to make the tape maker throw, so creation failures can be tested.
  bool failCreation = false;
};

}  // namespace

// A menu instance starts on the top level with an empty Path. No tape level exists until one is
// entered, ".." is refused at the top, and both "" and "\\" mean the top.
TEST_F(PluginTest, AMenuInstanceStartsAtTheTop) {
  TPlugin plugin(nullptr);
  EXPECT_EQ(plugin.CurrentLevel, top);
  EXPECT_EQ(plugin.Path, "");
  EXPECT_TRUE(created.empty());
  EXPECT_FALSE(plugin.SetDirectory("..", 0));
  EXPECT_TRUE(plugin.SetDirectory("", 0));
  EXPECT_TRUE(plugin.SetDirectory("\\", 0));
  EXPECT_EQ(plugin.Path, "");
}

// Trace: the tape is asked for "DIR\\SUB", and the hook goes up from inside that call, so Path
// reads "TAPE1" in the middle. When the outer call returns, its own result "TAPE1\\DIR\\SUB" wins,
// and the string the tape was handed is unchanged.
TEST_F(PluginTest, AChangeMadeWhileAnotherIsUnderWayLeavesItsPathsAlone) {
  TPlugin plugin(nullptr);
  ASSERT_TRUE(plugin.SetDirectory("TAPE1", 0));
  ASSERT_TRUE(plugin.SetDirectory("DIR", 0));
  // A box shown on the way, during which the host goes up a folder.
  bool nestedDone = false;
  created[0]->whileAsked = [&](const std::string& dir) {
    // The nested ".." asks the tape for "" and enters this hook again. The dir check returns at
    // once for that call, and nestedDone lets the nested change happen only once.
    if (nestedDone || dir != "DIR\\SUB") return;
    nestedDone = true;
    EXPECT_TRUE(plugin.SetDirectory("..", 0));
    EXPECT_EQ(plugin.Path, "TAPE1");
    EXPECT_EQ(dir, "DIR\\SUB");
  };
  ASSERT_TRUE(plugin.SetDirectory("SUB", 0));
  EXPECT_TRUE(nestedDone);
  EXPECT_EQ(plugin.Path, "TAPE1\\DIR\\SUB");
}

// Trace: "tape1" is upper-cased to "TAPE1", which gives the file name "C:\\TDR" + "\\TAPE1.TDR".
// The new level is first put at its root (""). Later names are joined onto the inner path, and
// ".." removes one part at a time, so the third ".." leaves the tape for the top.
TEST_F(PluginTest, NamesResolveIntoTapesAndPathsInside) {
  TPlugin plugin(nullptr);
  ASSERT_TRUE(plugin.SetDirectory("tape1", 0));
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0]->fileName, "C:\\TDR\\TAPE1.TDR");
  EXPECT_EQ(plugin.CurrentLevel, created[0]);
  EXPECT_EQ(plugin.Path, "TAPE1");
  EXPECT_EQ(created[0]->asked.back(), "");

  ASSERT_TRUE(plugin.SetDirectory("dir", 0));
  EXPECT_EQ(plugin.Path, "TAPE1\\DIR");
  ASSERT_TRUE(plugin.SetDirectory("SUB", 0));
  EXPECT_EQ(created[0]->asked.back(), "DIR\\SUB");
  ASSERT_TRUE(plugin.SetDirectory("..", 0));
  EXPECT_EQ(plugin.Path, "TAPE1\\DIR");
  ASSERT_TRUE(plugin.SetDirectory("..", 0));
  EXPECT_EQ(created[0]->asked.back(), "");
  EXPECT_EQ(plugin.Path, "TAPE1");
  ASSERT_TRUE(plugin.SetDirectory("..", 0));
  EXPECT_EQ(plugin.Path, "");
  EXPECT_EQ(plugin.CurrentLevel, top);
}

// A name with a backslash is resolved from the top even inside a tape, so "TAPE2\\X" switches
// tapes and TAPE2 is asked for "X".
TEST_F(PluginTest, ANameWithABackslashCountsFromTheTop) {
  TPlugin plugin(nullptr);
  ASSERT_TRUE(plugin.SetDirectory("TAPE1\\DIR", 0));
  ASSERT_TRUE(plugin.SetDirectory("TAPE2\\X", 0));
  EXPECT_EQ(plugin.Path, "TAPE2\\X");
  EXPECT_EQ(Tape("TAPE2")->asked.back(), "X");
}

// The CDDrive text "E:\\" is cut from the front, and the rest is resolved inside the current tape.
TEST_F(PluginTest, CDPathsLoseTheirDrive) {
  TPlugin plugin(nullptr);
  ASSERT_TRUE(plugin.SetDirectory("TAPE1\\DIR", 0));
  ASSERT_TRUE(plugin.SetDirectory("E:\\DIR\\SUB", 0));
  EXPECT_EQ(Tape("TAPE1")->asked.back(), "DIR\\SUB");
  EXPECT_EQ(plugin.Path, "TAPE1\\DIR\\SUB");

  // Only the exact drive text counts.
  ASSERT_TRUE(plugin.SetDirectory("TAPE1\\DIR", 0));
  // "e:\\" does not match "E:\\", so the name counts from the top as a tape "e:" that does not
  // exist, and the call fails.
  EXPECT_FALSE(plugin.SetDirectory("e:\\DIR\\SUB", 0));
}

// With an empty CDDrive nothing may be cut, so "TAPE1" and "DIR" must reach their levels whole.
TEST_F(PluginTest, AnEmptyCDDriveKeepsNamesWhole) {
  Settings.CDDrive = "";
  TPlugin plugin(nullptr);
  ASSERT_TRUE(plugin.SetDirectory("TAPE1", 0));
  EXPECT_EQ(plugin.Path, "TAPE1");
  ASSERT_TRUE(plugin.SetDirectory("DIR", 0));
  EXPECT_EQ(plugin.Path, "TAPE1\\DIR");
}

// Upper-casing follows CP866 and not only ASCII letters, so the lower-case name finds the tape
// stored in upper case.
TEST_F(PluginTest, NationalNamesAreUpperCased) {
  TPlugin plugin(nullptr);
  ASSERT_TRUE(plugin.SetDirectory("\xA0\xA1", 0));  // CP866 lower-case
  EXPECT_EQ(plugin.Path, "\x80\x81");
}

// A first name that is not a tape is refused whether or not a backslash follows, and the current
// path is kept.
TEST_F(PluginTest, RefusalsLeaveThePathAlone) {
  TPlugin plugin(nullptr);
  ASSERT_TRUE(plugin.SetDirectory("TAPE1\\DIR", 0));
  EXPECT_FALSE(plugin.SetDirectory("NOTAPE", 0));  // a name at the top is no tape
  EXPECT_FALSE(plugin.SetDirectory("NOTAPE\\X", 0));
  EXPECT_EQ(plugin.Path, "TAPE1\\DIR");

  // The tape refuses the rest: the current level stays, and the new level
  // was put at its root before it was asked.
  TLevel* current = plugin.CurrentLevel;
  EXPECT_FALSE(plugin.SetDirectory("TAPE2\\MISSING", 0));
  EXPECT_EQ(plugin.CurrentLevel, current);
  // TAPE2's level was created and asked for "" and then "MISSING". After the refusal it stays in
  // its slot, while CurrentLevel remains TAPE1's level.
  EXPECT_EQ(Tape("TAPE2")->asked, (std::vector<std::string>{"", "MISSING"}));
  EXPECT_EQ(plugin.Path, "TAPE1\\DIR");
}

// The maker's exception passes out of SetDirectory with the level and Path unchanged. The slot
// stays empty, so the next entry calls the maker again.
TEST_F(PluginTest, AFailedCreationIsTriedAgainOnTheNextEntry) {
  TPlugin plugin(nullptr);
  failCreation = true;
  EXPECT_THROW(plugin.SetDirectory("TAPE1", 0), std::runtime_error);
  EXPECT_EQ(plugin.CurrentLevel, top);
  EXPECT_EQ(plugin.Path, "");
  failCreation = false;
  EXPECT_TRUE(plugin.SetDirectory("TAPE1", 0));
}

// Going back to the top and in again reuses the level in the tape's slot, so the maker runs only
// once.
TEST_F(PluginTest, ATapeIsLoadedOncePerInstance) {
  TPlugin plugin(nullptr);
  ASSERT_TRUE(plugin.SetDirectory("TAPE1", 0));
  ASSERT_TRUE(plugin.SetDirectory("\\", 0));
  ASSERT_TRUE(plugin.SetDirectory("TAPE1", 0));
  EXPECT_EQ(created.size(), 1u);
}

TEST_F(PluginTest, OnlyALoudLevelChangeRefreshesTheInfoPanel) {
  host.otherPanelType = PTYPE_INFOPANEL;
  TPlugin plugin(nullptr);
  // Controls are cleared after construction, so only those from the folder changes below are
  // counted.
  host.controls.clear();
  // A change made in OPM_FIND mode sends no controls, but the mode is still stored in OpMode.
  ASSERT_TRUE(plugin.SetDirectory("TAPE1", OPM_FIND));
  EXPECT_TRUE(host.controls.empty());
  EXPECT_EQ(plugin.OpMode, OPM_FIND);
  ASSERT_TRUE(plugin.SetDirectory("DIR", 0));  // same level: nothing to refresh
  EXPECT_TRUE(host.controls.empty());
  // The first change of level in mode 0 sends three controls, and the last one redraws the other
  // panel.
  ASSERT_TRUE(plugin.SetDirectory("\\", 0));
  ASSERT_EQ(host.controls.size(), 3u);
  EXPECT_EQ(host.controls[2].command, FCTL_REDRAWANOTHERPANEL);
}

// A file instance has no root level: only the tape level is built, it is asked once for "", and
// Path leaves out the tape name.
TEST_F(PluginTest, AFileInstanceWorksInsideItsTape) {
  TPlugin plugin("C:\\TDR\\ONE.TDR");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(plugin.RootLevel, nullptr);
  EXPECT_EQ(plugin.CurrentLevel, created[0]);
  EXPECT_EQ(created[0]->asked, std::vector<std::string>{""});

  ASSERT_TRUE(plugin.SetDirectory("dir", 0));
  EXPECT_EQ(plugin.Path, "DIR");
  ASSERT_TRUE(plugin.SetDirectory("E:\\DIR\\SUB", 0));
  EXPECT_EQ(created[0]->asked.back(), "DIR\\SUB");
  ASSERT_TRUE(plugin.SetDirectory("\\", 0));
  EXPECT_EQ(plugin.Path, "");
  // At the file's tape root there is nothing above, so ".." is refused.
  EXPECT_FALSE(plugin.SetDirectory("..", 0));
}

// True from FE_CLOSE means a level refused to close. FE_REDRAW is not handled, so it gives false.
TEST_F(PluginTest, CloseEventAsksTheLevels) {
  TPlugin menu(nullptr);
  EXPECT_FALSE(menu.ProcessEvent(FE_CLOSE, nullptr));
  top->mayClose = false;
  EXPECT_TRUE(menu.ProcessEvent(FE_CLOSE, nullptr));
  EXPECT_FALSE(menu.ProcessEvent(FE_REDRAW, nullptr));

  TPlugin file("C:\\TDR\\ONE.TDR");
  // The file instance asks its own tape level, since it has no top level.
  created.back()->mayClose = false;
  EXPECT_TRUE(file.ProcessEvent(FE_CLOSE, nullptr));
}

TEST_F(PluginTest, VirtualItemsComeFromTheTopOrTheFileLevel) {
  TPlugin file("C:\\TDR\\ONE.TDR");
  // A non-null pointer and a count of 9 are set first, so the test shows that both outputs get
  // overwritten.
  PluginPanelItem* items = reinterpret_cast<PluginPanelItem*>(&host);  // must be reset
  int count = 9;
  EXPECT_TRUE(file.GetVirtualFindData(&items, &count, "C:\\OUT\\"));
  EXPECT_EQ(items, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(created.back()->virtualPaths, std::vector<std::string>{"C:\\OUT\\"});
}

TEST_F(PluginTest, PluginInfoFollowsTheSettings) {
  struct Case {
    bool addToDisksMenu;
    char digit;
    int count;
    int number;
  };
  // In the cases, AddToDisksMenu off gives a count of 0 while the number is still set. The digit
  // '4' gives 4, '\0' gives 0 and 'A' gives 17.
  for (Case c : {Case{true, '4', 1, 4}, Case{true, '\0', 1, 0}, Case{false, '4', 0, 4}, Case{true, 'A', 1, 17}}) {
    Settings.AddToDisksMenu = c.addToDisksMenu;
    Settings.DisksMenuDigit = c.digit;
    PluginInfo info{};
    TPlugin::GetPluginInfo(info);
    EXPECT_EQ(info.StructSize, static_cast<int>(sizeof(PluginInfo)));
    EXPECT_EQ(info.DiskMenuStringsNumber, c.count);
    EXPECT_EQ(info.DiskMenuNumbers[0], c.number);
    // The menu strings are filled even when the disk menu line is turned off.
    EXPECT_STREQ(info.DiskMenuStrings[0], MsgText(msg::DisksMenuLine).c_str());
    ASSERT_EQ(info.PluginMenuStringsNumber, 2);
    EXPECT_STREQ(info.PluginMenuStrings[0], MsgText(msg::PluginsMenuLine).c_str());
    EXPECT_STREQ(info.PluginMenuStrings[1], MsgText(msg::FindMenuLine).c_str());
    ASSERT_EQ(info.PluginConfigStringsNumber, 2);
    EXPECT_STREQ(info.PluginConfigStrings[0], MsgText(msg::ConfigGeneralLine).c_str());
    EXPECT_STREQ(info.PluginConfigStrings[1], MsgText(msg::ConfigRequestLine).c_str());
  }
}

TEST_F(PluginTest, TheCommandLineFindsInTapes) {
  const struct {
    const char* command;
    bool ours;
    const char* text;
  } cases[] = {
      {"murvek:find letters 1995", true, "letters 1995"},
      {"MURVEK:FIND *.TXT", true, "*.TXT"},
      {"find  \x8F\xA8\xE1\xEC\xAC\xA0", true, "\x8F\xA8\xE1\xEC\xAC\xA0"},
      {"  find", true, ""},
      {"murvek:", false, nullptr},
      {"finder x", false, nullptr},
      {"dir", false, nullptr},
      {"murvek:dir", false, nullptr},
  };
  TPlugin plugin(nullptr);
  for (const auto& c : cases) {
    top->searches.clear();
    // The command is copied into a std::string because ProcessEvent takes a writable char pointer,
    // and data() gives one.
    std::string command = c.command;
    EXPECT_EQ(plugin.ProcessEvent(FE_COMMAND, command.data()), c.ours) << c.command;
    // When the line is handled, exactly one search is recorded. Its text has the spaces after
    // "find" dropped, so "find  X" searches for "X", and "  find" searches for "".
    EXPECT_EQ(top->searches, c.ours ? std::vector<std::string>{c.text} : std::vector<std::string>{}) << c.command;
  }
  // A null command is not handled.
  EXPECT_FALSE(plugin.ProcessEvent(FE_COMMAND, nullptr));
}
