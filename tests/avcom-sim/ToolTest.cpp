/*
 * Runs the avcom-sim tool end to end on real folders. Each test builds a scratch tree under the
 * temporary folder: a tapes folder, a store holding tape TAPE1's files, a read-only catalogue for
 * that tape, and local folders. It then writes a request file, runs the tool, and checks the exit
 * code, the files left behind, the rewritten catalogue and the log. Rows that need mount
 * namespaces, symbolic links or /dev/full exist only outside Windows and are reported as skipped
 * where the system refuses them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

#ifdef _WIN32
#include "platform/win32/WinApi.hpp"
#else
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/System.hpp"
#include "tests/support/TestPaths.hpp"
#include "tools/avcom-sim/Disk.hpp"
#include "tools/avcom-sim/ExitCodes.hpp"
#include "tools/avcom-sim/Tool.hpp"
#include "tools/mktdr/TdrReader.hpp"
#include "tools/mktdr/TdrWriter.hpp"

using namespace avcom;

namespace {

// On Windows the read-only attribute is set or cleared; elsewhere the file mode on the native path
// becomes 0444 or 0644.
void SetReadOnly(const std::string& path, bool readOnly) {
#ifdef _WIN32
  SetFileAttributesA(path.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
#else
  ::chmod(testpaths::Native(path).c_str(), readOnly ? 0444 : 0644);
#endif
}

// A failed attribute read, as for a missing path, counts as no folder.
bool IsFolder(const std::string& path) {
  const DWORD attributes = sys::GetFileAttributes(path);
  return attributes != sys::kInvalidFileAttributes && (attributes & sys::kAttrDirectory) != 0;
}

// Works depth first, because a folder is removed only once it is empty. Files are made writable
// before deleting, since the catalogues and LOCKED.TXT are read-only.
void RemoveTree(const std::string& path) {
  for (const sys::FindRecord& entry : sys::FindFiles(path + "\\*", 0x37)) {
    const std::string inner = path + "\\" + entry.name;
    if ((entry.attributes & sys::kAttrDirectory) != 0) {
      RemoveTree(inner);
    } else {
      SetReadOnly(inner, false);
      sys::DeleteFile(inner);
    }
  }
  sys::RemoveDirectory(path);
}

// A tapes folder with one tape catalogue and a tape store, a local folder
// for gets and puts, and the request file; all removed afterwards.
class ToolRun : public ::testing::Test {
 protected:
  ToolRun() {
    // The clock stamp plus a counter shared by every fixture give each test its own root, so runs
    // never share a folder. The stamp is cut below 1000000007 only to keep the name short.
    static std::atomic<unsigned> serial{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    root = sys::GetTempPath() + "avcom-sim-" + std::to_string(stamp % 1000000007) + "-" + std::to_string(serial++);
    for (const char* folder : {"", "\\TAPES", "\\TAPES\\STORE", "\\OUT", "\\SRC", "\\SRC\\DIR"}) {
      sys::CreateDirectory(root + folder);
    }
    Tape1();
    File("\\SRC\\NEW.TXT", "new");
    File("\\SRC\\DIR\\C.TXT", "c");
  }
  ~ToolRun() override { RemoveTree(root); }

  // Tape TAPE1 as the fixture makes it: its files in the store, its
  // catalogue.
  void Tape1() {
    // Earlier rows may add or change files in TAPE1's store, so it is removed and rebuilt to give
    // the same tape on every call.
    RemoveTree(root + "\\TAPES\\STORE\\TAPE1");
    for (const char* folder : {"\\TAPE1", "\\TAPE1\\DOCS", "\\TAPE1\\DOCS\\SUB"}) {
      sys::CreateDirectory(root + "\\TAPES\\STORE" + folder);
    }
    File("\\TAPES\\STORE\\TAPE1\\README.TXT", "read me");
    File("\\TAPES\\STORE\\TAPE1\\DOCS\\A.TXT", "a");
    File("\\TAPES\\STORE\\TAPE1\\DOCS\\SUB\\B.TXT", "b");
    Catalogue("TAPE1", {Entry("README.TXT", 7), Entry("DOCS"), Entry("DOCS\\A.TXT", 1), Entry("DOCS\\SUB"),
                        Entry("DOCS\\SUB\\B.TXT", 1)});
  }

  void File(const std::string& name, const std::string& content) {
    // An ASSERT inside a void helper ends only the helper, not the test that called it.
    ASSERT_TRUE(sys::WriteNewFile(root + name, content));
  }
  // An unreadable file gives "<missing>", so a comparison fails with a readable value instead of
  // throwing.
  std::string Content(const std::string& name) { return sys::ReadSharedFile(root + name).value_or("<missing>"); }
  // A catalogue entry: a file of the given size, else a folder; every file
  // dated 1995-06-30 12:34:56.
  static tdr::Entry Entry(const std::string& path, std::optional<std::uint32_t> size = std::nullopt) {
    tdr::Entry entry;
    entry.path = path;
    entry.isDir = !size;
    entry.size = size.value_or(0);
    // Files get 0x20 and folders get 0x10; a catalogue check further down keeps just these two
    // bits.
    entry.attr = size ? 0x20 : 0x10;
    // The standard DOS packing applies. (year - 1980) << 9 | month << 5 | day gives 1995-06-30,
    // and hour << 11 | minute << 5 | seconds / 2 turns 28 into 12:34:56.
    entry.dosDate = static_cast<std::uint16_t>((15 << 9) | (6 << 5) | 30);
    entry.dosTime = static_cast<std::uint16_t>((12 << 11) | (34 << 5) | 28);
    return entry;
  }
  // A tape's catalogue (read-only) with these entries: 14400 seconds long,
  // 1 used.
  void Catalogue(const std::string& tape, std::vector<tdr::Entry> entries) {
    tdr::Tape catalogue;
    catalogue.lengthSeconds = 14400;
    catalogue.usedSeconds = 1;
    catalogue.entries = std::move(entries);
    // The last argument saves the catalogue read-only. The set-up test shows that a catalogue that
    // is not read-only is taken as a CD's.
    tdr::SaveFile(CataloguePath(tape), tdr::Write(catalogue), true);
  }
  std::string CataloguePath(const std::string& tape) { return root + "\\TAPES\\" + tape + ".TDR"; }
  tdr::Tape ReadCatalogue(const std::string& tape) {
    return tdr::Read(sys::ReadSharedFile(CataloguePath(tape)).value_or(std::string())).value_or(tdr::Tape{});
  }

  // Runs the stand-in on a request with the given lines; $ stands for the
  // scratch folder.
  int Run(std::string request, std::vector<std::string> options = {}) {
    // Each search starts again from the beginning and replaces the $ it finds.
    for (std::size_t at; (at = request.find('$')) != std::string::npos;) request.replace(at, 1, root);
    File("\\REQ.000", request);
    // Options that are passed in replace this default, so a caller who passes any must name the
    // tapes folder itself.
    if (options.empty()) options.push_back("--tapes=" + root + "\\TAPES");
    options.push_back("@" + root + "\\REQ.000");
    return RunTool(options);
  }
  std::string Log() { return Content("\\TAPES\\AVCOMSTR.LOG"); }

  std::string root;
};

}  // namespace

TEST_F(ToolRun, CarriesEveryCommandOutAgainstTheStore) {
  const std::string request =
      "GETDIR <DOCS\\> <SUB> <$\\OUT\\>\r\n"
      "GETFILE <> <readme.txt> <$\\OUT>\r\n"
      "MAKEDIR <> <PHOTOS>\r\n"
      "MAKEDIR <PHOTOS> <PHOTOS>\r\n"
      "PUTDIR <$\\SRC\\> <DIR> <PHOTOS>\r\n"
      "PUTFILE <$\\SRC\\> <NEW.TXT> <\\PHOTOS\\>\r\n"
      "DISMOUNT\r\n";
  // The request mixes lower-case names, a tape folder written with and without backslashes at
  // either end, and destinations with and without a trailing backslash.
  EXPECT_EQ(Run(request), kDone);
  EXPECT_EQ(Content("\\OUT\\SUB\\B.TXT"), "b");
  EXPECT_EQ(Content("\\OUT\\readme.txt"), "read me");
  EXPECT_EQ(Content("\\TAPES\\STORE\\TAPE1\\PHOTOS\\DIR\\C.TXT"), "c");
  EXPECT_EQ(Content("\\TAPES\\STORE\\TAPE1\\PHOTOS\\NEW.TXT"), "new");
  EXPECT_TRUE(IsFolder(root + "\\TAPES\\STORE\\TAPE1\\PHOTOS\\PHOTOS"));
  const std::string log = Log();
  // The log opens with the request path and then the tape that was mounted, each line ending in CR
  // LF.
  EXPECT_NE(log.find("avcom-sim: request " + root + "\\REQ.000\r\navcom-sim: tape TAPE1 mounted\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("PUTFILE <" + root + "\\SRC\\> <NEW.TXT> <\\PHOTOS\\>: done\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("DISMOUNT: done\r\navcom-sim: exit code 0: Every command was carried out\r\n"), std::string::npos)
      << log;

  // A second request is logged after the first; a get replaces the file.
  File("\\TAPES\\STORE\\TAPE1\\README.TXT", "changed");
  EXPECT_EQ(Run("GETFILE <> <README.TXT> <$\\OUT\\>"), kDone);
  EXPECT_EQ(Content("\\OUT\\readme.txt"), "changed");
  // The whole first log is found at position 0 of the new one, so the second run appends and keeps
  // what was there.
  EXPECT_EQ(Log().find(log), 0u);
}

TEST_F(ToolRun, StopsAtTheFirstCommandThatFails) {
  // Each thing set up here is a trap for one row. LOCKED.TXT is read-only. A.TXT is a folder and
  // SUB a file in OUT, each where a get needs the other kind. In the store, DOCS\NEW.TXT is a
  // folder and DOCS\DIR a file, each where a put needs the other kind. Rows share this tree, so
  // the PUTFILE into READ.ME counts on the PUTDIR row before it.
  File("\\OUT\\LOCKED.TXT", "old");
  SetReadOnly(root + "\\OUT\\LOCKED.TXT", true);
  File("\\TAPES\\STORE\\TAPE1\\LOCKED.TXT", "new");
  sys::CreateDirectory(root + "\\OUT\\READ.ME");
  sys::CreateDirectory(root + "\\OUT\\DOCS");
  File("\\OUT\\SUB", "a file where a folder goes");
  sys::CreateDirectory(root + "\\OUT\\A.TXT");
  sys::CreateDirectory(root + "\\TAPES\\STORE\\TAPE1\\DOCS\\NEW.TXT");
  File("\\TAPES\\STORE\\TAPE1\\DOCS\\DIR", "a file where a folder goes");
  // Naming the tape spares these rows the tool's own choice of tape from the gets.
  const std::string tape = "--tape=TAPE1";
  const std::string tapes = "--tapes=" + root + "\\TAPES";
  struct Case {
    std::string line;
    int code;
  };
  const Case cases[] = {
      {"GETFILE <> <MISSING.TXT> <$\\OUT\\>", kFileNotOnTape},
      {"GETFILE <> <DOCS> <$\\OUT\\>", kTapeNameIsDirectory},
      {"GETFILE <NOWHERE> <A.TXT> <$\\OUT\\>", kTapeDirectoryMissing},
      {"GETFILE <> <README.TXT> <$\\NOWHERE\\>", kDestinationMissing},
      {"GETFILE <> <LOCKED.TXT> <$\\OUT\\>", kDestinationReadOnly},
      {"GETFILE <DOCS> <A.TXT> <$\\OUT\\>", kDirectoryInPlaceOfFile},
      {"GETDIR <> <MISSING> <$\\OUT\\>", kDirectoryNotOnTape},
      {"GETDIR <> <README.TXT> <$\\OUT\\>", kTapeNameIsFile},
      {"GETDIR <DOCS> <SUB> <$\\OUT\\>", kFileInPlaceOfDirectory},
      {"PUTFILE <$\\SRC\\> <NEW.TXT> <NOWHERE>", kTapeDirectoryMissing},
      {"PUTFILE <$\\NOWHERE\\> <NEW.TXT> <>", kSourceDirectoryMissing},
      {"PUTFILE <$\\SRC\\> <MISSING.TXT> <>", kSourceFileMissing},
      {"PUTFILE <$\\SRC\\> <DIR> <>", kSourceIsDirectory},
      {"PUTFILE <$\\SRC\\> <NEW.TXT> <DOCS>", kDirectoryOnTapeInTheWay},
      {"PUTDIR <$\\SRC\\> <DIR> <DOCS>", kFileOnTapeInTheWay},
      {"PUTDIR <$\\SRC\\> <NEW.TXT> <>", kSourceIsFile},
      {"PUTDIR <$\\SRC\\> <MISSING> <>", kSourceDirectoryMissing},
      {"PUTDIR <$\\> <SRC> <DOCS\\SUB\\B.TXT>", kTapeDirectoryMissing},
      {"PUTDIR <$\\OUT\\> <READ.ME> <>", kDone},
      {"PUTFILE <$\\SRC\\> <NEW.TXT> <READ.ME>", kDone},
      {"MAKEDIR <NOWHERE> <X>", kTapeDirectoryMissing},
      {"MAKEDIR <> <README.TXT>", kFileOnTapeInTheWay},
      {"MAKEDIR <> <DOCS>", kDone},
  };
  for (const Case& c : cases) {
    // A command that works first, so the fault stops the request midway.
    EXPECT_EQ(Run("MAKEDIR <> <FIRST>\r\n" + c.line + "\r\nMAKEDIR <> <NEVER>\r\n", {tapes, tape}), c.code) << c.line;
    EXPECT_EQ(IsFolder(root + "\\TAPES\\STORE\\TAPE1\\NEVER"), c.code == kDone) << c.line;
    sys::RemoveDirectory(root + "\\TAPES\\STORE\\TAPE1\\NEVER");
  }
  EXPECT_NE(Log().find("avcom-sim: line 2: exit code 61: File not found on the tape\r\n"), std::string::npos);
  // Work done before the failure is kept, not undone.
  EXPECT_TRUE(IsFolder(root + "\\TAPES\\STORE\\TAPE1\\FIRST"));
}

TEST_F(ToolRun, MountsTheTapeThatHoldsEveryGet) {
  for (const char* folder : {"\\TAPES\\STORE\\TAPE2", "\\TAPES\\STORE\\TAPE2\\DOCS"})
    sys::CreateDirectory(root + folder);
  File("\\TAPES\\STORE\\TAPE2\\DOCS\\ONLY2.TXT", "2");
  Catalogue("TAPE2", {Entry("DOCS\\ONLY2.TXT", 1)});
  // Only TAPE2 holds DOCS\ONLY2.TXT, so TAPE2 is mounted. The folder written with and without its
  // trailing backslash is the same folder.
  EXPECT_EQ(Run("GETFILE <DOCS\\> <ONLY2.TXT> <$\\OUT\\>\r\nGETFILE <DOCS> <ONLY2.TXT> <$\\OUT\\>"), kDone);
  EXPECT_NE(Log().find("tape TAPE2 mounted"), std::string::npos);
  // No single tape holds both gets, so no tape can be mounted.
  EXPECT_EQ(Run("GETFILE <DOCS\\> <ONLY2.TXT> <$\\OUT\\>\r\nGETFILE <> <README.TXT> <$\\OUT\\>"), kNoTape);
  // Without gets the tape must be named when the store has several.
  EXPECT_EQ(Run("MAKEDIR <> <X>"), kNoTape);
  // The tape name is matched without regard to case.
  EXPECT_EQ(Run("MAKEDIR <> <X>", {"--tapes=" + root + "\\TAPES", "--tape=tape2"}), kDone);
  EXPECT_EQ(Run("MAKEDIR <> <X>", {"--tapes=" + root + "\\TAPES", "--tape=TAPE3"}), kNoTape);
}

TEST_F(ToolRun, ChecksItsSetUpAndTheRequestBeforeWorking) {
  const std::string tapes = "--tapes=" + root + "\\TAPES";
  // Passing options drops Run's default --tapes, so this run has no tapes folder at all.
  EXPECT_EQ(Run("MAKEDIR <> <X>", {"-Y_AVCOMST.EXE"}), kConfigurationMissing);
  EXPECT_EQ(Run("MAKEDIR <> <X>", {"--tapes=" + root + "\\NOWHERE"}), kTapesFolderMissing);
  EXPECT_EQ(Run("MAKEDIR <> <X>", {tapes, "--store=" + root + "\\NOWHERE"}), kConfigurationInvalid);
  // Naming the store the tool would use anyway still works; this run makes the X checked below.
  EXPECT_EQ(Run("MAKEDIR <> <X>", {tapes, "--store=" + root + "\\TAPES\\STORE"}), kDone);
  EXPECT_EQ(Run("MAKEDIR <> <X>", {tapes, "--bogus"}), kInvalidOption);
  EXPECT_TRUE(IsFolder(root + "\\TAPES\\STORE\\TAPE1\\X"));
  EXPECT_EQ(Run("MAKEDIR <> <Y>\r\nBOGUS"), kUnknownCommand);
  EXPECT_FALSE(IsFolder(root + "\\TAPES\\STORE\\TAPE1\\Y"));

  EXPECT_EQ(RunTool({tapes, "@" + root + "\\MISSING.000"}), kRequestMissing);
  EXPECT_EQ(RunTool({tapes, "@" + root + "\\SRC"}), kRequestUnreadable);
  // 1048577 bytes is one byte past 1 MiB.
  File("\\BIG.000", std::string(1048577, ' '));
  EXPECT_EQ(RunTool({tapes, "@" + root + "\\BIG.000"}), kRequestTooLarge);
  EXPECT_EQ(RunTool({tapes}), kNoRequestArgument);

  // The tape needs its catalogue, and a catalogue that is not read-only is a CD's.
  sys::CreateDirectory(root + "\\TAPES\\STORE\\CD1");
  // A store folder with no catalogue file is not a usable tape.
  EXPECT_EQ(Run("MAKEDIR <> <X>", {tapes, "--tape=CD1"}), kNoCatalogue);
  // The file written here is not read-only, and that is what makes it a CD's catalogue.
  File("\\TAPES\\CD1.TDR", "c");
  EXPECT_EQ(Run("MAKEDIR <> <X>", {tapes, "--tape=CD1"}), kCDCatalogue);
}

TEST_F(ToolRun, ForcedExitCodeEndsAtOnce) {
  const std::string tapes = "--tapes=" + root + "\\TAPES";
  // The forced code wins even over a missing request file.
  EXPECT_EQ(RunTool({tapes, "--exit=42", "@" + root + "\\MISSING.000"}), 42);
  // Codes above 255 and below zero come back from RunTool unchanged.
  EXPECT_EQ(RunTool({"--exit=300"}), 300);
  EXPECT_EQ(RunTool({"--exit=-1"}), -1);
  // Only the first run named the tapes folder, so its one line is the whole log; runs without
  // --tapes write nothing there.
  EXPECT_EQ(Log(), "avcom-sim: exit code 42 forced\r\n");
}

namespace {

#ifndef _WIN32
using testpaths::Native;

// A file system of 64 KiB over the folder, in a mount namespace of the
// test's own; false where the system does not allow it.
bool MountSmallDisk(const std::string& folder) {
  // A mount namespace of its own keeps the small disk out of other processes' view. The test
  // process stays in that namespace afterwards.
  if (::unshare(CLONE_NEWNS) != 0) return false;
  // Marking every mount private stops the new mount from spreading back to the namespace it came
  // from.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  // 64 KiB cannot hold the 100000-byte file of the full-disk row.
  return ::mount("tmpfs", Native(folder).c_str(), "tmpfs", 0, "size=64k") == 0;
}
#endif

// The local date and time of a file's last change.
std::optional<avcom::disk::DosStamp> StampOf(const std::string& path) {
  // The path names one file, so any other count of records means it is missing.
  const std::vector<sys::FindRecord> found = sys::FindFiles(path, 0x37);
  if (found.size() != 1) return std::nullopt;
  return avcom::disk::LocalStampOf(found.front().lastWriteTime);
}

// Paths are compared exactly, so a lower-case name counts as a different entry.
const tdr::Entry* FindEntry(const tdr::Tape& tape, const std::string& path) {
  for (const tdr::Entry& entry : tape.entries) {
    if (entry.path == path) return &entry;
  }
  return nullptr;
}

}  // namespace

// What the tool writes is recorded in the tape's catalogue; what it
// replaces is never lost; it never leaves its store through a link; the
// cassette in the recorder is the one the operator named.
TEST_F(ToolRun, RecordsItsWorkAndLosesNothing) {
  const std::string out = "\\OUT\\";
  // These are the date and time Entry gives every catalogue file; a restored file must carry them.
  const std::uint16_t catalogueDate = (15 << 9) | (6 << 5) | 30;
  const std::uint16_t catalogueTime = (12 << 11) | (34 << 5) | 28;
  struct Case {
    const char* what;
    std::function<bool()> setUp;  // false: the row cannot run here
    std::string request;
    int code;
    std::function<void()> check;
  };
  // Each row has an optional set-up that returns false when it cannot run here, a request, the
  // exit code it must give, and an optional check of what it left behind.
  const std::vector<Case> cases = {
      {"a put is entered in the catalogue, its figures grow", nullptr, "PUTFILE <$\\SRC\\> <NEW.TXT> <docs>", kDone,
       [&] {
         // The put named the tape folder docs, yet the entry is DOCS\NEW.TXT. Its size is the 3
         // bytes of "new", and usedSeconds grows from 1 to 2 while the length stays. The earlier
         // entries remain, and the catalogue is read-only again.
         const tdr::Tape tape = ReadCatalogue("TAPE1");
         const tdr::Entry* entry = FindEntry(tape, "DOCS\\NEW.TXT");
         ASSERT_NE(entry, nullptr);
         EXPECT_EQ(entry->size, 3u);
         EXPECT_FALSE(entry->isDir);
         EXPECT_EQ(entry->attr & 0x30, 0x20);
         EXPECT_EQ(tape.usedSeconds, 2);
         EXPECT_EQ(tape.lengthSeconds, 14400);
         EXPECT_NE(FindEntry(tape, "DOCS\\SUB\\B.TXT"), nullptr);
         EXPECT_NE(sys::GetFileAttributes(CataloguePath("TAPE1")) & sys::kAttrReadOnly, 0u);
         EXPECT_EQ(Content("\\TAPES\\STORE\\TAPE1\\DOCS\\NEW.TXT"), "new");
       }},
      {"new folders and put folders are entered with what they hold", nullptr,
       "MAKEDIR <> <photos>\r\nPUTDIR <$\\SRC\\> <DIR> <PHOTOS>\r\nPUTFILE <$\\SRC\\> <NEW.TXT> <> ", kDone,
       [&] {
         const tdr::Tape tape = ReadCatalogue("TAPE1");
         // MAKEDIR of photos enters PHOTOS in capitals, and PUTDIR enters its folder and the file
         // inside it.
         for (const char* folder : {"PHOTOS", "PHOTOS\\DIR"}) {
           const tdr::Entry* entry = FindEntry(tape, folder);
           ASSERT_NE(entry, nullptr) << folder;
           EXPECT_TRUE(entry->isDir) << folder;
         }
         ASSERT_NE(FindEntry(tape, "PHOTOS\\DIR\\C.TXT"), nullptr);
         // The PUTFILE line ends with a blank after its last argument and still runs.
         ASSERT_NE(FindEntry(tape, "NEW.TXT"), nullptr);
       }},
      {"a put replaces the catalogue's entry of that name",
       [&] {
         File("\\SRC\\README.TXT", "read me anew");
         return true;
       },
       "PUTFILE <$\\SRC\\> <readme.txt> <>", kDone,
       [&] {
         // The lower-case put replaces the README.TXT entry: its size becomes the 12 bytes of
         // "read me anew", and no second lower-case entry appears.
         const tdr::Tape tape = ReadCatalogue("TAPE1");
         ASSERT_NE(FindEntry(tape, "README.TXT"), nullptr);
         EXPECT_EQ(FindEntry(tape, "README.TXT")->size, 12u);
         EXPECT_EQ(FindEntry(tape, "readme.txt"), nullptr);
         EXPECT_EQ(Content("\\TAPES\\STORE\\TAPE1\\README.TXT"), "read me anew");
       }},
      {"restored files get the catalogue's date and time", nullptr,
       "GETFILE <> <README.TXT> <$\\OUT\\>\r\nGETDIR <DOCS> <SUB> <$\\OUT\\>", kDone,
       [&] {
         // A single get and a file inside a got folder both take the catalogue's stamp, not the
         // time they were written.
         for (const char* file : {"README.TXT", "SUB\\B.TXT"}) {
           const auto stamp = StampOf(root + out + file);
           ASSERT_TRUE(stamp) << file;
           EXPECT_EQ(stamp->date, catalogueDate) << file;
           EXPECT_EQ(stamp->time, catalogueTime) << file;
         }
       }},
      {"a name the catalogue cannot hold is refused",
       [&] {
         // When the name is refused, nothing reaches the store.
         File("\\SRC\\LONGNAME.TEXT", "l");
         return true;
       },
       "PUTFILE <$\\SRC\\> <LONGNAME.TEXT> <>", kNameTooLong,
       [&] { EXPECT_FALSE(sys::FileExists(root + "\\TAPES\\STORE\\TAPE1\\LONGNAME.TEXT")); }},
      {"a put the tape has no room for",
       [&] {
         tdr::Tape full = ReadCatalogue("TAPE1");
         // usedSeconds is already 1, so a length of 1 leaves no room for any put.
         full.lengthSeconds = 1;
         tdr::SaveFile(CataloguePath("TAPE1"), tdr::Write(full), true);
         return true;
       },
       "PUTFILE <$\\SRC\\> <NEW.TXT> <>", kTapeFull,
       [&] { EXPECT_FALSE(sys::FileExists(root + "\\TAPES\\STORE\\TAPE1\\NEW.TXT")); }},
      {"a damaged catalogue",
       [&] {
         // The read-only mark is lifted to overwrite the catalogue and set again afterwards, so
         // the tool meets the damage rather than a CD catalogue.
         SetReadOnly(CataloguePath("TAPE1"), false);
         File("\\TAPES\\TAPE1.TDR", std::string(200, '\x01'));
         SetReadOnly(CataloguePath("TAPE1"), true);
         return true;
       },
       "MAKEDIR <> <X>", kCatalogueDamaged, [&] { EXPECT_FALSE(IsFolder(root + "\\TAPES\\STORE\\TAPE1\\X")); }},
      {"a get into its own source is refused", nullptr, "GETDIR <> <DOCS> <$\\TAPES\\STORE\\TAPE1\\DOCS\\SUB\\>",
       kDestinationDenied, [&] { EXPECT_FALSE(IsFolder(root + "\\TAPES\\STORE\\TAPE1\\DOCS\\SUB\\DOCS")); }},
      {"the operator's cassette is mounted",
       [&] {
         // With two tapes and no --tape option, the recorder file picks the tape. The blanks, the
         // line end and the lower case around tape2 are ignored.
         sys::CreateDirectory(root + "\\TAPES\\STORE\\TAPE2");
         Catalogue("TAPE2", {Entry("OLD.TXT", 1)});
         File("\\TAPES\\STORE\\RECORDER.TXT", " tape2 \r\n");
         return true;
       },
       "MAKEDIR <> <X>", kDone,
       [&] {
         EXPECT_TRUE(IsFolder(root + "\\TAPES\\STORE\\TAPE2\\X"));
         EXPECT_NE(FindEntry(ReadCatalogue("TAPE2"), "X"), nullptr);
         EXPECT_EQ(FindEntry(ReadCatalogue("TAPE1"), "X"), nullptr);
       }},
      {"an empty recorder",
       [&] {
         // TAPE2 was removed when the row began, so only TAPE1 is left, yet an empty recorder
         // still gives no tape.
         File("\\TAPES\\STORE\\RECORDER.TXT", "");
         return true;
       },
       "MAKEDIR <> <X>", kNoTape, nullptr},
#ifndef _WIN32
      {"a get onto a full disk keeps the file it would replace",
       [&] {
         // If the small disk cannot be mounted, the row is reported as not run.
         if (!MountSmallDisk(root + "\\OUT")) return false;
         File("\\OUT\\BIG.DAT", "the old file");
         // The replacement is larger than the 64 KiB disk, so the old BIG.DAT must survive the
         // failed get.
         File("\\TAPES\\STORE\\TAPE1\\BIG.DAT", std::string(100000, 'x'));
         return true;
       },
       "GETFILE <> <BIG.DAT> <$\\OUT\\>", kDestinationDiskFull,
       [&] {
         // The old content is still there. The disk is then detached so the tree under it can be
         // removed.
         EXPECT_EQ(Content("\\OUT\\BIG.DAT"), "the old file");
         ::umount2(Native(root + "\\OUT").c_str(), MNT_DETACH);
       }},
      {"a get through a link out of the store",
       [&] {
         sys::CreateDirectory(root + "\\ELSEWHERE");
         File("\\ELSEWHERE\\SECRET.TXT", "secret");
         // OUTSIDE, inside TAPE1's store, points at a folder outside the store; the row runs only
         // if the link could be made.
         return ::symlink(Native(root + "\\ELSEWHERE").c_str(),
                          Native(root + "\\TAPES\\STORE\\TAPE1\\OUTSIDE").c_str()) == 0;
       },
       "GETFILE <OUTSIDE> <SECRET.TXT> <$\\OUT\\>", kTapeFileDamaged,
       [&] { EXPECT_FALSE(sys::FileExists(root + "\\OUT\\SECRET.TXT")); }},
      {"a put through a link out of the store",
       [&] {
         sys::CreateDirectory(root + "\\ELSEWHERE");
         return ::symlink(Native(root + "\\ELSEWHERE").c_str(),
                          Native(root + "\\TAPES\\STORE\\TAPE1\\OUTSIDE").c_str()) == 0;
       },
       "PUTFILE <$\\SRC\\> <NEW.TXT> <OUTSIDE>", kTapeWriteError,
       [&] { EXPECT_FALSE(sys::FileExists(root + "\\ELSEWHERE\\NEW.TXT")); }},
      {"a get of a folder holding a link out of the store",
       [&] {
         sys::CreateDirectory(root + "\\ELSEWHERE");
         File("\\ELSEWHERE\\SECRET.TXT", "secret");
         return ::symlink(Native(root + "\\ELSEWHERE\\SECRET.TXT").c_str(),
                          Native(root + "\\TAPES\\STORE\\TAPE1\\DOCS\\SUB\\LINK.TXT").c_str()) == 0;
       },
       "GETDIR <DOCS> <SUB> <$\\OUT\\>", kTapeFileDamaged,
       [&] { EXPECT_FALSE(sys::FileExists(root + "\\OUT\\SUB\\LINK.TXT")); }},
      {"a log that cannot be written",
       [&] {
         ::unlink(Native(root + "\\TAPES\\AVCOMSTR.LOG").c_str());
         // Every write to /dev/full fails. The old log is removed first so the link can take its
         // name.
         return ::symlink("/dev/full", Native(root + "\\TAPES\\AVCOMSTR.LOG").c_str()) == 0;
       },
       "MAKEDIR <> <X>", kLogUnwritable, [&] { ::unlink(Native(root + "\\TAPES\\AVCOMSTR.LOG").c_str()); }},
#endif
  };
  std::vector<std::string> notRun;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts from the fixture's tape and an empty destination.
    RemoveTree(root + "\\OUT");
    sys::CreateDirectory(root + "\\OUT");
    RemoveTree(root + "\\TAPES\\STORE\\TAPE2");
    sys::DeleteFile(root + "\\TAPES\\STORE\\RECORDER.TXT");
    Tape1();
    // A set-up that returns false marks the row as not run, and the loop goes on to the next row.
    if (c.setUp && !c.setUp()) {
      notRun.push_back(c.what);
      continue;
    }
    // Each request gets a closing line end. On a mismatch, the request and the log are printed.
    EXPECT_EQ(Run(c.request + "\r\n"), c.code) << c.request << "\n" << Log();
    if (c.check) c.check();
#ifndef _WIN32
    ::unlink(Native(root + "\\TAPES\\STORE\\TAPE1\\OUTSIDE").c_str());
    ::unlink(Native(root + "\\TAPES\\STORE\\TAPE1\\DOCS\\SUB\\LINK.TXT").c_str());
#endif
    // The links were removed just above, so clearing ELSEWHERE cannot reach back into the store.
    RemoveTree(root + "\\ELSEWHERE");
  }
  if (!notRun.empty()) {
    std::string rows;
    for (const std::string& row : notRun) rows += "\n  " + row;
    // The test is marked skipped only after every row has run, listing the rows it could not set
    // up. Failures in the rows that did run still count.
    GTEST_SKIP() << "rows this system cannot set up:" << rows;
  }
}
