#include "tools/avcom-sim/Tool.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/System.hpp"
#include "tools/avcom-sim/ExitCodes.hpp"
#include "tools/avcom-sim/Request.hpp"

namespace avcom {

namespace {

constexpr std::uint64_t kMaxRequestBytes = 1048576;
constexpr DWORD kEveryEntry =
    sys::kAttrReadOnly | sys::kAttrHidden | sys::kAttrSystem | sys::kAttrDirectory | sys::kAttrArchive;

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '\\') return folder + name;
  return folder + "\\" + name;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = sys::GetFileAttributes(path);
  return attributes != sys::kInvalidFileAttributes && (attributes & sys::kAttrDirectory) != 0;
}

bool IsFile(const std::string& path) {
  return sys::FileExists(path);
}

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), AsciiUpper);
  return text;
}

// AVCOMSTR.LOG in the tapes folder; every line is added at once, so what
// was done stays logged whatever happens next.
class Log {
 public:
  explicit Log(std::optional<std::string> tapes) {
    if (tapes && IsFolder(*tapes)) path_ = Join(*tapes, "AVCOMSTR.LOG");
  }

  bool Add(const std::string& line) {
    if (path_.empty()) return false;
    std::string text = sys::ReadSharedFile(path_).value_or(std::string());
    text += line + "\r\n";
    return sys::WriteNewFile(path_, text);
  }

  // Logs the exit code with its text and gives it back.
  int End(int code, std::size_t lineNumber = 0) {
    std::string line = "avcom-sim: ";
    if (lineNumber != 0) line += "line " + std::to_string(lineNumber) + ": ";
    Add(line + "exit code " + std::to_string(code) + ": " + CodeText(code));
    return code;
  }

 private:
  std::string path_;
};

// Where a command's names lead on the tape and on the local disk.
class Drive {
 public:
  explicit Drive(std::string tapeFolder) : tape_(std::move(tapeFolder)) {}

  std::string OnTape(const std::string& tapeDirectory) const {
    std::string path = tape_;
    for (const std::string& part : TapeDirectoryParts(tapeDirectory)) path = Join(path, part);
    return path;
  }

  int Carry(const RequestLine& line) const {
    const std::vector<std::string>& a = line.args;
    switch (line.command) {
      case Command::GetDir:
        return GetDir(a[0], a[1], a[2]);
      case Command::GetFile:
        return GetFile(a[0], a[1], a[2]);
      case Command::PutDir:
        return PutDir(a[0], a[1], a[2]);
      case Command::PutFile:
        return PutFile(a[0], a[1], a[2]);
      case Command::MakeDir:
        return MakeDir(a[0], a[1]);
      case Command::Dismount:
        return kDone;
    }
    return kDone;
  }

 private:
  int GetDir(const std::string& tapeDirectory, const std::string& name, const std::string& local) const {
    const std::string from = Join(OnTape(tapeDirectory), name);
    if (!IsFolder(from)) {
      if (!IsFolder(OnTape(tapeDirectory))) return kTapeDirectoryMissing;
      return IsFile(from) ? kTapeNameIsFile : kDirectoryNotOnTape;
    }
    if (!IsFolder(local)) return kDestinationMissing;
    return CopyFolder(from, Join(local, name), kFileInPlaceOfDirectory, kDestinationDirectoryNotCreated,
                      kDirectoryInPlaceOfFile, kDestinationFileNotCreated);
  }

  int GetFile(const std::string& tapeDirectory, const std::string& name, const std::string& local) const {
    const std::string from = Join(OnTape(tapeDirectory), name);
    if (!IsFile(from)) {
      if (!IsFolder(OnTape(tapeDirectory))) return kTapeDirectoryMissing;
      return IsFolder(from) ? kTapeNameIsDirectory : kFileNotOnTape;
    }
    if (!IsFolder(local)) return kDestinationMissing;
    const std::string to = Join(local, name);
    if (IsFolder(to)) return kDirectoryInPlaceOfFile;
    const DWORD attributes = sys::GetFileAttributes(to);
    if (attributes != sys::kInvalidFileAttributes && (attributes & sys::kAttrReadOnly) != 0) {
      return kDestinationReadOnly;
    }
    return CopyFile(from, to, kTapeNameIsDirectory, kDestinationFileNotCreated);
  }

