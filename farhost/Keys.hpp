// Key names of scenarios ("F3", "Shift+F3", "Ctrl+Z", "Alt+Shift+F9") and the
// virtual key code and control state that the host passes to ProcessKey.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace farhost {

struct KeyPress {
  int key = 0;                    // virtual key code
  unsigned int controlState = 0;  // PKF_CONTROL | PKF_ALT | PKF_SHIFT
};

// Modifiers Ctrl, Alt, Shift joined by '+' in any order and case, then one
// key: F1..F12, A..Z, 0..9, Enter, Esc, Tab, BS, Space, Ins, Del, Home, End,
// PgUp, PgDn, Left, Up, Right, Down, or a decimal virtual key code. Nothing
// when the name is not one of these.
std::optional<KeyPress> ParseKey(std::string_view name);

// The canonical name of a key press ("Ctrl+Shift+F3"); the order of the
// modifiers is always Ctrl, Alt, Shift.
std::string KeyName(const KeyPress& press);

}  // namespace farhost
