/*
 * Converts panel items and panel information between the product's classic records, whose texts
 * are in the product's single-byte code page, and far2l's mb records, whose texts are UTF-8.
 * HostItems and HostPanelInfo build mb records for far2l and own every converted text and array
 * they point into, so those pointers last as long as the object or until its next Fill.
 * ToProductItem and ProductItems go the other way and reject a name the code page cannot hold,
 * while ProductPanelInfo empties such names instead. FillHostPluginInfo keeps its texts in static
 * storage that each call replaces.
 */
#include "far2l/Records.hpp"

#include <algorithm>
#include <cstring>

#include "far2l/Text.hpp"
#include "host/HostText.hpp"
#include "platform/System.hpp"

namespace f2l {
namespace {

// Octal st_mode values: a directory with rwxr-xr-x, a regular file with rw-r--r--, and a read-only
// regular file with r--r--r--.
constexpr mb::DWORD kDirectoryMode = 0040755;
constexpr mb::DWORD kFileMode = 0100644;
constexpr mb::DWORD kReadOnlyFileMode = 0100444;

mb::FILETIME HostTime(FILETIME t) {  // by value: packed records hold it misaligned
  return {t.dwLowDateTime, t.dwHighDateTime};
}

FILETIME ProductTime(mb::FILETIME t) { return {t.dwLowDateTime, t.dwHighDateTime}; }

// The name of an item in far2l's field: the product's OEM name as UTF-8,
// '\' as '/', cut at a character boundary when it does not fit.
void HostFileName(const char* productName, char (&field)[255]) {
  // Plain ASCII without separators, the usual case, is copied as it is,
  // eight bytes at a time while no byte is NUL, above 0x7F or '\\'.
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  // XOR with eight backslashes turns every backslash byte into zero, so hasZero also finds
  // backslashes.
  constexpr std::uint64_t kBackslashes = kOnes * '\\';
  // Nonzero when some byte of v is zero, valid here because chunks with a high bit set were
  // rejected first: a zero byte borrows into 0xFF and keeps its high bit after masking.
  auto hasZero = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  std::size_t i = 0;
  // i + 8 < 255 stops at i = 248 after 31 chunks, so the fast path never writes the last field
  // byte and leaves room for the NUL.
  for (; i + 8 < sizeof field; i += 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, productName + i, 8);
    if ((chunk & kHighs) != 0 || hasZero(chunk) || hasZero(chunk ^ kBackslashes)) break;
    std::memcpy(field + i, &chunk, 8);
  }
  // Continues byte by byte up to 254 bytes; a NUL ends the name here and returns.
  for (; i < sizeof field - 1; ++i) {
    const char c = productName[i];
    if (c == '\0') {
      field[i] = '\0';
      return;
    }
    // A non-ASCII byte, a backslash, or a name that reaches 254 bytes without a NUL falls through
    // to full conversion of the whole name.
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\\') break;
    field[i] = c;
  }
  // Reused across calls on a thread so that its capacity is not allocated each time.
  thread_local std::string scratch;
  scratch.clear();
  // The conversion starts again from the first byte, reading at most NM bytes of the product's
  // name, and overwrites what the fast path copied.
  ProductCodePage().AppendUtf8(FieldView(productName, NM), scratch);
  for (char& c : scratch) {
    if (c == '\\') c = '/';
  }
  CopyUtf8Field(field, sizeof field, scratch);
}

// Every field of the record, written once.
void FillHostItem(const PluginPanelItem& p, mb::PluginPanelItem& h) {
  const FAR_FIND_DATA& f = p.FindData;
  h.FindData.ftCreationTime = HostTime(f.ftCreationTime);
  h.FindData.ftLastAccessTime = HostTime(f.ftLastAccessTime);
  h.FindData.ftLastWriteTime = HostTime(f.ftLastWriteTime);
  // Joins the 32-bit halves: high 1 and low 5 give 4294967301.
  h.FindData.nFileSize = (static_cast<std::uint64_t>(f.nFileSizeHigh) << 32) | f.nFileSizeLow;
  h.FindData.nPhysicalSize = (static_cast<std::uint64_t>(p.PackSizeHigh) << 32) | p.PackSize;
  h.FindData.dwFileAttributes = f.dwFileAttributes;
  // A directory gets the directory mode even when it is also read-only.
  if ((f.dwFileAttributes & sys::kAttrDirectory) != 0) {
    h.FindData.dwUnixMode = kDirectoryMode;
  } else {
    h.FindData.dwUnixMode = (f.dwFileAttributes & sys::kAttrReadOnly) != 0 ? kReadOnlyFileMode : kFileMode;
  }
  HostFileName(f.cFileName, h.FindData.cFileName);
  // The product keeps no pointer in UserData: the value travels as it is.
  h.UserData = p.UserData;
  h.Flags = p.Flags & ~mb::PPIF_USERDATA;
  h.NumberOfLinks = p.NumberOfLinks;
  // Left empty here; HostItems sets Description and the custom columns after this call.
  h.Description = nullptr;
  h.Owner = nullptr;
  h.Group = nullptr;
  h.CustomColumnData = nullptr;
  h.CustomColumnNumber = 0;
  h.CRC32 = p.CRC32;
  h.Reserved[0] = 0;
  h.Reserved[1] = 0;
}

}  // namespace

