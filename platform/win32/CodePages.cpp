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

void OemUpperBuff(std::string& oem) {
  std::string ansi = OemToChar(oem);
  CharUpperBuff(ansi);
  oem = CharToOem(ansi);
}

unsigned GetOEMCP() { return ::GetOEMCP(); }

// The system's page is the only one its conversions use.
bool CanUseOemCodePage(unsigned page) { return page == ::GetOEMCP(); }
bool UseOemCodePage(unsigned page) { return CanUseOemCodePage(page); }
unsigned GetACP() { return ::GetACP(); }

std::optional<std::string> CodePageToUtf8(unsigned codePage, std::string_view text) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  std::wstring wide(text.size(), L'\0');
  const int wideLength = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), size);
  if (wideLength <= 0) return std::nullopt;
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::nullopt;
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::optional<std::string> ConvertCodePage(unsigned from, unsigned to, std::string_view text) {
  if (from == to || text.empty()) return std::string(text);
  const int size = static_cast<int>(text.size());
  std::wstring wide(text.size(), L'\0');
  const int wideLength = ::MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), size);
  if (wideLength <= 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(wideLength) * 2, '\0');
  BOOL lost = FALSE;
  const int length = ::WideCharToMultiByte(to, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, out.data(),
                                           static_cast<int>(out.size()), nullptr, &lost);
  if (length <= 0 || lost) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace sys

namespace sys {

std::string OemToTextFile(std::string_view oem) { return std::string(oem); }

}  // namespace sys
