/*
 * Shows search hits as a plugin panel. Each hit's panel item carries the hit's index in UserData
 * and is marked with CatalogueEntryFlag, and CurrentHit, ShowWithCursorOn and GetFiles use both to
 * find the hit again. Enter enters the hit's tape folder through the instance and records the way
 * back with the top level. F5 groups the selected hits by tape and folder and queues gets through
 * one shared session, while F2 and F6 hand off to the top level and to the list writer.
 */
#include "levels/panels/FoundLevel.hpp"

#include <cstdlib>
#include <map>
#include <new>
#include <vector>

#include "common/Common.hpp"
#include "common/ScreenPath.hpp"
#include "config/DriveLetterRules.hpp"
#include "host/FARLang.hpp"
#include "lang/Msg.hpp"
#include "levels/DescriptionPanelMode.hpp"
#include "library/search/HitsList.hpp"
#include "levels/PanelItemArray.hpp"
#include "levels/dialogs/ProgressBox.hpp"
#include "levels/dialogs/TapeDialogs.hpp"
#include "levels/panels/TapeWork.hpp"
#include "library/Tape.hpp"
#include "platform/System.hpp"

namespace {

// Host storage that must outlive GetOpenPluginInfo.
char titleText[256];
// One empty string serves as Format and as the title of every blanked key.
char emptyText[1] = "";
KeyBarTitles keyBar;

// 90 is the virtual-key code of the Z key, checked here with Ctrl.
constexpr int kKeyZ = 90;

void FillKeyBar() {
  // Resetting first drops titles set by an earlier call, and keys not named below stay null.
  keyBar = KeyBarTitles{};
  // Titles[key - 1] is the title of F<key>, so F3, F4, F7 and F8 are blanked.
  for (int key : {3, 4, 7, 8}) keyBar.Titles[key - 1] = emptyText;
  for (int key : {3, 4, 5, 6}) keyBar.AltTitles[key - 1] = emptyText;
  for (int key : {1, 2, 4, 5, 6, 7, 8}) keyBar.ShiftTitles[key - 1] = emptyText;
  // Titles[1] is F2 and Titles[5] is F6, and ShiftTitles[2] below is Shift+F3.
  keyBar.Titles[1] = const_cast<char*>(GetMsg(msg::KeyPlaceRequest));
  keyBar.Titles[5] = const_cast<char*>(GetMsg(msg::KeySaveList));
  keyBar.ShiftTitles[2] = const_cast<char*>(GetMsg(msg::KeyViewLogs));
}

}  // namespace

TFoundLevel::TFoundLevel(TInstance& plugin, TTopLevel& tapes, std::string text, SearchHits hits)
    : plugin_(plugin), tapes_(tapes), text_(std::move(text)), hits_(std::move(hits)) {}

void TFoundLevel::GetOpenPluginInfo(OpenPluginInfo& info) {
  info = OpenPluginInfo{};
  info.StructSize = sizeof(OpenPluginInfo);
  info.Flags = OPIF_USEFILTER | OPIF_USESORTGROUPS | OPIF_USEHIGHLIGHTING | OPIF_ADDDOTS | OPIF_COMPAREFATTIME;
  info.CurDir = plugin_.Path.c_str();
  info.Format = emptyText;
  // The title holds the searched text, the hit count and the number of tapes with hits, for
  // example "report", 42 and 5. FoundIncomplete is used when the hits are not complete.
  const std::string title =
      FormatMsg(hits_.complete ? msg::FoundTitle : msg::FoundIncomplete,
                {text_, std::to_string(hits_.hits.size()), std::to_string(hits_.TapesWithHits())});
  CopyToField(titleText, " " + title + " ");
  info.PanelTitle = titleText;
  StartInHitsView(info);
  FillKeyBar();
  info.KeyBar = &keyBar;
}

std::string TFoundLevel::PlaceOf(const SearchHit& hit) const {
  // Tape "T01" with folder "DOCS" gives "T01:\DOCS", and a hit in the tape's root gives "T01:\".
  return hits_.tapes[hit.tape] + ":\\" + std::string(hits_.Folder(hit.folder));
}

