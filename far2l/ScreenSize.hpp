// The size of far2l's screen: far2l draws it itself, and its plug-ins'
// standard output need not be the terminal, so the product asks far2l.
#pragma once

#include <functional>
#include <optional>

#include "platform/System.hpp"

namespace f2l {

// far2l's screen buffer call (WINPORT_GetConsoleScreenBufferInfo), with a
// null handle for far2l's own console, as its input calls take one.
using ScreenBufferCall = int (*)(void* handle, void* info);

// The call as the running far2l exports it; null in another host.
ScreenBufferCall Far2lScreenBufferCall();

// The screen's width and height from the call: the record's first field is
// its size, two 16-bit numbers (width, then height), as on Windows; the rest
// of far2l's record is never relied on. nullopt when the call fails or gives
// no size.
std::optional<sys::ConsoleInfo> ScreenInfoFrom(ScreenBufferCall call);

// The answer to hand to sys::UseScreenInfo; empty when far2l's call is not
// there.
std::function<std::optional<sys::ConsoleInfo>()> Far2lScreenInfo();

}  // namespace f2l
