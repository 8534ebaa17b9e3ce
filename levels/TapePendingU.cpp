// Pending work and requests of a tape level (placeholders until the
// pending operations arrive).
#include "levels/TapeLevelU.hpp"

bool TTapeLevel::PutFiles(PluginPanelItem*, int, int, int) {
  return false;
}

bool TTapeLevel::GetFiles(PluginPanelItem*, int, int, const std::string&, int) {
  return false;
}

bool TTapeLevel::GetVirtualFindData(PluginPanelItem**, int*, const std::string&) {
  return true;
}

int TTapeLevel::MakeDirectory(const std::string&, int) {
  return -1;
}

bool TTapeLevel::CloseQuery() {
  return true;
}

int TTapeLevel::PendingCount() const {
  return static_cast<int>(NewFolders.size()) + GetsCount + PutsCount;
}

void TTapeLevel::CancelRequest() {}

void TTapeLevel::ClearPending() {}

void TTapeLevel::RefreshPanels() {}

bool TTapeLevel::PlaceRequest() {
  return false;
}

void TTapeLevel::SubmitRequest() {}

void TTapeLevel::WriteRequestFile(const std::string&) {}
