// The tape level's pending work and request placement, on a small
// catalogue, for what the end-to-end scenarios cannot reach: host records
// with short names and host pointers, long texts, a retry that succeeds,
// and language texts with a "%".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#endif

#include "common/CommandTool.hpp"
#include "common/Common.hpp"
#include "common/ScreenPath.hpp"
#include "config/ConfigU.hpp"
#include "host/FARLang.hpp"
#include "host/MessageLines.hpp"
#include "levels/RequestRun.hpp"
#include "lang/Msg.hpp"
#include "library/work/RequestFile.hpp"
#include "levels/panels/TapeLevelU.hpp"
#include "library/work/WorkJournal.hpp"
#include "plugin/PluginU.hpp"
#include "platform/System.hpp"
#include "tests/support/OemCodePage.hpp"
#include "tests/support/TestPaths.hpp"
#include "tests/unit/FakeHost.hpp"
#include "tests/support/CatalogueFiles.hpp"

namespace {

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

PluginPanelItem Item(const char* name, const char* shortName = "", DWORD attributes = 0x20, DWORD flags = 0) {
  PluginPanelItem item{};
  std::strcpy(item.FindData.cFileName, name);
  std::strcpy(item.FindData.cAlternateFileName, shortName);
  item.FindData.dwFileAttributes = attributes;
  item.Flags = flags;
  return item;
}

// The system's temporary folder is another one while the guard lives.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& path) {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      Set(name, testpaths::Native(path));
    }
  }
  ~TemporaryFolder() {
    for (std::size_t i = 0; i < saved_.size(); ++i) Set(kNames[i], saved_[i].value_or(""));
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

 private:
  // An empty value removes the variable.
  static void Set(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    if (value.empty()) {
      ::unsetenv(name);
    } else {
      ::setenv(name, value.c_str(), 1);
    }
#endif
  }
#ifdef _WIN32
  static constexpr const char* kNames[] = {"TMP", "TEMP"};
#else
  static constexpr const char* kNames[] = {"TMPDIR"};
#endif
  std::vector<std::optional<std::string>> saved_;
};

// A remote request folder and one tape with a folder DOCS.
class TapeRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.texts = {{msg::MenuGet, "Get %s%s to %s"},
                  {msg::MenuPut, "Put %s%s to %s"},
                  {msg::MenuFolder, "Make folder in %s: %s"},
                  {msg::RequestGetDirectory, "GETDIR <%s> <%s> <%s>"},
                  {msg::RequestGetFile, "GETFILE <%s> <%s> <%s>"},
                  {msg::RequestPutDirectory, "PUTDIR <%s> <%s> <%s>"},
                  {msg::RequestPutFile, "PUTFILE <%s> <%s> <%s>"},
                  {msg::RequestMakeFolder, "MAKEDIR <%s> <%s>"},
                  {msg::RequestDismount, "DISMOUNT"},
                  {msg::PendingGetDescription, "Queued from tape %s"},
                  {msg::PendingPutDescription, "Queued from %s"},
                  {msg::PlaceRequestTitle, "Request for tape %s"}};
    Settings = TSettings{};
    Settings.SituatedLocally = false;
    Settings.RequestFolder = folder.Folder();
    Settings.DriveLettersSubstitution = {"=", "", "", "", "", "", "", ""};  // every path as it is
    tdr::Tape tape;
    tape.entries.push_back({"DOCS\\A.TXT", false, 1, 0, 0, 0x20, std::nullopt});
    tape.entries.push_back({"X|Y\\B.TXT", false, 1, 0, 0, 0x20, std::nullopt});
    catalogue = folder.Save("TAPE1.TDR", tape);
    plugin = std::make_unique<TPlugin>(catalogue.c_str());
    startFolder = sys::GetCurrentDirectory();
    level = dynamic_cast<TTapeLevel*>(plugin->CurrentLevel);
    ASSERT_NE(level, nullptr);
  }
  void TearDown() override {
    sys::SetCurrentDirectory(startFolder);
    plugin.reset();
  }
  // The pending items the host is shown: puts and new folders listed in the
  // current tape folder (first), gets among a destination's files.
  std::vector<PluginPanelItem> Listed() {
    PluginPanelItem* items = nullptr;
    int count = 0;
    EXPECT_TRUE(level->GetFindData(&items, &count, 0));
    std::vector<PluginPanelItem> listed(items, items + count);
    level->FreeFindData(items, count);
    for (PluginPanelItem& item : listed) item.Description = nullptr;
    return listed;
  }
  std::vector<PluginPanelItem> VirtualIn(const std::string& destination) {
    PluginPanelItem* items = nullptr;
    int count = 0;
    EXPECT_TRUE(level->GetVirtualFindData(&items, &count, destination));
    std::vector<PluginPanelItem> listed(items, items + count);
    FreePanelItems(items, count);
    for (PluginPanelItem& item : listed) item.Description = nullptr;
    return listed;
  }
  // The request files of the folder and their content.
  std::vector<std::string> Requests() {
    std::vector<std::string> contents;
    for (const sys::FindRecord& file : sys::FindFiles(folder.Folder() + "\\*", 0)) {
      if (file.name != "TAPE1.TDR" && file.name != "CD1.TDR")
        contents.push_back(sys::ReadSharedFile(folder.Folder() + "\\" + file.name).value());
    }
    return contents;
  }

  FakeHost host;
  CatalogueFiles folder;
  std::string catalogue;
  std::string startFolder;
  std::unique_ptr<TPlugin> plugin;
  TTapeLevel* level = nullptr;
};

}  // namespace

