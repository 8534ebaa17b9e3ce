// Tapes entered from the tape list: a tape without queued work gives its
// catalogue back when it is left and reads it when it is entered again,
// also after its file changed; queued work stays whatever becomes of the
// catalogue.
#include <cstring>
#include <functional>

#include "host/Failure.hpp"
#include "host/HostText.hpp"
#include "lang/Msg.hpp"
#include "levels/panels/RootLevelU.hpp"
#include "platform/System.hpp"
#include "tests/support/IndexCheck.hpp"
#include "tests/unit/TapeFixture.hpp"

namespace {

void Anchor() {}

// The command tool stand-in, built beside this test program.
std::string StandIn(const std::string& options) {
  const std::string self = sys::ModuleFileNameOf(reinterpret_cast<const void*>(&Anchor));
  return self.substr(0, self.find_last_of('\\')) + "\\avcom-sim " + options;
}

tdr::Tape Tape1(std::vector<tdr::Entry> more = {}) {
  tdr::Tape tape = TapeOf({File("TOP.TXT", 10), File("DOCS\\README.TXT", 20, "Read me"), File("DOCS\\SUB\\A.TXT", 30)});
  for (tdr::Entry& entry : more) tape.entries.push_back(std::move(entry));
  return tape;
}

// A message's lines as one text without blanks: lines are wrapped to the
// screen at blanks and after path separators.
std::string Flat(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  std::erase(text, ' ');
  return text;
}
std::string Flat(std::string text) {
  std::erase(text, ' ');
  return text;
}

PluginPanelItem Item(const char* name, DWORD flags) {
  PluginPanelItem item{};
  std::strcpy(item.FindData.cFileName, name);
  item.FindData.dwFileAttributes = 0x20;
  item.Flags = flags;
  return item;
}

class TapeLibrary : public TapeTest {
 protected:
  void SetUp() override {
    TapeTest::SetUp();
    startFolder = sys::GetCurrentDirectory();
    Settings.SituatedLocally = true;
    host.texts[56] = "Request for tape %s";
    host.texts[59] = "Tape %s has queued work";
    host.texts[194] = "Get %s%s to %s";
    host.texts[195] = "Put %s%s to %s";
    host.texts[196] = "Make folder in %s: %s";
    host.texts[201] = "MAKEDIR <%s> <%s>";
    host.texts[203] = "Queued from tape %s";
    files.Save("TAPE1.TDR", Tape1());
    files.Save("TAPE2.TDR", TapeOf({File("X\\Y.TXT", 40)}));
    plugin = std::make_unique<TPlugin>(nullptr);
  }
  void TearDown() override {
    sys::SetCurrentDirectory(startFolder);
    TapeTest::TearDown();
  }

  // The level of a tape, made on its first entry.
  TTapeLevel& Tape(const std::string& name) {
    std::unique_ptr<TLevel>* slot = plugin->RootLevel->FindTape(name);
    EXPECT_TRUE(slot != nullptr && *slot != nullptr) << name;
    return dynamic_cast<TTapeLevel&>(**slot);
  }
  // The lines of the information panel.
  std::vector<std::string> Figures() {
    OpenPluginInfo info{};
    Level().GetOpenPluginInfo(info);
    std::vector<std::string> lines;
    for (int i = 0; i < info.InfoLinesNumber; ++i) {
      lines.push_back(std::string(info.InfoLines[i].Text) + "=" + info.InfoLines[i].Data);
    }
    return lines;
  }
  // Queues a new folder in the current directory.
  void QueueFolder(const std::string& name) {
    host.dialogAnswers.push_back([name](FarDialogItem* items, int) {
      CopyToField(items[2].Data, name);
      return 4;
    });
    std::string made;
    ASSERT_EQ(Level().MakeDirectory(made, 0), 1);
  }

  std::string startFolder;
};

}  // namespace

