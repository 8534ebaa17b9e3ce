// Records converted between far2l's layout and the product's, texts and
// paths included. What far2l reads after a call lives in owners that the
// adapter keeps until far2l is done with it.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "far2l/MBIntf.hpp"
#include "host/FARIntf.hpp"

namespace f2l {

// An item array handed to far2l: the records and one block holding their
// descriptions.
class HostItems {
 public:
  // Converts count product items; names become UTF-8 paths with '/'.
  HostItems(const PluginPanelItem* items, int count);
  HostItems(const HostItems&) = delete;
  HostItems& operator=(const HostItems&) = delete;

  mb::PluginPanelItem* Data() { return items_.get(); }
  int Count() const { return count_; }

 private:
  // Not zero-filled first: every field is written once (the walk of a
  // large tape converts a million of them).
  std::unique_ptr<mb::PluginPanelItem[]> items_;
  int count_ = 0;
  std::string descriptions_;
  // The custom columns' texts in UTF-8 and each item's array of them.
  std::deque<std::string> columnTexts_;
  std::vector<std::unique_ptr<char*[]>> columnArrays_;
};

// One far2l item as a product record; the description is kept in the
// owner given. nullopt (the name) when the name cannot be written in the
// product's code page or does not fit its field.
std::optional<std::string> ToProductItem(const mb::PluginPanelItem& host, PluginPanelItem& product,
                                         std::string& description);

// Items far2l hands over (PutFiles, GetFiles) as product records.
class ProductItems {
 public:
  // badName receives the first name that cannot be converted; the array is
  // then empty.
  ProductItems(const mb::PluginPanelItem* items, int count, std::string& badName);
  ProductItems(const ProductItems&) = delete;
  ProductItems& operator=(const ProductItems&) = delete;

  PluginPanelItem* Data() { return items_.empty() ? nullptr : items_.data(); }
  int Count() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<PluginPanelItem> items_;
  std::vector<std::unique_ptr<std::string>> descriptions_;
};

// The panel information of one instance, as far2l reads it until the next
// call.
class HostPanelInfo {
 public:
  void Fill(const OpenPluginInfo& product, mb::OpenPluginInfo& host);

 private:
  void FillPanelModes(const OpenPluginInfo& product, mb::OpenPluginInfo& host);
  char* KeepText(const char* productText);

  std::string hostFile_, curDir_, format_, panelTitle_;
  std::vector<mb::InfoPanelLine> infoLines_;
  // View modes: the records, the texts they point at, their title arrays.
  std::vector<mb::PanelMode> panelModes_;
  std::vector<std::unique_ptr<std::string>> modeTexts_;
  std::vector<std::vector<char*>> modeTitles_;
  mb::KeyBarTitles keyBar_{};
  std::vector<std::string> keyTexts_;
};

// The command line prefix that opens the list of tapes in far2l.
inline constexpr const char* kCommandPrefix = "murvek";

// The plug-in information (menu strings), kept for the whole run; the
// adapter's own configuration lines (UTF-8) follow the product's.
void FillHostPluginInfo(const PluginInfo& product, mb::PluginInfo& host,
                        const std::vector<std::string>& adapterConfigLines = {});

// far2l's panel information as the product's record, with items and
// texts kept until the next call for the same panel side.
class ProductPanelInfo {
 public:
  void Fill(const mb::PanelInfo& host, PanelInfo& product);

 private:
  std::vector<PluginPanelItem> items_;
  std::vector<PluginPanelItem> selected_;
  std::vector<std::unique_ptr<std::string>> texts_;
};

}  // namespace f2l
