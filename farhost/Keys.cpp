/*
 * Translates the key names of scenarios into a virtual key code plus modifier bits, and back.
 * ParseKey strips "Modifier+" prefixes one at a time, turning each into a bit and rejecting
 * unknown or repeated ones. KeyCode then resolves what is left, trying in turn a single letter or
 * digit, F1..F12, the table of named keys, and a decimal code from 1 to 255. KeyName writes the
 * modifiers in a fixed order and prefers a letter, digit, function-key or table name over the bare
 * number.
 */
#include "farhost/Keys.hpp"

#include <array>
#include <cctype>
#include <charconv>

#include "host/FARIntf.hpp"

namespace farhost {

namespace {

// A name, compared without regard to case, paired with the virtual key code it stands for.
struct NamedKey {
  const char* name;
  int code;
};

// Keys other than F1..F12 and the letters and digits, by their usual names.
constexpr std::array kNamedKeys{
    NamedKey{"BS", 0x08},    NamedKey{"Tab", 0x09},  NamedKey{"Enter", 0x0D}, NamedKey{"Esc", 0x1B},
    NamedKey{"Space", 0x20}, NamedKey{"PgUp", 0x21}, NamedKey{"PgDn", 0x22},  NamedKey{"End", 0x23},
    NamedKey{"Home", 0x24},  NamedKey{"Left", 0x25}, NamedKey{"Up", 0x26},    NamedKey{"Right", 0x27},
    NamedKey{"Down", 0x28},  NamedKey{"Ins", 0x2D},  NamedKey{"Del", 0x2E},
};

// Each byte is cast to unsigned char before tolower, so bytes above 0x7F never reach it as
// negative values.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The order of the tests matters. "1" is tried first as a single character, giving the digit key
// 0x31 and not code 1. "F" alone is the letter key. "F13" fails the range test and then fails the
// table and decimal tests too, so it gives nothing.
std::optional<int> KeyCode(std::string_view name) {
  if (name.size() == 1) {
    // The uppercase character doubles as the key code, so "z" and "Z" both give 'Z'.
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  }
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    // The number must use up the whole rest of the name, so "F1x" and "F-1" are rejected. "f3"
    // gives VK_F1 + 2.
    auto r = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    if (r.ec == std::errc() && r.ptr == name.data() + name.size() && n >= 1 && n <= 12) return VK_F1 + n - 1;
  }
  for (const auto& k : kNamedKeys)
    if (SameIgnoringCase(name, k.name)) return k.code;
  int code = 0;
  auto r = std::from_chars(name.data(), name.data() + name.size(), code);
  // Only reached for names of two or more characters that are none of the above. "65" gives 65,
  // the same code as "A"; "00" and "256" give nothing.
  if (!name.empty() && r.ec == std::errc() && r.ptr == name.data() + name.size() && code > 0 && code < 256) return code;
  return std::nullopt;
}

}  // namespace

// "Alt+Shift+F9" sets the Alt bit, then the Shift bit, then resolves "F9". "Ctrl+ctrl+A", "Win+A"
// and "+A" (an empty modifier) give nothing. In "Ctrl++" the last '+' ends the loop and is left as
// the key name, which fails.
std::optional<KeyPress> ParseKey(std::string_view name) {
  KeyPress press;
  while (true) {
    std::size_t plus = name.find('+');
    // A '+' that ends the text would leave no key.
    if (plus == std::string_view::npos || plus + 1 == name.size()) break;
    std::string_view modifier = name.substr(0, plus);
    unsigned bit = 0;
    if (SameIgnoringCase(modifier, "Ctrl"))
      bit = PKF_CONTROL;
    else if (SameIgnoringCase(modifier, "Alt"))
      bit = PKF_ALT;
    else if (SameIgnoringCase(modifier, "Shift"))
      bit = PKF_SHIFT;
    // A bit of 0 means the modifier text matched none of the three names.
    if (bit == 0 || (press.controlState & bit)) return std::nullopt;
    press.controlState |= bit;
    name.remove_prefix(plus + 1);
  }
  auto code = KeyCode(name);
  if (!code) return std::nullopt;
  press.key = *code;
  return press;
}

// Because the modifier order is fixed, "Shift+Ctrl+F3" parses and comes back as "Ctrl+Shift+F3".
std::string KeyName(const KeyPress& press) {
  std::string name;
  if (press.controlState & PKF_CONTROL) name += "Ctrl+";
  if (press.controlState & PKF_ALT) name += "Alt+";
  if (press.controlState & PKF_SHIFT) name += "Shift+";
  int k = press.key;
  // The exclusive bound VK_F1 + 12 covers exactly the F1..F12 that KeyCode accepts.
  if (k >= VK_F1 && k < VK_F1 + 12) return name + "F" + std::to_string(k - VK_F1 + 1);
  if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) return name + static_cast<char>(k);
  for (const auto& named : kNamedKeys)
    if (named.code == k) return name + named.name;
  // Any other code falls back to decimal, for example 106, which ParseKey reads back as 106.
  return name + std::to_string(k);
}

}  // namespace farhost
