// The view a panel of the plug-in starts in: each item's description in a
// column beside its name and size, since descriptions are what catalogues
// are kept for. The user can still switch modes with the host's keys.
#pragma once

#include "host/FARIntf.hpp"

// The host's view mode 7 ("long descriptions"), defined by the plug-in as
// name, size and description; the other modes stay the host's own.
inline constexpr int kDescriptionViewMode = 7;

// Gives the panel the plug-in's view modes and starts it in the
// description view.
void StartInDescriptionView(OpenPluginInfo& info);
// The same for the hits of a search, over the screen's width: name, size,
// the hit's tape and folder (its item's first custom column) and
// description, all in sight at 80 columns.
void StartInHitsView(OpenPluginInfo& info);