  int PutDir(const std::string& local, const std::string& name, const std::string& tapeDirectory) const {
    const std::string to = OnTape(tapeDirectory);
    if (!IsFolder(to)) return kTapeDirectoryMissing;
    const std::string from = Join(local, name);
    if (!IsFolder(from)) return IsFile(from) ? kSourceIsFile : kSourceDirectoryMissing;
    return CopyFolder(from, Join(to, name), kFileOnTapeInTheWay, kTapeWriteError, kDirectoryOnTapeInTheWay,
                      kTapeWriteError);
  }

  int PutFile(const std::string& local, const std::string& name, const std::string& tapeDirectory) const {
    const std::string to = OnTape(tapeDirectory);
    if (!IsFolder(to)) return kTapeDirectoryMissing;
    if (!IsFolder(local)) return kSourceDirectoryMissing;
    const std::string from = Join(local, name);
    if (!IsFile(from)) return IsFolder(from) ? kSourceIsDirectory : kSourceFileMissing;
    if (IsFolder(Join(to, name))) return kDirectoryOnTapeInTheWay;
    return CopyFile(from, Join(to, name), kSourceUnreadable, kTapeWriteError);
  }

  int MakeDir(const std::string& tapeDirectory, const std::string& name) const {
    const std::string parent = OnTape(tapeDirectory);
    if (!IsFolder(parent)) return kTapeDirectoryMissing;
    const std::string folder = Join(parent, name);
    if (IsFolder(folder)) return kDone;
    if (IsFile(folder)) return kFileOnTapeInTheWay;
    return sys::CreateDirectory(folder) ? kDone : kFolderNotCreated;
  }

  static int CopyFile(const std::string& from, const std::string& to, int unreadable, int unwritable) {
    std::optional<std::string> data = sys::ReadSharedFile(from);
    if (!data) return unreadable;
    return sys::WriteNewFile(to, *data) ? kDone : unwritable;
  }

  // Copies a folder with everything below it into to, created when missing;
  // files of the same name are replaced.
  static int CopyFolder(const std::string& from, const std::string& to, int fileInPlaceOfFolder, int folderNotMade,
                        int folderInPlaceOfFile, int fileNotMade) {
    if (IsFile(to)) return fileInPlaceOfFolder;
    if (!IsFolder(to) && !sys::CreateDirectory(to)) return folderNotMade;
    for (const sys::FindRecord& entry : sys::FindFiles(Join(from, "*"), kEveryEntry)) {
      const std::string source = Join(from, entry.name);
      const std::string target = Join(to, entry.name);
      int code = kDone;
      if ((entry.attributes & sys::kAttrDirectory) != 0) {
        code = CopyFolder(source, target, fileInPlaceOfFolder, folderNotMade, folderInPlaceOfFile, fileNotMade);
      } else if (IsFolder(target)) {
        code = folderInPlaceOfFile;
      } else {
        code = CopyFile(source, target, kSourceUnreadable, fileNotMade);
      }
      if (code != kDone) return code;
    }
    return kDone;
  }

  std::string tape_;
};

// The tapes of the store: its folders, by name ignoring case.
std::vector<std::string> TapesOf(const std::string& store) {
  std::vector<std::string> tapes;
  for (const sys::FindRecord& entry : sys::FindFiles(Join(store, "*"), kEveryEntry)) {
    if ((entry.attributes & sys::kAttrDirectory) != 0) tapes.push_back(entry.name);
  }
  std::sort(tapes.begin(), tapes.end(), [](const std::string& a, const std::string& b) { return Upper(a) < Upper(b); });
  return tapes;
}

