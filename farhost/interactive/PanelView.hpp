// Drawing of what the host shows around the plug-in: a file panel (names,
// sizes, dates, the current item's description), the information panel with
// the plug-in's lines, and the key bar with the plug-in's labels.
#pragma once

#include <string>
#include <vector>

#include "farhost/Host.hpp"
#include "farhost/Json.hpp"
#include "farhost/interactive/Terminal.hpp"

namespace farhost::tui {

struct PanelBox {
  int x = 0, y = 0, width = 0, height = 0;
  // Rows of items the panel shows.
  int Rows() const { return height - 5; }
};

struct PanelLook {
  std::string title;   // UTF-8
  std::string bottom;  // UTF-8, in the bottom line
  bool active = false;
  bool oemNames = false;                            // plug-in items: names and descriptions are OEM
  const std::vector<ItemCopy>* virtuals = nullptr;  // the plug-in's virtual entries, shown after the items
  int cursor = 0;                                   // index in items, then virtuals
  int top = 0;                                      // first item shown
};

// The item's name for the screen (UTF-8): only the last component of a
// full path, as the host shows real names.
std::string ItemName(const ItemCopy& item, bool oemNames);
bool IsFolderItem(const ItemCopy& item);

void DrawFilePanel(Terminal& terminal, const PanelBox& box, const Panel& panel, const PanelLook& look);
// The plug-in's information lines (the open-panel info's InfoLines).
void DrawInfoPanel(Terminal& terminal, const PanelBox& box, const json::Value& openInfo, bool active);
// The key bar for the modifiers held: the plug-in's labels where its
// open-panel info gives a key bar (null: the host's own label, empty: none).
void DrawKeyBar(Terminal& terminal, int y, unsigned state, const json::Value* openInfo);

}  // namespace farhost::tui
