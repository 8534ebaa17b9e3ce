#include "levels/RequestRun.hpp"

#include "common/CommandTool.hpp"
#include "common/Common.hpp"
#include "config/ConfigU.hpp"
#include "host/FARLang.hpp"
#include "lang/Msg.hpp"
#include "levels/Instance.hpp"
#include "platform/System.hpp"

namespace {

// The request file goes whatever the outcome, also when a failure passes.
class RequestFile {
 public:
  explicit RequestFile(const std::string& path) : path_(path) {}
  ~RequestFile() { sys::DeleteFile(path_); }
  RequestFile(const RequestFile&) = delete;
  RequestFile& operator=(const RequestFile&) = delete;

 private:
  std::string path_;
};

// One run of the tool with the host's screen saved around it; what the tool
// left is looked at and the panels are brought up to date before the
// outcome is shown.
int RunOnce(TInstance* plugin, const std::string& requestPath, const std::function<void()>& afterRun) {
  SavedScreen screen;
  // The tool opens the request itself: it gets the name the system's own
  // calls take (on Windows the path as it is).
  const std::string toolPath = sys::NativePathName(requestPath).value_or(requestPath);
  const int exitCode = RunCommandTool(Settings.AVComStr, "@" + toolPath);
  if (StartupInfo.Control != nullptr) StartupInfo.Control(plugin->PanelHandle(), FCTL_SETUSERSCREEN, nullptr);
  screen.Restore();
  if (afterRun) afterRun();
  RefreshBothPanels(plugin->PanelHandle());
  return exitCode;
}

}  // namespace

ToolOutcome JudgeExitCode(int exitCode) {
  const int low = exitCode & 0xFF;
  // Only 0 itself is success: a larger code whose low byte is 0 (a Windows
  // status code, 256) says the tool did not do its work.
  if (low == 0) return exitCode == 0 ? ToolOutcome::Done : ToolOutcome::NotRun;
  return low < 128 ? ToolOutcome::ToolError : ToolOutcome::NotRun;
}

int ExitCodeMessage(int exitCode) {
  const int low = exitCode & 0xFF;
  return low <= msg::kLastOwnExitCode ? msg::ExitCodeFirst + low - 1 : msg::ExitCodeLast;
}

bool RunRequest(TInstance* plugin, const std::string& requestPath, const std::function<void()>& afterRun) {
  RequestFile request(requestPath);
  for (;;) {
    const int exitCode = RunOnce(plugin, requestPath, afterRun);
    switch (JudgeExitCode(exitCode)) {
      case ToolOutcome::Done:
        FarMessage(0, "AVOK", {int{msg::AVOkTitle}, int{msg::AVOkLine}, int{msg::Ok}}, 1);
        return true;
      case ToolOutcome::ToolError: {
        const int button = FarMessage(FMSG_WARNING, "AVError",
                                      {int{msg::AVErrorTitle}, int{msg::AVErrorLine}, ExitCodeMessage(exitCode),
                                       int{msg::Retry}, int{msg::Cancel}},
                                      2);
        if (button == 0) continue;
        return false;
      }
      case ToolOutcome::NotRun: {
        const int button = FarMessage(FMSG_WARNING, "StartAVProblem",
                                      {int{msg::StartAVProblemTitle}, int{msg::StartAVProblemLine}, Settings.AVComStr,
                                       int{msg::Retry}, int{msg::StartAVProblemConfigure}, int{msg::Cancel}},
                                      3);
        if (button == 0) continue;
        if (button == 1) ConfigureItem(1);
        return false;
      }
    }
  }
}
