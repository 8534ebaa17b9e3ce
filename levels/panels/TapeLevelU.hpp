// The tape level: one open catalogue (".TDR") of a tape or a catalogued CD
// in a panel. It is the adapter between the host's records and calls on
// one side and, on the other, the tape's Catalogue (read from its file,
// given back while the tape is not shown and nothing is queued for it, read
// again when the file changed) and its PendingWork, which its WorkJournal
// keeps on disk as it changes; work a host left behind is offered back
// when the level is made.
//
// Its code lives in several files by concern: TapeLevelU.cpp (the
// catalogue file: loading, giving back, reading again), TapeListing.cpp
// (navigation and listing), TapePanelInfo.cpp (panel information, keys),
// TapeLevelPending.cpp (queuing work) and TapeLevelRequest.cpp (placing requests).
// What it asks and shows is in TapeDialogs; whether work can be queued in
// WorkAcceptance; a request is composed by RequestComposer and written by
// RequestFile.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/FARIntf.hpp"
#include "library/catalogue/Catalogue.hpp"
#include "levels/Instance.hpp"
#include "levels/LevelU.hpp"
#include "library/work/PendingWork.hpp"
#include "library/work/WorkJournal.hpp"

class PanelItemArray;
struct RequestFormats;

// One copy out of tapes (F5 in a tape or on hits across tapes): the
// answers that hold for all of it, and the names queued into its
// destination, gathered once and kept up to date.
struct GetsSession {
  std::optional<bool> restoreAll;  // "Restore over all" (true) or "Skip all"
  bool cancelled = false;
  std::optional<std::unordered_set<std::string>> queuedThere;
};

// The buffer of the panel's path handed to the host, its terminator
// included.
inline constexpr std::size_t kCurrentDirBuffer = 256;

class TTapeLevel : public TLevel {
 public:
  // Reads the catalogue; fails with a Failure whose text names the problem.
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
  bool HoldsQueuedWork() const override { return !work_.Empty(); }

  // ---- What the level holds ----
  const std::string& FileName() const { return fileName_; }
  const std::string& TapeName() const { return tapeName_; }
  bool IsCD() const { return isCD_; }
  // The current directory: the path the last successful SetDirectory got.
  const std::string& CurrentDir() const { return currentDir_; }
  // Where the current directory's records are; nothing inside a pending
  // folder.
  std::optional<CatalogueDirectory> Place() const { return inCatalogue_ ? std::optional(place_) : std::nullopt; }
  // The catalogue, read again first when it was given back.
  const Catalogue& LoadedCatalogue();
  // Whether the catalogue is held now.
  bool HoldsCatalogue() const { return catalogue_ != nullptr; }

  // ---- Listing ----
  // Appends the panel item of a catalogue entry.
  void PanelItemFromEntry(const CatalogueEntry& entry, int opMode, PanelItemArray& items);

  // ---- Panel information ----
  // The Ctrl+Z viewer of the current item's description.
  void ShowDescription();

  // ---- Pending work and requests ----
  int PendingCount() const { return work_.Count(); }
  void CancelRequest();
  void ClearPending();
  void RefreshPanels();
  bool PlaceRequest();
  // Work a host left queued for this tape becomes this level's: its
  // entries that pass the checks of queuing and are not queued yet are
  // added, and its journal becomes the level's one (or goes once the work
  // is written in the level's). False when the work stays in its journal.
  bool TakeLeftWork(LeftJournal&& left);
  // Queues gets of catalogue items of one tape folder ("DOCS\"; empty at
  // the root) into a local folder (substituted, ending in "\"); a refusal
  // is shown and nothing is queued. The answers to "already there" hold for
  // the whole of one copy, which may span tapes. True when queued.
  bool QueueGets(std::span<const PluginPanelItem> items, const std::string& tapeDir, const std::string& destination,
                 GetsSession& session);
  // Whether a tool of this tape still runs with a request of its work.
  bool ToolRunsInBackground() const { return !backgroundRequest_.empty(); }

 private:
  // Offers back, in one box, the work hosts left queued for this catalogue.
  void OfferLeftWork();
  // Writes the work to the journal after every change; says once when it
  // cannot, until a write succeeds again. Work holds the catalogue it was
  // queued from.
  void KeepJournal();
  void ShowJournalOutcome(const JournalOutcome& outcome);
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
  // The gets that the user takes where the destination holds an item of
  // their name (a real one or a queued get); nothing when the user cancels.
  std::optional<PendingWork> OverWhatIsThere(const PendingWork& gets, const std::string& destination,
                                             GetsSession& session);
  // The names (as LocalNameKey gives them) of the gets queued into the
  // local folder (ending in "\") by every tape of the instance.
  std::unordered_set<std::string> QueuedNamesIn(const std::string& folder);
  // Whether a request can carry the work added to the queue; else says why.
  bool FitsInRequest(const PendingWork& added);
  // The request lines' patterns of the language file.
  static RequestFormats RequestPatterns();
  // Gives the catalogue back when nothing is queued and the tape is not
  // shown.
  void ReleaseWhenIdle();
  bool IsCurrent() const;

  TInstance& plugin_;
  std::string fileName_;  // the catalogue file's path
  std::string tapeName_;
  bool isCD_ = false;
  std::string currentDir_;
  bool inCatalogue_ = true;  // false inside a pending folder
  CatalogueDirectory place_;
  std::unique_ptr<Catalogue> catalogue_;
  PendingWork work_;
  WorkJournal journal_;  // after work_: it goes first
  bool journalFailing_ = false;
  bool leftWorkOffered_ = false;
  std::string backgroundRequest_;  // the request a tool still runs with
};
