// The adapter's own messages, in far2l's interface language (FARLANG).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "far2l/Adapter.hpp"
#include "far2l/Text.hpp"

namespace f2l {
namespace {

// English unless FARLANG is exactly "Russian"; an unset variable or any other value, such as
// "russian", gives English.
bool Russian() {
  const char* language = std::getenv("FARLANG");
  return language != nullptr && std::strcmp(language, "Russian") == 0;
}

// far2l cuts a line at the box's width: long texts come as several.
void AppendLines(std::string_view text, std::vector<std::string>& lines) {
  // start may reach size itself, so an empty text gives one empty line and a text ending in a
  // newline gives an empty last line. For a, newline, b: the newline at 1 gives "a" and start 2;
  // no further newline makes end 3, giving "b", and start 4 ends the loop.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

const char* InFar2lLanguage(const char* english, const char* russian) { return Russian() ? russian : english; }

std::string NoteText(Note note) {
  const auto pick = InFar2lLanguage;
  // The page number as text, inserted into the notes that name it.
  const std::string page = std::to_string(ProductCodePage().Number());
  switch (note) {
    case Note::NameNotInCodePage:
      return std::string(pick("This name or text cannot be written in code page ",
                              "Это имя или текст нельзя записать в кодовой странице ")) +
             page + ":";
    case Note::PathTooLong:
      return std::string(
                 pick("This path is longer than Murvek can hold (", "Этот путь длиннее, чем Murvek может хранить (")) +
             std::to_string(NM - 1) + pick(" bytes):", " байт):");
    case Note::TextTooLong:
      return std::string(pick("Longer than Murvek's field of ", "Длиннее поля Murvek в ")) +
             std::to_string(sizeof(FarDialogItem{}.Data) - 2) + pick(" bytes (code page ", " байт (кодовая страница ") +
             page + "):";
    case Note::SettingsFolder:
      return pick("Murvek's settings cannot be kept in far2l's profile:",
                  "Настройки Murvek нельзя хранить в профиле far2l:");
    case Note::SettingsDamaged:
      return pick(
          "Murvek's settings file cannot be read whole: what can be read\n"
          "is used, and the file is not changed until it is mended:",
          "Файл настроек Murvek не читается целиком: прочитанное\n"
          "используется, а файл не меняется, пока его не исправят:");
    case Note::OldSettings:
      return pick(
          "Murvek's earlier settings cannot be read and were not taken\n"
          "over (the file is left as it is):",
          "Прежние настройки Murvek не читаются и не перенесены\n"
          "(файл оставлен как есть):");
    case Note::BadCodePage:
      // The page sits mid-sentence and each language's text is built by concatenation, so the
      // language is chosen with Russian() directly rather than with pick.
      return Russian() ? "Murvek не может использовать кодовую страницу из настроек;\nдействует " + page +
                             ". Нужна однобайтовая, известная системе:"
                       : "Murvek cannot use the code page in its settings; " + page +
                             " is used.\nA single-byte code page this system knows is needed:";
    case Note::UnknownCodePage:
      return pick("This is not a single-byte code page this system knows:",
                  "Это не однобайтовая кодовая страница, известная системе:");
    case Note::NotSaved:
      return pick("The setting cannot be saved in this file:", "Настройку нельзя сохранить в этом файле:");
    case Note::PathWithBackslash:
      return pick(
          "This catalogue's path holds a backslash, which Murvek reads\n"
          "as a folder separator; rename it to open the catalogue:",
          "Путь к этому каталогу содержит обратную косую черту, которую\n"
          "Murvek читает как разделитель папок; переименуйте его:");
  }
  // Reached only for a value outside the listed notes, which then gets an empty text.
  return {};
}

void ShowNote(Note note, std::string_view detail) {
  // Without far2l's Message service nothing is shown and the note is dropped.
  if (Far.Message == nullptr) return;
  // The first line is the title and the last, "OK", is the single button counted by the final
  // argument.
  std::vector<std::string> lines = {"Murvek"};
  AppendLines(NoteText(note), lines);
  AppendLines(detail, lines);
  lines.emplace_back("OK");
  std::vector<const char*> items;
  // lines is not changed after this, so the c_str pointers stay valid through the call.
  for (const std::string& line : lines) items.push_back(line.c_str());
  Far.Message(Far.ModuleNumber, mb::FMSG_WARNING, "Far2l", items.data(), static_cast<int>(items.size()), 1);
}

}  // namespace f2l
