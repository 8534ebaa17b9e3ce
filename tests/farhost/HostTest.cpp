// The host stand-in as a whole: scenarios run in-process against the fake
// plug-in module (fakeplugin.cpp), checked through their transcripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "farhost/Events.hpp"
#include "farhost/Host.hpp"
#include "farhost/Native.hpp"
#include "farhost/RunRegistry.hpp"
#include "farhost/Runner.hpp"
#include "platform/System.hpp"

namespace {

using namespace farhost;
namespace fs = std::filesystem;

// Pairs the runner's result with the transcript's events so a test can pick fields of events by
// their "event" name.
struct Outcome {
  RunResult result;
  std::vector<json::Value> events;

  // The events of one name, in order.
  std::vector<json::Value> Named(const std::string& name) const {
    // Each event must carry an "event" string, since Find is dereferenced without a check.
    std::vector<json::Value> found;
    for (const auto& e : events)
      if (e.Find("event")->AsString() == name) found.push_back(e);
    return found;
  }
  // A field of the n-th event of a name, as compact JSON ("" when missing).
  std::string Field(const std::string& name, const std::string& path, int n = 0) const {
    auto named = Named(name);
    // A negative n counts from the end: with three events of a name, n=-1 becomes 2, the last one.
    if (n < 0) n += static_cast<int>(named.size());
    // An absent event gives "" just as an absent field does, so a test comparing with "" cannot
    // tell the two apart.
    if (n < 0 || n >= static_cast<int>(named.size())) return "";
    auto value = json::Lookup(named[static_cast<std::size_t>(n)], path);
    // Strings come back unquoted and anything else as compact JSON, so a number is compared as
    // "1234" and an array as ["Fake disks"].
    return value ? (value->IsString() ? value->AsString() : json::Serialize(*value)) : "";
  }
};

// Each test gets a fresh work folder under the temp directory and an open run registry, both
// dropped in TearDown.
class FarhostHost : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // The random number in the folder name keeps separate test runs from sharing a folder.
    work_ = fs::temp_directory_path() / ("farhost-test-" + std::to_string(random()));
    fs::create_directories(work_);
    std::string error;
    // The registry file lives inside the work folder, so TearDown's removal of the folder takes it
    // too.
    registry_ = RunRegistry::Open((work_ / "test.reg").string(), true, &error);
    ASSERT_TRUE(registry_) << error;
    // Begin must succeed before any scenario runs; ASSERT here stops the test at once.
    ASSERT_TRUE(registry_->Begin(&error)) << error;
  }
  void TearDown() override {
    // The registry is released before its folder is removed, so its file is no longer held when it
    // is deleted.
    registry_.reset();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(work_, ec);
  }

  // The work folder in the host's path form; tests build paths from it with backslashes, as in
  // Work() + "\\SRC".
  std::string Work() const { return HostPathOf(work_.string()); }

  // Each call builds its own Transcript, UI, Host and Runner, so two Run calls in one test share
  // only the work folder and the registry. ${WORK} in the scenario text becomes Work().
  Outcome Run(const std::string& text, const std::string& language = "English") {
    std::string error;
    auto commands = ParseScenario(text, {{"WORK", Work()}}, &error);
    EXPECT_TRUE(commands) << error;
    // The failure has already been recorded; the empty Outcome has no events, so every Field on it
    // gives "".
    if (!commands) return {};
    Transcript transcript;
    ScriptedUI ui;
    HostConfig config;
    config.modulePath = FAKE_PLUGIN;
    config.language = language;
    Host host(config, transcript, ui);
    // The other panel shows the work folder, which later Control events report as a "file" panel.
    host.SetOtherPanelFile(Work());
    Runner runner(host, ui, transcript);
    Outcome outcome{runner.Run(*commands), {}};
    // Events are read after Run returns, so they include what the host writes when it ends, such
    // as ClosePlugin and unload.
    outcome.events = transcript.Events();
    // What the host writes is what the list of events says it writes (the
    // list that expectations are checked against).
    for (const auto& event : outcome.events)
      if (auto problem = EventProblem(event)) ADD_FAILURE() << *problem << ": " << json::Serialize(event);
    return outcome;
  }

  fs::path work_;
  std::unique_ptr<RunRegistry> registry_;
};

