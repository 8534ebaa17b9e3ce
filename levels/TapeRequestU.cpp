// Placing a request: the pending work of a tape becomes a request file in
// the temporary folder (run at once by the command tool) or in the shared
// request folder (for the tape drive's machine).
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "common/Common.hpp"
#include "common/Failure.hpp"
#include "config/ConfigU.hpp"
#include "config/SubstitutionU.hpp"
#include "host/FARLang.hpp"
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

bool IsDirectory(const PluginPanelItem& item) {
  return (item.FindData.dwFileAttributes & sys::kAttrDirectory) != 0;
}

// A request argument is enclosed in "<" and ">" on a line of its own: a
// control byte or an angle bracket (from a path that a drive letter rule
// changed after the work was queued) would change what the tool reads.
const std::string& Argument(const std::string& value) {
  if (!FitsRequestLine(value)) {
    RaiseFailure("The request cannot name \"" + value + "\": it holds a character that a request line cannot carry");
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

bool Exists(const std::string& path) {
  return sys::GetFileAttributes(path) != sys::kInvalidFileAttributes;
}

// The first number whose request file is free, stepping over the names
// that a request being written holds for a moment.
std::string FreeRequestName(const std::string& folder, const std::string& base) {
  for (unsigned number = 0;; ++number) {
    std::string path = Candidate(folder, base, number);
    if (!Exists(path) && !Exists(path + kTemporarySuffix)) return path;
  }
}

// Writes the file whole or not at all: under a temporary name beside it,
// then renamed.
void WriteWhole(const std::string& path, const std::string& content) {
  const std::string temporary = path + kTemporarySuffix;
  if (sys::WriteNewFile(temporary, content) && sys::MoveFileReplace(temporary, path)) return;
  sys::DeleteFile(temporary);
  RaiseFailure("The request file " + path + " cannot be written");
}

}  // namespace

bool TTapeLevel::PlaceRequest() {
  const int count = PendingCount();
  if (count == 0) return false;

  std::vector<FarMenuItem> entries(static_cast<std::size_t>(count));
  std::size_t next = 0;
  auto add = [&](const std::string& text) { CopyToField(entries[next++].Text, text); };
  for (const PendingGet& get : work_.Gets()) {
    add(FormatMsg(msg::MenuGet, {get.tapeDir, ItemName(get.item), get.destination}));
  }
  for (const PendingFolder& folder : work_.Folders()) {
    add(FormatMsg(msg::MenuFolder, {folder.parent, folder.name}));
  }
  for (const PendingPut& put : work_.Puts()) {
    add(FormatMsg(msg::MenuPut, {put.sourceDir, ItemName(put.item), put.tapeDir}));
  }
  entries.back().Selected = 1;

  if (StartupInfo.Menu == nullptr) return false;
  const std::string title = FormatMsg(msg::PlaceRequestTitle, {tapeName_});
  const int chosen = StartupInfo.Menu(StartupInfo.ModuleNumber, -1, -1, 0, FMENU_SHOWAMPERSAND, title.c_str(),
                                      GetMsg(msg::PlaceRequestBottom), "PlaceRequest", nullptr, nullptr,
                                      entries.data(), count);
  if (chosen < 0) return false;
  return SubmitRequest();
}

bool TTapeLevel::SubmitRequest() {
  std::string folder = Settings.SituatedLocally ? sys::GetTempPath() : Settings.RequestFolder;
  while (!DirectoryExists(folder)) {
    const int button = FarMessage(FMSG_WARNING, "RequestProblems",
                                  {int{msg::RequestProblemsTitle}, int{msg::RequestFolderMissing}, folder,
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
      WriteRequestFile(requestFileName_);
      break;
    } catch (const UntranslatedDirectory&) {
      return false;
    } catch (const std::runtime_error&) {
      const int button = FarMessage(FMSG_WARNING, "RequestProblems",
                                    {int{msg::RequestProblemsTitle}, int{msg::RequestFileUnwritable},
                                     requestFileName_, int{msg::Retry}, int{msg::Cancel}},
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

void TTapeLevel::WriteRequestFile(const std::string& path) {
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
  WriteWhole(path, content);
}
