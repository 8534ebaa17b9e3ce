/*
 * Runs one request of the simulated tape tool from start to finish. RunTool converts the paths
 * ParseCommandLine found, opens the Log in the tapes folder and handles a forced signal or exit
 * code. CarryOut then checks and reads the request file, picks the mounted tape and loads its
 * catalogue. A Drive carries out each line, mapping tape directories to folders under the tape's
 * store folder, copying in either direction and entering what it writes in the shared
 * TapeCatalogue. CarryOut saves that catalogue after each command that changed it, and the first
 * fault ends the run, its code logged and returned.
 */
#include "tools/avcom-sim/Tool.hpp"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/System.hpp"
#include "tools/avcom-sim/Disk.hpp"
#include "tools/avcom-sim/ExitCodes.hpp"
#include "tools/avcom-sim/Request.hpp"
#include "tools/avcom-sim/TapeCatalogue.hpp"

namespace avcom {

namespace {

// The request file's size limit in bytes, checked before the file is read.
constexpr std::uint64_t kMaxRequestBytes = 1048576;
constexpr DWORD kEveryEntry =
    sys::kAttrReadOnly | sys::kAttrHidden | sys::kAttrSystem | sys::kAttrDirectory | sys::kAttrArchive;

std::string Join(const std::string& folder, const std::string& name) {
  // Avoids a doubled separator, as in "C:\" plus "A" giving "C:\A". An empty folder gives the name
  // alone, which TapePath uses to build paths that start without a backslash.
  if (folder.empty() || folder.back() == '\\') return folder + name;
  return folder + "\\" + name;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = sys::GetFileAttributes(path);
  // An entry whose attributes cannot be read counts as no folder.
  return attributes != sys::kInvalidFileAttributes && (attributes & sys::kAttrDirectory) != 0;
}

bool IsFile(const std::string& path) { return sys::FileExists(path); }

bool IsReadOnlyFile(const std::string& path) {
  const DWORD attributes = sys::GetFileAttributes(path);
  // True only for an entry that is read-only and not a folder.
  return attributes != sys::kInvalidFileAttributes &&
         (attributes & (sys::kAttrReadOnly | sys::kAttrDirectory)) == sys::kAttrReadOnly;
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), AsciiUpper);
  return text;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  // Blanks, tabs and line ends are trimmed from both ends, and text made only of them becomes
  // empty.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// AVCOMSTR.LOG in the tapes folder; every line is appended at once, so what
// was done stays logged whatever happens next.
class Log {
 public:
  explicit Log(std::optional<std::string> tapes) {
    // With no tapes folder, or one that is not a folder, path_ stays empty and every Add fails.
    if (tapes && IsFolder(*tapes)) path_ = Join(*tapes, "AVCOMSTR.LOG");
  }

  // Each line ends with CRLF; the result is false when there is no log path or the append fails.
  bool Add(const std::string& line) { return !path_.empty() && disk::Append(path_, line + "\r\n"); }

  // Logs the exit code with its text and gives it back; a run that did
  // everything but cannot log it ends with the log's code.
  int End(int code, std::size_t lineNumber = 0) {
    std::string line = "avcom-sim: ";
    if (lineNumber != 0) line += "line " + std::to_string(lineNumber) + ": ";
    const bool logged = Add(line + "exit code " + std::to_string(code) + ": " + CodeText(code));
    return logged || code != kDone ? code : kLogUnwritable;
  }

 private:
  std::string path_;
};

// The exit codes of a copy's faults, which depend on the direction.
struct CopyFaults {
  int fileInPlaceOfFolder;
  int folderNotMade;
  int folderInPlaceOfFile;
  int fileNotMade;
  int sourceUnreadable;
};

// Where a command's names lead on the tape and on the local disk, and the
// tape's catalogue, which records what is written.
class Drive {
 public:
  // catalogue points at the one CarryOut holds; the drive changes it but neither frees nor
  // replaces it.
  Drive(std::string store, std::string tapeFolder, TapeCatalogue* catalogue)
      : store_(std::move(store)), tape_(std::move(tapeFolder)), catalogue_(catalogue) {}

