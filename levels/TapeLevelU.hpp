// The tape level: one open catalogue (".TDR") of a tape or a catalogued CD
// in a panel. It is the adapter between the host's records and calls on
// one side and, on the other, the tape's Catalogue (read from its file,
// given back while the tape is not shown and nothing is queued for it, read
// again when the file changed) and its PendingWork.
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
#include <vector>

#include "host/FARIntf.hpp"
#include "levels/Catalogue.hpp"
#include "levels/Instance.hpp"
#include "levels/LevelU.hpp"
#include "levels/PendingWork.hpp"

class PanelItemArray;

// File records whose name field matches this are the command tool's logs,
// hidden at the tape root.
inline constexpr char HiddenLogMask[] = "AVD?????LOG";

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
  bool PutFiles(PluginPanelItem* panelItem, int itemsNumber, int move, int opMode) override;
  bool GetFiles(PluginPanelItem* panelItem, int itemsNumber, int move, const std::string& destPath,
                int opMode) override;
  bool GetVirtualFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, const std::string& path) override;
  int MakeDirectory(std::string& name, int opMode) override;
  bool CloseQuery() override;
  // Before the instance shows the tape again: reads the catalogue when it
  // was given back or its file changed. Fails as the first reading does,
  // keeping what the level holds.
  void Enter() override;
  // The instance shows another level now: without queued work the
  // catalogue is given back.
  void Leave() override;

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
  // Queues gets of catalogue items of one tape folder ("DOCS\"; empty at
  // the root) into a local folder (substituted, ending in "\"); a refusal
  // is shown and nothing is queued. True when queued.
  bool QueueGets(std::span<const PluginPanelItem> items, const std::string& tapeDir, const std::string& destination);

 private:
  // Reads the catalogue again when its file changed since; a failure is
  // shown and the catalogue held stays. The current directory is found
  // again in the new one.
  void RereadAfterRequest();
  // Finds the current directory again in a catalogue read anew (the tool
  // adds records, so its place moves); false when it is gone and the
  // level went to the tape's root.
  bool FindCurrentDirectory();
  // Composes the pending work, writes it and hands it on; true when it was
  // handed on.
  bool SubmitRequest();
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
};
