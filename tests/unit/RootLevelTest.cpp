// The root level: the tapes of TapesDirectory, and an instance walking
// through real tape levels.
#include <cstdio>
#include <cstring>

#include "host/Failure.hpp"
#include "levels/panels/RootLevelU.hpp"
#include "library/Tape.hpp"
#include "platform/System.hpp"
#include "tests/unit/TapeFixture.hpp"

#ifdef _WIN32
#include "platform/win32/WinApi.hpp"
#endif

namespace {

// A get of a catalogue file named `name` into `destination`.
PendingWork GetOf(const std::string& name, const std::string& destination) {
  // snprintf cuts a long name to the buffer and always ends it with a null. CatalogueEntryFlag
  // marks the item as an entry of the catalogue.
  PluginPanelItem item{};
  std::snprintf(item.FindData.cFileName, sizeof item.FindData.cFileName, "%s", name.c_str());
  item.Flags = CatalogueEntryFlag;
  PendingWork work;
  work.AddGet(item, "", destination);
  return work;
}

}  // namespace

class RootLevel : public TapeTest {
 protected:
  // Valid only for instances built with nullptr, because file instances have no RootLevel.
  TRootLevel& Root() { return static_cast<TRootLevel&>(*plugin->RootLevel); }
  std::vector<refwalk::ReferenceItem> RootItems() {
    PluginPanelItem* items = nullptr;
    // A count of -1 shows whether GetFindData writes the count. The items are copied before they
    // are freed.
    int count = -1;
    EXPECT_TRUE(Root().GetFindData(&items, &count, 0));
    auto listed = refwalk::ItemsOf(items, count);
    FreePanelItems(items, count);
    return listed;
  }
};

// Trace: three .TDR files are listed, while NOTES.TXT and the FOLDER.TDR folder are skipped. The
// names lose ".TDR", are upper-cased and are sorted. The writable Cd2.TDR becomes a CD with the CD
// description, and the read-only files stay tapes with the read-only attribute.
TEST_F(RootLevel, ListsEveryCatalogueAsAFolder) {
  const std::string tape = tdr::Write(TapeOf({File("A")}));
  const std::string tapePath = files.Save("tape1.tdr", tape, true);
  files.Save("Cd2.TDR", tape, false);
  // Hidden catalogues are listed too (a leading dot hides a POSIX name).
  const std::string hiddenPath = files.Save(".HIDDEN.TDR", tape, true);
#ifdef _WIN32
  // Windows does not hide a leading-dot name, so the hidden attribute is set here. Read-only is
  // passed again because this call replaces all the attributes.
  ASSERT_TRUE(SetFileAttributesA(hiddenPath.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
#endif
  files.Save("NOTES.TXT", "not a catalogue", false);
  files.MakeFolder("FOLDER.TDR");
  plugin = std::make_unique<TPlugin>(nullptr);

  const auto items = RootItems();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].fileName, ".HIDDEN");
  EXPECT_EQ(items[0].attributes & (sys::kAttrDirectory | sys::kAttrHidden), sys::kAttrDirectory | sys::kAttrHidden);
  EXPECT_EQ(items[1].fileName, "CD2");
  EXPECT_EQ(items[1].description, MsgText(msg::CDDescription));
  EXPECT_EQ(items[1].attributes & (sys::kAttrDirectory | sys::kAttrReadOnly), sys::kAttrDirectory);
  EXPECT_EQ(items[2].fileName, "TAPE1");
  EXPECT_EQ(items[2].description, MsgText(msg::TapeDescription));
  EXPECT_EQ(items[2].attributes & (sys::kAttrDirectory | sys::kAttrReadOnly), sys::kAttrDirectory | sys::kAttrReadOnly);
  EXPECT_EQ(items[2].size, tape.size());
  EXPECT_EQ(items[2].flags, 0u);
  const auto found = sys::FindFiles(tapePath, 0x2F);
  ASSERT_EQ(found.size(), 1u);
  // The item's time is the file's FILETIME packed into 64 bits, with the high part above the low
  // part.
  EXPECT_EQ(items[2].lastWriteTime,
            (std::uint64_t{found[0].lastWriteTime.dwHighDateTime} << 32) | found[0].lastWriteTime.dwLowDateTime);
  // Tapes is kept in the same order as the listing, so index i matches items[i].
  EXPECT_FALSE(Root().Tapes[0].second->IsCD);
  EXPECT_TRUE(Root().Tapes[1].second->IsCD);
  EXPECT_FALSE(Root().Tapes[2].second->IsCD);
  EXPECT_EQ(Root().Tapes[2].second->FindData.cAlternateFileName[0], '\0');
}

// Only the last ".TDR" is cut, so "A.B.TDR" lists as "A.B". Names that differ only in case share
// one folder.
TEST_F(RootLevel, SortedByTapeNameAndOneFolderPerName) {
  for (const char* name : {"ZULU.TDR", "alpha.tdr", "Mid.TDR", "A.B.TDR"}) files.Save(name, "x");
#ifndef _WIN32
  // File names on Windows ignore case, so this second file is saved only elsewhere.
  files.Save("MID.TDR", "y");  // the same tape name as Mid.TDR
#endif
  plugin = std::make_unique<TPlugin>(nullptr);
  std::vector<std::string> names;
  for (const auto& item : RootItems()) names.push_back(item.fileName);
  EXPECT_EQ(names, (std::vector<std::string>{"A.B", "ALPHA", "MID", "ZULU"}));
}

