// The plug-in instance's behaviour (plugin/PluginU.cpp) and where it gets
// its levels.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "levels/Instance.hpp"
#include "levels/LevelU.hpp"

// Where instances get their levels and the catalogue test; tests put their
// own levels here.
struct TLevelMakers {
  std::function<std::unique_ptr<TTopLevel>(TPlugin&)> RootLevel;
  std::function<std::unique_ptr<TLevel>(const std::string& fileName, TPlugin&)> TapeLevel;
  std::function<bool(const std::string& name, const unsigned char* data, int dataSize)> IsCatalogue;
};
extern TLevelMakers LevelMakers;