// Scenario commands reach exports the fake module lacks; the host records them as absent instead
// of failing the run. Field without an index reads the first event of each name.
TEST_F(FarhostHost, LoadsTheModuleAndTreatsMissingExportsAsAbsent) {
  auto out =
      Run("info\n"
          "open plugins\n"
          "virtual \\X\n"
          "makedir NEW\n");
  EXPECT_EQ(out.result.exitCode, kExitPassed) << out.result.message;
  EXPECT_EQ(out.Field("load", "exports.#"), "14");
  EXPECT_EQ(out.Field("load", "missing"), R"(["GetVirtualFindData","FreeVirtualFindData","MakeDirectory"])");
  EXPECT_EQ(out.Field("load", "languageFile"), "FakeEng.lng");
  EXPECT_EQ(out.Field("SetStartupInfo", "ModuleNumber"), "1");
  EXPECT_EQ(out.Field("SetStartupInfo", "RootKey"), "Software\\Far\\Plugins");
  EXPECT_EQ(out.Field("GetMsg", "in"), "GetPluginInfo");
  EXPECT_EQ(out.Field("GetPluginInfo", "DiskMenuStrings"), R"(["Fake disks"])");
  EXPECT_EQ(out.Field("GetVirtualFindData", "absent"), "true");
  EXPECT_EQ(out.Field("MakeDirectory", "absent"), "true");
  // A Control call while OpenPlugin runs concerns no panel yet: FALSE, no fault.
  EXPECT_EQ(out.Field("Control", "in"), "OpenPlugin");
  EXPECT_EQ(out.Field("Control", "result"), "0");
  EXPECT_EQ(out.Named("problem").size(), 0u);
  EXPECT_EQ(out.Field("MakeDirectory", "Name"), "NEW");
  // The host closes what is open when it ends.
  EXPECT_EQ(out.Field("ClosePlugin", "line"), "0");
  EXPECT_EQ(out.events.back().Find("event")->AsString(), "unload");
}

TEST_F(FarhostHost, ServesMessagesOfTheChosenLanguage) {
  // The language is given in lower case and still selects FakeRus.lng.
  auto russian = Run("info\nconfigure 7\n", "russian");
  EXPECT_EQ(russian.result.exitCode, kExitPassed) << russian.result.message;
  EXPECT_EQ(russian.Field("load", "languageFile"), "FakeRus.lng");
  EXPECT_EQ(russian.Field("GetPluginInfo", "DiskMenuStrings.0"), "Фейк");
  // A number the file lacks gives an empty text.
  EXPECT_EQ(russian.Field("GetMsg", "result", -1), "");
  EXPECT_EQ(russian.Field("GetMsg", "missing", -1), "true");

  // An unknown language falls back to English at load; the "language" command then switches the
  // file.
  auto unknown = Run("info\nlanguage Russian\ninfo\n", "Klingon");
  EXPECT_EQ(unknown.Field("load", "language"), "English");
  // Switching the language takes effect at once.
  EXPECT_EQ(unknown.Field("language", "languageFile"), "FakeRus.lng");
  // n=1 is the second GetPluginInfo, made by the second "info" after the switch.
  EXPECT_EQ(unknown.Field("GetPluginInfo", "PluginMenuStrings.0", 1), "Fake plugins RU");
}

