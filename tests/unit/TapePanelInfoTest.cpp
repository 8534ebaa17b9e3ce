// What a tape panel tells the host, its keys and the description viewer.
#include <cstring>

#include "host/HostText.hpp"
#include "levels/panels/RootLevelU.hpp"
#include "tests/unit/TapeFixture.hpp"

namespace {

// Each info line becomes a label and value pair, read through FieldText so that the lines compare
// as strings.
std::vector<std::pair<std::string, std::string>> Lines(const OpenPluginInfo& info) {
  std::vector<std::pair<std::string, std::string>> lines;
  for (int i = 0; i < info.InfoLinesNumber; ++i) {
    lines.emplace_back(FieldText(info.InfoLines[i].Text), FieldText(info.InfoLines[i].Data));
  }
  return lines;
}

// A null title leaves the key to the host and shows here as (host). An empty title blanks the key.
std::string Label(const char* label) { return label == nullptr ? "(host)" : label; }

}  // namespace

using TapePanelInfo = TapeTest;

TEST_F(TapePanelInfo, NineLinesOfATape) {
  // 184320000 bytes are 180000 KB, about 175.8 MB, shown as 176 because used space rounds up. The
  // total, 352, is used plus free.
  tdr::Tape tape = TapeOf({File("BIG.DAT", 184320000u)});
  tape.formatCode = 2;
  TTapeLevel& level = Open(tape);
  OpenPluginInfo info{};
  level.GetOpenPluginInfo(info);
  // clang-format off
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Tape TAPE", "-"}, {MsgText(msg::InfoTapeFormat), "100"}, {MsgText(msg::InfoRate), "100"}, {MsgText(msg::InfoUsedTime), "30"}, {MsgText(msg::InfoFreeTime), "30"},
      {MsgText(msg::InfoLength), "60"},      {MsgText(msg::InfoUsedSpace), "176"}, {MsgText(msg::InfoFreeSpace), "176"}, {MsgText(msg::InfoTotalSpace), "352"}};
  // clang-format on
  EXPECT_EQ(Lines(info), expected);
  // Separator -1 marks the first line as the heading, and the other lines have 0.
  EXPECT_EQ(info.InfoLines[0].Separator, -1);
  EXPECT_EQ(info.InfoLines[1].Separator, 0);
  EXPECT_EQ(info.StructSize, static_cast<int>(sizeof(OpenPluginInfo)));
  EXPECT_EQ(info.Flags, 0x60Fu);
  // HostFile names the same file as the level's FileName.
  EXPECT_STREQ(info.HostFile, level.FileName().c_str());
  EXPECT_STREQ(info.CurDir, "");
  EXPECT_STREQ(info.Format, "Arvid TAPE");
  // At the root the title names the tape alone, with no colon after it.
  EXPECT_STREQ(info.PanelTitle, " Tape TAPE ");
}

TEST(TapeInfoFigures, MinutesAndMegabytesRound) {
  struct Case {
    std::uint16_t usedSeconds;
    std::int32_t usedKB, freeKB;
    const char* minutes;
    const char* usedMB;
    const char* totalMB;
  };
  // Minutes are cut down: 119 seconds give 1 and 59 give 0. Megabytes round up: 1025 KB give 2 and
  // 1 KB gives 1. The total rounds up the sum, so 1 plus 1023 KB gives 1 and 1024 plus 1 gives 2.
  for (const Case& c :
       {Case{119, 1025, 0, "1", "2", "2"}, Case{59, 0, 0, "0", "0", "0"}, Case{60, 1, 1023, "1", "1", "1"},
        Case{0, 1024, 1, "0", "1", "2"}, Case{1, 0x7FFFFFFF, 0, "0", "-2097151", "-2097151"}}) {
    CatalogueFigures figures;
    figures.UsedSeconds = c.usedSeconds;
    figures.UsedKB = c.usedKB;
    figures.FreeKB = c.freeKB;
    // The eight figures have no heading line: index 2 is used minutes, 5 is used megabytes and 7
    // is total megabytes.
    const std::vector<TapeInfoFigure> lines = TapeInfoFigures(figures, false);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(std::to_string(lines[2].value), c.minutes) << c.usedSeconds;
    EXPECT_EQ(std::to_string(lines[5].value), c.usedMB) << c.usedKB;
    EXPECT_EQ(std::to_string(lines[7].value), c.totalMB) << c.usedKB << "+" << c.freeKB;
  }
}

