// What a tape panel tells the host: titles, information lines, key bar;
// its keys and the description viewer.
#include <optional>
#include <string>
#include <vector>

#include "common/ScreenPath.hpp"
#include "config/ConfigU.hpp"
#include "host/FARLang.hpp"
#include "lang/Msg.hpp"
#include "levels/DescriptionPanelMode.hpp"
#include "levels/Instance.hpp"
#include "levels/dialogs/TapeDialogs.hpp"
#include "levels/panels/TapeLevelU.hpp"

namespace {

// Host storage shared by every tape level, overwritten by each call.
char currentDirText[kCurrentDirBuffer];
char formatText[256];
char titleText[256];
InfoPanelLine infoLines[9];
char emptyLabel[1] = "";
KeyBarTitles keyBar = [] {
  KeyBarTitles bar{};
  for (int key : {4, 6, 8}) bar.Titles[key - 1] = emptyLabel;
  for (int key : {3, 4, 5, 6}) bar.AltTitles[key - 1] = emptyLabel;
  for (int key : {1, 4, 5, 6, 7, 8}) bar.ShiftTitles[key - 1] = emptyLabel;
  return bar;
}();

constexpr int kKeyZ = 90;

// Edit, move and rename out of a tape, delete: none of them changes a
// tape; the host is not left to try.
std::optional<NotOnTape> KeyThatDoesNothing(int key, unsigned controlState) {
  const bool plain = controlState == 0;
  const bool shift = controlState == PKF_SHIFT;
  if (key == VK_F4 && plain) return NotOnTape::Edit;
  if (key == VK_F6 && (plain || shift)) return NotOnTape::Move;
  if (key == VK_F8 && (plain || shift)) return NotOnTape::Delete;
  return std::nullopt;
}

class InfoLines {
 public:
  InfoLines() {
    for (InfoPanelLine& line : infoLines) {
      line = InfoPanelLine{};
      CopyToField(line.Data, "-");
    }
  }
  void Separator(const std::string& text) {
    InfoPanelLine& line = infoLines[count_++];
    CopyToField(line.Text, text);
    line.Separator = -1;
  }
  void Figure(int msgId, long long value) {
    InfoPanelLine& line = infoLines[count_++];
    CopyToField(line.Text, GetMsg(msgId));
    CopyToField(line.Data, std::to_string(value));
  }
  int Count() const { return count_; }

 private:
  int count_ = 0;
};

}  // namespace

void TTapeLevel::GetOpenPluginInfo(OpenPluginInfo& info) {
  InfoLines lines;
  lines.Separator(FormatMsg(tape_->IsCD() ? msg::InfoCDHeader : msg::InfoTapeHeader, {tape_->Name()}));
  for (const TapeInfoFigure& figure : TapeInfoFigures(LoadedCatalogue().Figures(), tape_->IsCD())) {
    lines.Figure(figure.msgId, figure.value);
  }

  info.StructSize = sizeof(OpenPluginInfo);
  info.Flags = OPIF_USEFILTER | OPIF_USESORTGROUPS | OPIF_USEHIGHLIGHTING | OPIF_ADDDOTS | OPIF_FINDFOLDERS |
               OPIF_COMPAREFATTIME;
  if (tape_->IsCD()) info.Flags |= OPIF_REALNAMES | OPIF_SHOWNAMESONLY | OPIF_EXTERNALGET;
  info.HostFile = tape_->FileName().c_str();

  // The instance's whole path (the tape's folder in the list of tapes
  // first): the host closes a panel on ".." only where CurDir is empty, so
  // ".." at a tape's root goes back to the list; the host's search hits and
  // folder history name paths the instance enters from anywhere. Opened on
  // its file, the instance's path is the path inside the tape.
  std::string currentDir = plugin_.Path;
  if (tape_->IsCD() && !currentDir_.empty()) {
    currentDir = Settings.CDDrive;
    if (currentDir.empty() || currentDir.back() != '\\') currentDir += '\\';
    currentDir += currentDir_;
  }
  CopyToField(currentDirText, currentDir);
  info.CurDir = currentDirText;
  CopyToField(formatText, FormatMsg(msg::TapeFormat, {tape_->Name()}));
  info.Format = formatText;
  const std::string title =
      " " +
      (currentDir_.empty() ? FormatMsg(msg::TapeRootTitle, {tape_->Name()})
                           : FormatMsg(msg::TapeTitle, {tape_->Name(), ScreenPath("\\" + currentDir_)})) +
      " ";
  CopyToField(titleText, title);
  info.PanelTitle = titleText;
  info.InfoLines = infoLines;
  info.InfoLinesNumber = lines.Count();
  StartInDescriptionView(info);

  keyBar.Titles[1] = tape_->IsCD() ? nullptr : const_cast<char*>(GetMsg(msg::KeyPlaceRequest));
  keyBar.ShiftTitles[1] = tape_->IsCD() ? nullptr : const_cast<char*>(GetMsg(msg::KeyCancelRequest));
  keyBar.ShiftTitles[2] = const_cast<char*>(GetMsg(msg::KeyViewLogs));
  info.KeyBar = &keyBar;
}

bool TTapeLevel::ProcessKey(int key, unsigned controlState) {
  if (TLevel::ProcessKey(key, controlState)) return true;
  if (key == kKeyZ && controlState == PKF_CONTROL) {
    ShowDescription();
    return true;
  }
  // ".." in a folder that a hit opened goes back to the hits.
  const bool up =
      (key == VK_RETURN && controlState == 0 && OnDots()) || (key == VK_PRIOR && controlState == PKF_CONTROL);
  if (up && plugin_.BackToHits()) return true;
  if (tape_->IsCD()) return false;
  // A CD's items are real files the host handles; a tape's only copies.
  if (const std::optional<NotOnTape> refused = KeyThatDoesNothing(key, controlState)) {
    ShowNotOnTape(*refused);
    return true;
  }
  if (key != VK_F2) return false;
  if (controlState == PKF_SHIFT) {
    CancelRequest();
    return true;
  }
  if (controlState == 0) {
    PlaceRequest();
    return true;
  }
  return false;
}

bool TTapeLevel::OnDots() {
  if (StartupInfo.Control == nullptr) return false;
  PanelInfo panel{};
  if (!StartupInfo.Control(plugin_.PanelHandle(), FCTL_GETPANELINFO, &panel)) return false;
  if (panel.PanelItems == nullptr || panel.CurrentItem < 0 || panel.CurrentItem >= panel.ItemsNumber) return false;
  return FieldText(panel.PanelItems[panel.CurrentItem].FindData.cFileName) == "..";
}

void TTapeLevel::ShowDescription() {
  if (StartupInfo.Control == nullptr) return;
  PanelInfo panel{};
  if (!StartupInfo.Control(plugin_.PanelHandle(), FCTL_GETPANELINFO, &panel)) return;
  // A panel without a current item has nothing to describe.
  if (panel.PanelItems == nullptr || panel.CurrentItem < 0 || panel.CurrentItem >= panel.ItemsNumber) return;
  const PluginPanelItem& item = panel.PanelItems[panel.CurrentItem];
  // A CD's items carry whole paths.
  const std::string name = ScreenPath(FieldText(item.FindData.cFileName));
  if (item.Description == nullptr || item.Description[0] == '\0') {
    ShowNoDescription(name);
    return;
  }
  ShowDescriptionViewer(name, item.Description);
}