// The listing is copied from GetFindData, freed with FreeFindData, and then read back through
// Control; each Ctrl+Z makes the fake report the panel state in a Message box.
TEST_F(FarhostHost, ListingsAreCopiedThenHandedBack) {
  auto out =
      Run("open disks\n"
          "panelinfo\n"
          "list opmode=find\n"
          "panel this current ДОК\n"
          "key Ctrl+Z\n"
          "panel this select FILE.TXT SUB\n"
          "key Ctrl+Z\n"
          "panel this current index=1\n"
          "panel this select\n"
          "key Ctrl+Z\n");
  ASSERT_EQ(out.result.exitCode, kExitPassed) << out.result.message;
  EXPECT_EQ(out.Field("GetFindData", "OpMode"), "2");
  EXPECT_EQ(out.Field("GetFindData", "PanelItems.0.Description"), "first file");
  EXPECT_EQ(out.Field("GetFindData", "PanelItems.0.FileSize"), "1234");
  EXPECT_EQ(out.Field("GetFindData", "PanelItems.1.FileAttributes"), "16");
  EXPECT_EQ(out.Field("GetFindData", "PanelItems.2.FileName"), "ДОК");
  EXPECT_EQ(out.Field("FreeFindData", "ItemsNumber"), "3");
  // The panel: "..", then folders, then files by name.
  EXPECT_EQ(out.Field("Message", "Lines", 0), R"(["current ДОК","selected 1"])");
  EXPECT_EQ(out.Field("Control", "PanelInfo.PanelItems.0.FileName", 1), "..");
  EXPECT_EQ(out.Field("Control", "PanelInfo.PanelItems.1.FileName", 1), "SUB");
  // With "..", then SUB, then the files FILE.TXT and ДОК in name order, ДОК sits at index 3, so
  // CurrentItem counts the ".." entry.
  EXPECT_EQ(out.Field("Control", "PanelInfo.CurrentItem", 1), "3");
  EXPECT_EQ(out.Field("Message", "Lines.1", 1), "selected 2");
  EXPECT_EQ(out.Field("Message", "Lines", 2), R"(["current SUB","selected 1"])");
}

// Each answer is given before the key that makes the plug-in show a dialog. Message 0 shows the
// typed and chosen values; message 1, after esc, shows result -1 and the dialog's own values.
TEST_F(FarhostHost, DialogAnswersReachThePlugin) {
  auto out =
      Run("open disks\n"
          "answer dialog 7 type 2 C:\\NEW type 3 'Ё2' toggle 1 radio 5\n"
          "key F2\n"
          "answer dialog esc toggle 1\n"
          "key F2\n"
          "answer dialog enter\n"
          "configure 0\n");
  ASSERT_EQ(out.result.exitCode, kExitPassed) << out.result.message;
  EXPECT_EQ(out.Field("Dialog", "Items.2.History"), "FAKE-Folder");
  EXPECT_EQ(out.Field("Dialog", "Items.6.Data"), "ДОК");
  EXPECT_EQ(out.Field("Dialog", "answer.line"), "2");
  // The fixed-width field is one character wide.
  EXPECT_EQ(out.Field("Dialog", "answer.edits.1.Data"), "Ё");
  EXPECT_EQ(out.Field("Message", "Lines", 0), R"(["result 7","check 1","folder C:\\NEW","digit Ё","radio 01"])");
  EXPECT_EQ(out.Field("Message", "Lines", 1), R"(["result -1","check 1","folder C:\\OLD","digit 4","radio 10"])");
  EXPECT_EQ(out.Field("Configure", "result"), "1");
}

// Menus and message boxes are answered by index; esc gives -1. F8 with button 0 makes ProcessKey
// return 1, and with esc 0.
TEST_F(FarhostHost, MenusAndBoxesAnswerByIndex) {
  auto out =
      Run("open disks\n"
          "answer menu 2\n"
          "key F9\n"
          "answer menu esc\n"
          "key F9\n"
          "answer message 0\n"
          "key F8\n"
          "answer message esc\n"
          "key F8\n");
  ASSERT_EQ(out.result.exitCode, kExitPassed) << out.result.message;
  EXPECT_EQ(out.Field("Menu", "Items.2.Selected"), "1");
  EXPECT_EQ(out.Field("Menu", "result", 1), "-1");
  EXPECT_EQ(out.Field("Message", "Lines", 0), R"(["chosen 2","break -1"])");
  EXPECT_EQ(out.Field("Message", "Title", 2), "Delete");
  EXPECT_EQ(out.Field("Message", "Flags", 2), "1");
  EXPECT_EQ(out.Field("Message", "Buttons", 2), R"(["&Delete","&Cancel"])");
  EXPECT_EQ(out.Field("ProcessKey", "result", 2), "1");
  EXPECT_EQ(out.Field("ProcessKey", "result", 3), "0");
}

