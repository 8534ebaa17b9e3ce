#include "levels/RootLevelU.hpp"

#include <algorithm>

#include "common/Common.hpp"
#include "config/ConfigU.hpp"
#include "host/FARLang.hpp"
#include "lang/Msg.hpp"
#include "levels/Instance.hpp"
#include "levels/PanelItemArray.hpp"
#include "platform/System.hpp"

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

// Catalogue files are found whatever their read-only, hidden, system and
// archive attributes; folders are not.
constexpr DWORD kCatalogueSearchMask = 0x2F;

FAR_FIND_DATA TapeFolderRecord(const sys::FindRecord& found, const std::string& tapeName) {
  FAR_FIND_DATA data{};
  data.dwFileAttributes = found.attributes | sys::kAttrDirectory;
  data.ftCreationTime = found.creationTime;
  data.ftLastAccessTime = found.lastAccessTime;
  data.ftLastWriteTime = found.lastWriteTime;
  data.nFileSizeHigh = static_cast<DWORD>(found.size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(found.size & 0xFFFFFFFFu);
  CopyToField(data.cFileName, tapeName);
  return data;
}

// Entering a tape opens TapesDirectory\<tape name>.TDR. Only a file that
// this path reaches is listed: on POSIX a name may hold a backslash or a
// colon, differ from another only in letter case, or hold letters that
// upper-casing changes, and then the path reaches another file or none.
bool OpensAsTape(const std::string& fileName, const std::string& tapeName) {
  const std::string opened = tapeName + ".TDR";
  if (fileName == opened) return true;
  return sys::GetEntryName(Settings.TapesDirectory + "\\" + opened) == fileName;
}

bool NameBefore(const std::pair<std::string, std::unique_ptr<TTapeItem>>& entry, const std::string& name) {
  return entry.first < name;
}

}  // namespace

TTapeItem::TTapeItem(const FAR_FIND_DATA& findData)
    : FindData(findData), IsCD(IsCDCatalogue(findData.dwFileAttributes)) {}

TRootLevel::TRootLevel(TPlugin& plugin) : Plugin(plugin) {
  for (const sys::FindRecord& found : sys::FindFiles(Settings.TapesDirectory + "\\*.TDR", kCatalogueSearchMask)) {
    if ((found.attributes & sys::kAttrDirectory) != 0) continue;
    const std::string tapeName = TapeNameOf(found.name);
    if (!OpensAsTape(found.name, tapeName)) continue;
    Tapes.emplace_back(tapeName, std::make_unique<TTapeItem>(TapeFolderRecord(found, tapeName)));
  }
  SortTapes();
}

void TRootLevel::SortTapes() {
  // One sort for the whole list; among files of the same tape name the one
  // found last is kept, in the place of the name.
  std::stable_sort(Tapes.begin(), Tapes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < Tapes.size(); ++i) {
    if (kept > 0 && Tapes[kept - 1].first == Tapes[i].first) {
      Tapes[kept - 1].second = std::move(Tapes[i].second);
    } else {
      if (kept != i) Tapes[kept] = std::move(Tapes[i]);
      ++kept;
    }
  }
  Tapes.erase(Tapes.begin() + static_cast<std::ptrdiff_t>(kept), Tapes.end());
}

std::unique_ptr<TLevel>* TRootLevel::FindTape(const std::string& tapeName) {
  const std::string name = OemUpperCase(tapeName);
  // The host's search asks for the same tape folder after folder.
  if (lastFound_ < Tapes.size() && Tapes[lastFound_].first == name) return &Tapes[lastFound_].second->TapeLevel;
  auto at = std::lower_bound(Tapes.begin(), Tapes.end(), name, NameBefore);
  if (at == Tapes.end() || at->first != name) return nullptr;
  lastFound_ = static_cast<std::size_t>(at - Tapes.begin());
  return &at->second->TapeLevel;
}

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
  PanelItemArray items(static_cast<int>(Tapes.size()));
  for (const auto& [name, tape] : Tapes) {
    PluginPanelItem& item = items.Add();
    item.FindData = tape->FindData;
    item.Description = NewPanelText(GetMsg(tape->IsCD ? msg::CDDescription : msg::TapeDescription));
  }
  items.Release(pPanelItem, pItemsNumber);
  return true;
}

bool TRootLevel::ProcessKey(int key, unsigned controlState) {
  if (TLevel::ProcessKey(key, controlState)) return true;
  if (key != VK_F8) return false;
  ShowAbout();
  return true;
}

void TRootLevel::ShowAbout() {
  FarMessage(0, "Author",
             {"Murvek " MURVEK_VERSION ": Arvid tape catalogues", "Copyright (c) 2026 the Murvek developers",
              "https://murvek.example.org", "E-mail: murvek@example.org", "Bugs: bugs@murvek.example.org",
              "Requests and catalogues: tapes@murvek.example.org", int{msg::Ok}},
             1);
}

bool TRootLevel::GetVirtualFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, const std::string& path) {
  *pPanelItem = nullptr;
  *pItemsNumber = 0;
  for (const auto& [name, tape] : Tapes) {
    if (tape->TapeLevel) tape->TapeLevel->GetVirtualFindData(pPanelItem, pItemsNumber, path);
  }
  return true;
}

bool TRootLevel::CloseQuery() {
  for (const auto& [name, tape] : Tapes) {
    if (tape->TapeLevel && !tape->TapeLevel->CloseQuery()) return false;
  }
  return true;
}
