// Paths as the host draws them. The product keeps its paths with '\'; a
// host whose paths are written with '/' (far2l) has them shown so, in every
// menu, message, title and description the product composes.
#pragma once

#include <string>
#include <string_view>

// Chooses how paths are shown from now on: with '/' (a host that writes its
// paths so says so once, at start) or as the product keeps them (the default).
void ShowPathsWithSlashes(bool slashes);

// A path, or a tape's path, as it appears on the host's screen.
std::string ScreenPath(std::string_view path);
