// The top of an instance opened from a menu: the tapes of TapesDirectory.
// Listing the catalogues comes with the catalogue reader; until then the
// level shows its panel description and lists nothing.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "plugin/PluginU.hpp"

class TRootLevel : public TTopLevel {
 public:
  explicit TRootLevel(TPlugin& plugin) : Plugin(plugin) {}

  void GetOpenPluginInfo(OpenPluginInfo& info) override;
  bool GetFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, int opMode) override;
  std::unique_ptr<TLevel>* FindTape(const std::string& tapeName) override;

  TPlugin& Plugin;
};
