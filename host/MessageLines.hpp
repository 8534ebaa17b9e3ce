// Long texts of message boxes broken into lines that fit the screen: a
// host cuts a line at its box's edge.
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

// The text as lines of at most width bytes: broken at every line feed, and
// where a line is too long after its last blank or path separator that
// fits (or, when none does, at the width itself). Nothing is lost: a blank
// at a break ends its line (past the width too, where it shows as nothing),
// so each paragraph's lines joined give it back.
std::vector<std::string> WrapMessageText(std::string_view text, std::size_t width);