HostItems::HostItems(const PluginPanelItem* items, int count) {
  // A null array or a count of zero or less leaves no items.
  if (items == nullptr || count <= 0) return;
  count_ = count;
  items_.reset(new mb::PluginPanelItem[static_cast<std::size_t>(count)]);
  // Descriptions go into one block; until it is complete each record holds
  // its description's offset + 1 in place of the pointer.
  std::size_t descriptionBytes = 0;
  for (int i = 0; i < count; ++i) {
    if (items[i].Description != nullptr) descriptionBytes += std::strlen(items[i].Description) + 1;
  }
  // UTF-8 can be longer than the code-page text, so the block may still grow and move; hence
  // offsets until every description is in.
  descriptions_.reserve(descriptionBytes);  // exact for ASCII texts
  bool described = false;
  for (int i = 0; i < count; ++i) {
    FillHostItem(items[i], items_[i]);
    if (items[i].CustomColumnData != nullptr && items[i].CustomColumnNumber > 0) {
      const int columns = items[i].CustomColumnNumber;
      auto& array = columnArrays_.emplace_back(new char*[static_cast<std::size_t>(columns)]);
      for (int c = 0; c < columns; ++c) {
        std::string& text = columnTexts_.emplace_back();
        const char* column = items[i].CustomColumnData[c];
        // A null column becomes an empty string instead of a null pointer.
        if (column != nullptr) ProductCodePage().AppendUtf8(column, text);
        array[static_cast<std::size_t>(c)] = text.data();
      }
      items_[i].CustomColumnData = array.get();
      items_[i].CustomColumnNumber = columns;
    }
    if (items[i].Description != nullptr) {
      // The offset + 1 keeps the first description, at offset 0, apart from a null pointer: with
      // descriptions "ab" and "c", the records hold 1 and 4.
      items_[i].Description = reinterpret_cast<char*>(descriptions_.size() + 1);
      ProductCodePage().AppendUtf8(items[i].Description, descriptions_);
      descriptions_.push_back('\0');
      described = true;
    }
  }
  // With no description there are no offsets to turn into pointers.
  if (!described) return;
  for (int i = 0; i < count; ++i) {
    char*& description = items_[i].Description;
    if (description != nullptr)
      description = descriptions_.data() + (reinterpret_cast<std::uintptr_t>(description) - 1);
  }
}

std::optional<std::string> ToProductItem(const mb::PluginPanelItem& h, PluginPanelItem& p, std::string& description) {
  // Zeroing first leaves every field not set below, such as Owner, at zero.
  std::memset(&p, 0, sizeof p);
  const mb::FAR_FIND_DATA& f = h.FindData;
  std::optional<std::string> name = ProductName(FieldView(f.cFileName, sizeof f.cFileName));
  // Fails when the code page cannot hold the name or the name would fill the whole field, since a
  // NUL must follow the copied bytes.
  if (!name || name->size() >= sizeof p.FindData.cFileName) return std::nullopt;
  std::memcpy(p.FindData.cFileName, name->data(), name->size());
  p.FindData.dwFileAttributes = f.dwFileAttributes & 0xFFFFu;  // far2l's own bits stay outside
  p.FindData.ftCreationTime = ProductTime(f.ftCreationTime);
  p.FindData.ftLastAccessTime = ProductTime(f.ftLastAccessTime);
  p.FindData.ftLastWriteTime = ProductTime(f.ftLastWriteTime);
  // Splits far2l's 64-bit sizes into the product's 32-bit halves.
  p.FindData.nFileSizeHigh = static_cast<DWORD>(f.nFileSize >> 32);
  p.FindData.nFileSizeLow = static_cast<DWORD>(f.nFileSize & 0xFFFFFFFFu);
  p.PackSizeHigh = static_cast<DWORD>(f.nPhysicalSize >> 32);
  p.PackSize = static_cast<DWORD>(f.nPhysicalSize & 0xFFFFFFFFu);
  p.Flags = h.Flags & ~mb::PPIF_USERDATA;
  p.NumberOfLinks = h.NumberOfLinks;
  // Only the low 32 bits of far2l's UserData reach the product.
  p.UserData = static_cast<DWORD>(h.UserData);
  p.CRC32 = h.CRC32;
  if (h.Description != nullptr) {
    // A description the code page cannot hold is left out: it is only shown.
    if (std::optional<std::string> text = ProductText(h.Description)) {
      description = std::move(*text);
      // p.Description points into the caller's string, so p is usable only while that string lives
      // unchanged.
      p.Description = description.data();
    }
  }
  return name;
}

