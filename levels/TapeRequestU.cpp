// Placing a request: the pending work of a tape becomes a request file in
// the temporary folder (run at once by the command tool) or in the shared
// request folder (for the tape drive's machine).
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Common.hpp"
#include "common/ScreenPath.hpp"
#include "config/ConfigU.hpp"
#include "config/SubstitutionU.hpp"
#include "host/FARLang.hpp"
#include "host/Failure.hpp"
#include "lang/Msg.hpp"
#include "levels/CommandToolU.hpp"
#include "levels/RequestArguments.hpp"
#include "levels/TapeLevelU.hpp"
#include "platform/System.hpp"

namespace {

constexpr std::size_t kComputerNameBuffer = 16;
constexpr std::size_t kBaseNameLength = 8;
constexpr const char* kTemporarySuffix = ".TMP";

// A directory that had no translation: its warning has been shown, and the
// placement stops with nothing written.
class UntranslatedDirectory : public std::runtime_error {
 public:
  UntranslatedDirectory() : std::runtime_error("A directory of the request has no translation") {}
};

// The name by which requests and menus name an item: its short name when it
// has one.
std::string ItemName(const PluginPanelItem& item) {
  return ShortNameOf(item.FindData.cFileName, item.FindData.cAlternateFileName);
}

// A folder on the tape as the menu shows it: from the tape's root.
std::string TapePath(const std::string& tapeDir) { return ScreenPath("\\" + tapeDir); }

bool IsDirectory(const PluginPanelItem& item) { return (item.FindData.dwFileAttributes & sys::kAttrDirectory) != 0; }

// A request argument is enclosed in "<" and ">" on a line of its own: a
// control byte or an angle bracket (from a path that a drive letter rule
// changed after the work was queued) would change what the tool reads.
const std::string& Argument(const std::string& value) {
  if (!FitsRequestLine(value)) {
    RaiseFailure("The request cannot name \"" + ScreenPath(value) +
                 "\": it holds a character that a request line cannot carry");
  }
  return value;
}

// A local directory as the tool's machine sees it.
std::string ToolDirectory(const std::string& localDirectory) {
  const std::string translated = SubstituteOrWarn(localDirectory);
  if (translated.empty()) throw UntranslatedDirectory();
  return ShortPathOf(translated);
}

std::string RequestBaseName() {
  if (Settings.SituatedLocally) return "MURVEK";
  const std::optional<std::string> computer = sys::GetComputerName(kComputerNameBuffer);
  if (!computer) return "BUG";
  return computer->substr(0, kBaseNameLength);
}

// "%s%s.%.3d": the folder, the base name and the number with at least
// three digits.
std::string Candidate(const std::string& folder, const std::string& base, unsigned number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%.3u", number);
  return folder + base + "." + digits;
}

// Names are tested without following links: a link, even to nothing,
// holds its name.
bool IsFree(const std::string& path) { return !sys::NameExists(path) && !sys::NameExists(path + kTemporarySuffix); }

// The first number from first on whose request file is free, stepping over
// the names that a request being written holds for a moment.
std::string FreeRequestName(const std::string& folder, const std::string& base, unsigned first = 0) {
  for (unsigned number = first;; ++number) {
    std::string path = Candidate(folder, base, number);
    if (IsFree(path)) return path;
  }
}

// The free request name after path, which Candidate formed.
std::string NextFreeName(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t folderEnd = path.find_last_of('\\', dot) + 1;
  const unsigned number = static_cast<unsigned>(std::stoul(path.substr(dot + 1)));
  return FreeRequestName(path.substr(0, folderEnd), path.substr(folderEnd, dot - folderEnd), number + 1);
}

// Writes the file whole or not at all: a temporary file beside it, created
// new (never through a link), then renamed without replacing anything. A
// name taken meanwhile, by another window or another machine, moves the
// request on to the next free number.
std::string WriteWhole(const std::string& path, const std::string& content) {
  for (std::string name = path;; name = NextFreeName(name)) {
    const std::string temporary = name + kTemporarySuffix;
    const sys::NewName created = sys::CreateNewFile(temporary, content);
    if (created == sys::NewName::Taken) continue;
    if (created == sys::NewName::Made) {
      const sys::NewName moved = sys::MoveFileNoReplace(temporary, name);
      if (moved == sys::NewName::Made) return name;
      sys::DeleteFile(temporary);
      if (moved == sys::NewName::Taken) continue;
    }
    RaiseFailure("The request file " + ScreenPath(name) + " cannot be written");
  }
}

}  // namespace

