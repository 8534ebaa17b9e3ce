/*
 * Parses a .hlf help file's OEM text into topics of styled spans and picks one help file from a
 * module's folder. ParseHelpLine splits one line's markup into plain, highlighted and link spans
 * and converts their text to UTF-8. Parse groups lines under their "@Name" topics and reads each
 * "$" title and the ".Language=" header. Find parses every .hlf file beside the module and keeps
 * the best by language.
 */
#include "farhost/interactive/HelpFile.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "farhost/Native.hpp"
#include "platform/System.hpp"

namespace farhost::tui {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string PlainText(const HelpLine& line) {
  std::string text;
  for (const auto& span : line) text += span.text;
  return text;
}

}  // namespace

HelpLine ParseHelpLine(std::string_view oem) {
  HelpLine line;
  HelpSpan current;
  // Converts and stores the pending text, then resets text and topic; the kind carries over to the
  // next span.
  auto flush = [&] {
    if (!current.text.empty()) {
      current.text = OemToUtf8(current.text);
      line.push_back(current);
    }
    current.text.clear();
    current.topic.clear();
  };
  bool highlight = false;
  for (std::size_t i = 0; i < oem.size(); ++i) {
    char c = oem[i];
    // A doubled marker is one literal character: "##" adds a single '#'.
    bool doubled = i + 1 < oem.size() && oem[i + 1] == c && (c == '#' || c == '~' || c == '@');
    if (doubled) {
      current.text += c;
      ++i;
    } else if (c == '#') {
      flush();
      // Each single '#' toggles highlighting: "a #b# c" gives plain "a ", highlighted "b", plain "
      // c".
      highlight = !highlight;
      current.kind = highlight ? HelpSpan::Kind::Highlight : HelpSpan::Kind::Plain;
    } else if (c == '~') {
      // ~text~@Topic@
      std::size_t close = oem.find('~', i + 1);
      std::size_t at1 = close == std::string_view::npos ? close : close + 1;
      // Only a complete ~text~@Topic@ forms a link; otherwise the '~' stays as ordinary text.
      if (close != std::string_view::npos && at1 < oem.size() && oem[at1] == '@') {
        std::size_t at2 = oem.find('@', at1 + 1);
        if (at2 != std::string_view::npos) {
          flush();
          HelpSpan link{HelpSpan::Kind::Link, OemToUtf8(oem.substr(i + 1, close - i - 1)),
                        std::string(oem.substr(at1 + 1, at2 - at1 - 1))};
          line.push_back(std::move(link));
          // After a link, text resumes in whichever kind the '#' toggles left.
          current.kind = highlight ? HelpSpan::Kind::Highlight : HelpSpan::Kind::Plain;
          // Jumps to the closing '@'; the loop's ++i then moves past it.
          i = at2;
          continue;
        }
      }
      current.text += c;
    } else {
      current.text += c;
    }
  }
  flush();
  return line;
}

std::optional<HelpFile> HelpFile::Parse(std::string_view oemText) {
  HelpFile file;
  HelpTopic* topic = nullptr;
  std::istringstream in{std::string(oemText)};
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The header counts only before the first topic; the name ends at the first comma, so
    // ".Language=English,English" gives "English".
    if (!topic && line.starts_with(".Language=")) {
      std::string value = line.substr(10);
      file.language_ = std::string(value.substr(0, value.find(',')));
      continue;
    }
    // A line starting "@@" names no topic; it falls through as text of the current topic.
    if (line.starts_with("@") && !line.starts_with("@@")) {
      // A repeated topic name reuses its entry, so the later lines are appended to it.
      topic = &file.topics_[std::string(line.substr(1))];
      continue;
    }
    // Lines before the first topic, other than the language header, are ignored.
    if (!topic) continue;
    if (line.starts_with("$")) {
      topic->title = PlainText(ParseHelpLine(line.substr(1)));
      std::size_t first = topic->title.find_first_not_of(' ');
      // Leading spaces are trimmed: "$ #Title#" gives the spans " " and "Title", hence the title
      // "Title".
      topic->title.erase(0, first == std::string::npos ? topic->title.size() : first);
      continue;
    }
    topic->lines.push_back(ParseHelpLine(line));
  }
  if (file.topics_.empty()) return std::nullopt;
  // No trailing blank lines in a topic.
  for (auto& [name, t] : file.topics_)
    while (!t.lines.empty() && PlainText(t.lines.back()).find_first_not_of(' ') == std::string::npos)
      t.lines.pop_back();
  return file;
}

std::optional<HelpFile> HelpFile::Find(const std::string& moduleFolder, const std::string& language) {
  namespace fs = std::filesystem;
  std::vector<fs::path> paths;
  std::error_code ec;
  // A folder that cannot be read stops the listing early, leaving fewer or no paths.
  for (fs::directory_iterator it(moduleFolder.empty() ? "." : moduleFolder, ec), end; !ec && it != end;
       it.increment(ec))
    if (SameIgnoringCase(it->path().extension().string(), ".hlf")) paths.push_back(it->path());
  // Sorting makes ties go to the first path, since a later file replaces the choice only with a
  // strictly lower rank.
  std::sort(paths.begin(), paths.end());
  std::optional<HelpFile> chosen;
  int rank = 3;
  for (const auto& path : paths) {
    auto text = sys::ReadSharedFile(path.string());
    // Files that cannot be read or hold no topic are skipped.
    if (!text) continue;
    auto file = Parse(*text);
    if (!file) continue;
    // Rank 0 is the asked language, 1 English, 2 any other; rank starts at 3 so that any parsed
    // file is taken.
    int r = SameIgnoringCase(file->language_, language) ? 0 : SameIgnoringCase(file->language_, "English") ? 1 : 2;
    if (r < rank) {
      rank = r;
      chosen = std::move(file);
    }
  }
  return chosen;
}

const HelpTopic* HelpFile::Topic(const std::string& name) const {
  auto it = topics_.find(name);
  return it == topics_.end() ? nullptr : &it->second;
}

}  // namespace farhost::tui
