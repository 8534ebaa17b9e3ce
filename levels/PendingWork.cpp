/*
 * Queues gets, puts and new folders as plain records, and every change calls Changed. StoredItem
 * strips each item's pointers and user data, so a queued record owns nothing and outlives the
 * panel's arrays.
 */
#include "levels/PendingWork.hpp"

#include "common/Common.hpp"

PluginPanelItem StoredItem(const PluginPanelItem& item) {
  PluginPanelItem stored = item;
  stored.Description = nullptr;
  stored.Owner = nullptr;
  stored.CustomColumnData = nullptr;
  stored.CustomColumnNumber = 0;
  stored.UserData = 0;
  // Only the CatalogueEntryFlag bit survives; all other host flags are dropped.
  stored.Flags &= CatalogueEntryFlag;
  return stored;
}

std::string RequestNameOf(const PluginPanelItem& item) {
  return ShortNameOf(item.FindData.cFileName, item.FindData.cAlternateFileName);
}

std::string PendingFolder::Path() const {
  // Parent "DOCS" and name "A" give "DOCS\A". Parent "DOCS\" also gives "DOCS\A", and an empty
  // parent gives "A".
  if (parent.empty()) return name;
  return parent.back() == '\\' ? parent + name : parent + "\\" + name;
}

void PendingWork::AddGet(const PluginPanelItem& item, const std::string& tapeDir, const std::string& destination) {
  gets_.push_back({StoredItem(item), tapeDir, destination});
  Changed();
}

void PendingWork::AddPut(const PluginPanelItem& item, const std::string& sourceDir, const std::string& tapeDir) {
  puts_.push_back({StoredItem(item), sourceDir, tapeDir});
  Changed();
}

void PendingWork::AddFolder(const std::string& name, const std::string& parent) {
  folders_.push_back({name, parent});
  Changed();
}

// The three lists are appended in order, after the existing entries, and Changed fires once.
void PendingWork::Append(const PendingWork& other) {
  gets_.insert(gets_.end(), other.gets_.begin(), other.gets_.end());
  puts_.insert(puts_.end(), other.puts_.begin(), other.puts_.end());
  folders_.insert(folders_.end(), other.folders_.begin(), other.folders_.end());
  Changed();
}

void PendingWork::Clear() {
  gets_.clear();
  puts_.clear();
  folders_.clear();
  Changed();
}