// All or nothing: the first name that fails leaves both vectors empty and puts that item's far2l
// name, as UTF-8 bytes, into badName.
ProductItems::ProductItems(const mb::PluginPanelItem* items, int count, std::string& badName) {
  if (items == nullptr || count <= 0) return;
  items_.resize(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Each string is held by pointer so that p.Description keeps pointing at the same bytes while
    // descriptions_ grows.
    descriptions_.push_back(std::make_unique<std::string>());
    if (!ToProductItem(items[i], items_[i], *descriptions_.back())) {
      badName = std::string(FieldView(items[i].FindData.cFileName, sizeof items[i].FindData.cFileName));
      items_.clear();
      descriptions_.clear();
      return;
    }
  }
}

void HostPanelInfo::Fill(const OpenPluginInfo& p, mb::OpenPluginInfo& h) {
  std::memset(&h, 0, sizeof h);
  h.StructSize = sizeof h;  // far2l reads the extra key bar rows only then
  // far2l has no "find folders" flag; its bit there means nothing.
  h.Flags = p.Flags & ~static_cast<mb::DWORD>(OPIF_FINDFOLDERS);
  // A null text stays null; paths go through HostName and other texts through HostText, and the
  // result lives in the given member.
  auto keep = [](std::string& storage, const char* text, bool path) -> const char* {
    if (text == nullptr) return nullptr;
    storage = path ? HostName(text) : HostText(text);
    return storage.c_str();
  };
  h.HostFile = keep(hostFile_, p.HostFile, true);
  h.CurDir = keep(curDir_, p.CurDir, true);
  h.Format = keep(format_, p.Format, false);
  h.PanelTitle = keep(panelTitle_, p.PanelTitle, false);

  // No lines when InfoLines is null or the count is zero or less.
  infoLines_.assign(p.InfoLines != nullptr && p.InfoLinesNumber > 0 ? static_cast<std::size_t>(p.InfoLinesNumber) : 0u,
                    mb::InfoPanelLine{});
  for (std::size_t i = 0; i < infoLines_.size(); ++i) {
    const InfoPanelLine& line = p.InfoLines[i];
    // Text and Data are converted separately, and each is cut to fit far2l's 80-byte field.
    CopyUtf8Field(infoLines_[i].Text, sizeof infoLines_[i].Text, HostText(FieldView(line.Text, sizeof line.Text)));
    CopyUtf8Field(infoLines_[i].Data, sizeof infoLines_[i].Data, HostText(FieldView(line.Data, sizeof line.Data)));
    infoLines_[i].Separator = line.Separator;
  }
  h.InfoLines = infoLines_.empty() ? nullptr : infoLines_.data();
  h.InfoLinesNumber = static_cast<int>(infoLines_.size());
  FillPanelModes(p, h);
  h.StartPanelMode = p.StartPanelMode;
  h.StartSortMode = p.StartSortMode;
  h.StartSortOrder = p.StartSortOrder;

  // Only the plain, Ctrl, Alt and Shift rows are copied, and the other three rows stay null;
  // without a key bar, h.KeyBar stays null from the memset.
  if (p.KeyBar != nullptr) {
    keyBar_ = mb::KeyBarTitles{};
    // Sized to 48 entries, four rows of twelve, before any data pointer is taken, so no later
    // growth moves them.
    keyTexts_.assign(48, std::string());
    char* const* rows[4] = {p.KeyBar->Titles, p.KeyBar->CtrlTitles, p.KeyBar->AltTitles, p.KeyBar->ShiftTitles};
    char** hostRows[4] = {keyBar_.Titles, keyBar_.CtrlTitles, keyBar_.AltTitles, keyBar_.ShiftTitles};
    for (int row = 0; row < 4; ++row) {
      for (int key = 0; key < 12; ++key) {
        const char* title = rows[row][key];
        if (title == nullptr) continue;
        // Row 1, key 2 is entry 14.
        std::string& text = keyTexts_[static_cast<std::size_t>(row * 12 + key)];
        text = HostText(title);
        hostRows[row][key] = text.data();
      }
    }
    h.KeyBar = &keyBar_;
  }
}

