// What a level knows of the instance it belongs to: the path the panel
// shows, the level that is current, whether the instance was opened from a
// menu, and the handle the host knows the instance's panel by. The plug-in
// instance (TPlugin, plugin/PluginU.hpp) is one; levels see it only
// through this.
#pragma once

#include <string>

#include "host/FARIntf.hpp"

class TLevel;

class TInstance {
 public:
  // The handle the host was given for this instance, for panel calls.
  virtual HANDLE PanelHandle() = 0;
  // True when the instance shows all tapes (opened from a menu), false
  // when it was opened on one catalogue file.
  virtual bool OpenedFromMenu() const = 0;
  // The gets queued into the local folder path by every tape of the
  // instance, as the host is shown them beside the folder's files.
  virtual bool GetVirtualFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, const std::string& path) = 0;

  // Shows a level that is no tape (the hits of a search) under a path that
  // names no tape; ".." from there goes back to the list of tapes.
  virtual void ShowLevel(TLevel*, const std::string&) {}
  // Enters a tape folder by its whole path ("TAPE\DOCS") as the user would;
  // false when it cannot be entered.
  virtual bool EnterPath(const std::string&) { return false; }
  // The level of a listed tape, made (not shown) when it has none yet;
  // nullptr when no such tape is listed.
  virtual TLevel* TapeLevelOf(const std::string&) { return nullptr; }
  // Shows again the hits that opened the folder shown now, the cursor on
  // the hit; false when the folder was not opened from them.
  virtual bool BackToHits() { return false; }

  TLevel* CurrentLevel = nullptr;
  std::string Path;  // from the top, upper-case, no leading backslash

 protected:
  TInstance() = default;
  ~TInstance() = default;
  TInstance(const TInstance&) = delete;
  TInstance& operator=(const TInstance&) = delete;
};