  // Appends the directory's components to the tape's store folder, so an empty or root directory
  // gives that folder itself.
  std::string OnTape(const std::string& tapeDirectory) const {
    std::string path = tape_;
    for (const std::string& part : TapeDirectoryParts(tapeDirectory)) path = Join(path, part);
    return path;
  }

  // True when the catalogue was changed since the last call.
  bool TakeChanged() { return std::exchange(changed_, false); }

  int Carry(const RequestLine& line) {
    // CheckLine has already matched the argument count to the command's form, so these indexes
    // follow the order in CommandForms: get commands take tape directory, name, local; put
    // commands take local, name, tape directory.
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
  // The path as the catalogue keeps it, relative and without a leading backslash. For example
  // "\DATA\" with "X.TXT" gives "DATA\X.TXT", and the root gives "X.TXT".
  static std::string TapePath(const std::string& tapeDirectory, const std::string& name) {
    std::string path;
    for (const std::string& part : TapeDirectoryParts(tapeDirectory)) path = Join(path, part);
    return Join(path, name);
  }

  // Links inside the store are never followed out of it.
  bool InStore(const std::string& path) const { return disk::LeadsInto(path, store_); }

  int GetDir(const std::string& tapeDirectory, const std::string& name, const std::string& local) const {
    const std::string from = Join(OnTape(tapeDirectory), name);
    // A missing source is told apart: a missing tape directory, then a file where the folder was
    // asked for, then nothing of that name.
    if (!IsFolder(from)) {
      if (!IsFolder(OnTape(tapeDirectory))) return kTapeDirectoryMissing;
      return IsFile(from) ? kTapeNameIsFile : kDirectoryNotOnTape;
    }
    if (!InStore(from)) return kTapeFileDamaged;
    if (!IsFolder(local)) return kDestinationMissing;
    // A copy into the folder it copies would never end.
    if (disk::LeadsInto(local, from)) return kDestinationDenied;
    const CopyFaults faults{kFileInPlaceOfDirectory, kDestinationDirectoryNotCreated, kDirectoryInPlaceOfFile,
                            kDestinationFileNotCreated, kSourceUnreadable};
    // The folder is copied into local\name, created there when missing.
    return FetchFolder(from, Join(local, name), TapePath(tapeDirectory, name), faults);
  }

  int GetFile(const std::string& tapeDirectory, const std::string& name, const std::string& local) const {
    const std::string from = Join(OnTape(tapeDirectory), name);
    if (!IsFile(from)) {
      if (!IsFolder(OnTape(tapeDirectory))) return kTapeDirectoryMissing;
      return IsFolder(from) ? kTapeNameIsDirectory : kFileNotOnTape;
    }
    if (!IsFolder(local)) return kDestinationMissing;
    const std::string to = Join(local, name);
    // A folder or a read-only file where the copy would go stops the get before anything is read.
    if (IsFolder(to)) return kDirectoryInPlaceOfFile;
    if (IsReadOnlyFile(to)) return kDestinationReadOnly;
    return FetchFile(from, to, TapePath(tapeDirectory, name), kTapeNameIsDirectory, kDestinationFileNotCreated);
  }

  // A file off the tape, with the date and time its catalogue records.
  int FetchFile(const std::string& from, const std::string& to, const std::string& tapePath, int unreadable,
                int unwritable) const {
    // Faults are checked in this order: a source leading out of the store, a read-only target, an
    // unreadable source, then a failed write.
    if (!InStore(from)) return kTapeFileDamaged;
    if (IsReadOnlyFile(to)) return unwritable;
    const std::optional<std::string> data = sys::ReadSharedFile(from);
    if (!data) return unreadable;
    switch (disk::Replace(to, *data)) {
      case disk::Outcome::Done:
        break;
      case disk::Outcome::DiskFull:
        return kDestinationDiskFull;
      case disk::Outcome::Failed:
        return unwritable;
    }
    // The date is set only when the catalogue has a file entry with a non-zero date; otherwise the
    // copy keeps the time it was written. kDateNotSet comes after the data has already been
    // written.
    const tdr::Entry* entry = catalogue_->Find(tapePath);
    if (entry != nullptr && !entry->isDir && entry->dosDate != 0 &&
        !disk::SetLastWrite(to, disk::DosStamp{entry->dosDate, entry->dosTime})) {
      return kDateNotSet;
    }
    return kDone;
  }

  // A folder off the tape with everything below it, into to (created when
  // missing); files of the same name are replaced.
  int FetchFolder(const std::string& from, const std::string& to, const std::string& tapePath,
                  const CopyFaults& faults) const {
    // Recurses through subfolders and stops at the first fault, leaving what was already copied in
    // place. Each child is checked against the store on its own.
    if (IsFile(to)) return faults.fileInPlaceOfFolder;
    if (!IsFolder(to) && !sys::CreateDirectory(to)) return faults.folderNotMade;
    for (const sys::FindRecord& entry : sys::FindFiles(Join(from, "*"), kEveryEntry)) {
      const std::string source = Join(from, entry.name);
      const std::string target = Join(to, entry.name);
      int code = kDone;
      if (!InStore(source)) {
        code = kTapeFileDamaged;
      } else if ((entry.attributes & sys::kAttrDirectory) != 0) {
        code = FetchFolder(source, target, Join(tapePath, entry.name), faults);
      } else if (IsFolder(target)) {
        code = faults.folderInPlaceOfFile;
      } else {
        code = FetchFile(source, target, Join(tapePath, entry.name), faults.sourceUnreadable, faults.fileNotMade);
      }
      if (code != kDone) return code;
    }
    return kDone;
  }

  int PutDir(const std::string& local, const std::string& name, const std::string& tapeDirectory) {
    // Checks run in this order: the tape directory, the local source, store containment, then
    // names. Nothing is written until all of them pass.
    const std::string to = OnTape(tapeDirectory);
    if (!IsFolder(to)) return kTapeDirectoryMissing;
    const std::string from = Join(local, name);
    if (!IsFolder(from)) return IsFile(from) ? kSourceIsFile : kSourceDirectoryMissing;
    if (!InStore(to)) return kTapeWriteError;
    // NamesFit walks the whole local tree first, so a name too long anywhere below stops the put
    // before any copy is made.
    if (!NamesFit(name, from)) return kNameTooLong;
    return StoreFolder(from, Join(to, name), TapePath(tapeDirectory, name));
  }

  int PutFile(const std::string& local, const std::string& name, const std::string& tapeDirectory) {
    const std::string to = OnTape(tapeDirectory);
    if (!IsFolder(to)) return kTapeDirectoryMissing;
    if (!IsFolder(local)) return kSourceDirectoryMissing;
    const std::string from = Join(local, name);
    if (!IsFile(from)) return IsFolder(from) ? kSourceIsDirectory : kSourceFileMissing;
    // A folder on the tape with the file's name blocks the put; an existing file of that name is
    // replaced instead.
    if (IsFolder(Join(to, name))) return kDirectoryOnTapeInTheWay;
    if (!InStore(to)) return kTapeWriteError;
    if (!TapeCatalogue::Fits(name)) return kNameTooLong;
    return StoreFile(from, Join(to, name), TapePath(tapeDirectory, name));
  }

  int MakeDir(const std::string& tapeDirectory, const std::string& name) {
    const std::string parent = OnTape(tapeDirectory);
    if (!IsFolder(parent)) return kTapeDirectoryMissing;
    const std::string folder = Join(parent, name);
    if (IsFile(folder)) return kFileOnTapeInTheWay;
    if (!InStore(parent)) return kFolderNotCreated;
    if (!TapeCatalogue::Fits(name)) return kNameTooLong;
    // An existing folder is accepted and still passed to Record, where AddFolder ignores a path
    // the catalogue already has. The stamp is the current time.
    if (!IsFolder(folder) && !sys::CreateDirectory(folder)) return kFolderNotCreated;
    Record(TapePath(tapeDirectory, name), sys::GetSystemTimeAsFileTime());
    return kDone;
  }

  // Every name of a folder that is to be written fits the catalogue.
  static bool NamesFit(const std::string& name, const std::string& folder) {
    if (!TapeCatalogue::Fits(name)) return false;
    for (const sys::FindRecord& entry : sys::FindFiles(Join(folder, "*"), kEveryEntry)) {
      const bool fits = (entry.attributes & sys::kAttrDirectory) != 0 ? NamesFit(entry.name, Join(folder, entry.name))
                                                                      : TapeCatalogue::Fits(entry.name);
      if (!fits) return false;
    }
    return true;
  }

  // When the conversion gives no stamp, a default DosStamp is used.
  static disk::DosStamp StampOf(const FILETIME& utc) { return disk::LocalStampOf(utc).value_or(disk::DosStamp{}); }

  // Enters a folder in the catalogue.
  void Record(const std::string& tapePath, const FILETIME& lastWrite) {
    catalogue_->AddFolder(tapePath, StampOf(lastWrite));
    // changed_ tells CarryOut that the catalogue must be saved after this command.
    changed_ = true;
  }

  // A local file onto the tape, entered in the catalogue.
  int StoreFile(const std::string& from, const std::string& to, const std::string& tapePath) {
    // The search on the file's own path must return exactly one record, which supplies the
    // attributes and last-write time.
    const std::vector<sys::FindRecord> found = sys::FindFiles(from, kEveryEntry);
    const std::optional<std::string> data = sys::ReadSharedFile(from);
    if (!data || found.size() != 1) return kSourceUnreadable;
    // The limit matches the catalogue's 32-bit size field.
    if (data->size() > 0xFFFFFFFFu) return kFileTooLarge;
    // Room is checked before writing, so a tape without room for this file is left without it;
    // files stored earlier in the same folder stay written and entered.
    if (const int room = catalogue_->Room(data->size()); room != kDone) return room;
    if (IsReadOnlyFile(to) || disk::Replace(to, *data) != disk::Outcome::Done) return kTapeWriteError;
    // Keeps only the low three attribute bits of the source and adds the archive bit.
    const auto attributes = static_cast<std::uint8_t>((found.front().attributes & 0x07) | sys::kAttrArchive);
    catalogue_->AddFile(tapePath, static_cast<std::uint32_t>(data->size()), StampOf(found.front().lastWriteTime),
                        attributes);
    // Recording time is charged only after the write and the catalogue entry both succeeded.
    catalogue_->Recorded(data->size());
    changed_ = true;
    return kDone;
  }

  // A local folder with everything below it onto the tape, into to
  // (created when missing); files of the same name are replaced.
  int StoreFolder(const std::string& from, const std::string& to, const std::string& tapePath) {
    if (IsFile(to)) return kFileOnTapeInTheWay;
    if (!IsFolder(to) && !sys::CreateDirectory(to)) return kTapeWriteError;
    const std::vector<sys::FindRecord> self = sys::FindFiles(from, kEveryEntry);
    // The folder is entered before its contents, with its own last-write time when the search
    // finds exactly one record for it, and the current time otherwise.
    Record(tapePath, self.size() == 1 ? self.front().lastWriteTime : sys::GetSystemTimeAsFileTime());
    for (const sys::FindRecord& entry : sys::FindFiles(Join(from, "*"), kEveryEntry)) {
      const std::string source = Join(from, entry.name);
      const std::string target = Join(to, entry.name);
      int code = kDone;
      if ((entry.attributes & sys::kAttrDirectory) != 0) {
        code = StoreFolder(source, target, Join(tapePath, entry.name));
      } else if (IsFolder(target)) {
        code = kDirectoryOnTapeInTheWay;
      } else {
        code = StoreFile(source, target, Join(tapePath, entry.name));
      }
      // The first fault stops the walk; what was stored so far stays entered, and CarryOut saves
      // it because changed_ is set.
      if (code != kDone) return code;
    }
    return kDone;
  }

  std::string store_;
  // The tape's folder inside store_, the root that OnTape builds on.
  std::string tape_;
  TapeCatalogue* catalogue_;
  // Set by Record and StoreFile, and cleared by TakeChanged.
  bool changed_ = false;
};

// The tapes of the store: its folders, by name ignoring case.
std::vector<std::string> TapesOf(const std::string& store) {
  std::vector<std::string> tapes;
  for (const sys::FindRecord& entry : sys::FindFiles(Join(store, "*"), kEveryEntry)) {
    if ((entry.attributes & sys::kAttrDirectory) != 0) tapes.push_back(entry.name);
  }
  // Sorted by name in capitals, so the search order ignores case and does not depend on the
  // listing order.
  std::sort(tapes.begin(), tapes.end(), [](const std::string& a, const std::string& b) { return Upper(a) < Upper(b); });
  return tapes;
}

// The store folder of a tape on the tape store.
std::string TapeFolder(const std::string& store, const std::string& tape) { return Join(store, tape); }

// The tape holds every entry that the request gets.
bool HoldsEveryGet(const std::string& tapeFolder, const std::vector<RequestLine>& lines) {
  std::string path;
  for (const RequestLine& line : lines) {
    if (line.command != Command::GetDir && line.command != Command::GetFile) continue;
    path = tapeFolder;
    for (const std::string& part : TapeDirectoryParts(line.args[0])) path = Join(path, part);
    const std::string entry = Join(path, line.args[1]);
    // Only the existence of an entry of the right kind is checked; lines that are not gets are
    // ignored, so a request without gets passes.
    if (line.command == Command::GetDir ? !IsFolder(entry) : !IsFile(entry)) return false;
  }
  return true;
}

bool HasGets(const std::vector<RequestLine>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const RequestLine& line) {
    return line.command == Command::GetDir || line.command == Command::GetFile;
  });
}