char* HostPanelInfo::KeepText(const char* productText) {
  if (productText == nullptr) return nullptr;
  // Held by pointer so that pointers returned earlier stay valid as modeTexts_ grows.
  modeTexts_.push_back(std::make_unique<std::string>(HostText(productText)));
  return modeTexts_.back()->data();
}

void HostPanelInfo::FillPanelModes(const OpenPluginInfo& p, mb::OpenPluginInfo& h) {
  // Clearing releases the texts of the previous call, whose pointers are no longer valid after
  // this.
  modeTexts_.clear();
  modeTitles_.clear();
  const std::size_t count =
      p.PanelModesArray != nullptr && p.PanelModesNumber > 0 ? static_cast<std::size_t>(p.PanelModesNumber) : 0u;
  panelModes_.assign(count, mb::PanelMode{});
  // Sized once before the loop; each inner vector is complete before its data is taken.
  modeTitles_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const PanelMode& from = p.PanelModesArray[i];
    mb::PanelMode& to = panelModes_[i];
    to.ColumnTypes = KeepText(from.ColumnTypes);
    to.ColumnWidths = KeepText(from.ColumnWidths);
    if (from.ColumnTitles != nullptr && from.ColumnTypes != nullptr) {
      // One title per column of the mode.
      const std::string_view types(from.ColumnTypes);
      // "N,S,D" has two commas and so three titles, read from ColumnTitles[0] to ColumnTitles[2].
      const std::size_t columns = static_cast<std::size_t>(std::count(types.begin(), types.end(), ',')) + 1;
      for (std::size_t c = 0; c < columns; ++c) modeTitles_[i].push_back(KeepText(from.ColumnTitles[c]));
      to.ColumnTitles = modeTitles_[i].data();
    }
    to.FullScreen = from.FullScreen;
    to.DetailedStatus = from.DetailedStatus;
    to.AlignExtensions = from.AlignExtensions;
    to.CaseConversion = from.CaseConversion;
    to.StatusColumnTypes = KeepText(from.StatusColumnTypes);
    to.StatusColumnWidths = KeepText(from.StatusColumnWidths);
  }
  h.PanelModesArray = panelModes_.empty() ? nullptr : panelModes_.data();
  h.PanelModesNumber = static_cast<int>(panelModes_.size());
}