// The tape holds every entry that the request gets.
bool HoldsEveryGet(const std::string& tapeFolder, const std::vector<RequestLine>& lines) {
  const Drive drive(tapeFolder);
  for (const RequestLine& line : lines) {
    if (line.command != Command::GetDir && line.command != Command::GetFile) continue;
    const std::string entry = Join(drive.OnTape(line.args[0]), line.args[1]);
    if (line.command == Command::GetDir ? !IsFolder(entry) : !IsFile(entry)) return false;
  }
  return true;
}

bool HasGets(const std::vector<RequestLine>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const RequestLine& line) {
    return line.command == Command::GetDir || line.command == Command::GetFile;
  });
}

// The mounted tape: the one named by --tape; else the first tape of the
// store holding every entry the request gets; a request without gets needs
// a store of exactly one tape. Empty when none fits.
std::string MountedTape(const Options& options, const std::string& store, const std::vector<RequestLine>& lines) {
  if (options.tape) return IsFolder(Join(store, *options.tape)) ? *options.tape : std::string();
  const std::vector<std::string> tapes = TapesOf(store);
  if (!HasGets(lines)) return tapes.size() == 1 ? tapes.front() : std::string();
  for (const std::string& tape : tapes) {
    if (HoldsEveryGet(Join(store, tape), lines)) return tape;
  }
  return std::string();
}

int CarryOut(const Options& options, Log& log) {
  if (!options.tapes) return log.End(kConfigurationMissing);
  const std::string& tapes = *options.tapes;
  if (!IsFolder(tapes)) return kTapesFolderMissing;
  if (!log.Add("avcom-sim: request " + options.requestPath)) return kLogUnwritable;

  const std::string& path = options.requestPath;
  if (sys::GetFileAttributes(path) == sys::kInvalidFileAttributes) return log.End(kRequestMissing);
  if (!IsFile(path)) return log.End(kRequestUnreadable);
  const std::optional<std::uint64_t> size = sys::GetFileSize(path);
  if (!size) return log.End(kRequestUnreadable);
  if (*size > kMaxRequestBytes) return log.End(kRequestTooLarge);
  const std::optional<std::string> content = sys::ReadSharedFile(path);
  if (!content) return log.End(kRequestUnreadable);

  const CheckedRequest request = CheckRequest(*content);
  if (request.code != kDone) return log.End(request.code, request.faultLine);

  const std::string store = options.store.value_or(Join(tapes, "STORE"));
  if (!IsFolder(store)) return log.End(kConfigurationInvalid);
  const std::string tape = MountedTape(options, store, request.lines);
  if (tape.empty()) return log.End(kNoTape);
  const std::string catalogue = Join(tapes, tape + ".TDR");
  if (!IsFile(catalogue)) return log.End(kNoCatalogue);
  if ((sys::GetFileAttributes(catalogue) & sys::kAttrReadOnly) == 0) return log.End(kCDCatalogue);
  log.Add("avcom-sim: tape " + tape + " mounted");

  const Drive drive(Join(store, tape));
  for (const RequestLine& line : request.lines) {
    const int code = drive.Carry(line);
    log.Add(line.text + (code == kDone ? ": done" : ": failed"));
    if (code != kDone) return log.End(code, line.number);
  }
  return log.End(kDone);
}

}  // namespace

int RunTool(const std::vector<std::string>& args) {
  const CommandLine commandLine = ParseCommandLine(args);
  if (commandLine.code == kInvalidOption) return kInvalidOption;
  Log log(commandLine.options.tapes);
  if (commandLine.options.exitCode) {
    const long long code = *commandLine.options.exitCode;
    log.Add("avcom-sim: exit code " + std::to_string(code) + " forced");
    return static_cast<int>(code);
  }
  if (commandLine.code != kDone) return log.End(commandLine.code);
  return CarryOut(commandLine.options, log);
}

}  // namespace avcom