TEST_F(TapeLibrary, LeavingAndEnteringAgainListsWhatStayingLists) {
  const std::vector<std::string> folders = {"TAPE1", "TAPE1\\DOCS", "TAPE1\\DOCS\\SUB"};
  std::vector<std::vector<refwalk::ReferenceItem>> listed;
  std::vector<std::vector<std::string>> figures;
  for (const std::string& folder : folders) {
    ASSERT_TRUE(plugin->SetDirectory(folder, 0));
    listed.push_back(Items());
    figures.push_back(Figures());
  }
  for (std::size_t i = 0; i < folders.size(); ++i) {
    SCOPED_TRACE(folders[i]);
    // Back to the tape list, then into another tape and from there along a
    // whole path into this one (a single name is entered from the list).
    ASSERT_TRUE(plugin->SetDirectory("\\", 0));
    EXPECT_FALSE(Tape("TAPE1").HoldsCatalogue());
    ASSERT_TRUE(plugin->SetDirectory("TAPE2\\X", 0));
    if (folders[i].find('\\') == std::string::npos) {
      ASSERT_TRUE(plugin->SetDirectory("\\", 0));
    }
    ASSERT_TRUE(plugin->SetDirectory(folders[i], 0));
    EXPECT_FALSE(Tape("TAPE2").HoldsCatalogue());
    EXPECT_TRUE(Tape("TAPE1").HoldsCatalogue());
    EXPECT_EQ(Items(), listed[i]);
    EXPECT_EQ(Items(OPM_FIND), Items(OPM_FIND));
    EXPECT_EQ(Figures(), figures[i]);
    EXPECT_EQ(plugin->Path, folders[i]);
  }
  // A tape that refuses the path stays unshown and keeps nothing, whether
  // it was entered before or never.
  files.Save("TAPE3.TDR", TapeOf({File("Z")}));
  plugin = std::make_unique<TPlugin>(nullptr);
  ASSERT_TRUE(plugin->SetDirectory("TAPE1\\DOCS", 0));
  ASSERT_TRUE(plugin->SetDirectory("\\", 0));
  for (const char* refused : {"TAPE1\\MISSING", "TAPE3\\MISSING"}) {
    EXPECT_FALSE(plugin->SetDirectory(refused, 0)) << refused;
    EXPECT_EQ(plugin->CurrentLevel, plugin->RootLevel.get());
  }
  EXPECT_FALSE(Tape("TAPE1").HoldsCatalogue());
  EXPECT_FALSE(Tape("TAPE3").HoldsCatalogue());
}

TEST_F(TapeLibrary, QueuedWorkStaysWithItsTapeAcrossLeavingAndOtherTapes) {
  ASSERT_TRUE(plugin->SetDirectory("TAPE1\\DOCS", 0));
  PluginPanelItem get = Item("README.TXT", CatalogueEntryFlag);
  host.dialogAnswers.push_back([](FarDialogItem*, int) { return 4; });
  ASSERT_TRUE(Level().GetFiles(&get, 1, 0, files.Folder() + "\\OUT", 0));
  QueueFolder("NEW");
  PluginPanelItem put = Item("P.TXT", 0);
  ASSERT_TRUE(sys::SetCurrentDirectory(files.Folder()));
  ASSERT_TRUE(Level().PutFiles(&put, 1, 0, 0));
  const std::vector<std::string> names = Names();
  EXPECT_EQ(names, (std::vector<std::string>{"P.TXT", "NEW", "SUB", "README.TXT"}));

  ASSERT_TRUE(plugin->SetDirectory("\\", 0));
  EXPECT_TRUE(Tape("TAPE1").HoldsCatalogue());
  ASSERT_TRUE(plugin->SetDirectory("TAPE2\\X", 0));
  ASSERT_TRUE(plugin->SetDirectory("\\", 0));
  EXPECT_FALSE(Tape("TAPE2").HoldsCatalogue());
  // The other panel's virtual files and the close question still see it.
  PluginPanelItem* items = nullptr;
  int count = 0;
  ASSERT_TRUE(plugin->GetVirtualFindData(&items, &count, files.Folder() + "\\OUT\\"));
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(items[0].FindData.cFileName, "README.TXT");
  FreePanelItems(items, count);
  host.messageAnswers = {2};
  EXPECT_FALSE(plugin->RootLevel->CloseQuery());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].helpTopic, "CloseQuery");

  ASSERT_TRUE(plugin->SetDirectory("TAPE1\\DOCS", 0));
  EXPECT_EQ(Names(), names);
  ASSERT_TRUE(plugin->SetDirectory("NEW", 0));
  EXPECT_EQ(Level().PendingCount(), 3);
  // Work dropped meanwhile: the catalogue goes when the tape is left.
  Level().ClearPending();
  EXPECT_TRUE(Tape("TAPE1").HoldsCatalogue());
  ASSERT_TRUE(plugin->SetDirectory("\\", 0));
  EXPECT_FALSE(Tape("TAPE1").HoldsCatalogue());
}

