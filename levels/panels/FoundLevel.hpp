// The hits of a search through the tapes as a panel: one item per hit,
// its tape and folder before its description. Enter opens the hit's tape
// at its folder, F5 queues gets on the tapes of the selected hits, F2
// places the requests of every tape with queued work, F6 writes the hits
// as a list into the other panel's folder. ".." goes back to the list of
// tapes.
#pragma once

#include <string>

#include "levels/Instance.hpp"
#include "levels/LevelU.hpp"
#include "library/search/SearchHits.hpp"

// The path the instance shows the hits under: no tape's name holds ':'.
inline constexpr char kFoundPath[] = "FOUND:";

class TFoundLevel : public TLevel {
 public:
  TFoundLevel(TInstance& plugin, TTopLevel& tapes, std::string text, SearchHits hits);

  void GetOpenPluginInfo(OpenPluginInfo& info) override;
  bool GetFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, int opMode) override;
  bool ProcessKey(int key, unsigned controlState) override;
  const char* HelpTopic() const override { return "FoundFiles"; }
  bool GetFiles(PluginPanelItem* panelItem, int itemsNumber, int move, const std::string& destPath,
                int opMode) override;

  const SearchHits& Hits() const { return hits_; }

  // The host's item of a hit; its UserData is the hit's number.
  PluginPanelItem ItemOf(std::size_t hit) const;
  // The tape and folder a hit's item shows before its description.
  std::string PlaceOf(const SearchHit& hit) const;
  // The tape path a hit lies in ("TAPE\DOCS"), as the instance enters it.
  std::string TapePathOf(const SearchHit& hit) const;
  // Shown again: the panel read anew, the cursor on the hit (its number).
  void ShowWithCursorOn(std::size_t hit);

 private:
  // The hit of the panel's current item, or nullptr.
  const SearchHit* CurrentHit();
  void OpenHit(const SearchHit& hit);
  // F2: one request per tape with queued work, in tape-name order.
  void PlaceRequests();
  // F6: the list of hits into the other panel's folder.
  void SaveList();

  TInstance& plugin_;
  TTopLevel& tapes_;
  std::string text_;
  SearchHits hits_;
};
