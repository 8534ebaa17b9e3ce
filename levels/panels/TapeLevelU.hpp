// The tape level: one tape or catalogued CD in a panel, a view over its
// Tape (the catalogue, the queued work and its journal, which other panels
// may queue onto too). It is the adapter between the host's records and
// calls and the tape; work a host left behind is offered back when the
// tape is first entered.
//
// Its code lives in several files by concern: TapeLevelU.cpp (entering and
// leaving: the catalogue read again or given back), TapeListing.cpp
// (navigation and listing), TapePanelInfo.cpp (panel information, keys),
// TapeLevelPending.cpp (queuing work) and TapeLevelRequest.cpp (placing
// requests). What it asks and shows is in TapeDialogs and TapeWork.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/FARIntf.hpp"
#include "levels/Instance.hpp"
#include "levels/LevelU.hpp"
#include "library/Tape.hpp"

class PanelItemArray;

// The buffer of the panel's path handed to the host, its terminator
// included.
inline constexpr std::size_t kCurrentDirBuffer = 256;

class TTapeLevel : public TLevel {
 public:
  // Shows the tape from its root.
  TTapeLevel(TInstance& plugin, std::shared_ptr<Tape> tape);
  // Shows a catalogue file of its own (read here; throws the reading's
  // failure).
  TTapeLevel(TInstance& plugin, const std::string& fileName);
  ~TTapeLevel() override;
  TTapeLevel(const TTapeLevel&) = delete;
  TTapeLevel& operator=(const TTapeLevel&) = delete;

  // The host's catalogue test for OpenFilePlugin.
  static bool IsCatalogue(const std::string& name, const unsigned char* data, int dataSize);

  // ---- Level operations ----
  void GetOpenPluginInfo(OpenPluginInfo& info) override;
  bool SetDirectory(const std::string& dir, int opMode) override;
  bool GetFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, int opMode) override;
  bool ProcessKey(int key, unsigned controlState) override;
  const char* HelpTopic() const override { return "Tape"; }
  bool PutFiles(PluginPanelItem* panelItem, int itemsNumber, int move, int opMode) override;
  bool GetFiles(PluginPanelItem* panelItem, int itemsNumber, int move, const std::string& destPath,
                int opMode) override;
  bool GetVirtualFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, const std::string& path) override;
  int MakeDirectory(std::string& name, int opMode) override;
  bool CloseQuery() override;
  // Before the instance shows the tape again: reads the catalogue when it
  // was given back or its file changed. A catalogue given back that cannot
  // be read fails as the first reading does; one still held (for queued
  // work) stays when the file cannot be read again, and the user is told
  // why (not during the host's file search).
  void Enter(int opMode) override;
  // The instance shows another level now: without queued work the
  // catalogue is given back.
  void Leave() override;
  bool HoldsQueuedWork() const override { return !tape_->Work().Empty(); }

  // ---- What the level holds ----
  const std::string& FileName() const { return tape_->FileName(); }
  const std::string& TapeName() const { return tape_->Name(); }
  bool IsCD() const { return tape_->IsCD(); }
  Tape& TheTape() { return *tape_; }
  // The current directory: the path the last successful SetDirectory got.
  const std::string& CurrentDir() const { return currentDir_; }
  // Where the current directory's records are; nothing inside a pending
  // folder.
  std::optional<CatalogueDirectory> Place() const { return inCatalogue_ ? std::optional(place_) : std::nullopt; }
  // The catalogue, read again first when it was given back.
  const Catalogue& LoadedCatalogue();
  // Whether the catalogue is held now.
  bool HoldsCatalogue() const { return tape_->Held() != nullptr; }

  // ---- Listing ----
  // Appends the panel item of a catalogue entry.
  void PanelItemFromEntry(const CatalogueEntry& entry, int opMode, PanelItemArray& items);

  // ---- Panel information ----
  // The Ctrl+Z viewer of the current item's description.
  void ShowDescription();
  // Whether the panel's current item is "..".
  bool OnDots();

  // ---- Pending work and requests ----
  int PendingCount() const { return tape_->Work().Count(); }
  void CancelRequest();
  void ClearPending();
  void RefreshPanels();
  bool PlaceRequest();
  // Whether a tool of this tape still runs with a request of its work.
  bool ToolRunsInBackground() const { return !tape_->BackgroundRequest().empty(); }

 private:
  // Offers back, in one box, the work hosts left queued for this catalogue.
  void OfferLeftWork();
  // Reads the catalogue again when its file changed since; a failure is
  // shown and the catalogue held stays. The current directory is found
  // again in the new one.
  void RereadAfterRequest();
  // Finds the current directory again in a catalogue read anew (the tool
  // adds records, so its place moves); false when it is gone and the
  // level went to the tape's root.
  bool FindCurrentDirectory();
  // FindCurrentDirectory, and a panel standing in a directory that is gone
  // is shown the tape's root.
  void StandInExistingDirectory();
  // Composes the pending work, writes it and hands it on; true when it was
  // handed on.
  bool SubmitRequest();
  // Whether a request can carry the work added to the queue; else says why.
  bool FitsInRequest(const PendingWork& added);
  // Gives the catalogue back when nothing is queued and the tape is not
  // shown.
  void ReleaseWhenIdle();
  bool IsCurrent() const;

  TInstance& plugin_;
  std::shared_ptr<Tape> tape_;
  std::string currentDir_;
  bool inCatalogue_ = true;  // false inside a pending folder
  CatalogueDirectory place_;
  bool leftWorkOffered_ = false;
};
