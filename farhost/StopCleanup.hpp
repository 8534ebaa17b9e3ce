// The run's scratch folder goes when the run is stopped from outside:
// SIGTERM and SIGINT on POSIX, Ctrl+C, Ctrl+Break and closing the console
// on Windows. The folder is removed, then the process ends as the stop
// would have ended it.
#pragma once

#include <filesystem>

namespace farhost {

// From now on a stop removes this folder.
void RemoveWhenStopped(const std::filesystem::path& folder);

// A stop removes nothing any more.
void ForgetWhenStopped();

}  // namespace farhost
