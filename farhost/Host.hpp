// The host as a plug-in meets it: loads the module, fills the startup record
// and calls SetStartupInfo, calls the exports as the host does, and answers
// the plug-in's service calls (GetMsg from the language file, Message, Dialog
// and Menu through the user interface, Control with two panels, SaveScreen,
// RestoreScreen, Viewer, ...). Every call goes into the transcript.
//
// One module at a time; any number of its instances (panels). The services
// are plain functions, so they reach the host through one current-host
// pointer. Host.cpp holds loading and the export calls, HostServices.cpp
// the services.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "farhost/Records.hpp"
#include "farhost/Transcript.hpp"
#include "farhost/UserInterface.hpp"
#include "host/FARIntf.hpp"
#include "platform/System.hpp"

namespace farhost {

// A request the host cannot carry out (no instance open, unknown item
// name, ...): a fault of the scenario, raised only before any export runs.
struct HostError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct HostConfig {
  std::string modulePath;  // of this machine
  std::string language = "English";
  std::string rootKey = "Software\\Far\\Plugins";
  int moduleNumber = 1;
};

// The seventeen exports; null when the module lacks one.
struct Exports {
  PFN_SetStartupInfo SetStartupInfo = nullptr;
  PFN_OpenPlugin OpenPlugin = nullptr;
  PFN_OpenFilePlugin OpenFilePlugin = nullptr;
  PFN_ClosePlugin ClosePlugin = nullptr;
  PFN_GetPluginInfo GetPluginInfo = nullptr;
  PFN_GetOpenPluginInfo GetOpenPluginInfo = nullptr;
  PFN_SetDirectory SetDirectory = nullptr;
  PFN_GetFindData GetFindData = nullptr;
  PFN_FreeFindData FreeFindData = nullptr;
  PFN_ProcessEvent ProcessEvent = nullptr;
  PFN_ProcessKey ProcessKey = nullptr;
  PFN_Configure Configure = nullptr;
  PFN_PutFiles PutFiles = nullptr;
  PFN_GetFiles GetFiles = nullptr;
  PFN_GetVirtualFindData GetVirtualFindData = nullptr;
  PFN_FreeVirtualFindData FreeVirtualFindData = nullptr;
  PFN_MakeDirectory MakeDirectory = nullptr;
};

// What a panel shows, as the host keeps it.
struct Panel {
  enum class Kind { Plugin, File, Tree, QuickView, Info };
  Kind kind = Kind::File;
  int instance = 0;             // Plugin: the instance shown
  std::string dir;              // File: the folder (host form); Plugin: CurDir of the plug-in
  std::vector<ItemCopy> items;  // with ".." first when the host shows it
  int current = 0;
  json::Value openInfo;  // Plugin: the latest open-panel info, as the transcript shows it
};

class Host {
 public:
  Host(HostConfig config, Transcript& transcript, UserInterface& ui);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Loads the module, its language file, and calls SetStartupInfo.
  void Load();
  // Closes every open instance (ClosePlugin) and unloads the module.
  void Unload();
  // The host is killed: the module stays loaded and nothing of it is
  // called again, no instance is closed; the process ends with it all.
  void Kill();
  bool Loaded() const { return library_.has_value(); }

  // ---- Export calls (each recorded in the transcript) ----
  // The plug-in's menu and configuration lines, as the transcript shows them.
  json::Value GetPluginInfo();
  // The new instance's number (1, 2, ...), or 0 when the plug-in refused.
  int OpenPlugin(int openFrom, int item);
  int OpenFilePlugin(const std::string& path, std::size_t maxBytes);
  int SetDirectory(const std::string& dir, int opMode);
  // Enter on "..", by the host's rule: the panel's CurDir is read first;
  // where it is empty the plug-in is closed (after asking it), else it
  // goes up with SetDirectory("..").
  void UpDir();
  void List(int opMode);
  void GetOpenPluginInfo();
  // The export's result (0 when the module lacks it).
  int ProcessKey(int key, unsigned controlState);
  int GetFiles(const std::vector<std::string>& names, const std::string& dest, bool move, int opMode);
  int PutFiles(const std::string& folder, const std::vector<std::string>& names, bool move, int opMode);
  int MakeDirectory(const std::string& name, int opMode);
  // The virtual entries the plug-in gives for PATH.
  std::vector<ItemCopy> GetVirtualFindData(const std::string& path);
  int ProcessEvent(int event);
  // True when the instance was closed (not kept open by the plug-in).
  bool Close(bool ask);
  int Configure(int item);

