#include "levels/PanelItemArray.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "levels/LevelU.hpp"

namespace {

// Room for the items, cleared one by one as they are added: a listing is
// written once, item after item, and the host's search asks for one small
// listing after another, which the C library serves fastest through malloc.
PluginPanelItem* UnclearedItems(int capacity) {
  if (capacity <= 0) return nullptr;
  const auto count = static_cast<std::size_t>(capacity);
  if (count > SIZE_MAX / sizeof(PluginPanelItem)) throw std::bad_alloc();
  void* block = std::malloc(count * sizeof(PluginPanelItem));
  if (block == nullptr) throw std::bad_alloc();
  return static_cast<PluginPanelItem*>(block);
}

}  // namespace

PanelItemArray::PanelItemArray(int capacity) : items_(UnclearedItems(capacity)), capacity_(capacity) {}

PanelItemArray::~PanelItemArray() { FreePanelItems(items_, count_); }

PluginPanelItem& PanelItemArray::Add() {
  if (count_ >= capacity_) throw std::logic_error("A panel item array grew past its capacity");
  PluginPanelItem& item = items_[count_++];
  std::memset(&item, 0, sizeof item);
  return item;
}

void PanelItemArray::Release(PluginPanelItem** items, int* count) {
  if (count_ == 0) {
    FreePanelItems(items_, 0);
    *items = nullptr;
  } else {
    *items = items_;
  }
  *count = count_;
  items_ = nullptr;
  count_ = 0;
  capacity_ = 0;
}
