// The plug-in instance: one per panel, the host's handle for it. It holds
// the current level and turns every directory name the host hands over into
// a level and a path inside a tape.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/FARIntf.hpp"
#include "levels/LevelU.hpp"

class TPlugin;

// The top level of an instance opened from a menu: it lists the tapes and
// keeps, per tape, the level created on the first entry into it.
class TTopLevel : public TLevel {
 public:
  // The slot of a listed tape (names compared ignoring case); nullptr when
  // no such tape is listed.
  virtual std::unique_ptr<TLevel>* FindTape(const std::string& tapeName) = 0;
};

// Where instances get their levels and the catalogue test; tests put their
// own levels here.
struct TLevelMakers {
  std::function<std::unique_ptr<TTopLevel>(TPlugin&)> RootLevel;
  std::function<std::unique_ptr<TLevel>(const std::string& fileName, TPlugin&)> TapeLevel;
  std::function<bool(const std::string& name, const unsigned char* data, int dataSize)> IsCatalogue;
};
extern TLevelMakers LevelMakers;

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
  int Silent = 0;
  std::string Path;  // from the top, upper-case, no leading backslash

 private:
  std::unique_ptr<TLevel> fileLevel_;  // the tape level of the opened file
};