TEST_F(RootLevel, EmptyOrMissingTapesDirectory) {
  // An empty folder and one that does not exist both give success, with no items and a count of 0.
  for (const std::string& folder : {files.Folder(), files.Folder() + "\\MISSING"}) {
    Settings.TapesDirectory = folder;
    plugin = std::make_unique<TPlugin>(nullptr);
    PluginPanelItem stale{};
    // The non-null start value shows that items is reset to nullptr.
    PluginPanelItem* items = &stale;
    int count = -1;
    EXPECT_TRUE(Root().GetFindData(&items, &count, 0));
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(count, 0);
  }
}

// Asked to set a missing folder, a user who cancels (the box or the
// dialog) gets no panel: the host's stays as it was. Set, the list opens.
TEST_F(RootLevel, AFolderLeftUnsetOpensNoPanel) {
  Settings.TapesDirectory = files.Folder() + "\\MISSING";
  for (int answer : {-1, 1, 0}) {  // Esc, Cancel, Configure and then Esc in the dialog
    host.messageAnswers = {answer};
    host.messages.clear();
    const TPlugin declined(nullptr);
    EXPECT_FALSE(declined.Opened()) << answer;
    // Each refusal shows one message and nothing more.
    EXPECT_EQ(host.messages.size(), 1u) << answer;
  }
  host.messageAnswers = {0};
  host.dialogAnswers.push_back([this](FarDialogItem* items, int count) {
    // Item 6 gets the folder text, and the first button is pressed. The folder is accepted and
    // saved to Settings.TapesDirectory.
    std::strcpy(items[6].Data, files.Folder().c_str());
    for (int i = 0; i < count; ++i) {
      if (items[i].Type == DI_BUTTON) return i;
    }
    return -1;
  });
  const TPlugin opened(nullptr);
  EXPECT_TRUE(opened.Opened());
  EXPECT_EQ(Settings.TapesDirectory, files.Folder());
}

TEST_F(RootLevel, F8ShowsTheAboutBoxWhateverTheModifiers) {
  plugin = std::make_unique<TPlugin>(nullptr);
  // Every modifier mix, including all three bits (7), shows the box, so there are five messages.
  for (unsigned state : {0u, 1u, 2u, 4u, 7u}) EXPECT_TRUE(Root().ProcessKey(VK_F8, state));
  ASSERT_EQ(host.messages.size(), 5u);
  EXPECT_EQ(host.messages[0].helpTopic, "Author");
  EXPECT_EQ(host.messages[0].flags, 0u);
  EXPECT_EQ(host.messages[0].items.size(), 7u);
  // The texts come from the language file.
  EXPECT_EQ(host.messages[0].items,
            (std::vector<std::string>{"Murvek " MURVEK_VERSION, MsgText(msg::AboutNotice), "https://murvek.example.org",
                                      "E-mail: murvek@example.org", "Bugs: bugs@murvek.example.org",
                                      "Requests: tapes@murvek.example.org", MsgText(msg::Ok)}));
  EXPECT_EQ(host.messages[0].buttons, 1);
  files.Save("AVCOMSTR.LOG", "log");
  // With the log file present, Shift+F3 opens it in the viewer and shows no message.
  EXPECT_TRUE(Root().ProcessKey(VK_F3, PKF_SHIFT));
  EXPECT_EQ(host.messages.size(), 5u);
  EXPECT_EQ(host.viewed.size(), 1u);
  // F2 is not handled at the root.
  EXPECT_FALSE(Root().ProcessKey(VK_F2, 0));
}