TEST_F(TapeRequestTest, LinesNameShortNamesAndKindsAndEndWithTheDismountTextAsItIs) {
  host.texts[msg::RequestDismount] = "DISMOUNT %s 100%";
  Settings.AddDismount = true;
  ASSERT_TRUE(plugin->SetDirectory("DOCS", 0));
  PluginPanelItem puts[] = {Item("Long name.text", "LONGNA~1.TEX"), Item("Folder", "", 0x10),
                            Item("A.TXT", "", 0x20, CatalogueEntryFlag)};
  ASSERT_TRUE(sys::SetCurrentDirectory(folder.Folder()));
  EXPECT_TRUE(level->PutFiles(puts, 3, 0, 0));
  PluginPanelItem gets[] = {Item("A.TXT", "", 0x20, CatalogueEntryFlag), Item("SUB", "", 0x10, CatalogueEntryFlag),
                            Item("Pending.txt")};
  host.dialogAnswers.push_back([](FarDialogItem*, int) { return 4; });
  EXPECT_TRUE(level->GetFiles(gets, 3, 0, "E:\\OUT", 0));
  EXPECT_EQ(level->PendingCount(), 4);

  host.menuAnswers = {0};
  EXPECT_TRUE(level->PlaceRequest());
  // Local directories in their short form where the system has one.
  const std::string source = ShortPathOf(folder.Folder() + "\\");
  EXPECT_EQ(Requests(), (std::vector<std::string>{"GETFILE <DOCS\\> <A.TXT> <E:\\OUT\\>\r\n"
                                                  "GETDIR <DOCS\\> <SUB> <E:\\OUT\\>\r\n"
                                                  "PUTFILE <" +
                                                  source +
                                                  "> <LONGNA~1.TEX> <DOCS>\r\n"
                                                  "PUTDIR <" +
                                                  source +
                                                  "> <Folder> <DOCS>\r\n"
                                                  "DISMOUNT %s 100%\r\n"}));
  ASSERT_EQ(host.menus.size(), 1u);
  // The name in its short form; the line is shortened in its middle when
  // the folder is deep.
  const std::string putLine = FieldText(host.menus[0].items[2].Text);
  EXPECT_TRUE(putLine.starts_with("Put ")) << putLine;
  EXPECT_TRUE(putLine.ends_with("\\LONGNA~1.TEX to \\DOCS")) << putLine;
  EXPECT_EQ(level->PendingCount(), 0);
}

// A new folder is named with the OEM page's own capitals: "café" under 850
// is CAFÉ, no '?' that the name rules refuse.
TEST_F(TapeRequestTest, NewFolderWithAnAccentedLetterUnderAnotherPage) {
  const OemCodePage page(850);
  if (!page.Taken()) GTEST_SKIP() << "Windows uses its own OEM page only";
  host.dialogAnswers.push_back([](FarDialogItem* items, int) {
    CopyToField(items[2].Data, "caf\x82");
    return 4;
  });
  std::string made;
  EXPECT_EQ(level->MakeDirectory(made, 0), 1);
  EXPECT_EQ(made, "CAF\x90");
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(TapeRequestTest, LongNamesAreRefusedMenuTextsMarkedAndRecordedCopiesKeepNoHostPointers) {
  // The host's name buffer holds NM bytes with the terminator: a name of NM
  // bytes or more is refused whole, never recorded cut into another.
  struct Row {
    std::string typed;
    int result;
  };
  // Entered, a folder's path is the panel's, which holds 255 bytes: a
  // longer one is refused too.
  for (const Row& row : {Row{std::string(NM, 'M'), -1}, Row{std::string(300, 'N'), -1}, Row{std::string(256, 'L'), -1},
                         Row{std::string(255, 'K'), 1}}) {
    host.messages.clear();
    host.dialogAnswers.push_back([typed = row.typed](FarDialogItem* items, int) {
      CopyToField(items[2].Data, typed);
      return 4;
    });
    std::string name;
    EXPECT_EQ(level->MakeDirectory(name, 0), row.result) << row.typed.size();
    EXPECT_EQ(name, row.result == 1 ? row.typed : std::string()) << row.typed.size();
    EXPECT_EQ(host.messages.size(), row.result == 1 ? 0u : 1u) << row.typed.size();
    if (row.result != 1 && !host.messages.empty()) {
      EXPECT_EQ(host.messages[0].items.at(0), MsgText(msg::TooLongTitle));
      EXPECT_NE(host.messages[0].Body().find(row.typed), std::string::npos);
    }
  }
  ASSERT_TRUE(plugin->SetDirectory(std::string(255, 'K'), 0));
  host.messages.clear();
  host.dialogAnswers.push_back([](FarDialogItem* items, int) {
    CopyToField(items[2].Data, "SUB");
    return 4;
  });
  std::string sub;
  EXPECT_EQ(level->MakeDirectory(sub, 0), -1);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].Body(), MsgText(msg::TooLongLine) + std::string(255, 'K') + "\\SUB" + "at most 255 bytes");
  ASSERT_TRUE(plugin->SetDirectory("..", 0));
  ASSERT_EQ(Listed().size(), 3u);  // the one folder, the catalogue's DOCS and X|Y
  EXPECT_EQ(FieldText(Listed()[0].FindData.cFileName), std::string(255, 'K'));

  char owner[] = "owner";
  PluginPanelItem put = Item("A.TXT");
  put.Owner = owner;
  put.CustomColumnNumber = 1;
  put.CustomColumnData = reinterpret_cast<char**>(&put);
  ASSERT_TRUE(sys::SetCurrentDirectory(folder.Folder()));
  EXPECT_TRUE(level->PutFiles(&put, 1, 0, 0));
  const PluginPanelItem kept = Listed().at(0);
  EXPECT_TRUE(kept.Owner == nullptr);
  EXPECT_TRUE(kept.CustomColumnData == nullptr);
  EXPECT_EQ(int{kept.CustomColumnNumber}, 0);

  // A menu line too long for the screen shows its start and its end, marked.
  host.menuAnswers = {-1};
  EXPECT_FALSE(level->PlaceRequest());
  ASSERT_EQ(host.menus.size(), 1u);
  const std::string line = "Make folder in \\: " + std::string(255, 'K');
  const std::string shown = FieldText(host.menus[0].items[0].Text);
  // The entry holds 127 bytes; a screen that can be asked may hold fewer.
  const std::size_t width = std::min<std::size_t>(127, MenuLineWidth());
  const std::size_t head = (width - 3) / 2;
  EXPECT_EQ(shown, line.substr(0, head) + "..." + line.substr(line.size() - (width - 3 - head)));
  EXPECT_EQ(shown.size(), width);
  EXPECT_TRUE(FieldText(host.menus[0].items[1].Text).ends_with("\\A.TXT to \\"));
  EXPECT_EQ(host.menus[0].items[1].Selected, 1);
  EXPECT_EQ(host.menus[0].items[0].Selected, 0);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(level->PendingCount(), 2);
}

