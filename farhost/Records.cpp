/*
 * Turns the records a plug-in hands to the host into ordered JSON objects for the transcript,
 * converting OEM texts to UTF-8 and writing absent pointers as null. Texts are read with a length
 * cap, and negative counts are treated as zero. Panel items are first copied into ItemCopy values
 * that own their texts and keep their fixed name fields terminated. MakeRecords then builds
 * PluginPanelItem arrays whose text pointers borrow from those copies, so the copies must outlive
 * the arrays and must not change while the arrays are in use.
 */
#include "farhost/Records.hpp"

#include <cstdio>
#include <cstring>

#include "farhost/Native.hpp"

namespace farhost {

namespace {

// A text with no terminator is read for at most 1048576 bytes.
constexpr std::size_t kMaxText = 1 << 20;

// For example, high 1 and low 5 give 4294967301.
std::uint64_t Join(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

// A count a plug-in gives for an array: negative ones are taken as 0.
std::size_t CountOf(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// A null array gives JSON null, which is distinct from [] for a count of 0. A null entry inside
// the array gives null in its place.
json::Value Texts(const char* const* texts, int count) {
  if (!texts) return nullptr;
  json::Array array;
  for (std::size_t i = 0; i < CountOf(count); ++i) array.push_back(TextValue(texts[i]));
  return array;
}

json::Value Ints(const int* numbers, int count) {
  if (!numbers) return nullptr;
  json::Array array;
  for (std::size_t i = 0; i < CountOf(count); ++i) array.emplace_back(numbers[i]);
  return array;
}

// Four rows of twelve titles each; a null pointer to the bar gives null.
json::Value KeyBarJson(const KeyBarTitles* bar) {
  if (!bar) return nullptr;
  // Copied out: a field of a packed record may sit at any address.
  auto row = [](const void* field) {
    char* titles[12];
    // The twelve pointers are copied out before any of them is read.
    std::memcpy(titles, field, sizeof titles);
    json::Array array;
    for (const char* t : titles) array.push_back(TextValue(t));
    return array;
  };
  json::Object o;
  o.Set("Titles", row(bar->Titles));
  o.Set("CtrlTitles", row(bar->CtrlTitles));
  o.Set("AltTitles", row(bar->AltTitles));
  o.Set("ShiftTitles", row(bar->ShiftTitles));
  return o;
}

json::Value PanelModeJson(const PanelMode& mode) {
  json::Object o;
  o.Set("ColumnTypes", TextValue(mode.ColumnTypes));
  o.Set("ColumnWidths", TextValue(mode.ColumnWidths));
  // One title per column of ColumnTypes (comma separated).
  if (mode.ColumnTitles && mode.ColumnTypes) {
    std::string types = PluginText(mode.ColumnTypes);
    // The number of columns is the number of commas plus one; an empty type list gives 0. For
    // example "N,S,D" gives three titles.
    int columns = types.empty() ? 0 : 1;
    for (char c : types) columns += c == ',';
    o.Set("ColumnTitles", Texts(mode.ColumnTitles, columns));
  } else {
    o.Set("ColumnTitles", nullptr);
  }
  o.Set("FullScreen", mode.FullScreen);
  o.Set("DetailedStatus", mode.DetailedStatus);
  o.Set("AlignExtensions", mode.AlignExtensions);
  o.Set("CaseConversion", mode.CaseConversion);
  o.Set("StatusColumnTypes", TextValue(mode.StatusColumnTypes));
  o.Set("StatusColumnWidths", TextValue(mode.StatusColumnWidths));
  return o;
}

json::Value OptionalText(const std::optional<std::string>& oem) {
  if (!oem) return nullptr;
  return OemToUtf8(*oem);
}

}  // namespace

// strnlen stops at the terminator or at the cap, whichever comes first. A null pointer gives an
// empty string, so callers that need to tell null apart from empty check for null first.
std::string PluginText(const char* text) { return text ? std::string(text, strnlen(text, kMaxText)) : std::string(); }

json::Value TextValue(const char* oem) {
  if (!oem) return nullptr;
  return OemToUtf8(PluginText(oem));
}

// Converts a count of 100-nanosecond ticks since 1601 into UTC text. For ticks 0: z = 584694, era
// = 4, doe = 306, yoe = 0, mp = 10, giving day 1, month 1, year 1601, that is
// "1601-01-01T00:00:00Z".
std::string IsoTime(const FILETIME& time) {
  constexpr std::uint64_t kTicksPerSecond = 10'000'000;
  std::uint64_t ticks = FileTimeValue(time);
  std::uint64_t seconds = ticks / kTicksPerSecond;
  std::uint64_t fraction = ticks % kTicksPerSecond;
  // Days since 1601-01-01, then the civil date (Howard Hinnant's algorithm,
  // counted from 0000-03-01).
  std::int64_t days = static_cast<std::int64_t>(seconds / 86400);
  std::uint64_t daySeconds = seconds % 86400;
  std::int64_t z = days + 584694;  // 1601-01-01 is day 584694 after 0000-03-01
  std::int64_t era = z / 146097;
  std::int64_t doe = z - era * 146097;
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char buffer[64];
  std::snprintf(
      buffer, sizeof buffer, "%04lld-%02lld-%02lldT%02llu:%02llu:%02llu", static_cast<long long>(year),
      static_cast<long long>(month), static_cast<long long>(day), static_cast<unsigned long long>(daySeconds / 3600),
      static_cast<unsigned long long>(daySeconds / 60 % 60), static_cast<unsigned long long>(daySeconds % 60));
  std::string text = buffer;
  // A fraction is written with seven digits and its trailing zeros trimmed, so 5000000 gives ".5".
  // Because the fraction is non-zero, the trimming loop always stops before the '.'.
  if (fraction != 0) {
    std::snprintf(buffer, sizeof buffer, ".%07llu", static_cast<unsigned long long>(fraction));
    std::string digits = buffer;
    while (digits.back() == '0') digits.pop_back();
    text += digits;
  }
  return text + "Z";
}

std::string ItemCopy::Name() const { return FieldText(findData.cFileName); }

// Keeps owned copies of the texts, so nothing is read from the plug-in's memory later. A null
// Description or Owner stays absent, and ItemJson writes it as null rather than "".
ItemCopy CopyItem(const PluginPanelItem& item) {
  ItemCopy copy;
  copy.findData = item.FindData;
  // The fixed name fields are kept terminated whatever the plug-in wrote.
  copy.findData.cFileName[NM - 1] = '\0';
  copy.findData.cAlternateFileName[sizeof copy.findData.cAlternateFileName - 1] = '\0';
  copy.packSizeHigh = item.PackSizeHigh;
  copy.packSize = item.PackSize;
  copy.flags = item.Flags;
  copy.numberOfLinks = item.NumberOfLinks;
  if (item.Description) copy.description = PluginText(item.Description);
  if (item.Owner) copy.owner = PluginText(item.Owner);
  if (item.CustomColumnData) {
    for (std::size_t i = 0; i < CountOf(item.CustomColumnNumber); ++i) {
      const char* column = item.CustomColumnData[i];
      // A null column is kept as an empty optional, so later columns keep their positions.
      copy.customColumns.push_back(column ? std::optional<std::string>(PluginText(column)) : std::nullopt);
    }
  }
  copy.userData = item.UserData;
  copy.crc32 = item.CRC32;
  return copy;
}

// The 64-bit size is split into two halves; 5 GiB (0x140000000) gives high 1 and low 0x40000000.
// The link count is fixed at 1.
ItemCopy ItemOfFile(DWORD attributes, const FILETIME& creation, const FILETIME& access, const FILETIME& write,
                    std::uint64_t size, const std::string& name, const std::string& alternateName) {
  ItemCopy copy;
  copy.findData.dwFileAttributes = attributes;
  copy.findData.ftCreationTime = creation;
  copy.findData.ftLastAccessTime = access;
  copy.findData.ftLastWriteTime = write;
  copy.findData.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  copy.findData.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  CopyToField(copy.findData.cFileName, name);
  CopyToField(copy.findData.cAlternateFileName, alternateName);
  copy.numberOfLinks = 1;
  return copy;
}

// Only the folder attribute and the name ".." are set; every other field keeps its default.
ItemCopy DotsItem() {
  ItemCopy copy;
  copy.findData.dwFileAttributes = 0x10;  // a folder
  CopyToField(copy.findData.cFileName, "..");
  return copy;
}

// The memset zeroes every field that is not assigned below, custom column data among them. The
// text pointers point into the ItemCopy strings.
std::vector<PluginPanelItem> MakeRecords(const std::vector<const ItemCopy*>& items) {
  std::vector<PluginPanelItem> records(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ItemCopy& c = *items[i];
    PluginPanelItem& r = records[i];
    std::memset(&r, 0, sizeof r);
    r.FindData = c.findData;
    r.PackSizeHigh = c.packSizeHigh;
    r.PackSize = c.packSize;
    r.Flags = c.flags;
    r.NumberOfLinks = c.numberOfLinks;
    // The plug-in receives const texts in non-const fields, as from the host.
    r.Description = c.description ? const_cast<char*>(c.description->c_str()) : nullptr;
    r.Owner = c.owner ? const_cast<char*>(c.owner->c_str()) : nullptr;
    r.UserData = c.userData;
    r.CRC32 = c.crc32;
  }
  return records;
}

// The pointers are the addresses of the vector's elements, so the records stay valid only while
// that vector is neither changed nor resized.
std::vector<PluginPanelItem> MakeRecords(const std::vector<ItemCopy>& items) {
  std::vector<const ItemCopy*> pointers;
  for (const auto& item : items) pointers.push_back(&item);
  return MakeRecords(pointers);
}

// Sizes are joined into 64-bit numbers, times are written as ISO text, and texts that may be
// absent come out as null.
json::Value ItemJson(const ItemCopy& item) {
  const FAR_FIND_DATA& f = item.findData;
  json::Object o;
  o.Set("FileName", OemToUtf8(FieldText(f.cFileName)));
  o.Set("AlternateFileName", OemToUtf8(FieldText(f.cAlternateFileName)));
  o.Set("FileAttributes", f.dwFileAttributes);
  o.Set("CreationTime", IsoTime(f.ftCreationTime));
  o.Set("LastAccessTime", IsoTime(f.ftLastAccessTime));
  o.Set("LastWriteTime", IsoTime(f.ftLastWriteTime));
  o.Set("FileSize", Join(f.nFileSizeHigh, f.nFileSizeLow));
  o.Set("PackSize", Join(item.packSizeHigh, item.packSize));
  o.Set("Flags", item.flags);
  o.Set("NumberOfLinks", item.numberOfLinks);
  o.Set("Description", OptionalText(item.description));
  o.Set("Owner", OptionalText(item.owner));
  json::Array columns;
  for (const auto& column : item.customColumns) columns.push_back(OptionalText(column));
  o.Set("CustomColumnData", std::move(columns));
  o.Set("UserData", item.userData);
  o.Set("CRC32", item.crc32);
  return o;
}

json::Value ItemsJson(const std::vector<ItemCopy>& items) {
  json::Array array;
  for (const auto& item : items) array.push_back(ItemJson(item));
  return array;
}

// Each count is recorded exactly as the plug-in gave it, next to its array, so a negative count
// shows up even though its array comes out empty.
json::Value OpenPluginInfoJson(const OpenPluginInfo& info) {
  json::Object o;
  o.Set("StructSize", info.StructSize);
  o.Set("Flags", info.Flags);
  o.Set("HostFile", TextValue(info.HostFile));
  o.Set("CurDir", TextValue(info.CurDir));
  o.Set("Format", TextValue(info.Format));
  o.Set("PanelTitle", TextValue(info.PanelTitle));
  if (info.InfoLines) {
    json::Array lines;
    for (std::size_t i = 0; i < CountOf(info.InfoLinesNumber); ++i) {
      const InfoPanelLine& line = info.InfoLines[i];
      json::Object l;
      l.Set("Text", OemToUtf8(FieldText(line.Text)));
      l.Set("Data", OemToUtf8(FieldText(line.Data)));
      l.Set("Separator", line.Separator);
      lines.push_back(std::move(l));
    }
    o.Set("InfoLines", std::move(lines));
  } else {
    o.Set("InfoLines", nullptr);
  }
  o.Set("InfoLinesNumber", info.InfoLinesNumber);
  o.Set("DescrFiles", Texts(info.DescrFiles, info.DescrFilesNumber));
  o.Set("DescrFilesNumber", info.DescrFilesNumber);
  if (info.PanelModesArray) {
    json::Array modes;
    for (std::size_t i = 0; i < CountOf(info.PanelModesNumber); ++i)
      modes.push_back(PanelModeJson(info.PanelModesArray[i]));
    o.Set("PanelModesArray", std::move(modes));
  } else {
    o.Set("PanelModesArray", nullptr);
  }
  o.Set("PanelModesNumber", info.PanelModesNumber);
  o.Set("StartPanelMode", info.StartPanelMode);
  o.Set("StartSortMode", info.StartSortMode);
  o.Set("StartSortOrder", info.StartSortOrder);
  o.Set("KeyBar", KeyBarJson(info.KeyBar));
  return o;
}

// DiskMenuNumbers is read with the count of DiskMenuStrings, because the two arrays run in
// parallel.
json::Value PluginInfoJson(const PluginInfo& info) {
  json::Object o;
  o.Set("StructSize", info.StructSize);
  o.Set("Flags", info.Flags);
  o.Set("DiskMenuStrings", Texts(info.DiskMenuStrings, info.DiskMenuStringsNumber));
  o.Set("DiskMenuNumbers", Ints(info.DiskMenuNumbers, info.DiskMenuStringsNumber));
  o.Set("DiskMenuStringsNumber", info.DiskMenuStringsNumber);
  o.Set("PluginMenuStrings", Texts(info.PluginMenuStrings, info.PluginMenuStringsNumber));
  o.Set("PluginMenuStringsNumber", info.PluginMenuStringsNumber);
  o.Set("PluginConfigStrings", Texts(info.PluginConfigStrings, info.PluginConfigStringsNumber));
  o.Set("PluginConfigStringsNumber", info.PluginConfigStringsNumber);
  return o;
}

// Only one member of the union is read. It is History for edit types that carry DIF_HISTORY, and
// Selected for everything else, so a pointer is never written out as a number or a number read as
// a pointer.
json::Value DialogItemJson(const FarDialogItem& item) {
  json::Object o;
  o.Set("Type", item.Type);
  o.Set("X1", item.X1);
  o.Set("Y1", item.Y1);
  o.Set("X2", item.X2);
  o.Set("Y2", item.Y2);
  o.Set("Focus", item.Focus);
  // The union holds a history name for edit fields that keep one.
  bool editType = item.Type == DI_EDIT || item.Type == DI_PSWEDIT || item.Type == DI_FIXEDIT;
  if (editType && (item.Flags & DIF_HISTORY))
    o.Set("History", TextValue(item.History));
  else
    o.Set("Selected", item.Selected);
  o.Set("Flags", item.Flags);
  o.Set("DefaultButton", item.DefaultButton);
  o.Set("Data", OemToUtf8(FieldText(item.Data)));
  return o;
}

json::Value MenuItemJson(const FarMenuItem& item) {
  json::Object o;
  o.Set("Text", OemToUtf8(FieldText(item.Text)));
  o.Set("Selected", item.Selected);
  o.Set("Checked", item.Checked);
  o.Set("Separator", item.Separator);
  return o;
}

// Items go through CopyItem before ItemJson, so their fixed name fields are terminated before they
// are read. PanelRect is written as [left, top, right, bottom].
json::Value PanelInfoJson(const PanelInfo& info) {
  auto items = [](const PluginPanelItem* records, int count) -> json::Value {
    if (!records) return nullptr;
    json::Array array;
    for (std::size_t i = 0; i < CountOf(count); ++i) array.push_back(ItemJson(CopyItem(records[i])));
    return array;
  };
  json::Object o;
  o.Set("PanelType", info.PanelType);
  o.Set("Plugin", info.Plugin);
  o.Set("PanelRect", json::Array{info.PanelRect.left, info.PanelRect.top, info.PanelRect.right, info.PanelRect.bottom});
  o.Set("PanelItems", items(info.PanelItems, info.ItemsNumber));
  o.Set("ItemsNumber", info.ItemsNumber);
  o.Set("SelectedItems", items(info.SelectedItems, info.SelectedItemsNumber));
  o.Set("SelectedItemsNumber", info.SelectedItemsNumber);
  o.Set("CurrentItem", info.CurrentItem);
  o.Set("TopPanelItem", info.TopPanelItem);
  o.Set("Visible", info.Visible);
  o.Set("Focus", info.Focus);
  o.Set("ViewMode", info.ViewMode);
  o.Set("ColumnTypes", OemToUtf8(FieldText(info.ColumnTypes)));
  o.Set("ColumnWidths", OemToUtf8(FieldText(info.ColumnWidths)));
  o.Set("CurDir", OemToUtf8(FieldText(info.CurDir)));
  o.Set("ShortNames", info.ShortNames);
  o.Set("SortMode", info.SortMode);
  o.Set("Flags", info.Flags);
  return o;
}

}  // namespace farhost
