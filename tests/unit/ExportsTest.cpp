// Loads the built plug-in library as the host does and looks for its
// exports by their undecorated names.
#include <gtest/gtest.h>

#include "platform/System.hpp"

namespace {

std::string ModulePath() {
  std::string path = MURVEK_MODULE;
#ifdef _WIN32
  // The build hands over a Unix path; Wine sees it on drive Z:.
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
#endif
  return path;
}

}  // namespace

TEST(Exports, TheLibraryExportsAllSeventeenEntryPoints) {
  std::string error;
  std::optional<sys::Library> module = sys::Library::Load(ModulePath(), &error);
  ASSERT_TRUE(module) << ModulePath() << ": " << error;
  for (const char* name :
       {"SetStartupInfo", "OpenPlugin", "OpenFilePlugin", "ClosePlugin", "GetPluginInfo", "GetOpenPluginInfo",
        "SetDirectory", "GetFindData", "FreeFindData", "ProcessEvent", "ProcessKey", "Configure", "PutFiles",
        "GetFiles", "GetVirtualFindData", "FreeVirtualFindData", "MakeDirectory"}) {
    EXPECT_NE(module->Symbol(name), nullptr) << name;
  }
  EXPECT_EQ(module->Symbol("SetStartupInfo@4"), nullptr);
}