TEST_F(RootLevel, AsksTapesWithWorkInListOrder) {
  for (const char* name : {"T1.TDR", "T2.TDR", "T3.TDR", "T4.TDR"}) files.Save(name, tdr::Write(TapeOf({File("A")})));
  // The format texts are set so that the descriptions can be compared as plain text.
  host.texts[msg::PendingGetDescription] = "queued on %s";
  host.texts[msg::CloseQueryLine] = "Work queued for %s";
  plugin = std::make_unique<TPlugin>(nullptr);
  PluginPanelItem* items = nullptr;
  int count = -1;
  // Before any work is queued there are no virtual items, and CloseQuery allows closing without
  // asking.
  EXPECT_TRUE(Root().GetVirtualFindData(&items, &count, "C:\\DEST\\"));
  EXPECT_EQ(items, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(Root().CloseQuery());
  EXPECT_TRUE(host.messages.empty());

  // Work queued onto tapes whose panels were never shown.
  for (const char* name : {"T4", "t2", "T1"}) {
    // TapeOf matches names regardless of case ("t2") and returns nullptr for a tape that does not
    // exist (T5).
    Tape* tape = Root().TapeOf(name);
    ASSERT_NE(tape, nullptr);
    EXPECT_TRUE(tape->Queue(GetOf(std::string("FROM_") + name, "C:\\DEST\\")).Written());
  }
  EXPECT_EQ(Root().TapeOf("T5"), nullptr);
  // Tapes with work are named in list order, not in the order the work was queued.
  EXPECT_EQ(Root().TapesWithWork(), (std::vector<std::string>{"T1", "T2", "T4"}));
  // The list marks them.
  std::vector<std::string> described;
  for (const auto& item : RootItems()) described.push_back(item.description.value_or(""));
  // A tape with work gets its queued count in the description, and T3 keeps the plain tape
  // description.
  EXPECT_EQ(described, (std::vector<std::string>{"Tape, queued: 1", "Tape, queued: 1", MsgText(msg::TapeDescription),
                                                 "Tape, queued: 1"}));

  // Each queued get is listed once, in list order.
  EXPECT_TRUE(plugin->GetVirtualFindData(&items, &count, "C:\\DEST\\"));
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(items[0].FindData.cFileName, "FROM_T1");
  EXPECT_STREQ(items[2].FindData.cFileName, "FROM_T4");
  FreePanelItems(items, count);

  // T1 drops its work, T2 stays: T4 is never asked.
  host.messageAnswers = {1, 2};
  EXPECT_FALSE(Root().CloseQuery());
  EXPECT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(Root().TapesWithWork(), (std::vector<std::string>{"T2", "T4"}));
}

TEST_F(RootLevel, EntersTapesOnceAndKeepsTheirLevels) {
  files.Save("TAPE1.TDR", TapeOf({File("DIR\\SUB\\F"), File("A\\B\\G")}));
  files.Save("TAPE2.TDR", TapeOf({File("X\\Y")}));
  plugin = std::make_unique<TPlugin>(nullptr);
  // Real tape levels: the first part picks the tape and the rest becomes its current folder.
  ASSERT_TRUE(plugin->SetDirectory("tape1\\dir", 0));
  TLevel* tape1 = plugin->CurrentLevel;
  EXPECT_EQ(plugin->Path, "TAPE1\\DIR");
  EXPECT_EQ(Level().CurrentDir(), "DIR");
  ASSERT_TRUE(plugin->SetDirectory("SUB", 0));
  EXPECT_EQ(Level().CurrentDir(), "DIR\\SUB");
  ASSERT_TRUE(plugin->SetDirectory("TAPE2\\X", 0));  // counts from the top
  EXPECT_EQ(plugin->Path, "TAPE2\\X");
  EXPECT_EQ(Level().TapeName(), "TAPE2");
  ASSERT_TRUE(plugin->SetDirectory("", 0));
  EXPECT_EQ(plugin->CurrentLevel, plugin->RootLevel.get());
  ASSERT_TRUE(plugin->SetDirectory("TAPE1", 0));
  // Coming back to TAPE1 reuses the same level object, but the level is put at its root again.
  EXPECT_EQ(plugin->CurrentLevel, tape1);
  EXPECT_EQ(Level().CurrentDir(), "");
  // From the tape root, "MISSING" is neither a folder nor a tape, so the change fails and Path
  // stays "TAPE1".
  EXPECT_FALSE(plugin->SetDirectory("MISSING", 0));
  EXPECT_EQ(plugin->Path, "TAPE1");
}

TEST_F(RootLevel, EmptyCDDriveCutsNoNames) {
  Settings.CDDrive = "";
  files.Save("TAPE1.TDR", TapeOf({File("A\\B\\F"), File("DIR\\F")}));
  files.Save("TAPE2.TDR", TapeOf({File("X\\F")}));
  plugin = std::make_unique<TPlugin>(nullptr);
  ASSERT_TRUE(plugin->SetDirectory("TAPE1\\A\\B", 0));
  EXPECT_EQ(plugin->Path, "TAPE1\\A\\B");
  ASSERT_TRUE(plugin->SetDirectory("TAPE1\\DIR", 0));
  ASSERT_TRUE(plugin->SetDirectory("TAPE2\\X", 0));
  EXPECT_EQ(plugin->Path, "TAPE2\\X");
  EXPECT_EQ(Level().TapeName(), "TAPE2");
}

// Five bytes cannot be read as a catalogue, so Failure is thrown, the slot stays empty and the
// instance stays at the root.
TEST_F(RootLevel, ATapeThatCannotBeLoadedIsTriedAgain) {
  const std::string path = files.Save("BROKEN.TDR", "short", true);
  plugin = std::make_unique<TPlugin>(nullptr);
  EXPECT_THROW(plugin->SetDirectory("BROKEN", 0), Failure);
  EXPECT_EQ(*Root().FindTape("BROKEN"), nullptr);
  EXPECT_EQ(plugin->CurrentLevel, plugin->RootLevel.get());
  // Once the file has valid bytes, the same name loads at the next entry.
  files.Save("BROKEN.TDR", tdr::Write(TapeOf({File("A")})), true);
  EXPECT_TRUE(plugin->SetDirectory("BROKEN", 0));
  EXPECT_EQ(plugin->Path, "BROKEN");
}
