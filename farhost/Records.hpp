// The host's records as the transcript shows them (texts converted from the
// OEM code page to UTF-8, times in ISO form), and the host's own copies of
// the panel items a plug-in returns: the host copies every text before it
// hands the array back or calls the plug-in again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "farhost/Json.hpp"
#include "host/FARIntf.hpp"

namespace farhost {

// A text of the plug-in (zero-terminated, trusted to end but never read
// past 1 MiB) as the host copies it; empty for null.
std::string PluginText(const char* text);

// A text of the plug-in (OEM, zero-terminated; null allowed) for the
// transcript: UTF-8, or null.
json::Value TextValue(const char* oem);

// A FILETIME as "YYYY-MM-DDTHH:MM:SSZ", with the fraction of a second
// (".fffffff" without trailing zeros) when there is one.
std::string IsoTime(const FILETIME& time);

// One panel item as the host keeps it.
struct ItemCopy {
  FAR_FIND_DATA findData{};
  DWORD packSizeHigh = 0;
  DWORD packSize = 0;
  DWORD flags = 0;
  DWORD numberOfLinks = 0;
  std::optional<std::string> description;
  std::optional<std::string> owner;
  std::vector<std::optional<std::string>> customColumns;
  DWORD userData = 0;
  DWORD crc32 = 0;

  std::string Name() const;  // cFileName, OEM
};

ItemCopy CopyItem(const PluginPanelItem& item);

// A find record of a real file as the host builds a panel item of it.
ItemCopy ItemOfFile(DWORD attributes, const FILETIME& creation, const FILETIME& access, const FILETIME& write,
                    std::uint64_t size, const std::string& name, const std::string& alternateName);

// The ".." item the host shows at the top of a panel.
ItemCopy DotsItem();

// The host's records made from copies, for handing to a plug-in: pointers
// refer into the copies, which must outlive the records and stay unchanged.
std::vector<PluginPanelItem> MakeRecords(const std::vector<ItemCopy>& items);
std::vector<PluginPanelItem> MakeRecords(const std::vector<const ItemCopy*>& items);

json::Value ItemJson(const ItemCopy& item);
json::Value ItemsJson(const std::vector<ItemCopy>& items);
json::Value OpenPluginInfoJson(const OpenPluginInfo& info);
json::Value PluginInfoJson(const PluginInfo& info);
json::Value DialogItemJson(const FarDialogItem& item);
json::Value MenuItemJson(const FarMenuItem& item);
json::Value PanelInfoJson(const PanelInfo& info);

// Copies a text into a fixed host field, cut to fit and terminated.
template <std::size_t N>
void CopyToField(char (&field)[N], const std::string& text) {
  std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
  text.copy(field, n);
  field[n] = '\0';
}

// The text of a fixed host field, up to its terminator or its end.
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  std::size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string(field, n);
}

}  // namespace farhost
