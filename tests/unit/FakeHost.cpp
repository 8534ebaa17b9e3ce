/*
 * Implements the fake host's services as static functions and points a PluginStartupInfo at them,
 * which KeepStartupInfo hands to the plug-in. The services reach the live FakeHost through a
 * file-level pointer. Each service records its call into the host's vectors, runs the optional
 * hook, then pops the next scripted answer, or returns -1 when none is left. Construction aims
 * that pointer at the newest instance and destruction clears it, so instances must not overlap.
 * Each instance gets its own registry key, which is deleted both when the host is built and when
 * it goes away.
 */
#include "tests/unit/FakeHost.hpp"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "host/FARLang.hpp"
#include "lang/Msg.hpp"
#include "platform/System.hpp"

namespace {
// The host the static services act on. Services may only be called while a FakeHost is alive.
FakeHost* current = nullptr;

// Patterns used in place of MsgText for messages that callers format with %s, so the composed
// request and limit lines read as the language files give them. Texts set on the host still come
// first.
const std::map<int, std::string> kPatterns = {{msg::RequestGetDirectory, "GETDIR <%s> <%s> <%s>"},
                                              {msg::RequestGetFile, "GETFILE <%s> <%s> <%s>"},
                                              {msg::RequestPutDirectory, "PUTDIR <%s> <%s> <%s>"},
                                              {msg::RequestPutFile, "PUTFILE <%s> <%s> <%s>"},
                                              {msg::RequestMakeFolder, "MAKEDIR <%s> <%s>"},
                                              {msg::RequestDismount, "DISMOUNT"},
                                              {msg::AlreadyQueuedMore, "and %s more"},
                                              {msg::NotQueuedLineRule, "at most %s bytes a line"},
                                              {msg::NotQueuedFileRule, "at most %s bytes a request"},
                                              {msg::TooLongRule, "at most %s bytes"},
                                              {msg::TapeRootTitle, "Tape %s"},
                                              {msg::AboutTitle, "Murvek %s"},
                                              {msg::AboutMail, "E-mail: %s"},
                                              {msg::AboutBugs, "Bugs: %s"},
                                              {msg::AboutRequests, "Requests: %s"}};

// Keeps POSIX registry writes in a file of the tests' own.
void UseTestRegistryFile() {
#ifndef _WIN32
  // The initializer runs once per process, before the first registry write. Every later host
  // shares the same file.
  static const bool set = [] {
    // The process id keeps test binaries running at the same time on separate files.
    std::string file = sys::GetTempPath() + "murvek-unit-" + std::to_string(::getpid()) + ".reg";
    // Any backslash in the temporary path becomes '/', so the variable names a POSIX path.
    for (char& c : file) {
      if (c == '\\') c = '/';
    }
    ::setenv("MURVEK_REGISTRY", file.c_str(), 1);
    return true;
  }();
  (void)set;
#endif
}
}  // namespace

