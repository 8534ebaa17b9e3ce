/*
 * Checks that ParseKey reads a key name, with Ctrl, Alt and Shift prefixes in any order and case,
 * into the host key code and control-state bits, and that KeyName writes back one canonical
 * spelling.
 */
#include <gtest/gtest.h>

#include "farhost/Keys.hpp"
#include "host/FARIntf.hpp"

namespace {

using farhost::KeyName;
using farhost::KeyPress;
using farhost::ParseKey;

TEST(FarhostKeys, NamesGiveTheHostsCodeAndControlState) {
  // Modifiers are written back in the order Ctrl, Alt, Shift; a plain decimal number is a key
  // code, so 114 comes back as F3 while 200, which has no name, stays a number.
  struct Case {
    const char* name;
    int key;
    unsigned state;
    const char* canonical;
  } cases[] = {
      {"F3", VK_F3, 0, "F3"},
      {"Shift+F3", VK_F3, PKF_SHIFT, "Shift+F3"},
      {"shift+f3", VK_F3, PKF_SHIFT, "Shift+F3"},
      {"Shift+Ctrl+F3", VK_F3, PKF_SHIFT | PKF_CONTROL, "Ctrl+Shift+F3"},
      {"Alt+Shift+F3", VK_F3, PKF_SHIFT | PKF_ALT, "Alt+Shift+F3"},
      {"F12", VK_F1 + 11, 0, "F12"},
      {"Ctrl+Z", 'Z', PKF_CONTROL, "Ctrl+Z"},
      {"Ctrl+z", 'Z', PKF_CONTROL, "Ctrl+Z"},
      {"7", '7', 0, "7"},
      {"Enter", 0x0D, 0, "Enter"},
      {"Ctrl+PgDn", 0x22, PKF_CONTROL, "Ctrl+PgDn"},
      {"Del", 0x2E, 0, "Del"},
      {"114", VK_F3, 0, "F3"},
      {"Alt+200", 200, PKF_ALT, "Alt+200"},
  };
  for (const auto& c : cases) {
    auto press = ParseKey(c.name);
    ASSERT_TRUE(press) << c.name;
    EXPECT_EQ(press->key, c.key) << c.name;
    EXPECT_EQ(press->controlState, c.state) << c.name;
    EXPECT_EQ(KeyName(*press), c.canonical) << c.name;
  }
}

TEST(FarhostKeys, RefusesWhatIsNoKey) {
  // Refused are function keys outside F1 to F12, a dangling or repeated modifier, an unknown
  // modifier, two letters, a code over 255, hex, and a modifier after the key.
  for (const char* bad :
       {"", "F0", "F13", "Shift+", "Shift+Shift+F3", "Hyper+F3", "Ctrl+", "+F3", "AB", "256", "0x72", "F3+Shift"})
    EXPECT_FALSE(ParseKey(bad)) << bad;
}

}  // namespace
