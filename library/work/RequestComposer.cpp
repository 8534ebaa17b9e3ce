#include "library/work/RequestComposer.hpp"

#include <initializer_list>
#include <string_view>

#include "common/Common.hpp"
#include "host/HostText.hpp"
#include "library/work/RequestArguments.hpp"
#include "platform/System.hpp"

namespace {

bool IsDirectory(const PluginPanelItem& item) { return (item.FindData.dwFileAttributes & sys::kAttrDirectory) != 0; }

// Composes line by line; the first fault stops it, and what follows is
// not looked at.
class Composer {
 public:
  explicit Composer(const DriveRules& rules) : rules_(rules) {}

  // A request argument is enclosed in "<" and ">" on a line of its own: a
  // control byte or an angle bracket (from a path that a drive letter rule
  // changed after the work was queued) would change what the tool reads.
  std::string Argument(const std::string& value) {
    if (!fault_ && !FitsRequestLine(value)) fault_ = RequestFault{value, RequestRule::LineCharacters};
    return value;
  }

  // A local directory as the tool's machine sees it.
  std::string LocalDirectory(const std::string& directory) {
    if (fault_) return {};
    const Translation translation = Translate(directory, rules_);
    if (translation.result.empty()) {
      fault_ = RequestFault{translation.shown, RequestRule::Translated};
      return {};
    }
    return Argument(ShortPathOf(translation.result));
  }

  // The line of the entry named subject.
  void Line(const std::string& subject, const std::string& pattern, std::initializer_list<std::string_view> args) {
    if (!fault_) Add(subject, FormatText(pattern, args));
  }
  void Verbatim(const std::string& text) {
    if (!fault_) Add(text, text);
  }

  ComposedRequest Result() && {
    if (!fault_ && bytes_.size() > kRequestFileLimit) fault_ = RequestFault{std::string(), RequestRule::FileSize};
    if (fault_) return {std::string(), std::move(fault_)};
    return {std::move(bytes_), std::nullopt};
  }

 private:
  // The tool refuses a whole request for one line it cannot read.
  void Add(const std::string& subject, const std::string& line) {
    if (line.size() > kRequestLineLimit) {
      fault_ = RequestFault{subject, RequestRule::LineLength};
      return;
    }
    bytes_ += line + "\r\n";
  }

  const DriveRules& rules_;
  std::string bytes_;
  std::optional<RequestFault> fault_;
};

}  // namespace

ComposedRequest ComposeRequest(const PendingWork& work, const RequestFormats& formats, const DriveRules& rules,
                               bool dismount) {
  Composer c(rules);
  // Braced arguments are taken left to right: the values are checked in
  // the order the line names them.
  for (const PendingGet& get : work.Gets()) {
    const std::string tapeDir = c.Argument(get.tapeDir);
    const std::string name = c.Argument(RequestNameOf(get.item));
    const std::string destination = c.LocalDirectory(get.destination);
    c.Line(name, IsDirectory(get.item) ? formats.getDirectory : formats.getFile, {tapeDir, name, destination});
  }
  for (const PendingFolder& folder : work.Folders()) {
    const std::string parent = c.Argument(folder.parent);
    const std::string name = c.Argument(folder.name);
    c.Line(name, formats.makeFolder, {parent, name});
  }
  for (const PendingPut& put : work.Puts()) {
    const std::string source = c.LocalDirectory(put.sourceDir);
    const std::string name = c.Argument(RequestNameOf(put.item));
    const std::string tapeDir = c.Argument(put.tapeDir);
    c.Line(name, IsDirectory(put.item) ? formats.putDirectory : formats.putFile, {source, name, tapeDir});
  }
  if (dismount) c.Verbatim(formats.dismount);
  return std::move(c).Result();
}
