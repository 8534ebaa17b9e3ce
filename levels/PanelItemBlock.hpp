// Owners of panel item blocks.
#pragma once

#include <vector>

#include "host/FARIntf.hpp"

// A growable block of panel items kept by a level (the pending work): each
// appended item is a copy made with CopyPanelItem, whose Description the
// block owns and releases.
class PanelItemBlock {
 public:
  PanelItemBlock() = default;
  ~PanelItemBlock();
  PanelItemBlock(const PanelItemBlock&) = delete;
  PanelItemBlock& operator=(const PanelItemBlock&) = delete;

  // Appends a copy of the item (its description duplicated).
  void Append(const PluginPanelItem& item);
  // Releases every item's description and empties the block.
  void Clear();

  int Count() const { return static_cast<int>(items_.size()); }
  PluginPanelItem* Items() { return items_.data(); }
  const PluginPanelItem* Items() const { return items_.data(); }
  PluginPanelItem& operator[](int i) { return items_[static_cast<std::size_t>(i)]; }
  const PluginPanelItem& operator[](int i) const { return items_[static_cast<std::size_t>(i)]; }

 private:
  std::vector<PluginPanelItem> items_;
};

// An item array being built for the host: room for at most `capacity`
// items, of which the added ones are handed over with Release (and freed by
// FreePanelItems) or released with the array.
class PanelItemArray {
 public:
  explicit PanelItemArray(int capacity);
  ~PanelItemArray();
  PanelItemArray(const PanelItemArray&) = delete;
  PanelItemArray& operator=(const PanelItemArray&) = delete;

  // The next zero-filled item; the array must have room for it.
  PluginPanelItem& Add();
  int Count() const { return count_; }
  // Gives the block and its count to the caller (null and 0 when empty).
  void Release(PluginPanelItem** items, int* count);

 private:
  PluginPanelItem* items_ = nullptr;
  int capacity_ = 0;
  int count_ = 0;
};
