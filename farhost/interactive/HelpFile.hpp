// A plug-in's help file (.hlf) as the host reads it: topics named by "@Name"
// lines, each with its header ("$ #Title#") and text lines in which #text#
// is highlighted and ~text~@Topic@ links to a topic; a doubled '#', '~' or
// '@' is that character. Texts are converted from the OEM code page.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace farhost::tui {

struct HelpSpan {
  enum class Kind { Plain, Highlight, Link };
  Kind kind = Kind::Plain;
  std::string text;   // UTF-8
  std::string topic;  // Link: the topic it leads to
};

using HelpLine = std::vector<HelpSpan>;

struct HelpTopic {
  std::string title;  // UTF-8
  std::vector<HelpLine> lines;
};

class HelpFile {
 public:
  // Reads the file's content (OEM bytes). Nothing when it has no topics.
  static std::optional<HelpFile> Parse(std::string_view oemText);
  // The help file beside the module for a language: the one whose
  // ".Language=" name is the language (ignoring case), else the English
  // one, else the first by file name.
  static std::optional<HelpFile> Find(const std::string& moduleFolder, const std::string& language);

  const HelpTopic* Topic(const std::string& name) const;
  const std::string& Language() const { return language_; }

 private:
  std::string language_;
  std::map<std::string, HelpTopic> topics_;
};

// One line of a topic's text split into its spans.
HelpLine ParseHelpLine(std::string_view oemLine);

}  // namespace farhost::tui
