// The user interface of scripted mode: answers boxes, dialogs and menus from
// the queue of a scenario's `answer` lines. A box with no answer waiting, or
// an answer that does not fit it, is a failure of the scenario: the plug-in
// gets Esc (-1) so that it can return, and the run stops after the call.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "farhost/Scenario.hpp"
#include "farhost/UserInterface.hpp"

namespace farhost {

class ScriptedUI : public UserInterface {
 public:
  void Queue(int line, const AnswerCmd& answer) { answers_.push_back({line, answer}); }
  bool HasAnswers() const { return !answers_.empty(); }
  int FirstAnswerLine() const { return answers_.empty() ? 0 : answers_.front().line; }
  void DropAnswers() { answers_.clear(); }

  // The first failure since the last call of TakeFailure; empty when none.
  std::string TakeFailure();

  UserAnswer ShowMessage(const MessageRequest& request) override;
  UserAnswer RunDialog(DialogRequest& request) override;
  UserAnswer ShowMenu(const MenuRequest& request) override;

  // After this many failures in a row the plug-in is taken to be stuck
  // asking again and again, and the process ends.
  static constexpr int kMaxFailures = 50;
  // Runs just before the process ends that way (to remove the run's files).
  void OnGivingUp(std::function<void()> hook) { givingUp_ = std::move(hook); }

 private:
  struct Queued {
    int line;
    AnswerCmd answer;
  };
  // The answer for a box of the given kind; null with the reason when none fits.
  const Queued* Next(AnswerKind kind, const std::string& what, std::string* why);
  UserAnswer Fail(const std::string& why);

  std::deque<Queued> answers_;
  Queued current_{};
  std::string failure_;
  int failures_ = 0;
  std::function<void()> givingUp_;
};

}  // namespace farhost
