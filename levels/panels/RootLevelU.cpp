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
#include "levels/PanelItemArray.hpp"
#include "levels/panels/TapeLevelU.hpp"
#include "levels/panels/TapeWork.hpp"
#include "library/Tape.hpp"
#include "library/Library.hpp"
#include "platform/System.hpp"

namespace {

// Host storage that must outlive GetOpenPluginInfo.
char panelTitle[256];
char emptyText[1] = "";
KeyBarTitles keyBar;

void FillKeyBar() {
  keyBar = KeyBarTitles{};
  // Blank the host's titles of keys that do nothing here (F3 is keys[2]).
  for (int key : {3, 4, 5, 6}) keyBar.Titles[key - 1] = emptyText;
  keyBar.Titles[6] = const_cast<char*>(GetMsg(msg::KeyFind));
  keyBar.Titles[7] = const_cast<char*>(GetMsg(msg::KeyAbout));
  for (int key : {3, 4, 5, 6}) keyBar.AltTitles[key - 1] = emptyText;
  for (int key : {1, 2, 4, 5, 6, 7, 8}) keyBar.ShiftTitles[key - 1] = emptyText;
  keyBar.ShiftTitles[2] = const_cast<char*>(GetMsg(msg::KeyViewLogs));
}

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

bool NameBefore(const std::pair<std::string, std::unique_ptr<TTapeItem>>& entry, const std::string& name) {
  return entry.first < name;
}

}  // namespace

TTapeItem::TTapeItem(const FAR_FIND_DATA& findData)
    : FindData(findData), IsCD(IsCDCatalogue(findData.dwFileAttributes)) {}

TRootLevel::TRootLevel(TInstance& plugin) : Plugin(plugin) {
  if (!DirectoryExists(Settings.TapesDirectory)) {
    OfferConfiguration();
    // Still unset, the list would only be empty.
    declined_ = !DirectoryExists(Settings.TapesDirectory);
    if (declined_) return;
  }
  Tapes = FindTapes();
  OfferLeftWork();
}

TRootLevel::TapeList TRootLevel::FindTapes() {
  LibraryListing listing = TheLibrary().ReadTapes();
  TapeList found;
  found.reserve(listing.tapes.size());
  for (const ListedTape& tape : listing.tapes) {
    found.emplace_back(tape.name, std::make_unique<TTapeItem>(TapeFolderRecord(tape.file, tape.name)));
  }
  // Each catalogue left out is named once, when the list first meets it.
  std::vector<SearchFailure> news;
  for (const UnlistedCatalogue& unlisted : listing.unlisted) {
    if (unlistedShown_.insert(unlisted.name).second) news.push_back({unlisted.name, unlisted.why});
  }
  ShowCatalogues(msg::PluginsMenuLine, msg::CataloguesNotListed, news);
  unlisted_ = std::move(listing.unlisted);
  return found;
}

Library TRootLevel::TheLibrary() { return Library(Settings.TapesDirectory); }