// Each scenario must fail with a message naming the scenario line. An answer serves the next call
// that shows a box, so one unused, used by the wrong call, or not fitting that box stops the run.
TEST_F(FarhostHost, AnswersThatDoNotFitStopTheRunNamingTheLine) {
  struct Case {
    const char* scenario;
    const char* message;
  } cases[] = {
      {"open disks\nkey F8\n", "line 2: the plug-in showed a message box \"Delete\" that the scenario does not answer"},
      {"open disks\nanswer menu 0\nkey F8\n",
       "line 3: the answer of line 2 is for a menu, but the plug-in showed a message box \"Delete\""},
      {"open disks\nanswer message 2\nkey F8\n",
       "line 3: the answer of line 2 does not fit: a message box \"Delete\" has 2 button(s), no button 2"},
      {"open disks\nanswer menu 1\nkey F9\n",
       "line 3: the answer of line 2 does not fit: a menu \"Choose\" has no item 1 to choose"},
      {"open disks\nanswer dialog 7 type 1 x\nkey F2\n",
       "line 3: the answer of line 2 does not fit: item 1 of a dialog \"FakeDialog\" is no edit field"},
      {"open disks\nanswer dialog 7 toggle 2\nkey F2\n", "is no check box"},
      {"open disks\nanswer dialog 7 radio 1\nkey F2\n", "is no radio button"},
      {"open disks\nanswer dialog 9\nkey F2\n", "has 9 items, none 9 to close it"},
      {"open disks\nanswer dialog 7 type 12 x\nkey F2\n", "has 9 items, no item 12"},
      {"open disks\nanswer message 0\nkey F9\n", "line 3: the answer of line 2 is for a message"},
      {"answer message 0\nopen disks\nlist\n", "line 1: the answer was not used by the call of line 2"},
      {"open disks\nlist\nanswer message 0\n", "line 3: the answer was never used"},
      {"open disks\nkey Shift+F3\nexpect Viewer exists=true\n",
       "line 3: expectation failed: no event Viewer exists=true"},
      // Plain expectations keep transcript order (a call's event follows its
      // services'); "no" looks at the whole step.
      {"open disks\nkey Shift+F3\nexpect ProcessKey\nexpect Viewer\n", "line 4: expectation failed: no event Viewer"},
      {"open disks\nkey Shift+F3\nexpect ProcessKey\nexpect no Viewer\n",
       "line 4: expectation failed: unexpected event Viewer"},
      {"list\n", "line 1: 'list' needs an open instance"},
      {"open disks 99\nexpect OpenPlugin result=-1\nlist\n", "line 3: 'list' needs an open instance"},
      {"open disks\nlist\nget NOPE to \\X\n", "line 3: 'NOPE' is not an item of the last listing"},
      {"open disks\nlist\nget .. to \\X\n", "line 3: '..' is not an item"},
      {"open disks\npanel this current NOPE\n",
       "line 2: 'NOPE' is not an item of that panel (it has no items yet: run `list` first)"},
      {"use 3\n", "line 1: instance 3 is not open"},
  };
  for (const auto& c : cases) {
    auto out = Run(c.scenario);
    EXPECT_EQ(out.result.exitCode, kExitFailed) << c.scenario;
    EXPECT_NE(out.result.message.find(c.message), std::string::npos) << c.scenario << " gave: " << out.result.message;
    // Whatever was open is still closed.
    if (!out.Named("OpenPlugin").empty() && out.Field("OpenPlugin", "result") == "1") {
      EXPECT_EQ(out.Named("ClosePlugin").size(), 1u) << c.scenario;
    }
  }
}

