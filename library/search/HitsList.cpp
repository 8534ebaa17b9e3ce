#include "library/search/HitsList.hpp"

#include <cstdio>

#include "common/ScreenPath.hpp"
#include "host/FARLang.hpp"
#include "lang/Msg.hpp"
#include "platform/System.hpp"

namespace {

// Names tried before giving up: a folder full of lists is a fault of its own.
constexpr int kMaxNumber = 9999;

// A field in quotes when it holds a separator, a quote, a line break or
// blanks at an end; quotes inside doubled. A field a spreadsheet would
// take for a formula (its first character one of = + - @, a tab or a CR)
// is quoted after a single quote, which makes it text there.
void AppendField(std::string& line, std::string_view field) {
  const bool formula = !field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos;
  const bool quoted = formula || field.find_first_of(",\"\r\n;") != std::string::npos ||
                      (!field.empty() && (field.front() == ' ' || field.back() == ' '));
  if (!quoted) {
    line += field;
    return;
  }
  line += '"';
  if (formula) line += '\'';
  for (char c : field) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

std::string DateOf(std::uint16_t dosDate) {
  if (dosDate == 0) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", 1980u + (dosDate >> 9), (dosDate >> 5) & 15u, dosDate & 31u);
  return text;
}

}  // namespace

std::string HitsCsv(const SearchHits& hits) {
  std::string text;
  for (const int column : {msg::HitsColumnTape, msg::HitsColumnFolder, msg::HitsColumnName, msg::HitsColumnSize,
                           msg::HitsColumnDate, msg::HitsColumnDescription}) {
    if (column != msg::HitsColumnTape) text += ',';
    AppendField(text, GetMsg(column));
  }
  text += "\r\n";
  for (const SearchHit& hit : hits.hits) {
    AppendField(text, hits.tapes[hit.tape]);
    text += ',';
    AppendField(text, ScreenPath(hits.Folder(hit.folder)));
    text += ',';
    AppendField(text, hit.entry.DisplayName());
    text += ',';
    text += hit.IsFolder() ? std::string() : std::to_string(hit.entry.size);
    text += ',';
    text += DateOf(hit.entry.dosDate);
    text += ',';
    AppendField(text, hits.Description(hit));
    text += "\r\n";
  }
  return text;
}

std::optional<std::string> WriteHitsList(const std::string& folder, const SearchHits& hits) {
  const std::string bytes = sys::OemToTextFile(HitsCsv(hits));
  for (int number = 0; number <= kMaxNumber; ++number) {
    const std::string path = folder + "FOUND" + (number == 0 ? std::string() : std::to_string(number)) + ".CSV";
    switch (sys::CreateNewFile(path, bytes)) {
      case sys::NewName::Made:
        return path;
      case sys::NewName::Taken:
        continue;
      case sys::NewName::Failed:
        return std::nullopt;
    }
  }
  return std::nullopt;
}