void TRootLevel::ReadTapes() {
  TapeList now = FindTapes();
  // A tape entered before keeps its level in its new item; one whose
  // catalogue is gone stays listed while it holds queued work, so that the
  // work can still be reached.
  TapeList kept;
  for (auto& [name, tape] : Tapes) {
    if (!tape->State) continue;
    auto at = std::lower_bound(now.begin(), now.end(), name, NameBefore);
    if (at != now.end() && at->first == name) {
      at->second->State = std::move(tape->State);
      at->second->TapeLevel = std::move(tape->TapeLevel);
      at->second->Level = tape->Level;
    } else if (!tape->State->Work().Empty() || (tape->TapeLevel && tape->TapeLevel.get() == Plugin.CurrentLevel)) {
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
  const Library library = TheLibrary();
  const auto catalogueOf = [&library](const std::string& tapeName) { return library.CataloguePath(tapeName); };
  // Only a catalogue that entering its tape opens: its tape's level takes it.
  LeftWork left = TakeLeftJournals([&](const std::string& catalogue) {
    const std::string tapeName = OemUpperCase(TapeNameOf(catalogue));
    return OemUpperCase(catalogue) == OemUpperCase(catalogueOf(tapeName)) && FindTape(tapeName) != nullptr;
  });
  for (const DamagedJournal& damaged : left.damaged) ShowDamagedJournal(damaged);
  if (left.journals.empty()) return;
  const LeftWorkAnswer answer = AskAboutLeftWork(left.journals);
  if (answer == LeftWorkAnswer::Later) return;
  std::vector<std::string> unremoved;
  for (LeftJournal& journal : left.journals) {
    if (answer == LeftWorkAnswer::Drop) {
      if (!journal.Remove()) unremoved.push_back(journal.path);
      continue;
    }
    const std::string tapeName = OemUpperCase(TapeNameOf(journal.content.catalogue));
    // A tape that cannot be read leaves the journal for a later offer.
    if (Tape* tape = TapeOf(tapeName)) TakeLeftWork(*tape, std::move(journal));
  }
  ShowUnremovedJournals(unremoved);
}

std::shared_ptr<Tape> TRootLevel::StateOf(std::size_t at) {
  TTapeItem& item = *Tapes[at].second;
  if (!item.State) {
    item.State = std::make_shared<Tape>(TheLibrary().CataloguePath(Tapes[at].first));
    // Not shown: without queued work it holds no catalogue.
    item.State->GiveBackWhenIdle();
  }
  return item.State;
}

Tape* TRootLevel::TapeOf(const std::string& tapeName) {
  const std::size_t at = FindTapeIndex(tapeName);
  if (at == SIZE_MAX) return nullptr;
  try {
    return StateOf(at).get();
  } catch (const std::exception&) {
    ReportException();
    return nullptr;
  }
}

TTapeLevel* TRootLevel::LevelOf(const std::string& tapeName) {
  const std::size_t at = FindTapeIndex(tapeName);
  if (at == SIZE_MAX) return nullptr;
  TTapeItem& item = *Tapes[at].second;
  if (!item.TapeLevel) {
    try {
      MakeTapeLevel(tapeName, OPM_SILENT);
      item.TapeLevel->Leave();
    } catch (const std::exception&) {
      ReportException();
      return nullptr;
    }
  }
  return item.Level;
}

std::vector<std::string> TRootLevel::TapesWithWork() {
  std::vector<std::string> names;
  for (const auto& [name, tape] : Tapes) {
    if (tape->State && !tape->State->Work().Empty()) names.push_back(name);
  }
  return names;
}

bool TRootLevel::PlaceRequestOf(const std::string& tapeName) {
  // A CD takes no request.
  if (IsCDTape(tapeName)) return false;
  TTapeLevel* level = LevelOf(tapeName);
  return level != nullptr && level->PlaceRequest();
}

bool TRootLevel::MakeTapeLevel(const std::string& tapeName, int opMode) {
  const std::size_t at = FindTapeIndex(tapeName);
  if (at == SIZE_MAX) return false;
  TTapeItem& item = *Tapes[at].second;
  // A new level starts at its root, whatever it is asked for next.
  auto made = std::make_unique<TTapeLevel>(Plugin, StateOf(at));
  made->SetDirectory("", opMode);
  item.Level = made.get();
  item.TapeLevel = std::move(made);
  return true;
}

void TRootLevel::HitOpened(const std::string& path, std::size_t hit) {
  hitPath_ = path;
  hitNumber_ = hit;
}

bool TRootLevel::BackToHits(const std::string& path) {
  if (hits_ == nullptr || hitPath_.empty() || path != hitPath_) return false;
  Plugin.ShowLevel(hits_, kFoundPath);
  hits_->ShowWithCursorOn(hitNumber_);
  return true;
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

std::size_t TRootLevel::FindTapeIndex(const std::string& tapeName) {
  const std::string name = OemUpperCase(tapeName);
  // The host's search asks for the same tape folder after folder.
  if (lastFound_ < Tapes.size() && Tapes[lastFound_].first == name) return lastFound_;
  auto at = std::lower_bound(Tapes.begin(), Tapes.end(), name, NameBefore);
  if (at == Tapes.end() || at->first != name) return SIZE_MAX;
  lastFound_ = static_cast<std::size_t>(at - Tapes.begin());
  return lastFound_;
}

std::unique_ptr<TLevel>* TRootLevel::FindTape(const std::string& tapeName) {
  const std::size_t at = FindTapeIndex(tapeName);
  return at == SIZE_MAX ? nullptr : &Tapes[at].second->TapeLevel;
}

bool TRootLevel::IsCDTape(const std::string& tapeName) {
  const std::size_t at = FindTapeIndex(tapeName);
  return at != SIZE_MAX && Tapes[at].second->IsCD;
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
    // A tape with queued work says so: its request is still to be placed.
    const int queued = tape->State ? tape->State->Work().Count() : 0;
    item.Description = NewPanelText(tape->IsCD   ? cdText
                                    : queued > 0 ? FormatMsg(msg::TapeQueuedDescription, {std::to_string(queued)})
                                                 : tapeText);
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
             {FormatMsg(msg::AboutTitle, {MURVEK_VERSION}), int{msg::AboutNotice}, "https://murvek.example.org",
              FormatMsg(msg::AboutMail, {"murvek@example.org"}), FormatMsg(msg::AboutBugs, {"bugs@murvek.example.org"}),
              FormatMsg(msg::AboutRequests, {"tapes@murvek.example.org"}), int{msg::Ok}},
             1);
}

bool TRootLevel::GetVirtualFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, const std::string& path) {
  *pPanelItem = nullptr;
  *pItemsNumber = 0;
  std::unordered_set<std::string> listed;
  for (const auto& [name, tape] : Tapes) {
    if (tape->State) AddQueuedGets(*tape->State, pPanelItem, pItemsNumber, path, listed);
  }
  return true;
}

bool TRootLevel::CloseQuery() {
  for (const std::string& name : TapesWithWork()) {
    TTapeLevel* level = LevelOf(name);
    if (level != nullptr && !level->CloseQuery()) return false;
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
  // A tape with queued work is searched in the catalogue it holds; every
  // other one is read for the search and given back after it.
  const CatalogueSource source = [this](const std::string& name) -> std::shared_ptr<const Catalogue> {
    if (const std::size_t at = FindTapeIndex(name); at != SIZE_MAX && Tapes[at].second->State) {
      return Tapes[at].second->State->ToSearch();
    }
    return Catalogue::Read(TheLibrary().CataloguePath(name));
  };
  SearchProgressBox box;
  SearchHits hits =
      SearchLibrary(names, request.query, source, [&box](const SearchProgress& at) { return box.Update(at); });
  // A search of every tape names the catalogues the list leaves out too.
  if (!request.selectedOnly) {
    for (const UnlistedCatalogue& unlisted : unlisted_) hits.failures.push_back({unlisted.name, unlisted.why});
  }
  ShowUnreadCatalogues(hits.failures);
  // The last hits shown give way to the new ones.
  if (Plugin.CurrentLevel == found_.get()) Plugin.ShowLevel(this, std::string());
  auto found = std::make_unique<TFoundLevel>(Plugin, *this, request.query.text, std::move(hits));
  hits_ = found.get();
  found_ = std::move(found);
  hitPath_.clear();
  Plugin.ShowLevel(found_.get(), kFoundPath);
  RefreshBothPanels(Plugin.PanelHandle());
}