TEST_F(TapePanelInfo, CDShowsTwoLinesRealNamesAndItsDrivePath) {
  // 2048 bytes are 2 KB, which rounds up to 1 MB. A CD shows only its heading and its used space.
  TTapeLevel& level = Open(TapeOf({File("DOCS\\README.TXT", 2048)}), false);
  OpenPluginInfo info{};
  level.GetOpenPluginInfo(info);
  EXPECT_EQ(Lines(info),
            (std::vector<std::pair<std::string, std::string>>{{"CD TAPE", "-"}, {MsgText(msg::InfoUsedSpace), "1"}}));
  EXPECT_EQ(info.Flags, 0xE6Fu);
  EXPECT_STREQ(info.CurDir, "");  // the instance's path at the CD's root
  ASSERT_TRUE(plugin->SetDirectory("DOCS", 0));
  level.GetOpenPluginInfo(info);
  // Inside a directory, CurDir is the real path on the configured drive, and the title gives the
  // tape name, a colon and the path.
  EXPECT_STREQ(info.CurDir, "E:\\DOCS");
  EXPECT_STREQ(info.PanelTitle, " TAPE:\\DOCS ");
  Settings.CDDrive = "";
  level.GetOpenPluginInfo(info);
  // With no drive configured, the path starts at the separator.
  EXPECT_STREQ(info.CurDir, "\\DOCS");
}

TEST_F(TapePanelInfo, CDAtTheRootReportsTheInstancePath) {
  files.Save("CD1.TDR", tdr::Write(TapeOf({File("A")})), false);
  plugin = std::make_unique<TPlugin>(nullptr);
  ASSERT_TRUE(plugin->SetDirectory("cd1", 0));
  OpenPluginInfo info{};
  Level().GetOpenPluginInfo(info);
  // The lower-case name selected the tape CD1, and at a CD's root CurDir reports that upper-cased
  // instance path.
  EXPECT_STREQ(info.CurDir, "CD1");
}

TEST_F(TapePanelInfo, LongTextsAreCutOnlyWhereTheyAreOnlyShown) {
  TTapeLevel& level = Open(tdr::Tape{});
  // A label of 100 characters is cut to 79 in the info line, as checked below.
  host.texts[msg::InfoTapeFormat] = std::string(100, 'L');
  // The longest folder name the panel's path takes: shown whole as the
  // path, cut only in the title, which is only shown.
  const std::string name(255, 'D');
  host.dialogAnswers.push_back([name](FarDialogItem* items, int) {
    CopyToField(items[2].Data, name);
    return 4;
  });
  std::string made;
  ASSERT_EQ(level.MakeDirectory(made, 0), 1);
  ASSERT_TRUE(plugin->SetDirectory(name, 0));
  OpenPluginInfo info{};
  level.GetOpenPluginInfo(info);
  EXPECT_EQ(std::strlen(info.InfoLines[1].Text), 79u);
  EXPECT_EQ(std::string(info.CurDir), name);
  // The title would be the name with a blank on each side, 257 characters, and is cut to 255.
  // CurDir keeps the whole 255-character name.
  EXPECT_EQ(std::strlen(info.PanelTitle), 255u);
}