std::string TFoundLevel::TapePathOf(const SearchHit& hit) const {
  const std::string_view folder = hits_.Folder(hit.folder);
  // A hit in the root gives just the tape's name, with no trailing backslash.
  return folder.empty() ? hits_.tapes[hit.tape] : hits_.tapes[hit.tape] + "\\" + std::string(folder);
}

PluginPanelItem TFoundLevel::ItemOf(std::size_t number) const {
  const SearchHit& hit = hits_.hits[number];
  PluginPanelItem item{};
  item.FindData.dwFileAttributes = hit.entry.attributes;
  FILETIME lastWrite{};
  // A DOS date that fails to convert leaves a zero time rather than a partial one.
  if (!sys::DosDateTimeToFileTime(hit.entry.dosDate, hit.entry.dosTime, lastWrite)) lastWrite = FILETIME{};
  item.FindData.ftLastWriteTime = lastWrite;
  item.FindData.nFileSizeLow = hit.entry.size;
  CopyToField(item.FindData.cFileName, hit.entry.DisplayName());
  item.Flags = CatalogueEntryFlag;
  // The hit's index goes in UserData, and the flag tells hits apart from the host's "..".
  item.UserData = static_cast<DWORD>(number);
  return item;
}

bool TFoundLevel::GetFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, int) {
  PanelItemArray items(static_cast<int>(hits_.hits.size()));
  for (std::size_t i = 0; i < hits_.hits.size(); ++i) {
    const SearchHit& hit = hits_.hits[i];
    PluginPanelItem& item = items.Add();
    item = ItemOf(i);
    // The tape and folder in a column of their own, before the description.
    item.CustomColumnData = static_cast<char**>(std::calloc(1, sizeof(char*)));
    // An allocation failure is thrown rather than left as a null column.
    if (item.CustomColumnData == nullptr) throw std::bad_alloc();
    item.CustomColumnNumber = 1;
    item.CustomColumnData[0] = NewPanelText(ScreenPath(PlaceOf(hit)));
    // A hit without a description leaves the item's Description unset.
    if (hit.descriptionLength != 0) item.Description = NewPanelText(std::string(hits_.Description(hit)));
  }
  items.Release(pPanelItem, pItemsNumber);
  return true;
}

const SearchHit* TFoundLevel::CurrentHit() {
  if (StartupInfo.Control == nullptr) return nullptr;
  PanelInfo panel{};
  if (!StartupInfo.Control(plugin_.PanelHandle(), FCTL_GETPANELINFO, &panel)) return nullptr;
  // The current index must lie inside the list the host reported.
  if (panel.PanelItems == nullptr || panel.CurrentItem < 0 || panel.CurrentItem >= panel.ItemsNumber) return nullptr;
  const PluginPanelItem& item = panel.PanelItems[panel.CurrentItem];
  // ".." is the host's own item.
  if ((item.Flags & CatalogueEntryFlag) == 0 || item.UserData >= hits_.hits.size()) return nullptr;
  return &hits_.hits[item.UserData];
}

bool TFoundLevel::ProcessKey(int key, unsigned controlState) {
  if (TLevel::ProcessKey(key, controlState)) return true;
  // Ctrl+Z is consumed even on "..", where CurrentHit finds nothing and no box opens.
  if (key == kKeyZ && controlState == PKF_CONTROL) {
    if (const SearchHit* hit = CurrentHit()) {
      const std::string name = ScreenPath(hit->entry.DisplayName());
      if (hit->descriptionLength == 0) {
        ShowNoDescription(name);
      } else {
        ShowDescriptionViewer(name, std::string(hits_.Description(*hit)));
      }
    }
    return true;
  }
  // Keys with any other modifier are left to the host.
  if (controlState != 0) return false;
  switch (key) {
    case VK_RETURN: {
      const SearchHit* hit = CurrentHit();
      // Enter on "..", or with no panel info, returns false so the host handles the key itself.
      if (hit == nullptr) return false;
      OpenHit(*hit);
      return true;
    }
    case VK_F2:
      PlaceRequests();
      return true;
    case VK_F6:
      SaveList();
      return true;
    default:
      return false;
  }
}