TEST_F(TapeLibrary, ACatalogueWrittenAgainIsReadOnTheNextEntry) {
  ASSERT_TRUE(plugin->SetDirectory("TAPE1\\DOCS", 0));
  EXPECT_EQ(Names(), (std::vector<std::string>{"SUB", "README.TXT"}));
  ASSERT_TRUE(plugin->SetDirectory("\\", 0));
  files.Save("TAPE1.TDR", Tape1({File("DOCS\\NEW.TXT", 2048)}));
  ASSERT_TRUE(plugin->SetDirectory("TAPE1\\DOCS", 0));
  EXPECT_EQ(Names(), (std::vector<std::string>{"SUB", "README.TXT", "NEW.TXT"}));

  // Held for its queued work: read again all the same, the work kept; an
  // unchanged file is not read again.
  QueueFolder("Q");
  const Catalogue* held = &Tape("TAPE1").LoadedCatalogue();
  ASSERT_TRUE(plugin->SetDirectory("TAPE2\\X", 0));
  ASSERT_TRUE(plugin->SetDirectory("TAPE1\\DOCS", 0));
  EXPECT_EQ(&Tape("TAPE1").LoadedCatalogue(), held);
  ASSERT_TRUE(plugin->SetDirectory("SUB", 0));
  ASSERT_TRUE(plugin->SetDirectory("\\", 0));
  const std::string later = tdr::Write(Tape1({File("DOCS\\NEW.TXT", 2048), File("DOCS\\LATER.TXT", 4096)}));
  files.Save("TAPE1.TDR", later);
  // Read on entry, the directory it was left in has its new place at once.
  Tape("TAPE1").Enter(0);
  EXPECT_EQ(PositionOf(Tape("TAPE1")), refwalk::SetDirectory(later, "DOCS\\SUB"));
  ASSERT_TRUE(plugin->SetDirectory("TAPE1\\DOCS", 0));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Q", "SUB", "README.TXT", "NEW.TXT", "LATER.TXT"}));
  EXPECT_EQ(Figures()[6], "M36=1");  // 6 KiB more: used space rounds up to 1 MB
}

