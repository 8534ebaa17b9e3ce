#include "library/search/HitsList.hpp"

#include <cstdio>

#include "platform/System.hpp"

namespace {

// Names tried before giving up: a folder full of lists is a fault of its own.
constexpr int kMaxNumber = 9999;

// A field in quotes when it holds a separator, a quote, a line break or
// blanks at an end; quotes inside doubled.
void AppendField(std::string& line, std::string_view field) {
  const bool quoted = field.find_first_of(",\"\r\n;") != std::string::npos ||
                      (!field.empty() && (field.front() == ' ' || field.back() == ' '));
  if (!quoted) {
    line += field;
    return;
  }
  line += '"';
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
  std::string text = "Tape,Folder,Name,Size,Date,Description\r\n";
  for (const SearchHit& hit : hits.hits) {
    AppendField(text, hits.tapes[hit.tape]);
    text += ',';
    AppendField(text, hits.Folder(hit.folder));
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
