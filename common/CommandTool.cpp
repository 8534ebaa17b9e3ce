// Running the command tool in the host's console.
#include <cstddef>

#include "common/CommandTool.hpp"
#include "common/Common.hpp"
#include "host/FARLang.hpp"
#include "lang/Msg.hpp"
#include "platform/System.hpp"

namespace {

constexpr std::size_t kTitleBytes = 1024;

// The console title, set for the tool's run and put back afterwards.
class ToolTitle {
 public:
  explicit ToolTitle(const std::string& title) : saved_(sys::GetConsoleTitle(kTitleBytes)) {
    sys::SetConsoleTitle(title);
  }
  ~ToolTitle() { sys::SetConsoleTitle(saved_); }
  ToolTitle(const ToolTitle&) = delete;
  ToolTitle& operator=(const ToolTitle&) = delete;

 private:
  std::string saved_;
};

}  // namespace

SavedScreen::SavedScreen() {
  if (StartupInfo.SaveScreen == nullptr) return;
  screen_ = StartupInfo.SaveScreen(0, 0, -1, -1);
  saved_ = true;
}

SavedScreen::~SavedScreen() { Restore(); }

void SavedScreen::Restore() {
  if (!saved_) return;
  saved_ = false;
  if (StartupInfo.RestoreScreen != nullptr) StartupInfo.RestoreScreen(screen_);
}

void ClearConsole() {
  const std::optional<sys::ConsoleInfo> info = sys::GetConsoleScreenBufferInfo();
  if (!info || info->width <= 0 || info->height <= 0) return;
  sys::SetConsoleCursorPosition(0, 0);
  const DWORD cells = static_cast<DWORD>(info->width) * static_cast<DWORD>(info->height);
  sys::FillConsoleOutputCharacter('\0', cells, 0, 0);
  sys::FillConsoleOutputAttribute(info->attributes, cells, 0, 0);
}

std::string ToolWorkingDirectory(const std::string& commandString) {
  // Only the program's own path counts: options after it may hold
  // backslashes or colons of their own. An unquoted path with blanks is
  // taken as the process start takes it.
  const std::string program = sys::ProgramOfCommandLine(commandString);
  const std::size_t end = program.find_last_of("\\:");
  return end == std::string::npos ? std::string() : program.substr(0, end + 1);
}

namespace {
CommandToolRunner commandRunner = nullptr;
}  // namespace

void UseCommandRunner(CommandToolRunner runner) { commandRunner = runner; }

ToolEnd RunCommandTool(const std::string& commandString, const std::string& argument) {
  if (commandRunner != nullptr) return commandRunner(commandString, argument);
  ToolEnd result;
  SavedScreen screen;
  ClearConsole();
  {
    ToolTitle title(GetMsg(msg::AVConsoleTitle));
    std::optional<sys::Process> tool =
        sys::Process::Start(commandString, ToolWorkingDirectory(commandString), {argument});
    if (tool) {
      result.code = tool->Wait();
      result.how = ToolEnd::How::Exited;
      if (const std::optional<int> signal = tool->Signal()) result = {ToolEnd::How::Signalled, DWORD(*signal)};
    }
  }
  screen.Restore();
  return result;
}