// A host that writes its paths with '/' (far2l) sees them so wherever the
// product composes one into a text; the request file keeps the tool's '\'.
TEST_F(TapeRequestTest, AHostThatWritesPathsWithSlashesIsShownThemSo) {
  ShowPathsWithSlashes(true);
  struct Back {
    ~Back() { ShowPathsWithSlashes(false); }
  } back;
  // Shown as queued; the request names its short form where it has one.
  const std::string shownSource = ScreenPath(folder.Folder() + "\\");
  const std::string source = ShortPathOf(folder.Folder() + "\\");
  ASSERT_EQ(shownSource.find('\\'), std::string::npos);
  host.texts[msg::TapeTitle] = "Tape %s:%s";
  host.texts[msg::TapeFormat] = "Tape %s";
  host.texts[msg::InfoTapeHeader] = "Tape %s";
  host.texts[msg::PendingPutDescription] = "Queued from %s";

  ASSERT_TRUE(plugin->SetDirectory("DOCS", 0));
  OpenPluginInfo info{};
  level->GetOpenPluginInfo(info);
  EXPECT_STREQ(info.PanelTitle, " Tape TAPE1:/DOCS ");

  PluginPanelItem put = Item("NEW.TXT");
  ASSERT_TRUE(sys::SetCurrentDirectory(folder.Folder()));
  EXPECT_TRUE(level->PutFiles(&put, 1, 0, 0));
  PluginPanelItem* items = nullptr;
  int count = 0;
  ASSERT_TRUE(level->GetFindData(&items, &count, 0));
  ASSERT_GE(count, 1);
  EXPECT_EQ(std::string(items[0].Description), "Queued from " + shownSource);
  level->FreeFindData(items, count);

  PluginPanelItem get = Item("A.TXT", "", 0x20, CatalogueEntryFlag);
  host.dialogAnswers.push_back([](FarDialogItem*, int) { return 4; });
  EXPECT_TRUE(level->GetFiles(&get, 1, 0, "E:\\OUT", 0));
  host.dialogAnswers.push_back([](FarDialogItem* dialog, int) {
    CopyToField(dialog[2].Data, "NEWDIR");
    return 4;
  });
  std::string made;
  EXPECT_EQ(level->MakeDirectory(made, 0), 1);

  host.menuAnswers = {0};
  EXPECT_TRUE(level->PlaceRequest());
  ASSERT_EQ(host.menus.size(), 1u);
  std::vector<std::string> lines;
  for (const FarMenuItem& line : host.menus[0].items) lines.push_back(FieldText(line.Text));
  EXPECT_EQ(lines, (std::vector<std::string>{"Get /DOCS/A.TXT to E:/OUT/", "Make folder in /DOCS: NEWDIR",
                                             "Put " + shownSource + "NEW.TXT to /DOCS"}));
  EXPECT_EQ(Requests(), (std::vector<std::string>{"GETFILE <DOCS\\> <A.TXT> <E:\\OUT\\>\r\n"
                                                  "MAKEDIR <DOCS> <NEWDIR>\r\n"
                                                  "PUTFILE <" +
                                                  source + "> <NEW.TXT> <DOCS>\r\n"}));

  // A destination no rule translates: the warning names it as shown.
  Settings.DriveLettersSubstitution = {"Q:=R:", "", "", "", "", "", "", ""};
  host.dialogAnswers.push_back([](FarDialogItem*, int) { return 4; });
  host.messages.clear();
  level->GetFiles(&get, 1, 0, "E:\\OUT", 0);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].items[2], "E:/OUT");
}

// A rule changed after the get was queued translates its destination into
// a path that no request line can carry: the box names the value and the
// rule and offers no Retry, which could never succeed; nothing is written
// and the work stays. Its Configure button opens the request settings.
TEST_F(TapeRequestTest, AValueNoRequestCanCarryIsNamedWithoutARetry) {
  PluginPanelItem get = Item("AB.TXT", "", 0x20, CatalogueEntryFlag);
  host.dialogAnswers.push_back([](FarDialogItem*, int) { return 4; });
  EXPECT_TRUE(level->GetFiles(&get, 1, 0, "E:\\OUT\\", 0));
  Settings.DriveLettersSubstitution[0] = "E:\\OUT=R:\\O<UT";
  for (const int answer : {1, 0}) {
    host.messages.clear();
    host.dialogs.clear();
    host.messageAnswers = {answer};
    host.dialogAnswers = {[](FarDialogItem*, int) { return -1; }};
    host.menuAnswers = {0};
    EXPECT_FALSE(level->PlaceRequest());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].helpTopic, "RequestProblems");
    EXPECT_EQ(host.messages[0].flags, unsigned{FMSG_WARNING});
    EXPECT_EQ(host.messages[0].items,
              (std::vector<std::string>{MsgText(msg::RequestProblemsTitle), MsgText(msg::RequestUncarriable),
                                        "R:\\O<UT\\", MsgText(msg::RequestUncarriableRule),
                                        MsgText(msg::RequestConfigure), MsgText(msg::Cancel)}));
    EXPECT_EQ(host.dialogs.size(), answer == 0 ? 1u : 0u);
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(level->PendingCount(), 1);
  }
}

