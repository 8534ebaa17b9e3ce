// What the host shows to its user and the user's answers: message boxes,
// dialogs and menus, in the host's terms but with texts in UTF-8. The
// scripted user interface answers from a scenario.
#pragma once

#include <string>
#include <vector>

#include "farhost/Json.hpp"

namespace farhost {

struct MessageRequest {
  unsigned flags = 0;
  std::string helpTopic;
  std::string title;
  std::vector<std::string> lines;
  std::vector<std::string> buttons;
};

struct DialogItemState {
  int type = 0;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool focus = false;
  int selected = 0;
  std::string history;  // edit fields with a history
  unsigned flags = 0;
  bool defaultButton = false;
  std::string data;
};

struct DialogRequest {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::string helpTopic;
  std::vector<DialogItemState> items;  // the user interface may change data and selected
};

struct MenuItemState {
  std::string text;
  bool selected = false;
  bool checked = false;
  bool separator = false;
};

struct MenuRequest {
  unsigned flags = 0;
  std::string title;
  std::string bottom;
  std::string helpTopic;
  std::vector<MenuItemState> items;
};

// The user's answer: the host's result (a button, item or closing item
// index, -1 for Esc) and a note on how it was given, for the transcript.
struct UserAnswer {
  int result = -1;
  json::Value note;  // null when nobody answered
};

class UserInterface {
 public:
  virtual ~UserInterface() = default;
  virtual UserAnswer ShowMessage(const MessageRequest& request) = 0;
  virtual UserAnswer RunDialog(DialogRequest& request) = 0;
  virtual UserAnswer ShowMenu(const MenuRequest& request) = 0;

  // The host's viewer on an existing file (host form, OEM) with a title
  // (UTF-8, empty for none). Scripted mode only records the call.
  virtual void ShowFile(const std::string& /*path*/, const std::string& /*title*/) {}
  // The plug-in saved or restored the host's whole screen: between the two
  // it uses the console itself (a program it starts writes there).
  virtual void ScreenSaved() {}
  virtual void ScreenRestored() {}
};

}  // namespace farhost