void TFoundLevel::ShowWithCursorOn(std::size_t hit) {
  // The panel is refreshed first, so the search below sees the current items.
  RefreshBothPanels(plugin_.PanelHandle());
  if (StartupInfo.Control == nullptr) return;
  PanelInfo panel{};
  if (!StartupInfo.Control(plugin_.PanelHandle(), FCTL_GETPANELINFO, &panel) || panel.PanelItems == nullptr) return;
  for (int i = 0; i < panel.ItemsNumber; ++i) {
    const PluginPanelItem& item = panel.PanelItems[i];
    // Items are matched by hit index. If none matches, the cursor stays where the refresh left it.
    if ((item.Flags & CatalogueEntryFlag) == 0 || item.UserData != hit) continue;
    // The current top item is kept, so only the cursor moves.
    PanelRedrawInfo at{i, panel.TopPanelItem};
    StartupInfo.Control(plugin_.PanelHandle(), FCTL_REDRAWPANEL, &at);
    return;
  }
}

void TFoundLevel::OpenHit(const SearchHit& hit) {
  // The name is taken before the panel changes, for finding the item in the folder listing.
  const std::string name = hit.entry.DisplayName();
  // If the tape's folder cannot be entered, no way back is recorded.
  if (!plugin_.EnterPath(TapePathOf(hit))) return;
  // ".." in the hit's folder comes back here.
  tapes_.HitOpened(plugin_.Path, static_cast<std::size_t>(&hit - hits_.hits.data()));
  RefreshBothPanels(plugin_.PanelHandle());
  // The cursor goes to the hit in its folder's listing.
  if (StartupInfo.Control == nullptr) return;
  PanelInfo panel{};
  if (!StartupInfo.Control(plugin_.PanelHandle(), FCTL_GETPANELINFO, &panel) || panel.PanelItems == nullptr) return;
  for (int i = 0; i < panel.ItemsNumber; ++i) {
    // Items are matched by file name, so the first item with the hit's name gets the cursor.
    if (FieldText(panel.PanelItems[i].FindData.cFileName) != name) continue;
    PanelRedrawInfo at{i, panel.TopPanelItem};
    StartupInfo.Control(plugin_.PanelHandle(), FCTL_REDRAWPANEL, &at);
    return;
  }
}