#ifndef _WIN32
// The file cannot be written the first time (a file size limit of 0), and
// is written on Retry: the request is handed on once.
TEST_F(TapeRequestTest, AWriteThatSucceedsOnRetryHandsTheRequestOnOnce) {
  PluginPanelItem get = Item("AB.TXT", "", 0x20, CatalogueEntryFlag);
  host.dialogAnswers.push_back([](FarDialogItem*, int) { return 4; });
  EXPECT_TRUE(level->GetFiles(&get, 1, 0, "E:\\OUT\\", 0));
  struct ::rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct ::rlimit none = before;
  none.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
  host.onMessage = [&](const MessageCall& call) {
    if (call.helpTopic == "RequestProblems") ::setrlimit(RLIMIT_FSIZE, &before);
  };
  host.messageAnswers = {0};
  host.menuAnswers = {0};
  const bool placed = level->PlaceRequest();
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(placed);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].items[1], MsgText(msg::RequestFileUnwritable));
  // The box names the file that failed: the temporary one, never made.
  const std::string temporary = TemporaryRequestName(folder.Folder() + "\\", 0);
  EXPECT_EQ(host.messages[0].items[2], ScreenPath(temporary));
  EXPECT_FALSE(sys::NameExists(temporary));
  EXPECT_EQ(host.messages[0].items[3], MsgText(msg::Retry));
  EXPECT_EQ(Requests(), (std::vector<std::string>{"GETFILE <> <AB.TXT> <E:\\OUT\\>\r\n"}));
  EXPECT_EQ(level->PendingCount(), 0);
}
#endif

// The same work is queued once, and a get never lists a second item of a
// name in its destination: the user is asked when the folder holds the
// name already, as a real file or as a get queued from elsewhere. Each row
// starts from an empty queue and a destination of its own holding
// A.TXT and B.TXT.
TEST_F(TapeRequestTest, TheSameWorkIsQueuedOnceAndAGetNeverShadowsAnItemOfItsName) {
  const std::string queued = MsgText(msg::AlreadyQueuedTitle);
  const std::string there = MsgText(msg::AlreadyThereTitle);
  const bool folded = sys::FileNamesIgnoreCase();
  std::string out;  // the row's destination, ending in "\"
  auto get = [&](std::vector<const char*> names, std::deque<int> answers = {}, const std::string& to = "") {
    std::vector<PluginPanelItem> items;
    for (const char* name : names) items.push_back(Item(name, "", 0x20, CatalogueEntryFlag));
    host.dialogAnswers.push_back([](FarDialogItem*, int) { return 4; });
    host.messageAnswers = std::move(answers);
    return level->GetFiles(items.data(), static_cast<int>(items.size()), 0, to.empty() ? out : to, 0);
  };
  auto put = [&](const char* name, const std::string& from) {
    PluginPanelItem item = Item(name);
    sys::SetCurrentDirectory(from);
    return level->PutFiles(&item, 1, 0, 0);
  };
  auto makeFolder = [&](const char* name) {
    host.dialogAnswers.push_back([name](FarDialogItem* items, int) {
      CopyToField(items[2].Data, name);
      return 4;
    });
    std::string given;
    return level->MakeDirectory(given, 0) == 1;
  };
  // Answers of the "Already there" box.
  enum { kRestore, kRestoreAll, kSkip, kSkipAll, kCancel };

  struct Row {
    const char* what;
    std::function<std::vector<bool>()> act;  // the calls' answers
    std::vector<bool> answers;
    int pending;
    std::vector<std::string> titles;  // of the boxes shown
    std::vector<std::string> listed;  // virtual items of the destination
  };
  const std::vector<Row> rows = {
      // Local folders and names are alike as the file system takes them:
      // in either letter case on Windows, exactly on POSIX.
      {"the same get again adds nothing and says so",
       [&] {
         return std::vector<bool>{get({"C.TXT"}),
                                  get({"C.TXT"}, folded ? std::deque<int>{0} : std::deque<int>{}, Upper(out))};
       },
       {true, true},
       folded ? 1 : 2,
       folded ? std::vector<std::string>{queued} : std::vector<std::string>{},
       {"C.TXT"}},
      {"a call with queued work adds the rest",
       [&] {
         return std::vector<bool>{get({"C.TXT"}), get({"D.TXT", "C.TXT"}, {0})};
       },
       {true, true},
       2,
       {queued},
       {"C.TXT", "D.TXT"}},
      {"a real file of the name: Skip queues nothing",
       [&] { return std::vector<bool>{get({"A.TXT"}, {kSkip})}; },
       {true},
       0,
       {there},
       {}},
      {"Restore queues it; only the real file is listed",
       [&] { return std::vector<bool>{get({"A.TXT"}, {kRestore})}; },
       {true},
       1,
       {there},
       {}},
      {"Cancel queues nothing of the call",
       [&] {
         return std::vector<bool>{get({"C.TXT", "A.TXT"}, {kCancel})};
       },
       {false},
       0,
       {there},
       {}},
      {"Restore over all asks once",
       [&] {
         return std::vector<bool>{get({"A.TXT", "B.TXT", "C.TXT"}, {kRestoreAll})};
       },
       {true},
       3,
       {there},
       {"C.TXT"}},
      {"Skip all asks once",
       [&] {
         return std::vector<bool>{get({"A.TXT", "B.TXT", "C.TXT"}, {kSkipAll})};
       },
       {true},
       1,
       {there},
       {"C.TXT"}},
      {"a get of the name queued from another tape folder asks",
       [&] {
         const bool first = get({"C.TXT"});
         EXPECT_TRUE(plugin->SetDirectory("DOCS", 0));
         return std::vector<bool>{first, get({"C.TXT"}, {kSkip})};
       },
       {true, true},
       1,
       {there},
       {"C.TXT"}},
      {"restored over a get from another tape folder, still listed once",
       [&] {
         const bool first = get({"C.TXT"});
         EXPECT_TRUE(plugin->SetDirectory("DOCS", 0));
         return std::vector<bool>{first, get({"C.TXT"}, {kRestore})};
       },
       {true, true},
       2,
       {there},
       {"C.TXT"}},
      {"the same put again adds nothing; from another folder it is other work",
       [&] {
         return std::vector<bool>{put("P.TXT", folder.Folder()), put("p.txt", Upper(folder.Folder())),
                                  put("P.TXT", out)};
       },
       {true, true, true},
       folded ? 2 : 3,
       folded ? std::vector<std::string>{queued} : std::vector<std::string>{},
       {}},
      {"the same new folder again",
       [&] {
         return std::vector<bool>{makeFolder("NEW"), makeFolder("new")};
       },
       {true, false},
       1,
       {queued},
       {}},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    level->ClearPending();
    ASSERT_TRUE(plugin->SetDirectory("", 0));
    out = folder.MakeFolder("OUT" + std::to_string(++n)) + "\\";
    ASSERT_EQ(sys::CreateNewFile(out + "A.TXT", "a"), sys::NewName::Made);
    ASSERT_EQ(sys::CreateNewFile(out + "B.TXT", "b"), sys::NewName::Made);
    host.messages.clear();
    EXPECT_EQ(row.act(), row.answers);
    EXPECT_EQ(level->PendingCount(), row.pending);
    std::vector<std::string> titles;
    for (const MessageCall& box : host.messages) titles.push_back(box.items.at(0));
    EXPECT_EQ(titles, row.titles);
    std::vector<std::string> listed;
    for (const PluginPanelItem& item : VirtualIn(out)) listed.push_back(FieldText(item.FindData.cFileName));
    EXPECT_EQ(listed, row.listed);
  }
  // The box names the path the get would restore over and offers the five
  // answers.
  level->ClearPending();
  host.messages.clear();
  EXPECT_TRUE(get({"A.TXT"}, {kSkip}));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(
      host.messages[0].items,
      (std::vector<std::string>{there, MsgText(msg::AlreadyThereLine), out + "A.TXT", MsgText(msg::AlreadyThereRestore),
                                MsgText(msg::AlreadyThereRestoreAll), MsgText(msg::AlreadyThereSkip),
                                MsgText(msg::AlreadyThereSkipAll), MsgText(msg::Cancel)}));
  EXPECT_EQ(host.messages[0].buttons, 5);
}

