// The work queued for one tape: copies out of it (gets), copies into it
// (puts) and new folders, each kind one vector of whole entries in the order
// they were queued. Nothing removes a single entry; Clear drops them all.
// Whoever keeps the work elsewhere as well learns of every change.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/FARIntf.hpp"

// Bit 0 of a panel item's Flags: the item was built from a catalogue record.
// Gets take only such items, puts only the others.
inline constexpr DWORD CatalogueEntryFlag = 1;

// The item of a get or a put as a request and the panels need it: the
// host's record without host data. Its Description, Owner, custom columns
// and UserData are empty, and of the flags only the catalogue mark is kept.
PluginPanelItem StoredItem(const PluginPanelItem& item);

// Whether the item was built from a catalogue record: gets take only these,
// puts every other one.
inline bool FromCatalogue(const PluginPanelItem& item) { return (item.Flags & CatalogueEntryFlag) != 0; }

// The name by which requests and menus name an item: its short name when it
// has one.
std::string RequestNameOf(const PluginPanelItem& item);

// Whether two local names or paths name the same thing, as the file system
// compares them: ignoring letter case on Windows, exactly on POSIX.
bool SameLocalName(const std::string& a, const std::string& b);
// A local name or path as a key that is equal for names SameLocalName takes
// for the same.
std::string LocalNameKey(const std::string& name);

struct PendingGet {
  PluginPanelItem item;     // a catalogue item of the tape, stored
  std::string tapeDir;      // the tape folder it lies in, "DOCS\"; empty at the root
  std::string destination;  // the local folder it goes to, ending in "\"
};

struct PendingPut {
  PluginPanelItem item;   // the other panel's item, stored
  std::string sourceDir;  // the local folder it comes from, ending in "\"
  std::string tapeDir;    // the tape folder it goes to, "DOCS"; empty at the root
};

struct PendingFolder {
  std::string name;    // upper-case
  std::string parent;  // the tape folder it is made in, as a put's

  // Its path in the tape: the name under its parent.
  std::string Path() const;
};

class PendingWork {
 public:
  void AddGet(const PluginPanelItem& item, const std::string& tapeDir, const std::string& destination);
  void AddPut(const PluginPanelItem& item, const std::string& sourceDir, const std::string& tapeDir);
  void AddFolder(const std::string& name, const std::string& parent);
  // Adds every entry of the other work after the ones held, kind by kind.
  void Append(const PendingWork& other);

  // Whether the same work is queued already: the same tape item into the
  // same local folder; the same local item from the same folder into the
  // same tape folder; a new folder of the same name in the same place.
  // Local folders and names are compared as the file system compares them.
  bool HasGet(const PluginPanelItem& item, const std::string& tapeDir, const std::string& destination) const;
  bool HasPut(const PluginPanelItem& item, const std::string& sourceDir, const std::string& tapeDir) const;
  bool HasFolder(const std::string& name, const std::string& parent) const;

  const std::vector<PendingGet>& Gets() const { return gets_; }
  const std::vector<PendingPut>& Puts() const { return puts_; }
  const std::vector<PendingFolder>& Folders() const { return folders_; }

  // The number of entries of all kinds.
  int Count() const { return static_cast<int>(gets_.size() + puts_.size() + folders_.size()); }
  bool Empty() const { return Count() == 0; }
  void Clear();

  // Called after every change from now on (one call per Add, Append or
  // Clear).
  void OnChange(std::function<void()> changed) { changed_ = std::move(changed); }

 private:
  void Changed() const {
    if (changed_) changed_();
  }

  std::vector<PendingGet> gets_;
  std::vector<PendingPut> puts_;
  std::vector<PendingFolder> folders_;
  std::function<void()> changed_;
};