// The mounted tape: the one named by --tape; else the cassette the operator
// loaded, named in the store's RECORDER.TXT (an empty file: none); else the
// first tape of the store holding every entry the request gets, and for a
// request without gets the store's only tape. Empty when none fits.
std::string MountedTape(const Options& options, const std::string& store, const std::vector<RequestLine>& lines) {
  std::optional<std::string> named = options.tape;
  if (!named) {
    if (const std::optional<std::string> recorder = sys::ReadSharedFile(Join(store, "RECORDER.TXT"))) {
      named = Trimmed(recorder->substr(0, recorder->find('\n')));
    }
  }
  // A named tape is final: an empty name, or one without a folder in the store, gives no tape
  // rather than a search.
  if (named) return !named->empty() && IsFolder(TapeFolder(store, *named)) ? *named : std::string();
  const std::vector<std::string> tapes = TapesOf(store);
  // For example, with tapes A and B, a request without gets mounts neither, while one whose gets
  // all exist on B mounts B.
  if (!HasGets(lines)) return tapes.size() == 1 ? tapes.front() : std::string();
  for (const std::string& tape : tapes) {
    if (HoldsEveryGet(TapeFolder(store, tape), lines)) return tape;
  }
  return std::string();
}

int CarryOut(const Options& options, Log& log) {
  // Without --tapes the log has no path, so End only returns the code.
  if (!options.tapes) return log.End(kConfigurationMissing);
  const std::string& tapes = *options.tapes;
  // Returned without logging, since the log lives in that missing folder.
  if (!IsFolder(tapes)) return kTapesFolderMissing;
  // The request is logged before it is checked, and a log that cannot be written ends the run at
  // once.
  if (!log.Add("avcom-sim: request " + options.requestPath)) return kLogUnwritable;

  const std::string& path = options.requestPath;
  // Attributes that cannot be read mean the request is missing; something present that is not a
  // file means it is unreadable.
  if (sys::GetFileAttributes(path) == sys::kInvalidFileAttributes) return log.End(kRequestMissing);
  if (!IsFile(path)) return log.End(kRequestUnreadable);
  const std::optional<std::uint64_t> size = sys::GetFileSize(path);
  if (!size) return log.End(kRequestUnreadable);
  // The size is checked before the file is read, so a request file over the limit is never loaded.
  if (*size > kMaxRequestBytes) return log.End(kRequestTooLarge);
  const std::optional<std::string> content = sys::ReadSharedFile(path);
  if (!content) return log.End(kRequestUnreadable);

  const CheckedRequest request = CheckRequest(*content);
  // A fault in the request stops the run before any tape is chosen, and it is logged with its line
  // number.
  if (request.code != kDone) return log.End(request.code, request.faultLine);

  // Without --store, the store is the STORE folder inside the tapes folder.
  const std::string store = options.store.value_or(Join(tapes, "STORE"));
  if (!IsFolder(store)) return log.End(kConfigurationInvalid);
  const std::string tape = MountedTape(options, store, request.lines);
  if (tape.empty()) return log.End(kNoTape);
  // The catalogue sits in the tapes folder, named after the tape with a .TDR extension.
  const std::string cataloguePath = Join(tapes, tape + ".TDR");
  if (!IsFile(cataloguePath)) return log.End(kNoCatalogue);
  // A catalogue without the read-only attribute ends the run with kCDCatalogue.
  if ((sys::GetFileAttributes(cataloguePath) & sys::kAttrReadOnly) == 0) return log.End(kCDCatalogue);
  std::optional<TapeCatalogue> catalogue;
  if (const int code = TapeCatalogue::Load(cataloguePath, catalogue); code != kDone) return log.End(code);
  if (!log.Add("avcom-sim: tape " + tape + " mounted")) return kLogUnwritable;

  Drive drive(store, TapeFolder(store, tape), &*catalogue);
  for (const RequestLine& line : request.lines) {
    int code = drive.Carry(line);
    // What was written is recorded even when the command stopped midway.
    if (drive.TakeChanged()) {
      // A save fault replaces only a success, so a command's own fault keeps priority over a
      // failed save.
      if (const int saved = catalogue->Save(); saved != kDone && code == kDone) code = saved;
    }
    if (!log.Add(line.text + (code == kDone ? ": done" : ": failed"))) return kLogUnwritable;
    // The first failed command ends the run; the lines after it are not carried out.
    if (code != kDone) return log.End(code, line.number);
  }
  return log.End(kDone);
}

}  // namespace