// Work that would make the request larger than the tool reads is refused
// whole, with the limit named; the queue keeps what it had.
TEST_F(TapeRequestTest, QueuingNamesTheRequestLimitItWouldBreak) {
  // GETFILE lines of 768 bytes: a destination of 500, names of 250; 1365
  // of them fill a request.
  const std::string destination = "E:\\" + std::string(496, 'D') + "\\";
  std::vector<std::string> names;
  std::vector<PluginPanelItem> items;
  for (int i = 0; i < 1400; ++i) {
    names.push_back(std::string(246, 'N') + std::to_string(1000 + i));
    items.push_back(Item(names.back().c_str(), "", 0x20, CatalogueEntryFlag));
  }
  host.dialogAnswers.push_back([](FarDialogItem*, int) { return 4; });
  EXPECT_TRUE(level->GetFiles(items.data(), 1300, 0, destination, 0));
  EXPECT_EQ(level->PendingCount(), 1300);
  host.messages.clear();
  host.dialogAnswers.push_back([](FarDialogItem*, int) { return 4; });
  EXPECT_FALSE(level->GetFiles(items.data() + 1300, 100, 0, destination, 0));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].items,
            (std::vector<std::string>{MsgText(msg::NotQueuedTitle), MsgText(msg::NotQueuedFileSize),
                                      "at most 1048576 bytes a request", MsgText(msg::Ok)}));
  EXPECT_EQ(level->PendingCount(), 1300);
  // What still fits is taken.
  host.messages.clear();
  host.dialogAnswers.push_back([](FarDialogItem*, int) { return 4; });
  EXPECT_TRUE(level->GetFiles(items.data() + 1300, 5, 0, destination, 0));
  EXPECT_EQ(level->PendingCount(), 1305);
  EXPECT_TRUE(host.messages.empty());
}

#ifndef _WIN32
// A local folder deep enough that a put's request line would be longer
// than the tool reads.
TEST_F(TapeRequestTest, APutWhoseLineWouldBeTooLongIsRefusedNamingIt) {
  std::string deep = folder.Folder();
  while (deep.size() < 4000) {
    deep += "\\" + std::string(200, 'S');
    ASSERT_TRUE(sys::CreateDirectory(deep));
  }
  ASSERT_TRUE(sys::SetCurrentDirectory(deep));
  PluginPanelItem put = Item(std::string(200, 'P').c_str());
  EXPECT_FALSE(level->PutFiles(&put, 1, 0, 0));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].items.front(), MsgText(msg::NotQueuedTitle));
  EXPECT_EQ(host.messages[0].Body(),
            MsgText(msg::NotQueuedLineLength) + std::string(200, 'P') + "at most 4096 bytes a line");
  EXPECT_EQ(level->PendingCount(), 0);
}
#endif