// A friend of FakeHost so that GetMsg can store into served_.
struct FakeHostServices {
  static const char* WINAPI GetMsg(int, int msgId) {
    auto text = current->texts.find(msgId);
    auto pattern = kPatterns.find(msgId);
    // Lookup order is host.texts, then kPatterns, then MsgText. For example, an unset id 5 gives
    // "M5".
    std::string value = text != current->texts.end() ? text->second
                        : pattern != kPatterns.end() ? pattern->second
                                                     : MsgText(msgId);
    // The text is stored in served_ under its id, and a pointer into the stored copy is returned,
    // so it outlives this call. Serving the same id again reassigns that string, so an older
    // pointer for that id should not be kept.
    return current->served_.insert_or_assign(msgId, value).first->second.c_str();
  }
  static int WINAPI Message(int, unsigned flags, const char* helpTopic, const char* const* items, int itemsNumber,
                            int buttonsNumber) {
    // A null help topic is recorded as "".
    MessageCall call{flags, helpTopic != nullptr ? helpTopic : "", {}, buttonsNumber};
    for (int i = 0; i < itemsNumber; ++i) call.items.emplace_back(items[i]);
    current->messages.push_back(call);
    // The hook sees the call after it is recorded but before an answer is taken, so it may still
    // push the answer for this very box.
    if (current->onMessage) current->onMessage(call);
    if (current->messageAnswers.empty()) return -1;
    int answer = current->messageAnswers.front();
    current->messageAnswers.pop_front();
    return answer;
  }
  static int WINAPI Dialog(int, int x1, int y1, int x2, int y2, const char* helpTopic, FarDialogItem* items,
                           int count) {
    // The items are copied before the answer callback runs, so the record keeps what the plug-in
    // sent even if the callback edits the array.
    current->dialogs.push_back({x1, y1, x2, y2, helpTopic != nullptr ? helpTopic : "", {items, items + count}});
    if (current->dialogAnswers.empty()) return -1;
    auto answer = current->dialogAnswers.front();
    current->dialogAnswers.pop_front();
    // The callback gets the plug-in's own array, so its edits are what the plug-in reads back.
    return answer(items, count);
  }
  static int WINAPI Control(HANDLE panel, int command, void* param) {
    current->controls.push_back({command, param, panel});
    if (current->onControl) current->onControl(current->controls.back());
    // Both panel-info commands zero the record and report otherPanelType. Only FCTL_GETPANELINFO
    // also describes this panel.
    if (command == FCTL_GETANOTHERPANELINFO || command == FCTL_GETPANELINFO) {
      auto* info = static_cast<PanelInfo*>(param);
      *info = PanelInfo{};
      info->PanelType = current->otherPanelType;
      if (command == FCTL_GETPANELINFO) {
        info->Plugin = 1;
        // The pointer into panelItems is handed over as is, so the vector must not change while
        // the plug-in reads it. An empty vector gives null.
        info->PanelItems = current->panelItems.empty() ? nullptr : current->panelItems.data();
        info->ItemsNumber = static_cast<int>(current->panelItems.size());
        info->CurrentItem = current->currentItem;
      }
    }
    // Every command reports success.
    return 1;
  }
  static int WINAPI Menu(int, int, int, int, unsigned flags, const char* title, const char* bottom,
                         const char* helpTopic, const int*, int* breakCode, const FarMenuItem* items, int count) {
    current->menus.push_back({flags,
                              title != nullptr ? title : "",
                              bottom != nullptr ? bottom : "",
                              helpTopic != nullptr ? helpTopic : "",
                              {items, items + count}});
    // -1 reports that no break key closed the menu.
    if (breakCode != nullptr) *breakCode = -1;
    if (current->menuAnswers.empty()) return -1;
    int answer = current->menuAnswers.front();
    current->menuAnswers.pop_front();
    return answer;
  }
  static HANDLE WINAPI SaveScreen(int, int, int, int) {
    ++current->screensHeld;
    // The handle is the running total of saves, so it starts at 1 and is never null.
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(++current->screensSaved));
  }
  // The handle is ignored; only the count of held screens drops.
  static void WINAPI RestoreScreen(HANDLE) { --current->screensHeld; }
  static int WINAPI Viewer(const char* fileName, const char*, int, int, int, int, DWORD) {
    current->viewed.emplace_back(fileName);
    return 1;
  }
};

FakeHost::FakeHost() {
  // Atomic, so every host in the process gets its own key number.
  static std::atomic<int> serial{0};
  UseTestRegistryFile();
  rootKey_ = "Software\\MurvekUnitTests\\Run" + std::to_string(serial++);
  // Clears anything left under this key by an earlier process that used the same number.
  sys::DeleteRegistryTree("\\" + rootKey_);
  info.StructSize = sizeof(PluginStartupInfo);
  info.ModuleNumber = 7;
  // Points into rootKey_'s buffer, so it is valid only while this instance lives.
  info.RootKey = rootKey_.c_str();
  info.GetMsg = &FakeHostServices::GetMsg;
  info.Message = &FakeHostServices::Message;
  info.Dialog = &FakeHostServices::Dialog;
  info.Control = &FakeHostServices::Control;
  info.Viewer = &FakeHostServices::Viewer;
  info.Menu = &FakeHostServices::Menu;
  info.SaveScreen = &FakeHostServices::SaveScreen;
  info.RestoreScreen = &FakeHostServices::RestoreScreen;
  // Set before the record is handed over, so the services already reach this host when the plug-in
  // receives it.
  current = this;
  KeepStartupInfo(info);
}

FakeHost::~FakeHost() {
  sys::DeleteRegistryTree("\\" + rootKey_);
  // The plug-in is given a zeroed record in place of this host's.
  KeepStartupInfo(PluginStartupInfo{});
  current = nullptr;
}
