// Interactive farhost: two panels on the terminal, the plug-in in one of
// them and a real folder in the other, driven by the host's keys. The host
// (farhost::Host) calls the plug-in; this part draws and reads the keys.
#pragma once

#include <string>

namespace farhost {

struct HostConfig;
class Transcript;

struct InteractiveOptions {
  bool leftPlugin = false;  // open the plug-in from the disks menu in the left panel at start
  std::string rightDir;     // the right panel's folder (this machine's path); default: the current folder
  std::string leftDir;      // the left panel's folder when no plug-in is there; default: the current folder
};

// Loads the module and runs the panels until F10 closes them. The process's
// exit status.
int RunInteractive(const HostConfig& config, Transcript& transcript, const InteractiveOptions& options);

}  // namespace farhost