// The journal says what happened to placed work: while "Request done" is
// up it holds none (a host that ends then offers nothing), and work the
// tool runs with in the background is offered as handed on, while F2
// places nothing more.
TEST_F(TapeRequestTest, WorkHandedToTheToolIsNeverOfferedAsQueued) {
  const std::string journals = folder.MakeFolder("Journal");
  UseJournalFolder(journals);
  const TemporaryFolder use(folder.MakeFolder("Temp"));
  Settings.SituatedLocally = true;
  const auto journalFiles = [&] { return sys::FindFiles(journals + "\\*.jnl", 0x27).size(); };
  const auto queueFolder = [&] {
    host.dialogAnswers = {[](FarDialogItem* items, int) {
      CopyToField(items[2].Data, "NEW");
      return 4;
    }};
    std::string made;
    ASSERT_EQ(level->MakeDirectory(made, 0), 1);
    ASSERT_EQ(journalFiles(), 1u);
  };

  Settings.AVComStr = testpaths::ProgramFolder() + "\\avcom-sim --exit=0 --tapes=" + folder.Folder();
  queueFolder();
  std::optional<std::size_t> whileDone;
  host.onMessage = [&](const MessageCall& box) {
    if (box.helpTopic == "AVOK") whileDone = journalFiles();
  };
  host.menuAnswers = {0};
  EXPECT_TRUE(level->PlaceRequest());
  host.onMessage = nullptr;
  ASSERT_TRUE(whileDone);
  EXPECT_EQ(*whileDone, 0u);
  EXPECT_EQ(level->PendingCount(), 0);

  // A journal found while the tool runs names the request it went to.
  Settings.AVComStr = testpaths::ProgramFolder() + "\\avcom-sim --exit=1 --tapes=" + folder.Folder();
  queueFolder();
  std::optional<LeftWork> found;
  host.onMessage = [&](const MessageCall& box) {
    if (box.helpTopic != "AVError" || found) return;
    // What another host would find: this one is gone, its lock with it.
    const std::string copy = journals + "\\COPY.1.jnl";
    const std::optional<std::string> text =
        sys::ReadSharedFile(journals + "\\" + sys::FindFiles(journals + "\\*.jnl", 0x27).at(0).name);
    ASSERT_TRUE(text);
    ASSERT_TRUE(sys::WriteNewFile(copy, *text));
    found = TakeLeftJournals([](const std::string&) { return true; });
  };
  host.menuAnswers = {0};
  host.messageAnswers = {1};  // no retry
  EXPECT_FALSE(level->PlaceRequest());
  host.onMessage = nullptr;
  ASSERT_TRUE(found);
  ASSERT_EQ(found->journals.size(), 1u);
  ASSERT_TRUE(found->journals[0].content.handed);
  EXPECT_NE(found->journals[0].content.handed->request.find("MURVEK.000"), std::string::npos);
  found->journals[0].Remove();
  // The tool's word is known now: the work is queued as before.
  EXPECT_EQ(level->PendingCount(), 1);
  const std::optional<JournalContent> after = ParseJournal(
      sys::ReadSharedFile(journals + "\\" + sys::FindFiles(journals + "\\*.jnl", 0x27).at(0).name).value_or(""),
      nullptr);
  ASSERT_TRUE(after);
  EXPECT_FALSE(after->handed);
  level->ClearPending();
  UseJournalFolder("");
}

// A name another tape lists in the destination already is not listed twice.
TEST_F(TapeRequestTest, AVirtualNameIsListedOnceAcrossTapes) {
  PluginPanelItem get = Item("A.TXT", "", 0x20, CatalogueEntryFlag);
  host.dialogAnswers.push_back([](FarDialogItem*, int) { return 4; });
  EXPECT_TRUE(level->GetFiles(&get, 1, 0, "E:\\OUT\\", 0));
  PluginPanelItem* items = AllocPanelItems(1);
  // Alike as the file system takes names: in either letter case on Windows.
  std::strcpy(items[0].FindData.cFileName, sys::FileNamesIgnoreCase() ? "a.txt" : "A.TXT");
  int count = 1;
  EXPECT_TRUE(level->GetVirtualFindData(&items, &count, "E:\\OUT\\"));
  EXPECT_EQ(count, 1);
  FreePanelItems(items, count);
}

TEST_F(TapeRequestTest, VirtualFilesAreAddedToWhatTheArrayHolds) {
  PluginPanelItem get = Item("A.TXT", "", 0x20, CatalogueEntryFlag);
  host.dialogAnswers.push_back([](FarDialogItem*, int) { return 4; });
  EXPECT_TRUE(level->GetFiles(&get, 1, 0, "E:\\OUT", 0));
  PluginPanelItem* items = AllocPanelItems(1);
  items[0].Description = NewPanelText("from another tape");
  int count = 1;
  EXPECT_TRUE(level->GetVirtualFindData(&items, &count, "E:\\OUT\\"));
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(items[0].Description, "from another tape");
  EXPECT_STREQ(items[1].FindData.cFileName, "A.TXT");
  EXPECT_STREQ(items[1].Description, "Queued from tape TAPE1");
  FreePanelItems(items, count);
}

using testpaths::Native;
using testpaths::ProgramFolder;

