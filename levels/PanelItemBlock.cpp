/*
 * Owns panel item copies kept by a level in a vector, each with its own Description, which Clear
 * and the destructor free. PanelItemArray builds a zeroed calloc block for the host and hands it
 * over with Release, or frees it on destruction.
 */
#include "levels/PanelItemBlock.hpp"

#include <cstdlib>
#include <stdexcept>

#include "levels/LevelU.hpp"

PanelItemBlock::~PanelItemBlock() {
  Clear();
}

void PanelItemBlock::Append(const PluginPanelItem& item) {
  // The copy's description is freed if push_back throws, since the vector never took ownership of
  // it.
  PluginPanelItem copy;
  CopyPanelItem(item, copy);
  try {
    items_.push_back(copy);
  } catch (...) {
    std::free(copy.Description);
    throw;
  }
}

void PanelItemBlock::Clear() {
  for (PluginPanelItem& item : items_) std::free(item.Description);
  items_.clear();
}

PanelItemArray::PanelItemArray(int capacity) : items_(AllocPanelItems(capacity)), capacity_(capacity) {}

PanelItemArray::~PanelItemArray() {
  FreePanelItems(items_, count_);
}

PluginPanelItem& PanelItemArray::Add() {
  if (count_ >= capacity_) throw std::logic_error("A panel item array grew past its capacity");
  // The item is zero-filled only because AllocPanelItems used calloc.
  return items_[count_++];
}

void PanelItemArray::Release(PluginPanelItem** items, int* count) {
  if (count_ == 0) {
    FreePanelItems(items_, 0);
    *items = nullptr;
  } else {
    *items = items_;
  }
  *count = count_;
  // Resetting the fields stops the destructor from freeing the block now held by the caller.
  items_ = nullptr;
  count_ = 0;
  capacity_ = 0;
}