// A rule break gives kExitProblems, apart from kExitFailed; an expect on the "problem" event
// accepts it and the run passes.
TEST_F(FarhostHost, RuleBreakingOfThePluginFailsTheRunUnlessExpected) {
  auto unrestored = Run("open disks\nkey F6\n");
  EXPECT_EQ(unrestored.result.exitCode, kExitProblems);
  EXPECT_NE(
      unrestored.result.message.find("line 2: the plug-in broke the host's rules: screens saved and not restored: 1"),
      std::string::npos)
      << unrestored.result.message;

  auto expected = Run("open disks\nkey F6\nexpect problem text~screens\n");
  EXPECT_EQ(expected.result.exitCode, kExitPassed) << expected.result.message;

  auto wrongNumber = Run("open disks\nkey F5\n");
  EXPECT_EQ(wrongNumber.result.exitCode, kExitProblems);
  EXPECT_NE(wrongNumber.result.message.find("Message with another module's number"), std::string::npos);
}

// After F7, the host rereads this panel and redraws both. The counts of Control, GetOpenPluginInfo
// and GetFindData events pin down how many rereads each key causes.
TEST_F(FarhostHost, ControlRereadsPanelsAsTheHostDoes) {
  auto out =
      Run("open disks\n"
          "panelinfo\n"
          "list\n"
          "panel this select FILE.TXT\n"
          "key F7\n"
          "panel other info\n"
          "key F7\n"
          "key Shift+F3\n"
          "key Ctrl+Z\n");
  ASSERT_EQ(out.result.exitCode, kExitPassed) << out.result.message;
  // (Control 0 is the fake's call during OpenPlugin.) F7 with a file panel
  // beside: this panel is read again and both are redrawn.
  auto controls = out.Named("Control");
  ASSERT_EQ(controls.size(), 11u);
  EXPECT_EQ(out.Field("Control", "CommandName", 1), "FCTL_UPDATEPANEL");
  EXPECT_EQ(out.Field("Control", "Param", 1), "1");
  // The reread's calls carry in=Control, being made from inside the plug-in's Control call.
  EXPECT_EQ(out.Field("GetFindData", "in", 1), "Control");
  EXPECT_EQ(out.Field("GetOpenPluginInfo", "in", 1), "Control");
  EXPECT_EQ(out.Field("Control", "Panel", 2), "file");
  // With an information panel beside, it shows this panel's open-panel info.
  EXPECT_EQ(out.Field("Control", "Panel", 6), "info");
  EXPECT_EQ(out.Named("GetOpenPluginInfo").size(), 7u);
  EXPECT_EQ(out.Named("GetFindData").size(), 3u);
  EXPECT_EQ(out.Field("Control", "PanelInfo.PanelType", 9), "3");
  // With an information panel beside, Control returns no items for it.
  EXPECT_EQ(out.Field("Control", "PanelInfo.PanelItems", 9), "null");
  // The selection survives the updates with a non-null parameter.
  EXPECT_EQ(out.Field("Control", "PanelInfo.PanelItems.2.Flags", 10), std::to_string(PPIF_SELECTED | 1));
  EXPECT_EQ(out.Field("Message", "Lines.1"), "selected 1");
}

// F4 makes the fake ask to be closed; the host closes after ProcessKey returns, so the later
// "list" finds no open instance.
TEST_F(FarhostHost, AClosePluginRequestClosesAfterTheCall) {
  auto out = Run("open disks\nkey F4\nexpect ProcessKey\nexpect ClosePlugin hPlugin=1\nlist\n");
  EXPECT_EQ(out.result.exitCode, kExitFailed);
  EXPECT_NE(out.result.message.find("line 5: 'list' needs an open instance"), std::string::npos);
}

