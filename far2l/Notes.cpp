// The adapter's own messages, in far2l's interface language (FARLANG).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "far2l/Adapter.hpp"
#include "far2l/Text.hpp"

namespace f2l {
namespace {

struct NoteTexts {
  const char* english;
  const char* russian;
};

bool Russian() {
  const char* language = std::getenv("FARLANG");
  return language != nullptr && std::strcmp(language, "Russian") == 0;
}

const char* Pick(const NoteTexts& texts) { return Russian() ? texts.russian : texts.english; }

}  // namespace

std::string NoteText(Note note) {
  const std::string page = std::to_string(ProductCodePage().Number());
  switch (note) {
    case Note::NameNotInCodePage:
      return std::string(Pick({"This name or text cannot be written in code page ",
                               "Это имя или текст нельзя записать в кодовой странице "})) +
             page + ":";
    case Note::PathTooLong:
      return std::string(Pick(
                 {"This path is longer than Murvek can hold (", "Этот путь длиннее, чем Murvek может хранить ("})) +
             std::to_string(NM - 1) + Pick({" bytes):", " байт):"});
    case Note::TextTooLong:
      return std::string(Pick({"Longer than Murvek's field of ", "Длиннее поля Murvek в "})) +
             std::to_string(sizeof(FarDialogItem{}.Data) - 1) +
             Pick({" bytes (code page ", " байт (кодовая страница "}) + page + "):";
    case Note::SettingsFolder:
      return Pick(
          {"Murvek's settings cannot be kept in far2l's profile:", "Настройки Murvek нельзя хранить в профиле far2l:"});
  }
  return {};
}

void ShowNote(Note note, std::string_view detail) {
  if (Far.Message == nullptr) return;
  const std::string text = NoteText(note);
  const std::string line(detail);
  const char* items[] = {"Murvek", text.c_str(), line.c_str(), Pick({"OK", "Да"})};
  Far.Message(Far.ModuleNumber, 0x1 /* FMSG_WARNING */, nullptr, items, 4, 1);
}

}  // namespace f2l
