// The adapter's own configuration dialog: the OEM code page of the
// product's texts, kept in the settings file. It takes effect at far2l's
// next start: changed under loaded catalogues and queued paths, the same
// bytes would name other files.
#include <cstring>
#include <string>
#include <vector>

#include "far2l/Adapter.hpp"
#include "far2l/Text.hpp"
#include "platform/System.hpp"

namespace f2l {
namespace {

constexpr int kWidth = 72;

mb::FarDialogItem Item(int type, int x1, int y1, int x2, mb::DWORD flags, std::string_view text) {
  mb::FarDialogItem item;
  std::memset(&item, 0, sizeof item);
  item.Type = type;
  item.X1 = x1, item.Y1 = y1, item.X2 = x2, item.Y2 = y1;
  item.Flags = flags;
  CopyUtf8Field(item.Data, sizeof item.Data, text);
  return item;
}

enum Items { kFrame, kLabel, kField, kHint, kNextStart, kSeparator, kOk, kCancel };

std::vector<mb::FarDialogItem> DialogItems(std::string_view typed) {
  std::vector<mb::FarDialogItem> items = {
      Item(mb::DI_DOUBLEBOX, 3, 1, kWidth, 0,
           InFar2lLanguage("Murvek tapes: code page", "Ленты Murvek: кодовая страница")),
      Item(mb::DI_TEXT, 5, 2, 0, 0,
           InFar2lLanguage("OEM code page of the names in the tape catalogues:",
                           "OEM-кодовая страница имён в каталогах лент:")),
      Item(mb::DI_EDIT, 5, 3, 14, 0, typed),
      Item(mb::DI_TEXT, 5, 4, 0, 0,
           InFar2lLanguage("A single-byte page: 866 (Russian DOS), 437, 850 ...",
                           "Однобайтовая: 866 (русская DOS), 437, 850 ...")),
      Item(mb::DI_TEXT, 5, 5, 0, 0,
           InFar2lLanguage("A change takes effect the next time far2l starts.",
                           "Изменение действует со следующего запуска far2l.")),
      Item(mb::DI_TEXT, 5, 6, 0, mb::DIF_SEPARATOR, ""),
      Item(mb::DI_BUTTON, 0, 7, 0, mb::DIF_CENTERGROUP, "OK"),
      Item(mb::DI_BUTTON, 0, 7, 0, mb::DIF_CENTERGROUP, InFar2lLanguage("Cancel", "Отмена")),
  };
  items[kFrame].Y2 = 8;
  items[kField].Focus = 1;
  items[kOk].DefaultButton = 1;
  return items;
}

// The text confirmed in the dialog; nullopt when it was cancelled.
std::optional<std::string> AskForCodePage(std::string_view shown) {
  if (Far.Dialog == nullptr) return std::nullopt;
  std::vector<mb::FarDialogItem> items = DialogItems(shown);
  const int result =
      Far.Dialog(Far.ModuleNumber, -1, -1, kWidth + 4, 10, "CodePage", items.data(), static_cast<int>(items.size()));
  if (result != kOk) return std::nullopt;
  return std::string(FieldView(items[kField].Data, sizeof items[kField].Data));
}

}  // namespace

std::string CodePageConfigLine() {
  return InFar2lLanguage("Murvek tapes: code page", "Ленты Murvek: кодовая страница");
}

bool ConfigureCodePage() {
  // The page the file holds (perhaps chosen for the next start), else the
  // one in use.
  std::string text = std::to_string(StoredCodePage().value_or(sys::GetOEMCP()));
  for (;;) {
    std::optional<std::string> typed = AskForCodePage(text);
    if (!typed) return false;
    text = std::move(*typed);
    const std::optional<unsigned> page = ParseCodePage(text);
    if (!page || !sys::CanUseOemCodePage(*page)) {
      ShowNote(Note::UnknownCodePage, text);
      continue;  // asked again, with what was typed
    }
    if (!SaveCodePage(*page)) {
      ShowNote(Note::NotSaved, SettingsFile());
      return false;
    }
    return true;
  }
}

}  // namespace f2l
