// The top of an instance opened from a menu: every catalogue of
// TapesDirectory as a folder named after its tape. Each tape's item keeps
// the tape level made on the first entry into it, so pending work survives
// moving between tapes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "host/FARIntf.hpp"
#include "levels/LevelU.hpp"
#include "library/Library.hpp"

class Tape;
class TInstance;
class TTapeLevel;
class TFoundLevel;

// One catalogue as the root level lists it.
class TTapeItem {
 public:
  // From the folder search's record of the catalogue file, already changed
  // into the tape's folder record.
  explicit TTapeItem(const FAR_FIND_DATA& findData);

  FAR_FIND_DATA FindData;
  bool IsCD;                          // a writable catalogue: a CD
  std::shared_ptr<Tape> State;        // the tape as data, made on first need
  std::unique_ptr<TLevel> TapeLevel;  // made on first entry
  TTapeLevel* Level = nullptr;        // the same level, when this list made it
};

class TRootLevel : public TTopLevel {
 public:
  // Lists the catalogues of TapesDirectory; when that folder does not
  // exist, first says so and offers the general settings.
  explicit TRootLevel(TInstance& plugin);
  // Lists the catalogues again (see ReadTapes), for the host's re-read
  // key and whenever the list is shown again.
  void ReadTapes();

  void GetOpenPluginInfo(OpenPluginInfo& info) override;
  bool GetFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, int opMode) override;
  bool ProcessKey(int key, unsigned controlState) override;
  bool GetVirtualFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, const std::string& path) override;
  // True when no created tape level refuses; asks them in list order and
  // stops at the first refusal.
  bool CloseQuery() override;
  std::unique_ptr<TLevel>* FindTape(const std::string& tapeName) override;
  Tape* TapeOf(const std::string& tapeName) override;
  std::vector<std::string> TapesWithWork() override;
  bool PlaceRequestOf(const std::string& tapeName) override;
  void HitOpened(const std::string& path, std::size_t hit) override;
  bool BackToHits(const std::string& path) override;
  bool MakeTapeLevel(const std::string& tapeName, int opMode) override;
  bool IsCDTape(const std::string& tapeName);
  // F7: asks for a search, searches the tapes (their catalogues one at a
  // time, or what a tape with queued work holds) and shows the hits.
  void FindInTapes(const std::string& text) override;
  bool Declined() const override { return declined_; }

  TInstance& Plugin;
  using TapeList = std::vector<std::pair<std::string, std::unique_ptr<TTapeItem>>>;
  // Sorted by tape name (upper-case OEM, byte order); one item per name.
  TapeList Tapes;

 private:
  // The tapes of TapesDirectory as they are now, sorted; the catalogues it
  // leaves out are named, each once.
  TapeList FindTapes();
  // The library of the folder the settings name now.
  static Library TheLibrary();
  void ShowAbout();
  void OfferConfiguration();
  bool declined_ = false;
  // Offers back the work hosts left queued for tapes of the list.
  void OfferLeftWork();

  // The level of a listed tape, made (not shown) when it has none; nullptr
  // when no such tape is listed or its catalogue cannot be read (said).
  TTapeLevel* LevelOf(const std::string& tapeName);
  // The state of the item's tape, made when it has none (throws).
  std::shared_ptr<Tape> StateOf(std::size_t at);

  // The names of the tapes selected in the panel; empty when none is.
  std::vector<std::string> SelectedTapes();

  // The position of a listed tape (names compared ignoring case), or
  // SIZE_MAX.
  std::size_t FindTapeIndex(const std::string& tapeName);

  std::size_t lastFound_ = SIZE_MAX;               // the tape FindTape found last
  bool justRead_ = true;                           // the list was read and not yet shown
  std::unique_ptr<TLevel> found_;                  // the hits of the last search
  TFoundLevel* hits_ = nullptr;                    // the same level
  std::string hitPath_;                            // the folder a hit opened last
  std::size_t hitNumber_ = 0;                      // and that hit
  std::unordered_set<std::string> unlistedShown_;  // catalogues named as left out
  std::vector<UnlistedCatalogue> unlisted_;        // left out at the last reading
};
