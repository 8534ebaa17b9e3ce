// A host of the unit tests' own: it serves texts, records every service call
// and answers boxes and dialogs with scripted choices.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/FARIntf.hpp"
#include "lang/Msg.hpp"

struct MessageCall {
  unsigned flags = 0;
  std::string helpTopic;
  std::vector<std::string> items;
  int buttons = 0;

  // The lines between the title and the buttons, end to end: a text the
  // plug-in broke over lines to fit the box reads whole.
  std::string Body() const {
    std::string body;
    for (std::size_t i = 1; i + static_cast<std::size_t>(buttons) < items.size(); ++i) body += items[i];
    return body;
  }
};

struct DialogCall {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::string helpTopic;
  std::vector<FarDialogItem> items;  // as the plug-in handed them over
};

struct MenuCall {
  unsigned flags = 0;
  std::string title, bottom, helpTopic;
  std::vector<FarMenuItem> items;
};

struct ControlCall {
  int command = 0;
  void* param = nullptr;
  HANDLE panel = nullptr;  // the handle the call names
};

class FakeHost {
 public:
  // Installs this host as the plug-in's startup record, under a registry key
  // of its own that is removed afterwards.
  FakeHost();
  ~FakeHost();

  // Message texts: MsgText(n) unless set here; the patterns of the request
  // lines and of the limits' rules as the language files have them, since
  // queuing composes the request lines with them.
  std::map<int, std::string> texts;
  // Answers of the boxes to come; an unanswered box gives -1 (Esc).
  std::deque<int> messageAnswers;
  // Runs when a box is shown, before it is answered (the user acting meanwhile).
  std::function<void(const MessageCall&)> onMessage;
  // Dialog answer: may edit the items, gives the closing item's index.
  std::deque<std::function<int(FarDialogItem* items, int count)>> dialogAnswers;
  // Runs at every Control call, after it was recorded.
  std::function<void(const ControlCall&)> onControl;
  // The other panel's type for FCTL_GETANOTHERPANELINFO.
  int otherPanelType = PTYPE_FILEPANEL;
  // This panel's items and current item for FCTL_GETPANELINFO.
  std::vector<PluginPanelItem> panelItems;
  int currentItem = 0;

  std::vector<MessageCall> messages;
  std::vector<DialogCall> dialogs;
  std::vector<ControlCall> controls;
  std::vector<std::string> viewed;
  // Menu answers to come (an item index or -1); an unanswered menu gives -1.
  std::deque<int> menuAnswers;
  std::vector<MenuCall> menus;
  // Screens saved and not yet restored, and how many were saved in all.
  int screensHeld = 0;
  int screensSaved = 0;

  const std::string& RootKey() const { return rootKey_; }
  // The full registry path of the plug-in's own section.
  std::string SectionPath() const { return "\\" + rootKey_ + "\\MURVEK"; }

  PluginStartupInfo info{};

 private:
  std::string rootKey_;
  std::map<int, std::string> served_;
  friend struct FakeHostServices;
};

// The text the fake host serves for a message that was given none: "M<n>".
inline std::string MsgText(int msgId) {
  std::string text(1, 'M');
  return text += std::to_string(msgId);
}
