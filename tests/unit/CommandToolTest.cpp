#include <gtest/gtest.h>

#include "common/CommandTool.hpp"
#include "common/Common.hpp"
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

TEST(ExitCodes, TheLowByteCountsAndOnlyZeroIsSuccess) {
  struct Case {
    int exitCode;
    ToolOutcome outcome;
    int message;  // for a tool error
  };
  const Case cases[] = {
      {0, ToolOutcome::Done, 0},          {256, ToolOutcome::NotRun, 0},      {1, ToolOutcome::ToolError, 74},
      {3, ToolOutcome::ToolError, 76},    {120, ToolOutcome::ToolError, 193}, {121, ToolOutcome::ToolError, 193},
      {127, ToolOutcome::ToolError, 193}, {259, ToolOutcome::ToolError, 76},  {128, ToolOutcome::NotRun, 0},
      {255, ToolOutcome::NotRun, 0},      {-1, ToolOutcome::NotRun, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JudgeExitCode(c.exitCode), c.outcome) << c.exitCode;
    if (c.outcome == ToolOutcome::ToolError) {
      EXPECT_EQ(ExitCodeMessage(c.exitCode), c.message) << c.exitCode;
    }
  }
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
    std::string line;  // the message's third item
  };
  const std::string missingTool = folder.Path() + "\\no-such-tool -Y";
  const Case cases[] = {
      {StandIn("--exit=0"), true, 0, "AVOK", MsgText(msg::Ok)},
      {StandIn("--exit=3"), false, 1, "AVError", MsgText(msg::ExitCodeFirst + 2)},
      {StandIn("--exit=121"), false, 1, "AVError", MsgText(msg::ExitCodeLast)},
      {StandIn("--exit=255"), false, 1, "StartAVProblem", StandIn("--exit=255")},
      {missingTool, false, 1, "StartAVProblem", missingTool},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    host.messages.clear();
    host.controls.clear();
    Settings.AVComStr = c.command;
    sys::WriteNewFile(request, "DISMOUNT\r\n");
    EXPECT_EQ(RunRequest(plugin, request), c.result);
    EXPECT_FALSE(sys::FileExists(request));
    EXPECT_EQ(host.screensHeld, 0);
    EXPECT_EQ(Commands(), (std::vector<int>{FCTL_SETUSERSCREEN, FCTL_UPDATEPANEL, FCTL_REDRAWPANEL,
                                            FCTL_UPDATEANOTHERPANEL, FCTL_REDRAWANOTHERPANEL}));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].flags, c.flags);
    EXPECT_EQ(host.messages[0].helpTopic, c.topic);
    ASSERT_GE(host.messages[0].items.size(), 3u);
    EXPECT_EQ(host.messages[0].items[2], c.line);
  }
}

TEST_F(RunRequestTest, RetryRunsTheToolAgainOnTheSameRequest) {
  // The stand-in logs every run into its tapes folder.
  Settings.AVComStr = StandIn("--exit=42 \"--tapes=" + folder.Path() + "\"");
  const std::string log = folder.Path() + "\\AVCOMSTR.LOG";
  host.messageAnswers = {0, 1};
  EXPECT_FALSE(RunRequest(plugin, request));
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
  EXPECT_FALSE(RunRequest(plugin, request));
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(
      host.messages[1].items,
      (std::vector<std::string>{MsgText(msg::StartAVProblemTitle), MsgText(msg::StartAVProblemLine), Settings.AVComStr,
                                MsgText(msg::Retry), MsgText(msg::StartAVProblemConfigure), MsgText(msg::Cancel)}));
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs[0].helpTopic, "ConfigurationRequestLocal");
  EXPECT_FALSE(sys::FileExists(request));
}