// What the tool wrote into the catalogue while it ran is read at once: the
// current directory is found again in the new tree. A catalogue it left
// damaged is reported as at the first reading, and the tape goes on with
// what it held; work that the tool did not carry out stays.
TEST_F(TapeLibrary, ACatalogueTheToolWroteIsReadAfterTheRequest) {
  struct Case {
    const char* what;
    int exitCode;
    std::string written;  // the catalogue as the tool leaves it
    std::vector<std::string> listed;
    int pending;
    bool reported;
  };
  const std::string grown = tdr::Write(Tape1({File("DOCS\\NEW.TXT", 50), Dir("DOCS\\Q")}));
  const std::string damaged = tdr::damage::WithCatalogueLength(tdr::Write(Tape1()), 100000);
  const std::vector<Case> cases = {
      {"request done", 0, grown, {"A.TXT"}, 0, false},
      {"tool error after part of the work", 3, grown, {"Q", "A.TXT"}, 1, false},
      {"damaged by the tool", 3, damaged, {"Q", "A.TXT"}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files.Save("TAPE1.TDR", Tape1());
    plugin = std::make_unique<TPlugin>(nullptr);
    ASSERT_TRUE(plugin->SetDirectory("TAPE1\\DOCS\\SUB", 0));
    QueueFolder("Q");
    Settings.AVComStr = StandIn("--exit=" + std::to_string(c.exitCode) + " \"--tapes=" + files.Folder() + "\"");
    host.onControl = [&](const ControlCall& call) {
      if (call.command == FCTL_SETUSERSCREEN) files.Save("TAPE1.TDR", c.written);
    };
    host.messages.clear();
    host.menuAnswers = {0};
    host.messageAnswers = {0, 0, 1};  // the failure (when shown), done, or Cancel after the tool's error
    if (!c.reported) host.messageAnswers.pop_front();
    Level().PlaceRequest();
    host.onControl = nullptr;

    EXPECT_EQ(Names(), c.listed);
    EXPECT_EQ(plugin->Path, "TAPE1\\DOCS\\SUB");
    EXPECT_EQ(Level().PendingCount(), c.pending);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages[0].helpTopic, c.reported ? "" : c.exitCode == 0 ? "AVOK" : "AVError");
    if (c.reported) {
      EXPECT_NE(Flat(host.messages[0].items).find("isdamaged:"), std::string::npos);
    }
    // Whatever happened, the next entry reads what the file holds now.
    ASSERT_TRUE(plugin->SetDirectory("\\", 0));
    files.Save("TAPE1.TDR", grown);
    ASSERT_TRUE(plugin->SetDirectory("TAPE1\\DOCS", 0));
    EXPECT_EQ(Names().back(), "NEW.TXT");
  }
}

// A tape with queued work keeps the catalogue it holds when its file cannot
// be read again (damaged, cut short, gone, its folder gone): it is entered
// as before, says why, and its work stays reachable. During the host's file
// search it says nothing. A tape without queued work, which holds nothing,
// fails as at its first reading.
TEST_F(TapeLibrary, ATapeWithQueuedWorkStaysReachableWhenItsCatalogueCannotBeReadAgain) {
  const std::string good = tdr::Write(Tape1());
  const std::string path = files.Folder() + "\\TAPE1.TDR";
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string reason;
  };
  const Case cases[] = {
      {"damaged", [&] { files.Save("TAPE1.TDR", tdr::damage::WithCatalogueLength(good, 100000)); },
       " is damaged: it ends before the length its header states"},
      {"cut short", [&] { files.Save("TAPE1.TDR", good.substr(0, 6)); }, " is damaged: it ends before its header"},
      {"gone",
       [&] {
         files.Save("TAPE1.TDR", good, false);  // writable, so that it can go
         ASSERT_TRUE(sys::DeleteFile(path));
       },
       ": it does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files.Save("TAPE1.TDR", good);
    plugin = std::make_unique<TPlugin>(nullptr);
    ASSERT_TRUE(plugin->SetDirectory("TAPE1\\DOCS", 0));
    QueueFolder("NEW");
    ASSERT_TRUE(plugin->SetDirectory("\\", 0));
    c.spoil();
    host.messages.clear();
    // The host's file search passes by without a word.
    ASSERT_TRUE(plugin->SetDirectory("TAPE1\\DOCS", OPM_FIND));
    EXPECT_TRUE(host.messages.empty());
    ASSERT_TRUE(plugin->SetDirectory("\\", 0));
    ASSERT_TRUE(plugin->SetDirectory("TAPE1\\DOCS", 0));
    EXPECT_EQ(plugin->CurrentLevel, &Tape("TAPE1"));
    EXPECT_EQ(plugin->Path, "TAPE1\\DOCS");
    EXPECT_EQ(Names(), (std::vector<std::string>{"NEW", "SUB", "README.TXT"}));
    ASSERT_EQ(host.messages.size(), 1u);
    const std::string said = Flat(host.messages[0].items);
    EXPECT_NE(said.find(Flat(path + c.reason)), std::string::npos) << said;
    EXPECT_NE(said.find(Flat(MsgText(msg::CatalogueKept))), std::string::npos) << said;
    // Mended, the file is read again on the next entry.
    ASSERT_TRUE(plugin->SetDirectory("\\", 0));
    files.Save("TAPE1.TDR", tdr::Write(Tape1({File("DOCS\\LATER.TXT", 1)})));
    ASSERT_TRUE(plugin->SetDirectory("TAPE1\\DOCS", 0));
    EXPECT_EQ(Names(), (std::vector<std::string>{"NEW", "SUB", "README.TXT", "LATER.TXT"}));
  }
  // Without queued work the catalogue was given back: nothing to show.
  files.Save("TAPE1.TDR", good);
  plugin = std::make_unique<TPlugin>(nullptr);
  ASSERT_TRUE(plugin->SetDirectory("TAPE1\\DOCS", 0));
  ASSERT_TRUE(plugin->SetDirectory("\\", 0));
  files.Save("TAPE1.TDR", good.substr(0, 6));
  EXPECT_THROW(plugin->SetDirectory("TAPE1\\DOCS", 0), ExpectedFault);
  EXPECT_EQ(plugin->CurrentLevel, plugin->RootLevel.get());
  EXPECT_EQ(plugin->Path, "");
}