void FillHostPluginInfo(const PluginInfo& p, mb::PluginInfo& h, const std::vector<std::string>& adapterConfigLines) {
  // far2l reads the strings after the call and caches them: they stay.
  static std::vector<std::string> texts;
  static std::vector<const char*> disk, menu, config;
  static std::vector<int> diskNumbers;
  // Each call replaces the previous call's texts; the pointer vectors are cleared inside convert.
  texts.clear();
  auto convert = [](const char* const* strings, int count, std::vector<const char*>& out) {
    out.clear();
    // A null string becomes an empty one; the count returned is zero when the array is null or the
    // count is not positive.
    for (int i = 0; strings != nullptr && i < count; ++i) texts.push_back(HostText(strings[i] ? strings[i] : ""));
    return count > 0 && strings != nullptr ? count : 0;
  };
  std::memset(&h, 0, sizeof h);
  h.StructSize = sizeof h;
  h.Flags = p.Flags;
  texts.reserve(static_cast<std::size_t>(std::max(0, p.DiskMenuStringsNumber) + std::max(0, p.PluginMenuStringsNumber) +
                                         std::max(0, p.PluginConfigStringsNumber)) +
                adapterConfigLines.size());
  const std::size_t diskFirst = texts.size();
  const int diskCount = convert(p.DiskMenuStrings, p.DiskMenuStringsNumber, disk);
  const std::size_t menuFirst = texts.size();
  const int menuCount = convert(p.PluginMenuStrings, p.PluginMenuStringsNumber, menu);
  const std::size_t configFirst = texts.size();
  int configCount = convert(p.PluginConfigStrings, p.PluginConfigStringsNumber, config);
  // The adapter's own lines are appended as they are, without conversion, after the product's
  // config strings: two product strings and one adapter line give a count of 3.
  texts.insert(texts.end(), adapterConfigLines.begin(), adapterConfigLines.end());
  configCount += static_cast<int>(adapterConfigLines.size());
  // Pointers are taken only now, after every text is added, so no later growth of texts moves
  // them.
  for (int i = 0; i < diskCount; ++i) disk.push_back(texts[diskFirst + static_cast<std::size_t>(i)].c_str());
  for (int i = 0; i < menuCount; ++i) menu.push_back(texts[menuFirst + static_cast<std::size_t>(i)].c_str());
  for (int i = 0; i < configCount; ++i) config.push_back(texts[configFirst + static_cast<std::size_t>(i)].c_str());
  // Zeros when the product gives no DiskMenuNumbers.
  diskNumbers.assign(static_cast<std::size_t>(diskCount), 0);
  for (int i = 0; i < diskCount && p.DiskMenuNumbers != nullptr; ++i)
    diskNumbers[static_cast<std::size_t>(i)] = p.DiskMenuNumbers[i];
  h.DiskMenuStrings = disk.data();
  h.DiskMenuNumbers = diskNumbers.data();
  h.DiskMenuStringsNumber = diskCount;
  h.PluginMenuStrings = menu.data();
  h.PluginMenuStringsNumber = menuCount;
  h.PluginConfigStrings = config.data();
  h.PluginConfigStringsNumber = configCount;
  // far2l's own way in: "murvek:" on the command line (or after -cd).
  h.CommandPrefix = kCommandPrefix;
}

// Each call replaces the previous contents, so pointers from an earlier Fill are no longer valid.
void ProductPanelInfo::Fill(const mb::PanelInfo& h, PanelInfo& p) {
  std::memset(&p, 0, sizeof p);
  items_.clear();
  selected_.clear();
  texts_.clear();
  p.PanelType = h.PanelType;
  p.Plugin = h.Plugin;
  p.PanelRect = {h.PanelRect.left, h.PanelRect.top, h.PanelRect.right, h.PanelRect.bottom};
  auto convert = [&](const mb::PluginPanelItem* from, int count, std::vector<PluginPanelItem>& to) {
    // No items when the array is null or the count is zero or less.
    to.resize(from != nullptr && count > 0 ? static_cast<std::size_t>(count) : 0u);
    for (std::size_t i = 0; i < to.size(); ++i) {
      texts_.push_back(std::make_unique<std::string>());
      // A name the code page cannot hold stays empty: the product only
      // reads it, to show or describe the item.
      if (!ToProductItem(from[i], to[i], *texts_.back())) to[i].FindData.cFileName[0] = '\0';
    }
  };
  convert(h.PanelItems, h.ItemsNumber, items_);
  convert(h.SelectedItems, h.SelectedItemsNumber, selected_);
  p.PanelItems = items_.empty() ? nullptr : items_.data();
  p.ItemsNumber = static_cast<int>(items_.size());
  p.SelectedItems = selected_.empty() ? nullptr : selected_.data();
  p.SelectedItemsNumber = static_cast<int>(selected_.size());
  p.CurrentItem = h.CurrentItem;
  p.TopPanelItem = h.TopPanelItem;
  p.Visible = h.Visible;
  p.Focus = h.Focus;
  p.ViewMode = h.ViewMode;
  CopyToField(p.ColumnTypes, std::string(FieldView(h.ColumnTypes, sizeof h.ColumnTypes)));
  CopyToField(p.ColumnWidths, std::string(FieldView(h.ColumnWidths, sizeof h.ColumnWidths)));
  // A folder the product's field cannot hold whole is left empty rather
  // than cut into another folder's name.
  std::optional<std::string> curDir = ProductName(FieldView(h.CurDir, sizeof h.CurDir));
  if (curDir && curDir->size() < sizeof p.CurDir) CopyToField(p.CurDir, *curDir);
  p.SortMode = h.SortMode;
  p.Flags = h.Flags;
}

}  // namespace f2l