bool TFoundLevel::GetFiles(PluginPanelItem* panelItem, int itemsNumber, int move, const std::string& destPath,
                           int opMode) {
  // Moves and any non-zero operation mode are refused, and only a view request says why.
  if (move != 0 || opMode != 0) {
    if ((opMode & OPM_VIEW) != 0) ShowCannotView();
    return false;
  }
  // Per tape, per folder: each tape's own queuing takes the hits of one of
  // its folders at a time, with its own refusals.
  std::map<std::string, std::map<std::string, std::vector<PluginPanelItem>>> byTape;
  std::size_t hitCount = 0;
  for (int i = 0; i < itemsNumber; ++i) {
    const PluginPanelItem& selected = panelItem[i];
    // ".." and indices outside the hits are skipped.
    if (!FromCatalogue(selected) || selected.UserData >= hits_.hits.size()) continue;
    const SearchHit& hit = hits_.hits[selected.UserData];
    const std::string folder(hits_.Folder(hit.folder));
    // Folder keys end in a backslash ("DOCS\"), and the root's key is empty. The maps order tapes,
    // and the folders within each, by name.
    byTape[hits_.tapes[hit.tape]][folder.empty() ? folder : folder + "\\"].push_back(ItemOf(selected.UserData));
    // Only accepted hits are counted, so the dialog's numbers match what is queued.
    ++hitCount;
  }
  std::string destination = destPath;
  // byTape.size() is the number of distinct tapes among the selected hits.
  if (!AskDestination(destination, hitCount, byTape.size())) return false;
  // An empty substitution ends the copy with true and nothing queued.
  if (SubstituteOrWarn(destination).empty()) return true;
  AddBackslash(destination);
  // One copy: its answers hold across tapes, a tape that cannot be read is
  // named and the others are still queued. A CD's files are real files:
  // they are copied from the CD, never asked of the tape drive.
  bool queued = false;
  // session.cancelled, set during queuing, stops the remaining tapes below.
  GetsSession session = NewGetsSession(plugin_);
  std::vector<std::string> cds;
  // Hits on hundreds of tapes take a while: a box says how far it came,
  // and Esc stops it with what was queued kept.
  ProgressBox progress;
  // Tapes are counted from 1 for the progress line, as "3 of 7".
  std::size_t tapeNumber = 0;
  for (const auto& [tapeName, folders] : byTape) {
    ++tapeNumber;
    // The tape's name is bound by an init-capture because a structured binding cannot be captured
    // directly before C++20.
    const auto line = [&, &name = tapeName] {
      return std::vector<std::string>{
          FormatMsg(msg::QueueProgressTape, {name, std::to_string(tapeNumber), std::to_string(byTape.size())})};
    };
    // Esc at the box, or a cancelled session, stops before this tape, and tapes already handled
    // keep what they queued.
    if (session.cancelled || !progress.Update(msg::FindMenuLine, line)) break;
    Tape* tape = tapes_.TapeOf(tapeName);
    // A name the top level no longer lists, or whose state fails to load, is skipped; TapeOf
    // reports the failure itself.
    if (tape == nullptr) continue;
    if (tape->IsCD()) {
      cds.push_back(tapeName);
      continue;
    }
    for (const auto& [tapeDir, items] : folders) {
      // queued becomes true if any folder on any tape queued something.
      if (QueueGets(*tape, items, tapeDir, destination, session)) queued = true;
    }
  }
  // No CD box is shown once the copy was cancelled.
  if (!cds.empty() && !session.cancelled) ShowCDHits(cds);
  // The panels are refreshed only when something was queued, so the tape list's queued-work
  // descriptions update.
  if (queued) RefreshBothPanels(plugin_.PanelHandle());
  return queued;
}

void TFoundLevel::PlaceRequests() {
  // The list of tapes is sorted by name: each cassette is asked for once;
  // a request not placed (Esc at its menu, a failure) ends the round.
  for (const std::string& name : tapes_.TapesWithWork()) {
    // A request that is not placed stops the round, and later tapes keep their work for the next
    // F2.
    if (!tapes_.PlaceRequestOf(name)) break;
  }
  // The panels are refreshed so the tape list shows which work is left.
  RefreshBothPanels(plugin_.PanelHandle());
}

void TFoundLevel::SaveList() {
  if (StartupInfo.Control == nullptr) return;
  PanelInfo other{};
  if (!StartupInfo.Control(plugin_.PanelHandle(), FCTL_GETANOTHERPANELINFO, &other)) return;
  std::string folder = FieldText(other.CurDir);
  // Only a real folder will do: a plugin panel, or an empty path, gets the not-written warning.
  if (other.Plugin != 0 || folder.empty()) {
    FarMessage(FMSG_WARNING, "FoundFiles",
               {int{msg::FindMenuLine}, int{msg::ListNotWritten}, ScreenPath(folder), int{msg::Ok}}, 1);
    return;
  }
  AddBackslash(folder);
  // WriteHitsList returns the path of the file it wrote, or nothing on failure.
  const std::optional<std::string> written = WriteHitsList(folder, hits_);
  if (!written) {
    FarMessage(FMSG_WARNING, "FoundFiles",
               {int{msg::FindMenuLine}, int{msg::ListNotWritten}, ScreenPath(folder), int{msg::Ok}}, 1);
    return;
  }
  // The refresh shows the new file in the other panel before its path is announced.
  RefreshBothPanels(plugin_.PanelHandle());
  FarMessage(0, "FoundFiles", {int{msg::FindMenuLine}, int{msg::ListWritten}, ScreenPath(*written), int{msg::Ok}}, 1);
}
