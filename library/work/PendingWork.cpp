/*
 * Stores and compares the entries queued for a tape. Every Add, Append and Clear ends with one
 * Changed call, so a registered listener hears of each change once. The Has methods scan whole
 * vectors, comparing tape-side text exactly and local names through SameLocalName.
 */
#include "library/work/PendingWork.hpp"

#include <cstring>

#include "common/Common.hpp"
#include "host/HostText.hpp"
#include "platform/System.hpp"

// Pointers into host memory and host data are dropped so the stored copy refers to none of them;
// Flags keeps only the catalogue bit.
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

bool SameLocalName(const std::string& a, const std::string& b) {
  if (!sys::FileNamesIgnoreCase()) return a == b;
  // Unequal lengths answer at once, before two upper-cased copies are built.
  return a.size() == b.size() && OemUpperCase(a) == OemUpperCase(b);
}

std::string LocalNameKey(const std::string& name) { return sys::FileNamesIgnoreCase() ? OemUpperCase(name) : name; }

std::string PendingFolder::Path() const {
  if (parent.empty()) return name;
  // Joins with exactly one backslash: "DOCS" or "DOCS\" with "NEW" both give "DOCS\NEW", and an
  // empty parent gives "NEW".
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

void PendingWork::Append(const PendingWork& other) {
  gets_.insert(gets_.end(), other.gets_.begin(), other.gets_.end());
  puts_.insert(puts_.end(), other.puts_.begin(), other.puts_.end());
  folders_.insert(folders_.end(), other.folders_.begin(), other.folders_.end());
  // Gives one notice for the whole append, however many entries it added.
  Changed();
}

namespace {

bool SameFileName(const PluginPanelItem& a, const PluginPanelItem& b) {
  // Compares byte for byte, case included, bounded by the field size so an unterminated name is
  // never overrun.
  return std::strncmp(a.FindData.cFileName, b.FindData.cFileName, sizeof a.FindData.cFileName) == 0;
}

}  // namespace

// The cheap comparisons first: a queue may hold thousands of entries.
bool PendingWork::HasGet(const PluginPanelItem& item, const std::string& tapeDir,
                         const std::string& destination) const {
  for (const PendingGet& get : gets_) {
    if (get.tapeDir == tapeDir && SameFileName(get.item, item) && SameLocalName(get.destination, destination))
      return true;
  }
  return false;
}

bool PendingWork::HasPut(const PluginPanelItem& item, const std::string& sourceDir, const std::string& tapeDir) const {
  const std::string name = FieldText(item.FindData.cFileName);
  for (const PendingPut& put : puts_) {
    // The tape folder is compared exactly and the source folder by length first; only then are
    // names and folders compared the way the file system compares them.
    if (put.tapeDir == tapeDir && put.sourceDir.size() == sourceDir.size() &&
        SameLocalName(FieldText(put.item.FindData.cFileName), name) && SameLocalName(put.sourceDir, sourceDir))
      return true;
  }
  return false;
}

bool PendingWork::HasFolder(const std::string& name, const std::string& parent) const {
  for (const PendingFolder& folder : folders_) {
    if (folder.name == name && folder.parent == parent) return true;
  }
  return false;
}

void PendingWork::Clear() {
  gets_.clear();
  puts_.clear();
  folders_.clear();
  // Notifies even when nothing was queued.
  Changed();
}
