// Long texts of message boxes broken into lines that fit the screen, and
// the widths that boxes and menus show whole: a host cuts a line at its
// box's edge.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The widest line a message box shows whole on a screen of this width.
std::size_t MessageLineWidth(int screenWidth);

// The same, for the screen the plug-in runs on (80 columns when it cannot
// be asked).
std::size_t MessageLineWidth();

// The widest line a menu shows whole on a screen of this width: a host cuts
// a longer one at the screen's edge.
std::size_t MenuLineWidth(int screenWidth);

// The same, for the screen the plug-in runs on; no limit when it cannot be
// asked, since shortening a menu line loses its middle.
std::size_t MenuLineWidth();

// The text as lines of at most width bytes: broken at every line feed, and
// where a line is too long after its last blank or path separator that
// fits (or, when none does, at the width itself). Nothing is lost: a blank
// at a break ends its line (past the width too, where it shows as nothing),
// so each paragraph's lines joined give it back.
std::vector<std::string> WrapMessageText(std::string_view text, std::size_t width);
