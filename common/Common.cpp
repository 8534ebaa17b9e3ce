/*
 * Implements the shared path and text helpers over the sys layer and the host's StartupInfo
 * callbacks. The functions keep no state of their own. TapeNameOf builds on OemUpperCase, which
 * upper-cases printable ASCII text itself and hands any other text to sys::OemUpperBuff. The two
 * panel refreshers do nothing when the host gave no Control callback.
 */
#include "common/Common.hpp"

#include "host/FARLang.hpp"
#include "platform/System.hpp"

void AddBackslash(std::string& path) {
  // An empty path gets the backslash too, so "" becomes "\".
  if (path.empty() || path.back() != '\\') path += '\\';
}

const char* ShortNameOf(const char* longName, const char* shortName) {
  return shortName != nullptr && shortName[0] != '\0' ? shortName : longName;
}

bool DirectoryExists(const std::string& path) {
  const DWORD attributes = sys::GetFileAttributes(path);
  return attributes != sys::kInvalidFileAttributes && (attributes & sys::kAttrDirectory) != 0;
}

std::string OemToAnsiText(std::string_view oem) { return sys::OemToChar(oem); }

std::string AnsiToOemText(std::string_view ansi) { return sys::CharToOem(ansi); }

void OemUpperCaseInPlace(std::string& oem) {
  // Printable ASCII is itself in every code page the host runs with, and its
  // capitals are A to Z. Paths are mostly such text, and one is upper-cased
  // at every folder the host's search enters.
  char* const text = oem.data();
  const std::size_t length = oem.size();
  for (std::size_t i = 0; i < length; ++i) {
    const char c = text[i];
    // Every byte outside 0x20..0x7E lands here, whether char is signed or not. The whole text then
    // goes to OemUpperBuff, including the ASCII letters already capitalised before this point.
    if (c < 0x20 || c > 0x7E) {
      sys::OemUpperBuff(oem);
      return;
    }
    if (c >= 'a' && c <= 'z') text[i] = static_cast<char>(c - 'a' + 'A');
  }
}

std::string OemUpperCase(std::string oem) {
  OemUpperCaseInPlace(oem);
  return oem;
}

std::string TapeNameOf(std::string_view path) {
  std::string_view name = path;
  const std::size_t folderEnd = name.find_last_of("\\:");
  // The extension is looked for only after the folder is cut off. So "C:\TDR.1\TAPE01.tdr" gives
  // "TAPE01", a name without a dot stays whole, and "A.B.C" gives "A.B".
  if (folderEnd != std::string_view::npos) name.remove_prefix(folderEnd + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return OemUpperCase(std::string(name));
}

std::string ShortPathOf(const std::string& path) {
  std::string shortPath = sys::GetShortPathName(path);
  return shortPath.empty() ? path : shortPath;
}

void SplitFirst(std::string& path, std::string& first) {
  const std::size_t cut = path.find('\\');
  if (cut == std::string::npos) {
    // For "a\b\c", first gets "a" and path keeps "b\c". With no backslash the path is moved whole
    // and then cleared, since a moved-from string need not be empty.
    first = std::move(path);
    path.clear();
  } else {
    first = path.substr(0, cut);
    path.erase(0, cut + 1);
  }
}

bool IsCDCatalogue(DWORD attributes) { return (attributes & sys::kAttrReadOnly) == 0; }

void RefreshInfoPanel(HANDLE panel) {
  if (StartupInfo.Control == nullptr) return;
  PanelInfo other{};
  if (!StartupInfo.Control(panel, FCTL_GETANOTHERPANELINFO, &other)) return;
  // The other panel is updated and then redrawn only when it is an information panel, so the
  // redraw shows what the update reread.
  if (other.PanelType == PTYPE_INFOPANEL) {
    StartupInfo.Control(panel, FCTL_UPDATEANOTHERPANEL, reinterpret_cast<void*>(1));
    StartupInfo.Control(panel, FCTL_REDRAWANOTHERPANEL, nullptr);
  }
}

void RefreshBothPanels(HANDLE panel) {
  if (StartupInfo.Control == nullptr) return;
  StartupInfo.Control(panel, FCTL_UPDATEPANEL, reinterpret_cast<void*>(1));
  StartupInfo.Control(panel, FCTL_REDRAWPANEL, nullptr);
  StartupInfo.Control(panel, FCTL_UPDATEANOTHERPANEL, reinterpret_cast<void*>(1));
  StartupInfo.Control(panel, FCTL_REDRAWANOTHERPANEL, nullptr);
}
