#include "levels/DescriptionPanelMode.hpp"

namespace {

// Host storage that outlives GetOpenPluginInfo: the host reads the modes
// whenever the user switches.
char columnTypes[] = "NO,S,Z";
char columnWidths[] = "0,10,0";
// The status line names the current item with its size, date and time.
char statusColumnTypes[] = "NR,S,D,T";
char statusColumnWidths[] = "0,10,0,5";

// A mode without column types is the host's own.
PanelMode panelModes[kDescriptionViewMode + 1] = {};

char hitsColumnTypes[] = "N,S,C0,Z";
char hitsColumnWidths[] = "13,7,20,0";
PanelMode hitsModes[kDescriptionViewMode + 1] = {};

}  // namespace

void StartInHitsView(OpenPluginInfo& info) {
  PanelMode& mode = hitsModes[kDescriptionViewMode];
  mode.ColumnTypes = hitsColumnTypes;
  mode.ColumnWidths = hitsColumnWidths;
  // The whole screen's width: at 80 columns every column keeps its room.
  mode.FullScreen = 1;
  mode.StatusColumnTypes = statusColumnTypes;
  mode.StatusColumnWidths = statusColumnWidths;
  info.PanelModesArray = hitsModes;
  info.PanelModesNumber = kDescriptionViewMode + 1;
  info.StartPanelMode = '0' + kDescriptionViewMode;
}

void StartInDescriptionView(OpenPluginInfo& info) {
  PanelMode& mode = panelModes[kDescriptionViewMode];
  mode.ColumnTypes = columnTypes;
  mode.ColumnWidths = columnWidths;
  mode.StatusColumnTypes = statusColumnTypes;
  mode.StatusColumnWidths = statusColumnWidths;
  info.PanelModesArray = panelModes;
  info.PanelModesNumber = kDescriptionViewMode + 1;
  // The host takes the start mode as the digit of its key.
  info.StartPanelMode = '0' + kDescriptionViewMode;
}