int RunTool(const std::vector<std::string>& args, const std::string& line) {
  CommandLine commandLine = ParseCommandLine(args);
  Options& given = commandLine.options;
  for (std::optional<std::string>* folder : {&given.tapes, &given.store}) {
    // Paths are converted before the parse code is checked, so this happens even for a faulty
    // command line.
    if (*folder) **folder = disk::ArgumentPath(**folder);
  }
  if (!given.requestPath.empty()) given.requestPath = disk::ArgumentPath(given.requestPath);
  // An invalid option returns before the log is opened, so it is never logged.
  if (commandLine.code == kInvalidOption) return kInvalidOption;
  Log log(given.tapes);
  // line is the command line as the tool received it, logged only when --show-command-line was
  // given.
  if (given.showCommandLine) log.Add("avcom-sim: command line " + line);
  if (given.signal) {
    log.Add("avcom-sim: signal " + std::to_string(*given.signal) + " raised");
    // The signal is raised before a forced exit code is looked at. If raising returns, the run
    // goes on.
    std::raise(*given.signal);
  }
  if (commandLine.options.exitCode) {
    const long long code = *commandLine.options.exitCode;
    log.Add("avcom-sim: exit code " + std::to_string(code) + " forced");
    // A forced code is returned as given after logging, with no check of the request.
    return static_cast<int>(code);
  }
  // A command line without a request is logged as a fault here, after the forced signal and exit
  // code have had their turn.
  if (commandLine.code != kDone) return log.End(commandLine.code);
  return CarryOut(commandLine.options, log);
}

}  // namespace avcom
