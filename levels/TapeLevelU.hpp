// The tape level: one open catalogue (".TDR") of a tape or a catalogued CD,
// with the tape's tree, its figures and the work pending for it.
//
// Its code lives in several files by concern: TapeLevelU.cpp (the catalogue
// file: recognition, loading, statistics), TapeListing.cpp (navigation and
// listing), TapePanelInfo.cpp (panel information, keys, the description
// viewer) and TapePendingU.cpp (pending work and requests).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/FARIntf.hpp"
#include "levels/CatalogueIndex.hpp"
#include "levels/LevelU.hpp"
#include "levels/PanelItemBlock.hpp"

class TPlugin;
class PanelItemArray;

// Bit 0 of a panel item's Flags: the item was built from a catalogue record.
inline constexpr DWORD CatalogueEntryFlag = 1;

// File records whose name field matches this are the command tool's logs,
// hidden at the tape root.
inline constexpr char HiddenLogMask[] = "AVD?????LOG";

class TTapeLevel : public TLevel {
 public:
  // Loads the catalogue; fails with a Failure whose text names the problem.
  TTapeLevel(TPlugin& plugin, const std::string& fileName);
  ~TTapeLevel() override;
  TTapeLevel(const TTapeLevel&) = delete;
  TTapeLevel& operator=(const TTapeLevel&) = delete;

  // The host's catalogue test for OpenFilePlugin: a ".TDR" name and data
  // that begins with the header size 116. Reads nothing past dataSize.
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

  // ---- Listing ----
  // Appends the panel item of a 32-byte entry in file-record layout.
  void PanelItemFromRecord(const unsigned char* entry, int opMode, PanelItemArray& items) const;
  // The display name of an entry's 11-byte name field.
  static std::string NameFromRecord(const unsigned char* nameField);
  // Whether an 11-byte name field matches an 11-character mask ('?' any byte).
  static bool MatchesMask(const unsigned char* nameField, const char* mask);

  // ---- Panel information ----
  // The Ctrl+Z viewer of the current item's description.
  void ShowDescription();

  // ---- Pending work and requests ----
  int PendingCount() const;
  void CancelRequest();
  void ClearPending();
  void RefreshPanels();
  bool PlaceRequest();
  // True when the request was handed on.
  bool SubmitRequest();
  // Writes the request under path, or under the next free number when
  // something takes that name meanwhile; answers the path written.
  std::string WriteRequestFile(const std::string& path);

  // ---- Fields ----
  TPlugin& Plugin;
  std::string FileName;  // the catalogue file's path
  bool IsCD = false;
  std::string CurrentDir;
  std::string Catalogue;  // the loaded bytes
  std::int32_t TapeFormat = 0;
  std::int32_t KBPerSecond = 0;
  std::int32_t UsedKB = 0;
  std::uint16_t LengthSeconds = 0;
  std::uint16_t UsedSeconds = 0;
  std::uint32_t DescrBase = 0;
  std::uint16_t FreeSeconds = 0;
  std::int32_t FreeKB = 0;
  std::uint32_t DirTableOffset = 0;
  std::uint16_t DirCount = 0;
  std::int32_t DirFirstFile = 0;
  std::uint16_t DirFileCount = 0;
  std::uint16_t DirIndex = 0;
  PanelItemBlock Gets;
  int GetsCount = 0;
  std::vector<std::string> GetTapeDirs;
  std::vector<std::string> GetDestDirs;
  PanelItemBlock Puts;
  int PutsCount = 0;
  std::vector<std::string> PutSourceDirs;
  std::vector<std::string> PutTapeDirs;
  std::vector<std::string> NewFolders;
  std::vector<std::string> NewFolderParents;
  std::string TapeName;
  // The path of the request file last written; FileName stays the catalogue.
  std::string RequestFileName;

  // Built once at load: directory lookups and listings without walking the
  // whole directory table.
  CatalogueIndex Index;

 private:
  void Load();
};