// The list of tapes is read again whenever the host lists it again (its
// re-read key, the list shown again): new catalogues appear, removed ones
// go, and a tape entered before keeps its level. A tape whose catalogue is
// gone stays while it holds queued work, which can still be reached.
TEST_F(TapeLibrary, TheListOfTapesIsReadAgainWhenListedAgain) {
  const std::string tape2 = tdr::Write(TapeOf({File("X\\Y.TXT", 40)}));
  const auto remove = [this](const std::string& name) {
    files.Save(name, "", false);  // writable, so that it can go
    ASSERT_TRUE(sys::DeleteFile(files.Folder() + "\\" + name));
  };
  // What the host lists at the top.
  const auto rootNames = [this] {
    PluginPanelItem* items = nullptr;
    int count = 0;
    EXPECT_TRUE(plugin->RootLevel->GetFindData(&items, &count, 0));
    std::vector<std::string> names;
    for (const auto& item : refwalk::ItemsOf(items, count)) names.push_back(item.fileName);
    FreePanelItems(items, count);
    return names;
  };
  const TLevel* tape1 = nullptr;
  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> listed;
  };
  const Step steps[] = {
      {"as opened", [] {}, {"TAPE1", "TAPE2"}},
      {"a catalogue added", [&] { files.Save("TAPE3.TDR", tape2); }, {"TAPE1", "TAPE2", "TAPE3"}},
      {"one never entered removed", [&] { remove("TAPE2.TDR"); }, {"TAPE1", "TAPE3"}},
      {"one entered, without work, removed",
       [&] {
         ASSERT_TRUE(plugin->SetDirectory("TAPE3\\X", 0));
         ASSERT_TRUE(plugin->SetDirectory("\\", 0));
         remove("TAPE3.TDR");
       },
       {"TAPE1"}},
      {"one with queued work removed",
       [&] {
         ASSERT_TRUE(plugin->SetDirectory("TAPE1\\DOCS", 0));
         QueueFolder("NEW");
         tape1 = plugin->CurrentLevel;
         ASSERT_TRUE(plugin->SetDirectory("\\", 0));
         remove("TAPE1.TDR");
       },
       {"TAPE1"}},
      {"both back",
       [&] {
         files.Save("TAPE1.TDR", Tape1());
         files.Save("TAPE2.TDR", tape2);
       },
       {"TAPE1", "TAPE2"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    ASSERT_TRUE(plugin->SetDirectory("\\", 0));
    EXPECT_EQ(rootNames(), step.listed);
    EXPECT_EQ(rootNames(), step.listed);  // the host's re-read key: the same again
  }
  // The tape kept its level and its work throughout.
  host.messages.clear();
  ASSERT_TRUE(plugin->SetDirectory("TAPE1\\DOCS", 0));
  EXPECT_EQ(plugin->CurrentLevel, tape1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"NEW", "SUB", "README.TXT"}));
}