// Faults an outsider or a second writer could cause: each row one way a
// request could be lost, written elsewhere, misread or wrongly judged.
TEST_F(TapeRequestTest, NoRequestIsLostMisplacedMisreadOrTakenForDone) {
  const std::string dir = folder.Folder();
  const std::string request = "MAKEDIR <> <NEW>\r\n";
  struct Row {
    const char* what;
    std::function<void()> check;
  };
  const Row rows[] = {
      {"a name taken meanwhile is never replaced: the next number is taken",
       [&] {
         const std::string taken = folder.Save("HOST.000", "theirs", false);
         const RequestWrite write = WriteRequestFile(taken, request);
         EXPECT_TRUE(write.written);
         EXPECT_EQ(write.path, dir + "\\HOST.001");
         EXPECT_EQ(sys::ReadSharedFile(taken), "theirs");
         EXPECT_EQ(sys::ReadSharedFile(dir + "\\HOST.001"), "MAKEDIR <> <NEW>\r\n");
         EXPECT_FALSE(sys::NameExists(TemporaryRequestName(dir + "\\", 0)));
       }},
#ifndef _WIN32
      {"a link at the temporary name is never written through",
       [&] {
         const std::string temporary = TemporaryRequestName(dir + "\\", 0);
         ASSERT_EQ(::symlink(Native(dir + "\\victim").c_str(), Native(temporary).c_str()), 0);
         const RequestWrite write = WriteRequestFile(dir + "\\LINKED.000", request);
         EXPECT_TRUE(write.written);
         EXPECT_EQ(write.path, dir + "\\LINKED.000");
         EXPECT_FALSE(sys::NameExists(dir + "\\victim"));
         EXPECT_TRUE(sys::NameExists(temporary));
         EXPECT_FALSE(sys::NameExists(TemporaryRequestName(dir + "\\", 1)));
         EXPECT_EQ(sys::ReadSharedFile(dir + "\\LINKED.000"), "MAKEDIR <> <NEW>\r\n");
       }},
      {"a link at a request name holds that name when the name is chosen",
       [&] {
         host.dialogAnswers = {[](FarDialogItem* items, int) {
           CopyToField(items[2].Data, "NEW");
           return 4;
         }};
         std::string made;
         ASSERT_EQ(level->MakeDirectory(made, 0), 1);
         const std::string base = sys::GetComputerName(16).value_or("BUG").substr(0, 8);
         ASSERT_EQ(::symlink(Native(dir + "\\victim").c_str(), Native(dir + "\\" + base + ".000").c_str()), 0);
         host.menuAnswers = {0};
         EXPECT_TRUE(level->PlaceRequest());
         EXPECT_EQ(sys::ReadSharedFile(dir + "\\" + base + ".001"), request);
         EXPECT_TRUE(sys::NameExists(dir + "\\" + base + ".000"));
         EXPECT_FALSE(sys::NameExists(dir + "\\victim"));
       }},
#endif
      {"a non-zero exit code whose low byte is 0 is no success",
       [&] {
         for (DWORD code : {256u, 512u, 0xC0000100u}) {
           EXPECT_EQ(JudgeToolEnd({ToolEnd::How::Exited, code}), ToolOutcome::Abnormal) << code;
         }
         EXPECT_EQ(JudgeToolEnd({ToolEnd::How::Exited, 0}), ToolOutcome::Done);
       }},
      {"the request path reaches the tool exactly",
       [&] {
         Settings.AVComStr = ProgramFolder() + "\\avcom-sim --tapes=" + dir;
         std::vector<std::string> folders = {"two  blanks"};
#ifndef _WIN32
         folders.push_back("a \"quote\"");
#endif
         for (const std::string& name : folders) {
           const std::string request = folder.MakeFolder(name) + "\\MURVEK.000";
           ASSERT_TRUE(sys::WriteNewFile(request, "DISMOUNT\r\n"));
           // A path with blanks goes in its short form where it has one.
           const std::string shortForm = sys::GetShortPathName(request);
           RunRequest(plugin.get(), request);
           const std::string log = sys::ReadSharedFile(dir + "\\AVCOMSTR.LOG").value_or("");
           sys::DeleteFile(dir + "\\AVCOMSTR.LOG");
           EXPECT_NE(log.find("avcom-sim: request " + (shortForm.empty() ? request : shortForm) + "\r\n"),
                     std::string::npos)
               << log;
         }
       }},
      {"a temporary folder with a blank reaches the tool in its short form, never quoted",
       [&] {
         const std::string temporary = folder.MakeFolder("Local Temp");
         const TemporaryFolder use(temporary);
         Settings.SituatedLocally = true;
         Settings.AVComStr = ProgramFolder() + "\\avcom-sim --exit=0 --show-command-line --tapes=" + dir;
         host.dialogAnswers = {[](FarDialogItem* items, int) {
           CopyToField(items[2].Data, "NEW");
           return 4;
         }};
         std::string made;
         ASSERT_EQ(level->MakeDirectory(made, 0), 1);
         host.menuAnswers = {0};
         level->PlaceRequest();
         const std::string log = sys::ReadSharedFile(dir + "\\AVCOMSTR.LOG").value_or("");
         sys::DeleteFile(dir + "\\AVCOMSTR.LOG");
#ifdef _WIN32
         // The command line as the tool's contract gives it.
         const std::string shortFolder = sys::GetShortPathName(temporary);
         ASSERT_FALSE(shortFolder.empty());
         EXPECT_EQ(shortFolder.find(' '), std::string::npos) << shortFolder;
         EXPECT_NE(log.find("avcom-sim: command line " + Settings.AVComStr + " @" + shortFolder + "\\MURVEK.000\r\n"),
                   std::string::npos)
             << log;
#else
         // One argument, as it is.
         EXPECT_NE(log.find("avcom-sim: command line --exit=0 --show-command-line --tapes=" + dir + " @" +
                            Native(temporary) + "/MURVEK.000\r\n"),
                   std::string::npos)
             << log;
#endif
         EXPECT_EQ(level->PendingCount(), 0);
       }},
      {"an unquoted program path with blanks runs in the program's folder",
       [&] {
         const std::string tools = folder.MakeFolder("Tape Tools");
         folder.Save("Tape Tools\\TOOL.EXE", "", false);
         EXPECT_EQ(ToolWorkingDirectory(tools + "\\TOOL.EXE -Y"), tools + "\\");
         EXPECT_EQ(ToolWorkingDirectory("\"" + tools + "\\TOOL.EXE\" -Y"), tools + "\\");
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    host.messages.clear();
    row.check();
  }
}

// Work that the command tool would refuse is refused when it is queued, with
// the reason, the value and the rule it breaks; what was queued before stays
// as it was. A CD takes no copies and no folders. Stored copies keep no host
// data.
TEST_F(TapeRequestTest, OnlyWorkThatTheToolTakesIsQueued) {
  enum Kind { MakeDir, Get, Put };
  struct Row {
    const char* what;
    Kind kind;
    std::string text;  // the folder name typed, or the destination
    std::string item;  // the item copied
    int reason = 0;    // 0: queued
    std::string shown = {};
    std::string tapeDir = {};
    std::string rule = "=";  // the first drive letter rule
    bool cd = false;
  };
  const std::string here = folder.Folder();
  const int name = msg::NotQueuedName, local = msg::NotQueuedFolder, tape = msg::NotQueuedTapeFolder;
  const std::vector<Row> rows = {
      {"empty folder name", MakeDir, "", "", name, ""},
      {"folder .", MakeDir, ".", "", name, "."},
      {"folder ..", MakeDir, "..", "", name, ".."},
      {"folder with \\", MakeDir, "a\\b", "", name, "A\\B"},
      {"folder with /", MakeDir, "a/b", "", name, "A/B"},
      {"folder with :", MakeDir, "a:b", "", name, "A:B"},
      {"folder with *", MakeDir, "a*", "", name, "A*"},
      {"folder with ?", MakeDir, "a?", "", name, "A?"},
      {"folder with a quote", MakeDir, "a\"b", "", name, "A\"B"},
      {"folder with <", MakeDir, "a<b", "", name, "A<B"},
      {"folder with >", MakeDir, "a>b", "", name, "A>B"},
      {"folder with |", MakeDir, "a|b", "", name, "A|B"},
      {"folder with a control byte", MakeDir, "a\x01", "", name, "A\x01"},
      {"folder with a TAB", MakeDir, "a\tb", "", name, "A\tB"},
      {"folder in a tape folder the tool refuses", MakeDir, "new", "", tape, "X|Y", "X|Y"},
      {"relative destination", Get, "OUT", "A.TXT", local, "OUT\\"},
      {"drive-relative destination", Get, "C:OUT", "A.TXT", local, "C:OUT\\"},
      {"destination with a quote", Get, "C:\\O\"UT", "A.TXT", local, "C:\\O\"UT\\"},
      {"destination with *", Get, "C:\\O*UT", "A.TXT", local, "C:\\O*UT\\"},
      {"destination with a second colon", Get, "C:\\OUT:X", "A.TXT", local, "C:\\OUT:X\\"},
      {"destination with <", Get, "C:\\O<UT", "A.TXT", local, "C:\\O<UT\\"},
      {"destination translated to a relative path", Get, "C:\\OUT", "A.TXT", local, "R:OUT\\", "", "C:\\OUT=R:OUT"},
      {"catalogue name with <", Get, "C:\\OUT", "A<B.TXT", name, "A<B.TXT"},
      {"catalogue name with :", Get, "C:\\OUT", "A:B", name, "A:B"},
      {"catalogue name with a control byte", Get, "C:\\OUT", "\x01.TXT", name, "\x01.TXT"},
      {"get from a tape folder the tool refuses", Get, "C:\\OUT", "B.TXT", tape, "X|Y\\", "X|Y"},
      {"put of a name with :", Put, "", "a:b", name, "a:b"},
      {"put of a name with >", Put, "", "a>b", name, "a>b"},
      {"put into a tape folder the tool refuses", Put, "", "OK.TXT", tape, "X|Y", "X|Y"},
      {"put from a folder translated to a relative path", Put, "", "OK.TXT", local, "R:X\\", "", here + "=R:X"},
      {"put into a CD", Put, "", "OK.TXT", msg::NotQueuedCD, "", "", "=", true},
      {"folder on a CD", MakeDir, "new", "", msg::NotQueuedCD, "", "", "=", true},
      {"good folder", MakeDir, "new", ""},
      {"good get", Get, "C:\\OUT", "A.TXT"},
      {"good put", Put, "", "OK.TXT"},
  };
  const std::string cd = folder.Save("CD1.TDR", tdr::Tape{}, false);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    plugin = std::make_unique<TPlugin>((row.cd ? cd : catalogue).c_str());
    level = dynamic_cast<TTapeLevel*>(plugin->CurrentLevel);
    ASSERT_NE(level, nullptr);
    Settings.DriveLettersSubstitution[0] = "=";
    // Work queued before, which a refusal leaves as it is.
    PluginPanelItem before = Item("A.TXT", "", 0x20, CatalogueEntryFlag);
    host.dialogAnswers = {[](FarDialogItem*, int) { return 4; }};
    ASSERT_TRUE(level->GetFiles(&before, 1, 0, "E:\\BEFORE", 0));
    ASSERT_TRUE(plugin->SetDirectory(row.tapeDir, 0));
    Settings.DriveLettersSubstitution[0] = row.rule;
    host.messages.clear();
    host.dialogAnswers = {[&row](FarDialogItem* items, int) {
      CopyToField(items[2].Data, row.text);
      return 4;
    }};

    // Host data that a stored copy must not keep.
    PluginPanelItem item = Item(row.item.c_str(), "", 0x20, row.kind == Get ? CatalogueEntryFlag : 0);
    item.Flags |= PPIF_SELECTED | PPIF_USERDATA;
    item.UserData = 0x1234;
    bool queued = false;
    if (row.kind == MakeDir) {
      std::string made;
      const int answer = level->MakeDirectory(made, 0);
      EXPECT_EQ(answer, row.reason == 0 ? 1 : -1);
      queued = answer == 1;
    } else if (row.kind == Get) {
      queued = level->GetFiles(&item, 1, 0, row.text, 0);
    } else {
      ASSERT_TRUE(sys::SetCurrentDirectory(here));
      queued = level->PutFiles(&item, 1, 0, 0);
    }

    if (row.reason == 0) {
      EXPECT_TRUE(queued);
      EXPECT_TRUE(host.messages.empty());
      EXPECT_EQ(level->PendingCount(), 2);
      if (row.kind != MakeDir && level->PendingCount() == 2) {
        const PluginPanelItem kept = row.kind == Get ? VirtualIn(row.text + "\\").at(0) : Listed().at(0);
        const DWORD userData = kept.UserData, flags = kept.Flags;  // packed fields
        EXPECT_EQ(userData, 0u);
        EXPECT_EQ(flags, row.kind == Get ? CatalogueEntryFlag : 0u);
      }
      continue;
    }
    EXPECT_FALSE(queued);
    const auto M = [](int n) { return "M" + std::to_string(n); };
    const std::vector<std::string> expected =
        row.reason == msg::NotQueuedCD
            ? std::vector<std::string>{M(msg::NotQueuedTitle), M(msg::NotQueuedCD), M(msg::Ok)}
            : std::vector<std::string>{M(msg::NotQueuedTitle), M(row.reason), row.shown,
                                       M(row.reason == local ? msg::NotQueuedFolderRule : msg::NotQueuedNameRule),
                                       M(msg::Ok)};
    EXPECT_EQ(level->PendingCount(), 1);
    EXPECT_EQ(host.messages.size(), 1u);
    if (host.messages.size() != 1) continue;
    EXPECT_EQ(host.messages[0].items, expected);
    EXPECT_EQ(host.messages[0].helpTopic, "Delayed");
    EXPECT_EQ(host.messages[0].flags, unsigned{FMSG_WARNING});
    EXPECT_EQ(VirtualIn("E:\\BEFORE\\").size(), 1u);
  }
}
