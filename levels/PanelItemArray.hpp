// The owner of a panel item array being built for the host.
#pragma once

#include "host/FARIntf.hpp"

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