TEST_F(TapePanelInfo, KeyBarOfTapesAndCDs) {
  const tdr::Tape tape = TapeOf({File("A")});
  Open(tape, false);
  OpenPluginInfo cd{};
  Level().GetOpenPluginInfo(cd);
  // Index 1 is F2. On a CD, F2 and Shift+F2 stay with the host, and Shift+F3 views logs.
  EXPECT_EQ(Label(cd.KeyBar->Titles[1]), "(host)");
  EXPECT_EQ(Label(cd.KeyBar->ShiftTitles[1]), "(host)");
  EXPECT_EQ(Label(cd.KeyBar->ShiftTitles[2]), MsgText(msg::KeyViewLogs));

  Open(tape, true);
  OpenPluginInfo info{};
  Level().GetOpenPluginInfo(info);
  const KeyBarTitles& bar = *info.KeyBar;
  std::vector<std::string> plain, alt, shift, ctrl;
  for (int key = 0; key < 12; ++key) {
    plain.push_back(Label(bar.Titles[key]));
    ctrl.push_back(Label(bar.CtrlTitles[key]));
    alt.push_back(Label(bar.AltTitles[key]));
    shift.push_back(Label(bar.ShiftTitles[key]));
  }
  const std::string h = "(host)";
  // On a tape, F2 places a request, Shift+F2 cancels one, Shift+F3 views logs, and F4, F6 and F8
  // are blanked, the keys that only say why they do nothing.
  EXPECT_EQ(plain, (std::vector<std::string>{h, MsgText(msg::KeyPlaceRequest), h, "", h, "", h, "", h, h, h, h}));
  EXPECT_EQ(ctrl, std::vector<std::string>(12, h));
  EXPECT_EQ(alt, (std::vector<std::string>{h, h, "", "", "", "", h, h, h, h, h, h}));
  EXPECT_EQ(shift, (std::vector<std::string>{"", MsgText(msg::KeyCancelRequest), MsgText(msg::KeyViewLogs), "", "", "",
                                             "", "", h, h, h, h}));
}

TEST_F(TapePanelInfo, KeysOfTapesAndCDs) {
  struct Case {
    int key;
    unsigned controlState;
    bool tape, cd;
  };
  // F2 and Shift+F2 are taken only on a tape. Ctrl+Z and Shift+F3 are taken on both. Other
  // modifiers and plain Z or F3 go to the host.
  const std::vector<Case> cases = {
      // clang-format off
      {VK_F2, 0, true, false},          {VK_F2, PKF_SHIFT, true, false}, {VK_F2, PKF_ALT, false, false},
      {VK_F2, PKF_CONTROL, false, false}, {'Z', PKF_CONTROL, true, true},  {'Z', PKF_CONTROL | PKF_SHIFT, false, false},
      {'Z', PKF_CONTROL | PKF_ALT, false, false}, {'Z', 0, false, false}, {VK_F3, PKF_SHIFT, true, true},
      // clang-format on
      {VK_F3, 0, false, false},
  };
  // Every case is checked on a tape, then on a CD; true means the level took the key.
  for (bool cd : {false, true}) {
    Open(TapeOf({File("A")}), !cd);
    for (const Case& c : cases) {
      EXPECT_EQ(Level().ProcessKey(c.key, c.controlState), cd ? c.cd : c.tape)
          << (cd ? "CD " : "tape ") << c.key << "/" << c.controlState;
    }
  }
  // Shift+F3 reached the logs through the base before anything else: with
  // none in the folder, the box that says so.
  EXPECT_TRUE(host.viewed.empty());
  // No logs are in the folder, so nothing was viewed and the first message is the Logs box.
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages.at(0).helpTopic, "Logs");
}

// Keys that would edit, move, rename or delete a tape's items say why they
// do nothing, and the host is not left to try; a CD's items are real files
// that the host handles itself.
TEST_F(TapePanelInfo, KeysThatDoNothingOnATapeSayWhy) {
  struct Row {
    int key;
    unsigned controlState;
    int line;  // the reason shown on a tape; 0: none, the key is not taken
  };
  const std::vector<Row> rows = {
      {VK_F4, 0, msg::NotOnTapeEdit},
      {VK_F6, 0, msg::NotOnTapeMove},
      {VK_F6, PKF_SHIFT, msg::NotOnTapeMove},
      {VK_F8, 0, msg::NotOnTapeDelete},
      {VK_F8, PKF_SHIFT, msg::NotOnTapeDelete},
      {VK_F4, PKF_SHIFT, 0},
      {VK_F4, PKF_ALT, 0},
      {VK_F6, PKF_ALT, 0},
      {VK_F8, PKF_ALT, 0},
      {VK_F8, PKF_CONTROL, 0},
  };
  for (bool cd : {false, true}) {
    Open(TapeOf({File("A")}), !cd);
    for (const Row& row : rows) {
      host.messages.clear();
      // A reason is shown only on a tape and only for rows that name one, and there the key counts
      // as taken so the host does not act on it. On a CD every key goes back to the host.
      const bool shown = !cd && row.line != 0;
      EXPECT_EQ(Level().ProcessKey(row.key, row.controlState), shown)
          << (cd ? "CD " : "tape ") << row.key << "/" << row.controlState;
      ASSERT_EQ(host.messages.size(), shown ? 1u : 0u) << row.key << "/" << row.controlState;
      if (shown) {
        EXPECT_EQ(host.messages[0].flags, FMSG_WARNING);
        // The warning holds the title, the row's reason and an Ok button.
        EXPECT_EQ(host.messages[0].items,
                  (std::vector<std::string>{MsgText(msg::NotOnTapeTitle), MsgText(row.line), MsgText(msg::Ok)}));
      }
    }
  }
}

