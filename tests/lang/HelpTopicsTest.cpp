// Every help topic the product's code names exists in both help files: the
// topics are read from the sources as they are passed to the host (a box's,
// a dialog's or a menu's topic, a panel's HelpTopic, far2l's own services).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/lang/LangTestFiles.hpp"

namespace {

using langtest::LangFile;
using langtest::ReadBytes;

// The arguments of the call whose '(' is at open, split at its top-level
// commas; string and character literals are skipped whole.
std::vector<std::string> CallArguments(const std::string& text, std::size_t open) {
  std::vector<std::string> arguments(1);
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      const std::size_t start = i;
      for (++i; i < text.size() && text[i] != c; ++i) {
        if (text[i] == '\\') ++i;
      }
      if (depth > 0) arguments.back() += text.substr(start, i - start + 1);
      continue;
    }
    if (c == '(' || c == '{' || c == '[') {
      if (depth++ == 0) continue;
    } else if (c == ')' || c == '}' || c == ']') {
      if (--depth == 0) return arguments;
    } else if (c == ',' && depth == 1) {
      arguments.emplace_back();
      continue;
    }
    arguments.back() += c;
  }
  return {};
}

// The topics a source text names: a literal at the help topic's place of
// the host's and the product's calls, and the literal a panel's HelpTopic
// returns.
std::set<std::string> TopicsNamedIn(const std::string& text) {
  // The call and the index of its help topic argument.
  static const std::map<std::string, std::size_t> kTopicArgument = {
      {"FarMessage", 1}, {"ShowMessage", 1}, {"FarDialog", 0}, {"Menu", 7},          {"Dialog", 5},
      {"DialogEx", 5},   {"Message", 2},     {"ShowHelp", 1},  {"ShowHelpTopic", 0}, {"InputBox", 6}};
  static const std::regex call(
      R"(\b(FarMessage|ShowMessage|FarDialog|Menu|Dialog|DialogEx|Message|ShowHelp|ShowHelpTopic|InputBox)\s*\()");
  static const std::regex literal(R"re(^\s*"(\w+)"\s*$)re");
  static const std::regex panelTopic(R"re(HelpTopic\(\)\s*const[^{;]*\{\s*return\s+"(\w+)")re");
  std::set<std::string> topics;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
    const std::size_t open = static_cast<std::size_t>(it->position(0) + it->length(0) - 1);
    const std::vector<std::string> arguments = CallArguments(text, open);
    const std::size_t at = kTopicArgument.at((*it)[1]);
    std::smatch m;
    if (at < arguments.size() && std::regex_match(arguments[at], m, literal)) topics.insert(m[1]);
  }
  for (auto it = std::sregex_iterator(text.begin(), text.end(), panelTopic); it != std::sregex_iterator(); ++it) {
    topics.insert((*it)[1]);
  }
  return topics;
}

TEST(HelpTopics, AreReadFromEveryFormOfCall) {
  const std::string source = R"src(
    FarMessage(FMSG_WARNING, "Boxed", {int{msg::Title}, "not a topic", int{msg::Ok}}, 1);
    FarMessage(0, nullptr, {"Nameless"}, 1);
    if (!FarDialog("Dialogue", dialog)) return false;
    StartupInfo.Menu(StartupInfo.ModuleNumber, -1, -1, 0, FMENU_SHOWAMPERSAND, title.c_str(), Bottom(", "),
                     "Menued", nullptr, nullptr, items.data(), n);
    Far.Dialog(Far.ModuleNumber, -1, -1, kWidth + 4, 10, "FarsDialogue", items.data(), count);
    Far.Message(Far.ModuleNumber, mb::FMSG_WARNING, "FarsBox", items.data(), count, 1);
    int WINAPI ProductMessage(int, unsigned int flags, const char* helpTopic, const char* const* items);
    return ShowHelpTopic(HelpTopic());
    const char* HelpTopic() const override { return "Paneled"; }
  )src";
  ;
  EXPECT_EQ(TopicsNamedIn(source),
            (std::set<std::string>{"Boxed", "Dialogue", "Menued", "FarsDialogue", "FarsBox", "Paneled"}));
}

#ifndef _WIN32

// The topics a help file holds.
std::set<std::string> TopicsOfHelpFile(const std::string& name) {
  std::set<std::string> topics;
  std::istringstream lines(ReadBytes(LangFile(name)));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 1 && line[0] == '@' && line[1] != '@') topics.insert(line.substr(1));
  }
  return topics;
}

// The topics missing from a help file's topics.
std::vector<std::string> Missing(const std::set<std::string>& named, const std::set<std::string>& present) {
  std::vector<std::string> missing;
  for (const std::string& topic : named) {
    if (!present.count(topic)) missing.push_back(topic);
  }
  return missing;
}

// The product's sources, read where the build found them.
std::set<std::string> TopicsOfTheSources() {
  std::set<std::string> topics;
  for (const char* folder : {"host", "common", "config", "library", "levels", "plugin", "far2l"}) {
    const std::filesystem::path root = std::filesystem::path(SOURCE_DIR) / folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".cpp" && extension != ".hpp") continue;
      const std::set<std::string> named = TopicsNamedIn(ReadBytes(entry.path().string()));
      topics.insert(named.begin(), named.end());
    }
  }
  return topics;
}

TEST(HelpTopics, EveryTopicTheCodeNamesIsInBothHelpFiles) {
  const std::set<std::string> named = TopicsOfTheSources();
  // The reading works: boxes, dialogs, menus, panels and far2l's own are all found.
  for (const char* topic : {"ConfigurationGeneral", "PlaceRequest", "Exception", "Contents", "FoundFiles", "Tape",
                            "CodePage", "LeftWork", "Logs"}) {
    EXPECT_TRUE(named.count(topic)) << topic << " was not found in the sources";
  }
  for (const char* help : {"MurvekEng.hlf", "MurvekRus.hlf"}) {
    EXPECT_EQ(Missing(named, TopicsOfHelpFile(help)), std::vector<std::string>{}) << help;
  }
  // A topic that is named and missing is caught.
  std::set<std::string> withUnknown = named;
  withUnknown.insert("NoSuchTopic");
  EXPECT_EQ(Missing(withUnknown, TopicsOfHelpFile("MurvekEng.hlf")), std::vector<std::string>{"NoSuchTopic"});
}
#endif

}  // namespace
