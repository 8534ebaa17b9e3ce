// The services the product calls, converted and forwarded to far2l.
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "far2l/Adapter.hpp"
#include "far2l/Records.hpp"
#include "far2l/Text.hpp"
#include "far2l/ViewerCopy.hpp"
#include "host/HostText.hpp"
#include "platform/System.hpp"

namespace f2l {

mb::PluginStartupInfo Far{};
mb::FarStandardFunctions FarStd{};

void KeepFarStartupInfo(const mb::PluginStartupInfo& info) {
  Far = mb::PluginStartupInfo{};
  std::size_t size = sizeof Far;
  if (info.StructSize > 0 && static_cast<std::size_t>(info.StructSize) < size)
    size = static_cast<std::size_t>(info.StructSize);
  std::memcpy(&Far, &info, size);
  FarStd = mb::FarStandardFunctions{};
  if (info.FSF != nullptr) {
    std::size_t fsfSize = sizeof FarStd;
    if (info.FSF->StructSize > 0 && static_cast<std::size_t>(info.FSF->StructSize) < fsfSize) {
      fsfSize = static_cast<std::size_t>(info.FSF->StructSize);
    }
    std::memcpy(&FarStd, info.FSF, fsfSize);
  }
  Far.FSF = &FarStd;
}

namespace {

const char* OrNull(const std::string* text) { return text != nullptr ? text->c_str() : nullptr; }

// A product text for far2l, kept as long as the holder lives; null stays null.
std::unique_ptr<std::string> HostCopy(const char* productText) {
  if (productText == nullptr) return nullptr;
  return std::make_unique<std::string>(HostText(productText));
}

// ---- GetMsg ----------------------------------------------------------------

// far2l's UTF-8 messages in the product's code page. Converted once per
// text; the product holds the pointers for a while.
const char* WINAPI ProductGetMsg(int, int msgId) {
  static std::unordered_map<int, std::pair<std::string, std::string>> cache;
  if (Far.GetMsg == nullptr) return "";
  const char* text = Far.GetMsg(Far.ModuleNumber, msgId);
  if (text == nullptr) return "";
  auto& [source, oem] = cache[msgId];
  if (source != text || (oem.empty() && *text != '\0')) {
    source = text;
    oem = ProductText(text).value_or(std::string());
  }
  return oem.c_str();
}

// ---- Message and Menu --------------------------------------------------------

int WINAPI ProductMessage(int, unsigned int flags, const char* helpTopic, const char* const* items, int itemsNumber,
                          int buttonsNumber) {
  if (Far.Message == nullptr) return -1;
  std::vector<std::string> texts;
  for (int i = 0; items != nullptr && i < itemsNumber; ++i)
    texts.push_back(HostText(items[i] != nullptr ? items[i] : ""));
  std::vector<const char*> pointers;
  for (const std::string& text : texts) pointers.push_back(text.c_str());
  return Far.Message(Far.ModuleNumber, flags, helpTopic, pointers.data(), static_cast<int>(pointers.size()),
                     buttonsNumber);
}

int WINAPI ProductMenu(int, int x, int y, int maxHeight, unsigned int flags, const char* title, const char* bottom,
                       const char* helpTopic, const int* breakKeys, int* breakCode, const FarMenuItem* item,
                       int itemsNumber) {
  if (Far.Menu == nullptr) return -1;
  const std::size_t count = item != nullptr && itemsNumber > 0 ? static_cast<std::size_t>(itemsNumber) : 0u;
  // The items' texts by pointer: far2l's own field holds 127 bytes, half a
  // line of Cyrillic letters.
  std::vector<std::string> texts(count);
  for (std::size_t i = 0; i < count; ++i) texts[i] = HostText(FieldView(item[i].Text, sizeof item[i].Text));
  std::vector<mb::FarMenuItemEx> items(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::memset(&items[i], 0, sizeof items[i]);
    items[i].Flags = mb::MIF_USETEXTPTR | (item[i].Selected != 0 ? mb::MIF_SELECTED : 0u) |
                     (item[i].Checked != 0 ? mb::MIF_CHECKED : 0u) | (item[i].Separator != 0 ? mb::MIF_SEPARATOR : 0u);
    items[i].TextPtr = texts[i].c_str();
  }
  const std::unique_ptr<std::string> hostTitle = HostCopy(title), hostBottom = HostCopy(bottom);
  return Far.Menu(Far.ModuleNumber, x, y, maxHeight, flags | mb::FMENU_USEEXT, OrNull(hostTitle.get()),
                  OrNull(hostBottom.get()), helpTopic, breakKeys, breakCode,
                  reinterpret_cast<const mb::FarMenuItem*>(items.data()), static_cast<int>(items.size()));
}

// ---- Dialog ----------------------------------------------------------------

// Edit fields that hold a folder of this machine or a path rule: shown and
// typed with '/' in far2l, kept with '\' by the product. Named by their
// history.
bool IsEditItem(int type);

bool IsPathField(const FarDialogItem& item) {
  static constexpr const char* kPathHistories[] = {"MURVEK-DestinationPath", "MURVEK-TapesDirectory", "MURVEK-CDDrive",
                                                   "MURVEK-RequestFolder", "MURVEK-DriveLettersSubstitution"};
  // Only an edit field's union holds a history name.
  if (!IsEditItem(item.Type) || (item.Flags & DIF_HISTORY) == 0 || item.History == nullptr) return false;
  for (const char* history : kPathHistories) {
    if (std::strcmp(item.History, history) == 0) return true;
  }
  return false;
}

bool IsEditItem(int type) {
  return type == mb::DI_EDIT || type == mb::DI_PSWEDIT || type == mb::DI_FIXEDIT || type == mb::DI_COMBOBOX;
}

// Edit lines far2l lets hold a buffer of the adapter's (far2l's own field
// holds 511 bytes, half of the product's field in Cyrillic letters).
bool TakesOwnBuffer(int type) { return type == mb::DI_EDIT || type == mb::DI_COMBOBOX; }

// The buffer's length: the product's 511 OEM bytes take at most three UTF-8
// bytes each, and a text that far2l had to cut at this length is longer
// than the product's field in any case, so it is refused, never taken cut.
constexpr std::size_t kEditLength = 2047;

int WINAPI ProductDialog(int, int x1, int y1, int x2, int y2, const char* helpTopic, FarDialogItem* item,
                         int itemsNumber) {
  if (Far.Dialog == nullptr || item == nullptr || itemsNumber <= 0) return -1;
  const auto count = static_cast<std::size_t>(itemsNumber);
  std::vector<mb::FarDialogItem> items(count);
  std::vector<std::unique_ptr<std::string>> histories(count);
  std::vector<std::vector<char>> buffers(count);
  for (std::size_t i = 0; i < count; ++i) {
    mb::FarDialogItem& h = items[i];
    const FarDialogItem& p = item[i];
    std::memset(&h, 0, sizeof h);
    h.Type = p.Type;
    h.X1 = p.X1, h.Y1 = p.Y1, h.X2 = p.X2, h.Y2 = p.Y2;
    h.Focus = p.Focus;
    h.Flags = p.Flags;
    h.DefaultButton = p.DefaultButton;
    if (IsEditItem(p.Type) && (p.Flags & DIF_HISTORY) != 0) {
      histories[i] = HostCopy(p.History);
      h.History = OrNull(histories[i].get());
    } else {
      h.Selected = p.Selected;
    }
    const std::string_view data = FieldView(p.Data, sizeof p.Data);
    const std::string text = IsPathField(p) ? HostName(data) : HostText(data);
    if (TakesOwnBuffer(p.Type)) {
      buffers[i].assign(kEditLength + 1, '\0');
      CopyUtf8Field(buffers[i].data(), buffers[i].size(), text);
      h.Flags |= mb::DIF_VAREDIT;
      h.Ptr.PtrData = buffers[i].data();
      h.Ptr.PtrLength = static_cast<int>(kEditLength);
    } else {
      // Texts and labels are only shown: cut at a character boundary.
      CopyUtf8Field(h.Data, sizeof h.Data, text);
    }
  }
  const int result = Far.Dialog(Far.ModuleNumber, x1, y1, x2, y2, helpTopic, items.data(), itemsNumber);
  if (result < 0) return result;  // nothing confirmed, nothing to take back

  // Back: typed texts, all of them or none. Labels stay the product's own
  // (far2l hands buttons back decorated).
  std::vector<std::optional<std::string>> typedTexts(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!IsEditItem(item[i].Type)) continue;
    const std::string_view typed = buffers[i].empty() ? FieldView(items[i].Data, sizeof items[i].Data)
                                                      : FieldView(buffers[i].data(), buffers[i].size());
    // The product must not go on with a text it would have to mangle or cut.
    if (typed.size() >= kEditLength) {
      ShowNote(Note::TextTooLong, typed);
      return -1;
    }
    typedTexts[i] = IsPathField(item[i]) ? ProductName(typed) : ProductText(typed);
    if (!typedTexts[i]) {
      ShowNote(Note::NameNotInCodePage, typed);
      return -1;
    }
    // A text that fills the product's field reads there as one a host may
    // have cut: only the text shown, given back as it was, may fill it.
    if (typedTexts[i]->size() >= sizeof item[i].Data - 1 &&
        *typedTexts[i] != FieldView(item[i].Data, sizeof item[i].Data)) {
      ShowNote(Note::TextTooLong, typed);
      return -1;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    FarDialogItem& p = item[i];
    if (p.Type == DI_CHECKBOX || p.Type == DI_RADIOBUTTON) p.Selected = items[i].Selected;
    if (typedTexts[i]) CopyToField(p.Data, *typedTexts[i]);
  }
  return result;
}

// ---- Control -----------------------------------------------------------------

int WINAPI ProductControl(HANDLE hPlugin, int command, void* param) {
  if (Far.Control == nullptr) return 0;
  switch (command) {
    case FCTL_GETPANELINFO:
    case FCTL_GETANOTHERPANELINFO: {
      // Kept per side until the next request for it, as far2l keeps its own.
      static ProductPanelInfo sides[2];
      if (param == nullptr) return 0;
      auto host = std::make_unique<mb::PanelInfo>();
      std::memset(host.get(), 0, sizeof *host);
      const int result = Far.Control(hPlugin, command, host.get());
      if (result == 0) return 0;
      sides[command == FCTL_GETPANELINFO ? 0 : 1].Fill(*host, *static_cast<PanelInfo*>(param));
      return result;
    }
    case FCTL_CLOSEPLUGIN:
    case FCTL_SETANOTHERPANELDIR: {
      if (param == nullptr) return Far.Control(hPlugin, command, nullptr);
      std::string path = HostName(static_cast<const char*>(param));
      return Far.Control(hPlugin, command, path.data());
    }
    case FCTL_SETCMDLINE:
    case FCTL_INSERTCMDLINE: {
      if (param == nullptr) return 0;
      std::string text = HostText(static_cast<const char*>(param));
      return Far.Control(hPlugin, command, text.data());
    }
    case FCTL_GETCMDLINE: {
      // far2l writes up to 1024 bytes; the classic buffer holds as much.
      if (param == nullptr) return 0;
      char line[1025] = {};
      const int result = Far.Control(hPlugin, command, line);
      const std::optional<std::string> text = ProductText(FieldView(line, sizeof line - 1));
      CopyToField(static_cast<char*>(param), 1024, text.value_or(std::string()));
      return result;
    }
    case FCTL_SETSELECTION:
    case FCTL_SETANOTHERSELECTION:
      return 0;  // not used by the product; its records would need a way back
    default:
      // Updates, redraws, view modes and the user screen carry no text.
      return Far.Control(hPlugin, command, param);
  }
}

// ---- Screen, viewer, editor, names -----------------------------------------

HANDLE WINAPI ProductSaveScreen(int x1, int y1, int x2, int y2) {
  return Far.SaveScreen != nullptr ? Far.SaveScreen(x1, y1, x2, y2) : nullptr;
}

void WINAPI ProductRestoreScreen(HANDLE screen) {
  if (Far.RestoreScreen != nullptr) Far.RestoreScreen(screen);
}

// A product path as far2l opens it: UTF-8, '/', each component found
// ignoring ASCII case as the product's file system does.
std::string HostFilePath(const char* productPath) {
  const std::string path = productPath != nullptr ? productPath : "";
  return sys::NativePathName(path).value_or(HostName(path));
}

int WINAPI ProductViewer(const char* fileName, const char* title, int x1, int y1, int x2, int y2, DWORD flags) {
  if (Far.Viewer == nullptr) return 0;
  const std::string path = HostFilePath(fileName);
  const std::unique_ptr<std::string> hostTitle = HostCopy(title);
  // The product views OEM texts: far2l is shown their UTF-8 copy, titled
  // with the file's own path, and kept out of its history. Modal only: the
  // copy goes when the viewer returns.
  if ((flags & mb::VF_NONMODAL) == 0) {
    if (const std::optional<ViewerCopy> copy = ViewerCopy::Of(path)) {
      return Far.Viewer(copy->File().c_str(), hostTitle ? hostTitle->c_str() : path.c_str(), x1, y1, x2, y2,
                        flags | mb::VF_DISABLEHISTORY);
    }
  }
  return Far.Viewer(path.c_str(), OrNull(hostTitle.get()), x1, y1, x2, y2, flags);
}

int WINAPI ProductEditor(const char* fileName, const char* title, int x1, int y1, int x2, int y2, DWORD flags,
                         int startLine, int startChar) {
  if (Far.Editor == nullptr) return 0;
  const std::string path = HostFilePath(fileName);
  const std::unique_ptr<std::string> hostTitle = HostCopy(title);
  return Far.Editor(path.c_str(), OrNull(hostTitle.get()), x1, y1, x2, y2, flags, startLine, startChar);
}

int WINAPI ProductCmpName(const char* pattern, const char* string, int skipPath) {
  if (Far.CmpName == nullptr) return 0;
  const std::string hostPattern = HostName(pattern != nullptr ? pattern : "");
  const std::string hostString = HostName(string != nullptr ? string : "");
  return Far.CmpName(hostPattern.c_str(), hostString.c_str(), skipPath);
}

}  // namespace

bool ShowHelpInFar2l(const char* topic) {
  if (Far.ShowHelp == nullptr || topic == nullptr) return false;
  return Far.ShowHelp(Far.ModuleName, topic, 0) != 0;
}

PluginStartupInfo MakeProductStartupInfo() {
  PluginStartupInfo info{};
  info.StructSize = sizeof info;
  // The product names its module in its own convention.
  CopyToField(info.ModuleName, ProductName(FieldView(Far.ModuleName, sizeof Far.ModuleName)).value_or(std::string()));
  info.ModuleNumber = 0;  // the product hands it back; far2l's own stays here
  info.RootKey = kProductRootKey;
  info.Menu = ProductMenu;
  info.Dialog = ProductDialog;
  info.Message = ProductMessage;
  info.GetMsg = ProductGetMsg;
  info.Control = ProductControl;
  info.SaveScreen = ProductSaveScreen;
  info.RestoreScreen = ProductRestoreScreen;
  info.Viewer = ProductViewer;
  info.Editor = ProductEditor;
  info.CmpName = ProductCmpName;
  return info;
}

}  // namespace f2l
