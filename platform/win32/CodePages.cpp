// Code pages: the system's own conversion and upper-casing.
#include "platform/win32/WinApi.hpp"

#include "platform/System.hpp"

namespace sys {

std::string OemToChar(std::string_view oem) {
  std::string ansi(oem.size(), '\0');
  if (!oem.empty()) ::OemToCharBuffA(oem.data(), ansi.data(), static_cast<DWORD>(oem.size()));
  return ansi;
}

std::string CharToOem(std::string_view ansi) {
  std::string oem(ansi.size(), '\0');
  if (!ansi.empty()) ::CharToOemBuffA(ansi.data(), oem.data(), static_cast<DWORD>(ansi.size()));
  return oem;
}

void CharUpperBuff(std::string& ansi) {
  if (!ansi.empty()) ::CharUpperBuffA(ansi.data(), static_cast<DWORD>(ansi.size()));
}

unsigned GetOEMCP() { return ::GetOEMCP(); }

// The system's page is the only one its conversions use.
bool CanUseOemCodePage(unsigned page) { return page == ::GetOEMCP(); }
bool UseOemCodePage(unsigned page) { return CanUseOemCodePage(page); }
unsigned GetACP() { return ::GetACP(); }

}  // namespace sys