// put hands over the files of a folder while the working directory is that folder ("cwd SRC"), and
// the directory is restored afterwards. "move opmode=silent" reaches the plug-in as "move 1 opmode
// 1".
TEST_F(FarhostHost, PutFilesHandsOverRealFilesFromTheirFolder) {
  std::string before = sys::GetCurrentDirectory();
  auto out =
      Run("file mkdir ${WORK}\\SRC\n"
          "file write ${WORK}\\SRC\\b.txt 12345\n"
          "file write ${WORK}\\SRC\\A.TXT 1\n"
          "file mkdir ${WORK}\\SRC\\DIR\n"
          "open disks\n"
          "put ${WORK}\\SRC move opmode=silent\n"
          "put ${WORK}\\SRC B.TXT\n"
          "put ${WORK}\\SRC NOPE\n");
  // The process working directory must be the same after the run as before it.
  EXPECT_EQ(sys::GetCurrentDirectory(), before);
  EXPECT_NE(out.result.message.find("line 8: 'NOPE' is not in"), std::string::npos) << out.result.message;
  EXPECT_EQ(out.Field("Message", "Lines", 0), R"(["cwd SRC","move 1 opmode 1","DIR 0","A.TXT 1","b.txt 5"])");
  EXPECT_EQ(out.Field("PutFiles", "PanelItem.1.FileAttributes", 0), "32");
  EXPECT_EQ(out.Field("PutFiles", "CurrentDirectory", 0), Work() + "\\SRC");
  // "B.TXT" selects the file written as b.txt, so put matches names without regard to case.
  EXPECT_EQ(out.Field("Message", "Lines", 1), R"(["cwd SRC","move 0 opmode 0","b.txt 5"])");
}

// "bytes=6" limits the buffer handed to OpenFilePlugin to six bytes, seen as DataSize 6. B.BIN is
// not taken, so the second OpenFilePlugin returns -1.
TEST_F(FarhostHost, GetFilesAndOpenFileUseTheHostsBuffers) {
  auto out =
      Run("file write ${WORK}\\A.FAK FAKE12345\n"
          "file write ${WORK}\\B.BIN NOTFAKE\n"
          "openfile ${WORK}\\A.FAK bytes=6\n"
          "list\n"
          "get SUB ДОК to ${WORK}\\OUT\n"
          "openfile ${WORK}\\B.BIN\n");
  ASSERT_EQ(out.result.exitCode, kExitPassed) << out.result.message;
  EXPECT_EQ(out.Field("OpenFilePlugin", "DataSize"), "6");
  EXPECT_EQ(out.Field("OpenFilePlugin", "result"), "1");
  EXPECT_EQ(out.Field("Message", "Lines.0", 0), "file " + Work() + "\\A.FAK");
  EXPECT_EQ(out.Field("Message", "Lines.1", 0), "sum 378");
  EXPECT_EQ(out.Field("Message", "Lines", 1), R"(["SUB","ДОК"])");
  // DestPathAfter shows the destination as the plug-in left it, a GOT folder below OUT.
  EXPECT_EQ(out.Field("GetFiles", "DestPathAfter"), Work() + "\\OUT\\GOT");
  EXPECT_EQ(out.Field("GetFiles", "PanelItem.1.Description"), "ДОК");
  EXPECT_EQ(out.Field("OpenFilePlugin", "result", 1), "-1");
}

// Registry paths are taken under the root key Software\Far\Plugins. "registry clear" removes
// earlier values, so the last line fails on a value set before it.
TEST_F(FarhostHost, RegistryAndFileCommandsWorkUnderTheRootKey) {
  auto out =
      Run("registry set MURVEK\\TapesDirectory 'C:\\Тапы'\n"
          "registry expect MURVEK\\TapesDirectory 'C:\\Тапы'\n"
          "registry set-dword MURVEK\\N 0xFFFFFFFF\n"
          "registry expect MURVEK\\N 4294967295\n"
          "registry delete MURVEK\\N\n"
          "registry expect-missing MURVEK\\N\n"
          "registry clear\n"
          "registry expect-missing MURVEK\\TapesDirectory\n"
          "file write ${WORK}\\R.TXT $'GET A\\r\\n'\n"
          "file expect ${WORK}\\R.TXT $'GET A\\r\\n'\n"
          "file expect-contains ${WORK}\\R.TXT 'T A'\n"
          "file delete ${WORK}\\R.TXT\n"
          "file expect-missing ${WORK}\\R.TXT\n"
          "registry expect MURVEK\\TapesDirectory X\n");
  EXPECT_EQ(out.result.exitCode, kExitFailed);
  EXPECT_EQ(out.result.message, "line 14: registry MURVEK\\TapesDirectory: no such value");
  // Values are kept in the plug-in's code page.
  auto key = sys::RegistryKey::Create("Software\\Far\\Plugins\\MURVEK");
  ASSERT_TRUE(key);
  key->SetString("X", "\x92");  // 'Т' in CP866
  auto check = Run("registry expect MURVEK\\X Т\nregistry expect MURVEK\\X t\n");
  EXPECT_EQ(check.result.message, "line 2: registry MURVEK\\X: is \"Т\", expected \"t\"");
  // ... and so are key and value names: one encoding in the whole file.
  auto named = Run("registry set MURVEK\\Ключ\\Имя Т\nregistry expect MURVEK\\Ключ\\Имя Т\n");
  ASSERT_EQ(named.result.exitCode, kExitPassed) << named.result.message;
  auto oemKey = sys::RegistryKey::Open("Software\\Far\\Plugins\\MURVEK\\\x8A\xAB\xEE\xE7");  // Ключ
  ASSERT_TRUE(oemKey);
  auto value = oemKey->QueryValue("\x88\xAC\xEF");  // Имя
  ASSERT_TRUE(value);
  // The stored string value carries its terminating zero byte.
  EXPECT_EQ(value->data, std::string("\x92\0", 2));
}

