/*
 * Checks the panel-item helpers and the defaults a TLevel keeps when a subclass overrides only
 * what it must. The level tests first build a FakeHost, whose viewed and messages lists record
 * what the level asked it to open or show. The log test points Settings.TapesDirectory at a
 * temporary folder before pressing Shift+F3.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "config/ConfigU.hpp"
#include "levels/LevelU.hpp"
#include "tests/unit/FakeHost.hpp"
#include "tests/unit/TempFolder.hpp"

namespace {

// A level that keeps every default of the base.
class PlainLevel : public TLevel {
 public:
  // These are the only overrides; GetFindData reports success without filling anything, so every
  // other call below reaches the base's own code.
  void GetOpenPluginInfo(OpenPluginInfo&) override {}
  bool GetFindData(PluginPanelItem**, int*, int) override { return true; }
};

}  // namespace

TEST(PanelItems, CopyOwnsItsDescription) {
  PluginPanelItem* source = AllocPanelItems(2);
  std::strcpy(source[0].FindData.cFileName, "FILE.TXT");
  source[0].FindData.nFileSizeLow = 42;
  source[0].Description = NewPanelText("about the file");
  PluginPanelItem* copies = AllocPanelItems(2);
  // The source is freed before any check, so the copy's description must be its own; copying the
  // untouched second item shows an absent description stays null.
  CopyPanelItem(source[0], copies[0]);
  CopyPanelItem(source[1], copies[1]);
  FreePanelItems(source, 2);

  EXPECT_STREQ(copies[0].FindData.cFileName, "FILE.TXT");
  EXPECT_EQ(copies[0].FindData.nFileSizeLow, 42u);
  EXPECT_STREQ(copies[0].Description, "about the file");
  EXPECT_EQ(copies[1].Description, nullptr);
  FreePanelItems(copies, 2);
}

TEST(PanelItems, EmptyArraysAreNull) {
  // A zero count gives no array, and freeing a null array with a nonzero count must touch nothing.
  EXPECT_EQ(AllocPanelItems(0), nullptr);
  FreePanelItems(nullptr, 5);
}

TEST(Level, BaseDefaultsRefuseTheWork) {
  FakeHost host;
  PlainLevel level;
  PluginPanelItem* items = nullptr;
  int count = 0;
  EXPECT_FALSE(level.SetDirectory("X", 0));
  EXPECT_FALSE(level.PutFiles(nullptr, 0, 0, 0));
  EXPECT_FALSE(level.GetFiles(nullptr, 0, 0, "C:\\", 0));
  std::string name = "NEW";
  EXPECT_EQ(level.MakeDirectory(name, 0), -1);
  // A refusal must also leave the out parameters as they were, null and zero.
  EXPECT_FALSE(level.GetVirtualFindData(&items, &count, "C:\\"));
  EXPECT_EQ(items, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(level.CloseQuery());
}

TEST(Level, ShiftF3OpensTheLogFiles) {
  FakeHost host;
  TempFolder tapes;
  Settings.TapesDirectory = tapes.Path();
  PlainLevel level;

  // Without a log the box says so, naming the folder, and nothing is viewed.
  EXPECT_TRUE(level.ProcessKey(VK_F3, PKF_SHIFT));
  EXPECT_TRUE(host.viewed.empty());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].helpTopic, "Logs");
  EXPECT_EQ(host.messages[0].items[1], MsgText(msg::NoLogLine));
  EXPECT_EQ(host.messages[0].items[2], tapes.Path());

  // A folder of a log's name is no log.
  host.messages.clear();
  // A folder with the log's name still counts as no log: the box is shown again and nothing is
  // viewed. The folder is then removed so a file can take its name.
  tapes.MakeFolder("Arvid.RPT");
  level.ProcessKey(VK_F3, PKF_SHIFT);
  EXPECT_TRUE(host.viewed.empty());
  EXPECT_EQ(host.messages.size(), 1u);
  sys::RemoveDirectory(tapes.Path() + "\\Arvid.RPT");

  // Each log opens once it exists, the tool's log first.
  tapes.Write("Arvid.RPT", "report");
  host.messages.clear();
  level.ProcessKey(VK_F3, PKF_SHIFT);
  EXPECT_EQ(host.viewed, std::vector<std::string>{tapes.Path() + "\\Arvid.RPT"});
  tapes.Write("AVCOMSTR.LOG", "log");
  // viewed keeps every earlier call, so it is cleared before the second press.
  host.viewed.clear();
  level.ProcessKey(VK_F3, PKF_SHIFT);
  EXPECT_EQ(host.viewed, (std::vector<std::string>{tapes.Path() + "\\AVCOMSTR.LOG", tapes.Path() + "\\Arvid.RPT"}));
  EXPECT_TRUE(host.messages.empty());
}

TEST(Level, OtherKeysAreNotHandled) {
  FakeHost host;
  PlainLevel level;
  // Only F3 with Shift alone is taken; added modifiers, other keys with Shift and plain keys all
  // return false.
  const std::pair<int, unsigned> keys[] = {
      {VK_F3, 0}, {VK_F3, PKF_CONTROL | PKF_SHIFT}, {VK_F3, PKF_ALT | PKF_SHIFT}, {VK_F2, PKF_SHIFT}, {VK_F8, 0}};
  for (auto [key, state] : keys) EXPECT_FALSE(level.ProcessKey(key, state)) << key << " " << state;
  EXPECT_TRUE(host.viewed.empty());
}
