// The user interface of interactive farhost: the host's message boxes,
// dialogs, menus, viewer and help drawn on the terminal and answered by the
// person at the keyboard. The panels behind them are drawn by a callback,
// so that a resized terminal is redrawn whole.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "farhost/UserInterface.hpp"
#include "farhost/interactive/HelpFile.hpp"
#include "farhost/interactive/Terminal.hpp"

namespace farhost::tui {

class TerminalUI : public UserInterface {
 public:
  explicit TerminalUI(Terminal& terminal) : terminal_(terminal) {}

  // Draws what lies behind boxes (the panels).
  void SetBackground(std::function<void()> draw) { background_ = std::move(draw); }
  // The plug-in's help file, for F1.
  void SetHelp(std::optional<HelpFile> help) { help_ = std::move(help); }

  UserAnswer ShowMessage(const MessageRequest& request) override;
  UserAnswer RunDialog(DialogRequest& request) override;
  UserAnswer ShowMenu(const MenuRequest& request) override;
  void ShowFile(const std::string& path, const std::string& title) override;
  void ScreenSaved() override;
  void ScreenRestored() override;

  // The help viewer on a topic of the plug-in's help file.
  void ShowHelp(const std::string& topic);
  // A viewer on lines of text (UTF-8).
  void ShowText(const std::string& title, const std::vector<std::string>& lines);
  // A one-line input box; nothing on Esc.
  std::optional<std::string> AskLine(const std::string& title, const std::string& prompt, const std::string& initial,
                                     const std::string& history);
  // Shows a one-line note (progress) over the panels without waiting.
  void ShowNote(const std::string& title, const std::string& text);
  // Suspends/resumes the terminal for the plug-in's own console use.
  Terminal& Term() { return terminal_; }

 private:
  void DrawBackground();
  std::optional<std::string> ChooseHistory(const std::string& name);

  Terminal& terminal_;
  std::function<void()> background_;
  std::optional<HelpFile> help_;
  std::map<std::string, std::vector<std::string>> histories_;
  int savedScreens_ = 0;
};

}  // namespace farhost::tui