TEST_F(FarhostHost, TheTranscriptFileHoldsEveryEventAsOneLine) {
  std::string file = (work_ / "t.jsonl").string();
  std::vector<json::Value> events;
  {
    auto commands = ParseScenario("open disks\nlist\nkey Shift+F3\n", {}, nullptr);
    Transcript transcript;
    ASSERT_TRUE(transcript.OpenFile(file));
    ScriptedUI ui;
    HostConfig config;
    config.modulePath = FAKE_PLUGIN;
    Host host(config, transcript, ui);
    host.SetOtherPanelFile(Work());
    Runner runner(host, ui, transcript);
    EXPECT_EQ(runner.Run(*commands).exitCode, kExitPassed);
    events = transcript.Events();
  }
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::size_t n = 0;
  while (std::getline(in, line)) {
    auto parsed = json::Parse(line);
    ASSERT_TRUE(parsed) << line;
    ASSERT_LT(n, events.size());
    EXPECT_EQ(*parsed, events[n]);
    // seq numbers the lines from 1 in file order.
    EXPECT_EQ(json::Serialize(*parsed->Find("seq")), std::to_string(n + 1));
    ++n;
  }
  EXPECT_EQ(n, events.size());
}

TEST_F(FarhostHost, UnloadClosesAndALaterCallLoadsAgain) {
  // Unload closes both instances and unloads the module; the next open loads it again, giving two
  // SetStartupInfo and, after the last unload, three ClosePlugin.
  auto out = Run("open disks\nopen disks\nuse 1\nunload\nopen disks\nexpect OpenPlugin result=1\nunload\n");
  ASSERT_EQ(out.result.exitCode, kExitPassed) << out.result.message;
  EXPECT_EQ(out.Named("SetStartupInfo").size(), 2u);
  EXPECT_EQ(out.Named("ClosePlugin").size(), 3u);
  EXPECT_EQ(out.Named("unload").size(), 2u);
}

// kill ends the host without closing instances or unloading; any later call fails on the line that
// makes it.
TEST_F(FarhostHost, AKilledHostClosesNothingAndTakesNoMoreCalls) {
  auto out = Run("open disks\nopen disks\nkill\nexpect kill\nexpect no ClosePlugin\n");
  ASSERT_EQ(out.result.exitCode, kExitPassed) << out.result.message;
  EXPECT_EQ(out.Named("ClosePlugin").size(), 0u);
  EXPECT_EQ(out.Named("unload").size(), 0u);
  EXPECT_EQ(out.events.back().Find("event")->AsString(), "kill");

  for (const char* after : {"open disks\n", "unload\n", "load\n"}) {
    auto late = Run(std::string("open disks\nkill\n") + after);
    EXPECT_EQ(late.result.exitCode, kExitFailed) << after;
    EXPECT_EQ(late.result.message, "line 3: no call after kill: the host is gone") << after;
    EXPECT_EQ(late.Named("ClosePlugin").size(), 0u) << after;
  }
}

}  // namespace
