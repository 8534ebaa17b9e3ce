// The plug-in instance: one per panel, the host's handle for it. It holds
// the current level and turns every directory name the host hands over into
// a level and a path inside a tape. Levels see it as their TInstance.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/FARIntf.hpp"
#include "levels/Instance.hpp"
#include "levels/LevelU.hpp"

// The plug-in menu's lines: the list of tapes, and finding in it.
inline constexpr int kMenuTapes = 0;
inline constexpr int kMenuFind = 1;
// The command line's words: the plug-in's prefix and the search.
inline constexpr std::string_view kCommandPrefix = "murvek:";
inline constexpr std::string_view kFindCommand = "find";

// Where instances get their levels and the catalogue test.
struct TLevelMakers {
  std::function<std::unique_ptr<TTopLevel>(TInstance&)> RootLevel;
  std::function<std::unique_ptr<TLevel>(const std::string& fileName, TInstance&)> TapeLevel;
  std::function<bool(const std::string& name, const unsigned char* data, int dataSize)> IsCatalogue;
};

// The makers instances use: the product's, unless a test put its own.
const TLevelMakers& LevelMakers();
// The product's makers: TRootLevel, TTapeLevel and its catalogue test.
TLevelMakers ProductLevelMakers();
// The one test seam of the instance: instances made from now on (and the
// catalogue test) use these makers until the product's are put back.
void UseLevelMakersForTests(TLevelMakers makers);

class TPlugin final : public TInstance {
 public:
  // Opened on a catalogue file, or from a menu when fileName is null.
  explicit TPlugin(const char* fileName);
  ~TPlugin();

  HANDLE PanelHandle() override { return static_cast<HANDLE>(this); }
  bool OpenedFromMenu() const override { return RootLevel != nullptr; }
  // False when the list of tapes was declined: the host is given no panel.
  bool Opened() const { return !RootLevel || !RootLevel->Declined(); }

  void SetCurrentLevel(TLevel* level);
  bool SetDirectory(std::string_view dir, int opMode);
  bool ProcessEvent(int event, void* param);
  bool GetVirtualFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, const std::string& path) override;
  static void GetPluginInfo(PluginInfo& info);
  // "Find in tapes" from the list of tapes (opened from a menu only).
  void Find(const std::string& text);
  // A command typed on the host's command line while the panel is shown
  // ("murvek:find TEXT" or "find TEXT"); false when it is none of ours.
  bool RunCommand(std::string_view command);

  void ShowLevel(TLevel* level, const std::string& path) override;
  bool EnterPath(const std::string& path) override;
  bool BackToHits() override;
  TLevel* TapeLevelOf(const std::string& tapeName) override;

  std::unique_ptr<TTopLevel> RootLevel;  // only when opened from a menu
  int OpMode = 0;                        // of the last directory change; 0: the user's own

 private:
  std::unique_ptr<TLevel> fileLevel_;  // the tape level of the opened file
  // SetDirectory's texts, kept between calls, and whether one is under way.
  std::string pathBuffer_, restBuffer_;
  bool changingDirectory_ = false;
};
