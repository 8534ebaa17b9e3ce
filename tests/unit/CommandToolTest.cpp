#include <gtest/gtest.h>

#include "common/CommandTool.hpp"
#include "common/Common.hpp"
#include "common/ScreenPath.hpp"
#include "config/ConfigU.hpp"
#include "levels/RequestRun.hpp"
#include "levels/Instance.hpp"
#include "platform/System.hpp"
#include "tests/unit/FakeHost.hpp"
#include "tests/unit/TempFolder.hpp"

namespace {

void Anchor() {}

// The folder of this test program, where avcom-sim is built too.
std::string BuildFolder() {
  const std::string self = sys::ModuleFileNameOf(reinterpret_cast<const void*>(&Anchor));
  return self.substr(0, self.find_last_of('\\'));
}

std::string StandIn(const std::string& options) { return BuildFolder() + "\\avcom-sim " + options; }

// An instance known to the host by a handle of its own, which every panel
// call must name.
class HandleInstance : public TInstance {
 public:
  HANDLE PanelHandle() override { return &handle; }
  bool OpenedFromMenu() const override { return true; }
  bool GetVirtualFindData(PluginPanelItem**, int*, const std::string&) override { return true; }
  int handle = 0;
};

class RunRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings = TSettings{};
    Settings.SituatedLocally = true;
    host.texts = {{msg::AVAbnormalLine, "The Arvid command tool ended abnormally (code %s)."}};
    request = folder.Write("MURVEK.000", "DISMOUNT\r\n");
  }

  // The panel commands sent after the tool's run: the user screen, then
  // both panels updated and redrawn.
  std::vector<int> Commands() {
    std::vector<int> commands;
    for (const ControlCall& call : host.controls) {
      commands.push_back(call.command);
      EXPECT_EQ(call.panel, instance.PanelHandle()) << call.command;
    }
    return commands;
  }

  FakeHost host;
  TempFolder folder;
  std::string request;
  HandleInstance instance;
  TInstance* const plugin = &instance;
};

}  // namespace

// Only an exit code of a byte is the tool's own word; everything else keeps
// the work, and only a tool still running keeps its request file.
TEST(ToolEnds, AreJudgedByHowTheToolEnded) {
  using How = ToolEnd::How;
  struct Case {
    ToolEnd end;
    ToolOutcome outcome;
    int message;  // for a tool error
  };
  const Case cases[] = {
      {{How::Exited, 0}, ToolOutcome::Done, 0},
      {{How::Exited, 1}, ToolOutcome::ToolError, 74},
      {{How::Exited, 3}, ToolOutcome::ToolError, 76},
      {{How::Exited, 120}, ToolOutcome::ToolError, 193},
      {{How::Exited, 121}, ToolOutcome::ToolError, 193},
      {{How::Exited, 127}, ToolOutcome::ToolError, 193},
      {{How::Exited, 128}, ToolOutcome::NotRun, 0},
      {{How::Exited, 255}, ToolOutcome::NotRun, 0},
      {{How::NotStarted, 0}, ToolOutcome::NotRun, 0},
      // A Windows status: its low byte is no code of the tool's.
      {{How::Exited, 256}, ToolOutcome::Abnormal, 0},
      {{How::Exited, 259}, ToolOutcome::Abnormal, 0},
      {{How::Exited, 0xC0000005}, ToolOutcome::Abnormal, 0},
      {{How::Exited, 0xFFFFFFFF}, ToolOutcome::Abnormal, 0},
      // Ctrl+C in a Windows console, and signals on POSIX.
      {{How::Exited, 0xC000013A}, ToolOutcome::Stopped, 0},
      {{How::Signalled, 2}, ToolOutcome::Stopped, 0},
      {{How::Signalled, 15}, ToolOutcome::Stopped, 0},
      {{How::InBackground, 20}, ToolOutcome::StillRunning, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.end.how) << " " << c.end.code);
    EXPECT_EQ(JudgeToolEnd(c.end), c.outcome);
    if (c.outcome == ToolOutcome::ToolError) {
      EXPECT_EQ(ExitCodeMessage(c.end.code), c.message);
    }
  }
}

