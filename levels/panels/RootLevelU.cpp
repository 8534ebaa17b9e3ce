#include "levels/panels/RootLevelU.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "common/Common.hpp"
#include "common/ScreenPath.hpp"
#include "config/ConfigU.hpp"
#include "host/FARLang.hpp"
#include "lang/Msg.hpp"
#include "levels/DescriptionPanelMode.hpp"
#include "levels/dialogs/FindDialog.hpp"
#include "levels/panels/FoundLevel.hpp"
#include "levels/Instance.hpp"
#include "levels/dialogs/JournalDialogs.hpp"
#include "levels/panels/TapeLevelU.hpp"
#include "levels/PanelItemArray.hpp"
#include "levels/panels/TapeLevelU.hpp"
#include "platform/System.hpp"

namespace {

// Host storage that must outlive GetOpenPluginInfo.
char panelTitle[256];
char emptyText[1] = "";
KeyBarTitles keyBar;

void FillKeyBar() {
  keyBar = KeyBarTitles{};
  // Blank the host's titles of keys that do nothing here (F3 is keys[2]).
  for (int key : {3, 4, 5, 6, 8}) keyBar.Titles[key - 1] = emptyText;
  keyBar.Titles[6] = const_cast<char*>(GetMsg(msg::KeyFind));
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
  const std::string_view name(fileName);
  if (name.size() == tapeName.size() + 4 && name.starts_with(tapeName) && name.ends_with(".TDR")) return true;
  return sys::GetEntryName(Settings.TapesDirectory + "\\" + tapeName + ".TDR") == fileName;
}

// The first eight bytes of a name as a number that orders as the bytes do
// (unsigned, shorter names padded with zero): most comparisons of the sort
// end here.
std::uint64_t OrderKey(const std::string& name) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    key = (key << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  }
  return key;
}

bool NameBefore(const std::pair<std::string, std::unique_ptr<TTapeItem>>& entry, const std::string& name) {
  return entry.first < name;
}

}  // namespace

TTapeItem::TTapeItem(const FAR_FIND_DATA& findData)
    : FindData(findData), IsCD(IsCDCatalogue(findData.dwFileAttributes)) {}

TRootLevel::TRootLevel(TInstance& plugin) : Plugin(plugin) {
  if (!DirectoryExists(Settings.TapesDirectory)) OfferConfiguration();
  Tapes = FindTapes();
  OfferLeftWork();
}

TRootLevel::TapeList TRootLevel::FindTapes() {
  TapeList found;
  const std::vector<sys::FindRecord> foundFiles =
      sys::FindFiles(Settings.TapesDirectory + "\\*.TDR", kCatalogueSearchMask);
  found.reserve(foundFiles.size());
  for (const sys::FindRecord& file : foundFiles) {
    if ((file.attributes & sys::kAttrDirectory) != 0) continue;
    const std::string tapeName = TapeNameOf(file.name);
    if (!OpensAsTape(file.name, tapeName)) continue;
    found.emplace_back(tapeName, std::make_unique<TTapeItem>(TapeFolderRecord(file, tapeName)));
  }
  SortTapes(found);
  return found;
}

void TRootLevel::ReadTapes() {
  TapeList now = FindTapes();
  // A tape entered before keeps its level in its new item; one whose
  // catalogue is gone stays listed while it holds queued work, so that the
  // work can still be reached.
  TapeList kept;
  for (auto& [name, tape] : Tapes) {
    if (!tape->TapeLevel) continue;
    auto at = std::lower_bound(now.begin(), now.end(), name, NameBefore);
    if (at != now.end() && at->first == name) {
      at->second->TapeLevel = std::move(tape->TapeLevel);
    } else if (tape->TapeLevel->HoldsQueuedWork() || tape->TapeLevel.get() == Plugin.CurrentLevel) {
      kept.emplace_back(name, std::move(tape));
    }
  }
  for (auto& entry : kept) {
    now.insert(std::lower_bound(now.begin(), now.end(), entry.first, NameBefore), std::move(entry));
  }
  Tapes = std::move(now);
  lastFound_ = SIZE_MAX;
}

void TRootLevel::OfferLeftWork() {
  auto catalogueOf = [](const std::string& tapeName) { return Settings.TapesDirectory + "\\" + tapeName + ".TDR"; };
  // Only a catalogue that entering its tape opens: its tape's level takes it.
  LeftWork left = TakeLeftJournals([&](const std::string& catalogue) {
    const std::string tapeName = OemUpperCase(TapeNameOf(catalogue));
    return OemUpperCase(catalogue) == OemUpperCase(catalogueOf(tapeName)) && FindTape(tapeName) != nullptr;
  });
  for (const DamagedJournal& damaged : left.damaged) ShowDamagedJournal(damaged);
  for (LeftJournal& journal : left.journals) {
    const std::string tapeName = OemUpperCase(TapeNameOf(journal.content.catalogue));
    const LeftWorkAnswer answer = AskAboutLeftWork(tapeName, journal.content.work.Count());
    if (answer == LeftWorkAnswer::Drop) journal.Remove();
    if (answer != LeftWorkAnswer::Keep) continue;
    std::unique_ptr<TLevel>& level = *FindTape(tapeName);
    if (!level) {
      try {
        auto made = std::make_unique<TTapeLevel>(Plugin, catalogueOf(tapeName));
        made->SetDirectory("", 0);
        level = std::move(made);
      } catch (const std::exception&) {
        // The journal stays for a later offer.
        ReportException();
        continue;
      }
    }
    if (auto* tape = dynamic_cast<TTapeLevel*>(level.get())) tape->TakeLeftWork(std::move(journal));
  }
}

