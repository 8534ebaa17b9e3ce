// What the settings hold in a fresh far2l profile: places that make sense
// on Linux instead of the Windows installation's drive letters.
#include <string>

#include "far2l/Adapter.hpp"
#include "far2l/Text.hpp"

namespace f2l {

TSettingDefaults LinuxSettingDefaults(std::string_view home) {
  TSettingDefaults defaults;
  // A home the code page cannot name leaves the folder empty: the list of
  // tapes then says the folder is missing and offers the settings.
  defaults.TapesDirectory =
      home.empty() ? std::string() : ProductName(std::string(home) + "/Arvid/TDR").value_or(std::string());
  defaults.CDDrive = "\\media\\cdrom";
  defaults.AVComStr = "avcom";
  defaults.RequestFolder = "\\mnt\\arvid\\REQUESTS";
  return defaults;
}

}  // namespace f2l
