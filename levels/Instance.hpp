// The plug-in instance: one per panel, the host's handle for it. It holds
// the current level and turns every directory name the host hands over into
// a level and a path inside a tape. Declared beside the levels because each
// level keeps a reference to its instance and reads its path; its functions
// are the plug-in's (plugin/PluginU.cpp), which levels never call.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/FARIntf.hpp"
#include "levels/LevelU.hpp"

class TPlugin {
 public:
  // Opened on a catalogue file, or from a menu when fileName is null.
  explicit TPlugin(const char* fileName);
  ~TPlugin();
  TPlugin(const TPlugin&) = delete;
  TPlugin& operator=(const TPlugin&) = delete;

  void SetCurrentLevel(TLevel* level);
  bool SetDirectory(std::string_view dir, int opMode);
  bool ProcessEvent(int event, void* param);
  bool GetVirtualFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, const std::string& path);
  static void GetPluginInfo(PluginInfo& info);

  std::unique_ptr<TTopLevel> RootLevel;  // only when opened from a menu
  TLevel* CurrentLevel = nullptr;
  int OpMode = 0;    // of the last directory change; 0: the user's own
  std::string Path;  // from the top, upper-case, no leading backslash

 private:
  std::unique_ptr<TLevel> fileLevel_;  // the tape level of the opened file
};
