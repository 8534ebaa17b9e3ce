#include "levels/PendingWork.hpp"

#include "common/Common.hpp"

PluginPanelItem StoredItem(const PluginPanelItem& item) {
  PluginPanelItem stored = item;
  stored.Description = nullptr;
  stored.Owner = nullptr;
  stored.CustomColumnData = nullptr;
  stored.CustomColumnNumber = 0;
  stored.UserData = 0;
  stored.Flags &= CatalogueEntryFlag;
  return stored;
}

std::string RequestNameOf(const PluginPanelItem& item) {
  return ShortNameOf(item.FindData.cFileName, item.FindData.cAlternateFileName);
}

std::string PendingFolder::Path() const {
  if (parent.empty()) return name;
  return parent.back() == '\\' ? parent + name : parent + "\\" + name;
}

void PendingWork::AddGet(const PluginPanelItem& item, const std::string& tapeDir, const std::string& destination) {
  gets_.push_back({StoredItem(item), tapeDir, destination});
}

void PendingWork::AddPut(const PluginPanelItem& item, const std::string& sourceDir, const std::string& tapeDir) {
  puts_.push_back({StoredItem(item), sourceDir, tapeDir});
}

void PendingWork::AddFolder(const std::string& name, const std::string& parent) { folders_.push_back({name, parent}); }

void PendingWork::Clear() {
  gets_.clear();
  puts_.clear();
  folders_.clear();
}