// The tool reads the rest of its command line as the path, without quotes:
// a path with a blank goes in its short form when it has one.
TEST(RequestArgument, ABlankTakesTheShortForm) {
  const struct {
    const char* path;
    const char* shortPath;
    const char* argument;
  } cases[] = {
      {"C:\\TEMP\\MURVEK.000", "C:\\TEMP\\MURVEK.000", "@C:\\TEMP\\MURVEK.000"},
      {"C:\\TEMP\\MURVEK.000", "", "@C:\\TEMP\\MURVEK.000"},
      {"C:\\Documents and Settings\\Temp\\MURVEK.000", "C:\\DOCUME~1\\Temp\\MURVEK.000",
       "@C:\\DOCUME~1\\Temp\\MURVEK.000"},
      {"C:\\LONGFOLDERNAME\\MURVEK.000", "C:\\LONGFO~1\\MURVEK.000", "@C:\\LONGFOLDERNAME\\MURVEK.000"},
      // No short form (POSIX, or names without one): the path as it is.
      {"/tmp/a b/MURVEK.000", "", "@/tmp/a b/MURVEK.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(RequestArgument(c.path, c.shortPath), c.argument) << c.path;
}

TEST(ToolWorkingDirectory, FolderOfTheProgramOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Arvid\\ARVID20.EXE -Y_AVCOMST.EXE", "C:\\Arvid\\"},
      {"ARVID20.EXE -Y_AVCOMST.EXE", ""},
      {"C:ARVID20.EXE", "C:"},
      {"\"C:\\Program Files\\Arvid\\ARVID20.EXE\" -Y", "C:\\Program Files\\Arvid\\"},
      {"C:\\Arvid\\ARVID20.EXE --tapes=D:\\TAPES\\", "C:\\Arvid\\"},
      {"", ""},
  };
  for (const auto& [command, folder] : cases) EXPECT_EQ(ToolWorkingDirectory(command), folder) << command;
}

TEST_F(RunRequestTest, ReportsTheOutcomeAndAlwaysDeletesTheRequest) {
  struct Case {
    std::string command;
    bool result;
    unsigned flags;
    std::string topic;
    std::string body;  // the lines between the title and the buttons, end to end
  };
  const std::string missingTool = folder.Path() + "\\no-such-tool -Y";
  const std::string kept = MsgText(msg::AVWorkKept);
  const Case cases[] = {
      {StandIn("--exit=0"), true, 0, "AVOK", MsgText(msg::AVOkLine)},
      {StandIn("--exit=3"), false, 1, "AVError", MsgText(msg::AVErrorLine) + MsgText(msg::ExitCodeFirst + 2)},
      {StandIn("--exit=121"), false, 1, "AVError", MsgText(msg::AVErrorLine) + MsgText(msg::ExitCodeLast)},
      {StandIn("--exit=255"), false, 1, "StartAVProblem", MsgText(msg::StartAVProblemLine) + StandIn("--exit=255")},
      {missingTool, false, 1, "StartAVProblem", MsgText(msg::StartAVProblemLine) + missingTool},
#ifdef _WIN32
      // A crash's status, and Ctrl+C in the console.
      {StandIn("--exit=3221225477"), false, 1, "AVError",
       "The Arvid command tool ended abnormally (code 0xC0000005)." + kept},
      {StandIn("--exit=256"), false, 1, "AVError", "The Arvid command tool ended abnormally (code 0x00000100)." + kept},
      {StandIn("--exit=3221225786"), false, 1, "AVError", MsgText(msg::AVStoppedLine) + kept},
#else
      {StandIn("--signal=15"), false, 1, "AVError", MsgText(msg::AVStoppedLine) + kept},
      {StandIn("--signal=2"), false, 1, "AVError", MsgText(msg::AVStoppedLine) + kept},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    host.messages.clear();
    host.controls.clear();
    Settings.AVComStr = c.command;
    sys::WriteNewFile(request, "DISMOUNT\r\n");
    EXPECT_EQ((RunRequest(plugin, request) == RunEnd::Done), c.result);
    EXPECT_FALSE(sys::FileExists(request));
    EXPECT_EQ(host.screensHeld, 0);
    EXPECT_EQ(Commands(), (std::vector<int>{FCTL_SETUSERSCREEN, FCTL_UPDATEPANEL, FCTL_REDRAWPANEL,
                                            FCTL_UPDATEANOTHERPANEL, FCTL_REDRAWANOTHERPANEL}));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].flags, c.flags);
    EXPECT_EQ(host.messages[0].helpTopic, c.topic);
    // The box breaks a long line to the screen's width: where depends on
    // where the test program lies.
    EXPECT_EQ(host.messages[0].Body(), c.body);
  }
}