  // ---- Host state ----
  // The language of the messages; a loaded module gets its file at once,
  // as when the user switches the host's language.
  void SetLanguage(const std::string& language);
  void Use(int instance);
  int CurrentInstance() const { return current_; }
  void SetOtherPanelFile(const std::string& dir);
  void SetOtherPanelKind(Panel::Kind kind, int instance = 0);
  void SetCurrentItem(bool thisPanel, const std::string& name, int index);
  void SetSelection(bool thisPanel, const std::vector<std::string>& names);

  const std::string& RootKey() const { return config_.rootKey; }

  // The panel of an open instance, or null; the other (passive) panel.
  Panel* InstancePanel(int number);
  Panel& OtherPanel() { return other_; }
  // Reads a file panel's folder (host form, OEM) as the host lists it.
  static void ReadFolder(Panel& panel);

  // The host the service functions reach: the one created or loaded last.
  static Host* Active() { return active_; }

  // Called by the service functions.
  int ServiceMenu(int pluginNumber, int x, int y, int maxHeight, unsigned flags, const char* title, const char* bottom,
                  const char* helpTopic, const int* breakKeys, int* breakCode, const FarMenuItem* items,
                  int itemsNumber);
  int ServiceDialog(int pluginNumber, int x1, int y1, int x2, int y2, const char* helpTopic, FarDialogItem* items,
                    int itemsNumber);
  int ServiceMessage(int pluginNumber, unsigned flags, const char* helpTopic, const char* const* items, int itemsNumber,
                     int buttonsNumber);
  const char* ServiceGetMsg(int pluginNumber, int msgId);
  int ServiceControl(HANDLE plugin, int command, void* param);
  HANDLE ServiceSaveScreen(int x1, int y1, int x2, int y2);
  void ServiceRestoreScreen(HANDLE screen);
  int ServiceGetDirList(const char* dir, PluginPanelItem** items, int* count);
  int ServiceGetPluginDirList(int pluginNumber, HANDLE plugin, const char* dir, PluginPanelItem** items, int* count);
  void ServiceFreeDirList(const PluginPanelItem* items);
  int ServiceViewer(const char* fileName, const char* title, int x1, int y1, int x2, int y2, DWORD flags);
  int ServiceEditor(const char* fileName, const char* title, int x1, int y1, int x2, int y2, DWORD flags, int startLine,
                    int startChar);
  int ServiceCmpName(const char* pattern, const char* name, int skipPath);

 private:
  struct Instance {
    int number = 0;
    HANDLE handle = nullptr;
    bool open = true;
    bool closeRequested = false;  // FCTL_CLOSEPLUGIN: closed when the outer call returns
    DWORD flags = 0;              // of the latest open-panel info
    Panel panel;
  };

  // Runs one export call, marked in the transcript as in progress.
  template <class F>
  auto Call(const char* name, F&& f) {
    CallScope scope(transcript_, name);
    struct Count {
      int& n;
      explicit Count(int& c) : n(c) { ++n; }
      ~Count() { --n; }
    } count(outerCalls_);
    return f();
  }

  Instance& Current(const char* what);
  Instance* ByHandle(HANDLE handle);
  json::Value HandleValue(HANDLE handle);
  void Problem(const std::string& text);
  bool Require(void* exportFn, const char* name, json::Object args);
  int AddInstance(HANDLE handle);
  void FinishOuterCall();

  // Export calls shared by commands and by Control.
  void CallGetOpenPluginInfo(Instance& instance);
  void CallGetFindData(Instance& instance, int opMode, bool keepSelection);
  void SetOtherPanelFolder(const std::string& hostDir);
  void RedrawPanel(Panel& panel, bool update);
  void FillPanelInfo(const Panel& panel, bool active, PanelInfo& info);
  Panel* PanelOf(bool thisPanel);

  void LoadLanguage(json::Object& event);
  // Puts the service functions into a startup record.
  static void FillServices(PluginStartupInfo& info);

  static Host* active_;

  HostConfig config_;
  Transcript& transcript_;
  UserInterface& ui_;
  std::optional<sys::Library> library_;
  Exports exports_;
  PluginStartupInfo startup_{};
  std::vector<std::string> messages_;
  std::vector<std::unique_ptr<Instance>> instances_;
  int current_ = 0;
  Panel other_;
  int outerCalls_ = 0;  // export calls in progress
  int opening_ = 0;     // OpenPlugin or OpenFilePlugin calls in progress
  std::set<int> screens_;
  int nextScreen_ = 1;
  // Storage handed to the plug-in by Control until its next call.
  std::vector<PluginPanelItem> panelRecords_, selectedRecords_;
  std::string commandLine_;
};

}  // namespace farhost
