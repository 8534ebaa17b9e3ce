#include "levels/RootLevelU.hpp"

#include "host/FARLang.hpp"
#include "lang/Msg.hpp"

namespace {

// Host storage that must outlive GetOpenPluginInfo.
char panelTitle[256];
char emptyText[1] = "";
KeyBarTitles keyBar;

void FillKeyBar() {
  keyBar = KeyBarTitles{};
  // Blank the host's titles of keys that do nothing here (F3 is keys[2]).
  for (int key : {3, 4, 5, 6, 7, 8}) keyBar.Titles[key - 1] = emptyText;
  for (int key : {3, 4, 5, 6}) keyBar.AltTitles[key - 1] = emptyText;
  for (int key : {1, 2, 4, 5, 6, 7, 8}) keyBar.ShiftTitles[key - 1] = emptyText;
  keyBar.ShiftTitles[2] = const_cast<char*>(GetMsg(msg::KeyViewLogs));
}

}  // namespace

void TRootLevel::GetOpenPluginInfo(OpenPluginInfo& info) {
  info = OpenPluginInfo{};
  info.StructSize = sizeof(OpenPluginInfo);
  info.Flags = OPIF_USEFILTER | OPIF_USESORTGROUPS | OPIF_USEHIGHLIGHTING | OPIF_ADDDOTS | OPIF_FINDFOLDERS |
               OPIF_COMPAREFATTIME;
  info.CurDir = Plugin.Path.c_str();
  info.Format = emptyText;
  CopyToField(panelTitle, std::string(" ") + GetMsg(msg::PluginsMenuLine) + " ");
  info.PanelTitle = panelTitle;
  FillKeyBar();
  info.KeyBar = &keyBar;
}

bool TRootLevel::GetFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, int) {
  *pPanelItem = nullptr;
  *pItemsNumber = 0;
  return true;
}

std::unique_ptr<TLevel>* TRootLevel::FindTape(const std::string&) {
  return nullptr;
}