TEST_F(TapePanelInfo, CtrlZShowsTheCurrentItemsDescription) {
  Open(TapeOf({File("A")}));
  PluginPanelItem item{};
  std::strcpy(item.FindData.cFileName, "README.TXT");
  std::string long_description(600, 'd');
  item.Description = long_description.data();
  host.panelItems = {PluginPanelItem{}, item};
  // Index 1 selects the second panel item, so the description comes from README.TXT and not from
  // the empty first item.
  host.currentItem = 1;
  ASSERT_TRUE(Level().ProcessKey('Z', PKF_CONTROL));
  ASSERT_EQ(host.dialogs.size(), 1u);
  const DialogCall& dialog = host.dialogs[0];
  EXPECT_EQ(dialog.helpTopic, "CtrlZ");
  // Five items: the box, a label naming the item, the focused edit field, a separator and Cancel.
  ASSERT_EQ(dialog.items.size(), 5u);
  EXPECT_EQ(dialog.items[0].Type, DI_DOUBLEBOX);
  EXPECT_STREQ(dialog.items[0].Data, MsgText(msg::DescriptionTitle).c_str());
  EXPECT_STREQ(dialog.items[1].Data, "Description of README.TXT");
  EXPECT_EQ(dialog.items[2].Type, DI_EDIT);
  EXPECT_NE(dialog.items[2].Focus, 0);
  // The 600-character description is cut to 511 characters in the edit field.
  EXPECT_EQ(std::string(dialog.items[2].Data), std::string(511, 'd'));
  EXPECT_EQ(dialog.items[3].Flags, static_cast<unsigned>(DIF_BOXCOLOR | DIF_SEPARATOR));
  EXPECT_STREQ(dialog.items[4].Data, MsgText(msg::Cancel).c_str());
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(TapePanelInfo, CtrlZWithoutDescriptionWarns) {
  Open(TapeOf({File("A")}));
  PluginPanelItem none{};
  std::strcpy(none.FindData.cFileName, "NONE");
  PluginPanelItem empty = none;
  char emptyText[1] = "";
  empty.Description = emptyText;
  // A null description and an empty one are treated alike: a warning names the item and no dialog
  // opens.
  for (const PluginPanelItem& item : {none, empty}) {
    host.messages.clear();
    host.panelItems = {item};
    host.currentItem = 0;
    ASSERT_TRUE(Level().ProcessKey('Z', PKF_CONTROL));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].flags, static_cast<unsigned>(FMSG_WARNING));
    EXPECT_EQ(host.messages[0].helpTopic, "CtrlZProblem");
    EXPECT_EQ(host.messages[0].items, (std::vector<std::string>{MsgText(msg::NoDescriptionTitle),
                                                                "No description for NONE", MsgText(msg::Ok)}));
  }
  EXPECT_TRUE(host.dialogs.empty());
}

TEST_F(TapePanelInfo, CtrlZOnAPanelWithoutItemsDoesNothing) {
  Open(TapeOf({File("A")}));
  host.panelItems.clear();
  // With no items, or with the current index past them, the key is still reported as handled and
  // nothing is shown.
  EXPECT_TRUE(Level().ProcessKey('Z', PKF_CONTROL));
  host.panelItems = {PluginPanelItem{}};
  host.currentItem = 3;  // past the items
  EXPECT_TRUE(Level().ProcessKey('Z', PKF_CONTROL));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(host.dialogs.empty());
}