bool TTapeLevel::PlaceRequest() {
  const int count = PendingCount();
  if (count == 0) return false;

  std::vector<FarMenuItem> entries(static_cast<std::size_t>(count));
  std::size_t next = 0;
  auto add = [&](const std::string& text) { CopyToField(entries[next++].Text, text); };
  for (const PendingGet& get : work_.Gets()) {
    add(FormatMsg(msg::MenuGet, {TapePath(get.tapeDir), ItemName(get.item), ScreenPath(get.destination)}));
  }
  for (const PendingFolder& folder : work_.Folders()) {
    add(FormatMsg(msg::MenuFolder, {TapePath(folder.parent), folder.name}));
  }
  for (const PendingPut& put : work_.Puts()) {
    add(FormatMsg(msg::MenuPut, {ScreenPath(put.sourceDir), ItemName(put.item), TapePath(put.tapeDir)}));
  }
  entries.back().Selected = 1;

  if (StartupInfo.Menu == nullptr) return false;
  const std::string title = FormatMsg(msg::PlaceRequestTitle, {tapeName_});
  const int chosen =
      StartupInfo.Menu(StartupInfo.ModuleNumber, -1, -1, 0, FMENU_SHOWAMPERSAND, title.c_str(),
                       GetMsg(msg::PlaceRequestBottom), "PlaceRequest", nullptr, nullptr, entries.data(), count);
  if (chosen < 0) return false;
  return SubmitRequest();
}

bool TTapeLevel::SubmitRequest() {
  std::string folder = Settings.SituatedLocally ? sys::GetTempPath() : Settings.RequestFolder;
  while (!DirectoryExists(folder)) {
    const int button = FarMessage(FMSG_WARNING, "RequestProblems",
                                  {int{msg::RequestProblemsTitle}, int{msg::RequestFolderMissing}, ScreenPath(folder),
                                   int{msg::Retry}, int{msg::RequestConfigure}, int{msg::Cancel}},
                                  3);
    if (button == 0) continue;
    if (button == 1) ConfigureItem(1);
    return false;
  }
  AddBackslash(folder);
  requestFileName_ = FreeRequestName(folder, RequestBaseName());

  for (;;) {
    try {
      requestFileName_ = WriteRequestFile(requestFileName_);
      break;
    } catch (const UntranslatedDirectory&) {
      return false;
    } catch (const std::runtime_error&) {
      const int button = FarMessage(FMSG_WARNING, "RequestProblems",
                                    {int{msg::RequestProblemsTitle}, int{msg::RequestFileUnwritable},
                                     ScreenPath(requestFileName_), int{msg::Retry}, int{msg::Cancel}},
                                    2);
      if (button != 0) return false;
    }
  }

  // The tool records its work in the catalogue, also when it stops early.
  if (Settings.SituatedLocally && !RunRequest(&plugin_, requestFileName_, [this] { RereadAfterRequest(); })) {
    return false;
  }
  ClearPending();
  return true;
}

std::string TTapeLevel::WriteRequestFile(const std::string& path) {
  std::string content;
  auto line = [&](int format, std::initializer_list<std::string_view> args) {
    content += FormatMsg(format, args) + "\r\n";
  };
  for (const PendingGet& get : work_.Gets()) {
    line(IsDirectory(get.item) ? msg::RequestGetDirectory : msg::RequestGetFile,
         {Argument(get.tapeDir), Argument(ItemName(get.item)), Argument(ToolDirectory(get.destination))});
  }
  for (const PendingFolder& folder : work_.Folders()) {
    line(msg::RequestMakeFolder, {Argument(folder.parent), Argument(folder.name)});
  }
  for (const PendingPut& put : work_.Puts()) {
    line(IsDirectory(put.item) ? msg::RequestPutDirectory : msg::RequestPutFile,
         {Argument(ToolDirectory(put.sourceDir)), Argument(ItemName(put.item)), Argument(put.tapeDir)});
  }
  if (Settings.AddDismount) content += std::string(GetMsg(msg::RequestDismount)) + "\r\n";
  return WriteWhole(path, content);
}
