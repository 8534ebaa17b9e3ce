#include "levels/RequestRun.hpp"

#include <cstdio>

#include "common/CommandTool.hpp"
#include "common/Common.hpp"
#include "common/ScreenPath.hpp"
#include "config/ConfigU.hpp"
#include "host/FARLang.hpp"
#include "lang/Msg.hpp"
#include "levels/Instance.hpp"
#include "platform/System.hpp"

namespace {

// Ctrl+C in a Windows console ends a program with this status.
constexpr DWORD kControlCExit = 0xC000013A;

// The request file goes whatever the outcome, also when a failure passes;
// only a tool that still runs keeps it.
class RequestFile {
 public:
  explicit RequestFile(const std::string& path) : path_(path) {}
  ~RequestFile() {
    if (!kept_) sys::DeleteFile(path_);
  }
  RequestFile(const RequestFile&) = delete;
  RequestFile& operator=(const RequestFile&) = delete;
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

// One run of the tool with the host's screen saved around it; what the tool
// left is looked at and the panels are brought up to date before the
// outcome is shown.
ToolEnd RunOnce(TInstance* plugin, const std::string& requestPath, const std::function<void()>& afterRun) {
  SavedScreen screen;
  // The tool opens the request itself: it gets the name the system's own
  // calls take (on Windows the path as it is).
  const std::string toolPath = sys::NativePathName(requestPath).value_or(requestPath);
  const ToolEnd end = RunCommandTool(Settings.AVComStr, RequestArgument(toolPath, sys::GetShortPathName(toolPath)));
  if (StartupInfo.Control != nullptr) StartupInfo.Control(plugin->PanelHandle(), FCTL_SETUSERSCREEN, nullptr);
  screen.Restore();
  if (afterRun) afterRun();
  RefreshBothPanels(plugin->PanelHandle());
  return end;
}

std::string HexCode(DWORD code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

// A run that ended before the tool's own word: the work stays; running the
// tool again is offered.
bool RetryAfterBrokenRun(const std::string& line) {
  return FarMessage(FMSG_WARNING, "AVError",
                    {int{msg::AVErrorTitle}, line, int{msg::AVWorkKept}, int{msg::Retry}, int{msg::Cancel}}, 2) == 0;
}

void ShowStillRunning(const std::string& requestPath) {
  FarMessage(FMSG_WARNING, "AVError",
             {int{msg::AVBackgroundTitle}, int{msg::AVBackgroundLine}, int{msg::AVBackgroundRequest},
              ScreenPath(requestPath), int{msg::AVWorkKept}, int{msg::Ok}},
             1);
}

}  // namespace

ToolOutcome JudgeToolEnd(const ToolEnd& end) {
  switch (end.how) {
    case ToolEnd::How::NotStarted:
      return ToolOutcome::NotRun;
    case ToolEnd::How::Signalled:
      return ToolOutcome::Stopped;
    case ToolEnd::How::InBackground:
      return ToolOutcome::StillRunning;
    case ToolEnd::How::Exited:
      break;
  }
  // The tool's own codes fit in a byte; a larger one is the system's word.
  if (end.code == 0) return ToolOutcome::Done;
  if (end.code == kControlCExit) return ToolOutcome::Stopped;
  if (end.code > 0xFF) return ToolOutcome::Abnormal;
  return end.code < 128 ? ToolOutcome::ToolError : ToolOutcome::NotRun;
}

int ExitCodeMessage(DWORD exitCode) {
  const DWORD low = exitCode & 0xFF;
  return low <= msg::kLastOwnExitCode ? msg::ExitCodeFirst + static_cast<int>(low) - 1 : msg::ExitCodeLast;
}

std::string RequestArgument(const std::string& path, const std::string& shortPath) {
  const bool blank = path.find(' ') != std::string::npos;
  return "@" + (blank && !shortPath.empty() ? shortPath : path);
}

RunEnd RunRequest(TInstance* plugin, const std::string& requestPath, const std::function<void()>& afterRun,
                  const std::function<void()>& done, const std::string& tapeName) {
  RequestFile request(requestPath);
  for (;;) {
    const ToolEnd end = RunOnce(plugin, requestPath, afterRun);
    switch (JudgeToolEnd(end)) {
      case ToolOutcome::Done:
        // The work is cleared before the box: a host that ends while it is
        // up must not offer the work again.
        if (done) done();
        // Requests of several tapes in a row each say whose they were.
        if (tapeName.empty()) {
          FarMessage(0, "AVOK", {int{msg::AVOkTitle}, int{msg::AVOkLine}, int{msg::Ok}}, 1);
        } else {
          FarMessage(0, "AVOK",
                     {int{msg::AVOkTitle}, FormatMsg(msg::TapeRootTitle, {tapeName}), int{msg::AVOkLine}, int{msg::Ok}},
                     1);
        }
        return RunEnd::Done;
      case ToolOutcome::ToolError: {
        const int button = FarMessage(FMSG_WARNING, "AVError",
                                      {int{msg::AVErrorTitle}, int{msg::AVErrorLine}, ExitCodeMessage(end.code),
                                       int{msg::Retry}, int{msg::Cancel}},
                                      2);
        if (button == 0) continue;
        return RunEnd::NotDone;
      }
      case ToolOutcome::NotRun: {
        const int button = FarMessage(FMSG_WARNING, "StartAVProblem",
                                      {int{msg::StartAVProblemTitle}, int{msg::StartAVProblemLine}, Settings.AVComStr,
                                       int{msg::Retry}, int{msg::StartAVProblemConfigure}, int{msg::Cancel}},
                                      3);
        if (button == 0) continue;
        if (button == 1) ConfigureItem(1);
        return RunEnd::NotDone;
      }
      case ToolOutcome::Abnormal:
        if (RetryAfterBrokenRun(FormatMsg(msg::AVAbnormalLine, {HexCode(end.code)}))) continue;
        return RunEnd::NotDone;
      case ToolOutcome::Stopped:
        if (RetryAfterBrokenRun(GetMsg(msg::AVStoppedLine))) continue;
        return RunEnd::NotDone;
      case ToolOutcome::StillRunning:
        // A second run would start another copy on the same request.
        request.Keep();
        ShowStillRunning(requestPath);
        return RunEnd::InBackground;
    }
  }
}