void TRootLevel::OfferConfiguration() {
  // A user who opens the list before setting it up learns why it is empty,
  // and can name the folder at once.
  constexpr int kConfigure = 0;
  const int button =
      FarMessage(FMSG_WARNING, "TapesFolder",
                 {int{msg::PluginsMenuLine}, int{msg::TapesFolderMissingLine}, ScreenPath(Settings.TapesDirectory),
                  int{msg::TapesFolderMissingHint}, int{msg::TapesFolderMissingConfigure}, int{msg::Cancel}},
                 2);
  if (button == kConfigure) ConfigureGeneral();
}

void TRootLevel::SortTapes(TapeList& tapes) {
  // One sort for the whole list; among files of the same tape name the one
  // found last is kept, in the place of the name.
  // Positions are sorted, not the entries: by name, then by the order
  // found, which makes the sort stable.
  struct Position {
    std::uint64_t key;
    std::uint32_t index;
  };
  std::vector<Position> order(tapes.size());
  for (std::size_t i = 0; i < tapes.size(); ++i) order[i] = {OrderKey(tapes[i].first), static_cast<std::uint32_t>(i)};
  std::sort(order.begin(), order.end(), [&tapes](const Position& a, const Position& b) {
    if (a.key != b.key) return a.key < b.key;
    const int names = tapes[a.index].first.compare(tapes[b.index].first);
    return names != 0 ? names < 0 : a.index < b.index;
  });
  std::vector<std::pair<std::string, std::unique_ptr<TTapeItem>>> sorted;
  sorted.reserve(tapes.size());
  for (const Position& at : order) {
    auto& tape = tapes[at.index];
    if (!sorted.empty() && sorted.back().first == tape.first) {
      sorted.back().second = std::move(tape.second);
    } else {
      sorted.push_back(std::move(tape));
    }
  }
  tapes = std::move(sorted);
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
  StartInDescriptionView(info);
  FillKeyBar();
  info.KeyBar = &keyBar;
}

bool TRootLevel::GetFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, int) {
  // Every listing but the one right after opening sees the folder anew:
  // the host asks again on its re-read key and when the list is shown again.
  if (!justRead_) ReadTapes();
  justRead_ = false;
  PanelItemArray items(static_cast<int>(Tapes.size()));
  // Each item gets its own copy of one of two texts, looked up once.
  const std::string tapeText = GetMsg(msg::TapeDescription), cdText = GetMsg(msg::CDDescription);
  for (const auto& [name, tape] : Tapes) {
    PluginPanelItem& item = items.Add();
    item.FindData = tape->FindData;
    item.Description = NewPanelText(tape->IsCD ? cdText : tapeText);
  }
  items.Release(pPanelItem, pItemsNumber);
  return true;
}

bool TRootLevel::ProcessKey(int key, unsigned controlState) {
  if (TLevel::ProcessKey(key, controlState)) return true;
  if (key == VK_F7 && controlState == 0) {
    FindInTapes("");
    return true;
  }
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

std::vector<std::string> TRootLevel::SelectedTapes() {
  std::vector<std::string> names;
  if (StartupInfo.Control == nullptr) return names;
  PanelInfo panel{};
  if (!StartupInfo.Control(Plugin.PanelHandle(), FCTL_GETPANELINFO, &panel) || panel.SelectedItems == nullptr) {
    return names;
  }
  for (int i = 0; i < panel.SelectedItemsNumber; ++i) {
    const PluginPanelItem& item = panel.SelectedItems[i];
    // Without a selection the host hands over the current item, unmarked.
    if ((item.Flags & PPIF_SELECTED) == 0) continue;
    const std::string name = OemUpperCase(FieldText(item.FindData.cFileName));
    if (FindTape(name) != nullptr) names.push_back(name);
  }
  return names;
}

void TRootLevel::FindInTapes(const std::string& text) {
  FindRequest request;
  request.query.text = text;
  const std::vector<std::string> selected = SelectedTapes();
  if (!AskFind(request, !selected.empty())) return;
  std::vector<std::string> names;
  if (request.selectedOnly) {
    names = selected;
  } else {
    for (const auto& [name, tape] : Tapes) names.push_back(name);
  }
  // A tape with queued work is searched in the catalogue its level holds;
  // every other one is read for the search and given back after it.
  const CatalogueSource source = [this](const std::string& name) -> std::shared_ptr<const Catalogue> {
    if (std::unique_ptr<TLevel>* slot = FindTape(name); slot != nullptr && *slot) {
      auto* tape = dynamic_cast<TTapeLevel*>(slot->get());
      if (tape != nullptr && tape->HoldsCatalogue()) {
        return std::shared_ptr<const Catalogue>(std::shared_ptr<void>(), &tape->LoadedCatalogue());
      }
    }
    return Catalogue::Read(Settings.TapesDirectory + "\\" + name + ".TDR");
  };
  SearchProgressBox box;
  SearchHits hits =
      SearchLibrary(names, request.query, source, [&box](const SearchProgress& at) { return box.Update(at); });
  ShowUnreadCatalogues(hits.failures);
  // The last hits shown give way to the new ones.
  if (Plugin.CurrentLevel == found_.get()) Plugin.ShowLevel(this, std::string());
  found_ = std::make_unique<TFoundLevel>(Plugin, *this, request.query.text, std::move(hits));
  Plugin.ShowLevel(found_.get(), kFoundPath);
  RefreshBothPanels(Plugin.PanelHandle());
}