// A tool the host sent to the background still reads its request: the file
// stays, the user is told where, and no second copy is offered.
TEST_F(RunRequestTest, AToolStillRunningKeepsItsRequestAndRunsOnce) {
  static int runs;
  runs = 0;
  UseCommandRunner([](const std::string&, const std::string&) {
    ++runs;
    return ToolEnd{ToolEnd::How::InBackground, 20};
  });
  host.messageAnswers = {0, 0};
  const bool result = (RunRequest(plugin, request) == RunEnd::Done);
  UseCommandRunner(nullptr);
  EXPECT_FALSE(result);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(sys::FileExists(request));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].flags, 1u);
  EXPECT_EQ(host.messages[0].items,
            (std::vector<std::string>{MsgText(msg::AVBackgroundTitle), MsgText(msg::AVBackgroundLine),
                                      MsgText(msg::AVBackgroundRequest), ScreenPath(request), MsgText(msg::AVWorkKept),
                                      MsgText(msg::Ok)}));
}

TEST_F(RunRequestTest, RetryRunsTheToolAgainOnTheSameRequest) {
  // The stand-in logs every run into its tapes folder.
  Settings.AVComStr = StandIn("--exit=42 \"--tapes=" + folder.Path() + "\"");
  const std::string log = folder.Path() + "\\AVCOMSTR.LOG";
  host.messageAnswers = {0, 1};
  EXPECT_FALSE((RunRequest(plugin, request) == RunEnd::Done));
  const std::string logged = sys::ReadSharedFile(log).value_or("");
  sys::DeleteFile(log);
  EXPECT_EQ(logged, "avcom-sim: exit code 42 forced\r\navcom-sim: exit code 42 forced\r\n");
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[1].items,
            (std::vector<std::string>{MsgText(msg::AVErrorTitle), MsgText(msg::AVErrorLine),
                                      MsgText(msg::ExitCodeFirst + 41), MsgText(msg::Retry), MsgText(msg::Cancel)}));
  EXPECT_EQ(host.screensSaved, 4);  // the run's screen and the tool's, twice
  EXPECT_EQ(host.screensHeld, 0);
  EXPECT_FALSE(sys::FileExists(request));
}

TEST_F(RunRequestTest, ConfigureAfterAStartProblemOpensTheRequestDialog) {
  Settings.AVComStr = folder.Path() + "\\no-such-tool";
  host.messageAnswers = {0, 1};
  EXPECT_FALSE((RunRequest(plugin, request) == RunEnd::Done));
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(
      host.messages[1].items,
      (std::vector<std::string>{MsgText(msg::StartAVProblemTitle), MsgText(msg::StartAVProblemLine), Settings.AVComStr,
                                MsgText(msg::Retry), MsgText(msg::StartAVProblemConfigure), MsgText(msg::Cancel)}));
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs[0].helpTopic, "ConfigurationRequestLocal");
  EXPECT_FALSE(sys::FileExists(request));
}
