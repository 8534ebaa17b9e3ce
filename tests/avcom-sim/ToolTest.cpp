#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#ifdef _WIN32
#include "platform/win32/WinApi.hpp"
#else
#include <sys/stat.h>
#endif

#include "platform/System.hpp"
#include "tools/avcom-sim/ExitCodes.hpp"
#include "tools/avcom-sim/Tool.hpp"

using namespace avcom;

namespace {

void SetReadOnly(const std::string& path, bool readOnly) {
#ifdef _WIN32
  SetFileAttributesA(path.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
#else
  std::string native = path;
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  ::chmod(native.c_str(), readOnly ? 0444 : 0644);
#endif
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = sys::GetFileAttributes(path);
  return attributes != sys::kInvalidFileAttributes && (attributes & sys::kAttrDirectory) != 0;
}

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
    static std::atomic<unsigned> serial{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    root = sys::GetTempPath() + "avcom-sim-" + std::to_string(stamp % 1000000007) + "-" + std::to_string(serial++);
    for (const char* folder : {"", "\\TAPES", "\\TAPES\\STORE", "\\TAPES\\STORE\\TAPE1", "\\TAPES\\STORE\\TAPE1\\DOCS",
                               "\\TAPES\\STORE\\TAPE1\\DOCS\\SUB", "\\OUT", "\\SRC", "\\SRC\\DIR"}) {
      sys::CreateDirectory(root + folder);
    }
    Catalogue("TAPE1");
    File("\\TAPES\\STORE\\TAPE1\\README.TXT", "read me");
    File("\\TAPES\\STORE\\TAPE1\\DOCS\\A.TXT", "a");
    File("\\TAPES\\STORE\\TAPE1\\DOCS\\SUB\\B.TXT", "b");
    File("\\SRC\\NEW.TXT", "new");
    File("\\SRC\\DIR\\C.TXT", "c");
  }
  ~ToolRun() override { RemoveTree(root); }

  void File(const std::string& name, const std::string& content) { ASSERT_TRUE(sys::WriteNewFile(root + name, content)); }
  std::string Content(const std::string& name) { return sys::ReadSharedFile(root + name).value_or("<missing>"); }
  void Catalogue(const std::string& tape) {
    File("\\TAPES\\" + tape + ".TDR", "t");
    SetReadOnly(root + "\\TAPES\\" + tape + ".TDR", true);
  }

  // Runs the stand-in on a request with the given lines; $ stands for the
  // scratch folder.
  int Run(std::string request, std::vector<std::string> options = {}) {
    for (std::size_t at; (at = request.find('$')) != std::string::npos;) request.replace(at, 1, root);
    File("\\REQ.000", request);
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
  EXPECT_EQ(Run(request), kDone);
  EXPECT_EQ(Content("\\OUT\\SUB\\B.TXT"), "b");
  EXPECT_EQ(Content("\\OUT\\readme.txt"), "read me");
  EXPECT_EQ(Content("\\TAPES\\STORE\\TAPE1\\PHOTOS\\DIR\\C.TXT"), "c");
  EXPECT_EQ(Content("\\TAPES\\STORE\\TAPE1\\PHOTOS\\NEW.TXT"), "new");
  EXPECT_TRUE(IsFolder(root + "\\TAPES\\STORE\\TAPE1\\PHOTOS\\PHOTOS"));
  const std::string log = Log();
  EXPECT_NE(log.find("avcom-sim: request " + root + "\\REQ.000\r\navcom-sim: tape TAPE1 mounted\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("PUTFILE <" + root + "\\SRC\\> <NEW.TXT> <\\PHOTOS\\>: done\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("DISMOUNT: done\r\navcom-sim: exit code 0: Every command was carried out\r\n"), std::string::npos)
      << log;

  // A second request is logged after the first; a get replaces the file.
  File("\\TAPES\\STORE\\TAPE1\\README.TXT", "changed");
  EXPECT_EQ(Run("GETFILE <> <README.TXT> <$\\OUT\\>"), kDone);
  EXPECT_EQ(Content("\\OUT\\readme.txt"), "changed");
  EXPECT_EQ(Log().find(log), 0u);
}

TEST_F(ToolRun, StopsAtTheFirstCommandThatFails) {
  File("\\OUT\\LOCKED.TXT", "old");
  SetReadOnly(root + "\\OUT\\LOCKED.TXT", true);
  File("\\TAPES\\STORE\\TAPE1\\LOCKED.TXT", "new");
  sys::CreateDirectory(root + "\\OUT\\README.TXT.D");
  sys::CreateDirectory(root + "\\OUT\\DOCS");
  File("\\OUT\\SUB", "a file where a folder goes");
  sys::CreateDirectory(root + "\\OUT\\A.TXT");
  sys::CreateDirectory(root + "\\TAPES\\STORE\\TAPE1\\DOCS\\NEW.TXT");
  File("\\TAPES\\STORE\\TAPE1\\DOCS\\DIR", "a file where a folder goes");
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
      {"PUTDIR <$\\OUT\\> <README.TXT.D> <>", kDone},
      {"PUTFILE <$\\SRC\\> <NEW.TXT> <README.TXT.D>", kDone},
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
  EXPECT_TRUE(IsFolder(root + "\\TAPES\\STORE\\TAPE1\\FIRST"));
}

TEST_F(ToolRun, MountsTheTapeThatHoldsEveryGet) {
  for (const char* folder : {"\\TAPES\\STORE\\TAPE2", "\\TAPES\\STORE\\TAPE2\\DOCS"}) sys::CreateDirectory(root + folder);
  File("\\TAPES\\STORE\\TAPE2\\DOCS\\ONLY2.TXT", "2");
  Catalogue("TAPE2");
  EXPECT_EQ(Run("GETFILE <DOCS\\> <ONLY2.TXT> <$\\OUT\\>\r\nGETFILE <DOCS> <ONLY2.TXT> <$\\OUT\\>"), kDone);
  EXPECT_NE(Log().find("tape TAPE2 mounted"), std::string::npos);
  EXPECT_EQ(Run("GETFILE <DOCS\\> <ONLY2.TXT> <$\\OUT\\>\r\nGETFILE <> <README.TXT> <$\\OUT\\>"), kNoTape);
  // Without gets the tape must be named when the store has several.
  EXPECT_EQ(Run("MAKEDIR <> <X>"), kNoTape);
  EXPECT_EQ(Run("MAKEDIR <> <X>", {"--tapes=" + root + "\\TAPES", "--tape=tape2"}), kDone);
  EXPECT_EQ(Run("MAKEDIR <> <X>", {"--tapes=" + root + "\\TAPES", "--tape=TAPE3"}), kNoTape);
}

TEST_F(ToolRun, ChecksItsSetUpAndTheRequestBeforeWorking) {
  const std::string tapes = "--tapes=" + root + "\\TAPES";
  EXPECT_EQ(Run("MAKEDIR <> <X>", {"-Y_AVCOMST.EXE"}), kConfigurationMissing);
  EXPECT_EQ(Run("MAKEDIR <> <X>", {"--tapes=" + root + "\\NOWHERE"}), kTapesFolderMissing);
  EXPECT_EQ(Run("MAKEDIR <> <X>", {tapes, "--store=" + root + "\\NOWHERE"}), kConfigurationInvalid);
  EXPECT_EQ(Run("MAKEDIR <> <X>", {tapes, "--store=" + root + "\\TAPES\\STORE"}), kDone);
  EXPECT_EQ(Run("MAKEDIR <> <X>", {tapes, "--bogus"}), kInvalidOption);
  EXPECT_TRUE(IsFolder(root + "\\TAPES\\STORE\\TAPE1\\X"));
  EXPECT_EQ(Run("MAKEDIR <> <Y>\r\nBOGUS"), kUnknownCommand);
  EXPECT_FALSE(IsFolder(root + "\\TAPES\\STORE\\TAPE1\\Y"));

  EXPECT_EQ(RunTool({tapes, "@" + root + "\\MISSING.000"}), kRequestMissing);
  EXPECT_EQ(RunTool({tapes, "@" + root + "\\SRC"}), kRequestUnreadable);
  File("\\BIG.000", std::string(1048577, ' '));
  EXPECT_EQ(RunTool({tapes, "@" + root + "\\BIG.000"}), kRequestTooLarge);
  EXPECT_EQ(RunTool({tapes}), kNoRequestArgument);

  // The tape needs its catalogue, and a catalogue that is not read-only is a CD's.
  sys::CreateDirectory(root + "\\TAPES\\STORE\\CD1");
  EXPECT_EQ(Run("MAKEDIR <> <X>", {tapes, "--tape=CD1"}), kNoCatalogue);
  File("\\TAPES\\CD1.TDR", "c");
  EXPECT_EQ(Run("MAKEDIR <> <X>", {tapes, "--tape=CD1"}), kCDCatalogue);
}

TEST_F(ToolRun, ForcedExitCodeEndsAtOnce) {
  const std::string tapes = "--tapes=" + root + "\\TAPES";
  EXPECT_EQ(RunTool({tapes, "--exit=42", "@" + root + "\\MISSING.000"}), 42);
  EXPECT_EQ(RunTool({"--exit=300"}), 300);
  EXPECT_EQ(RunTool({"--exit=-1"}), -1);
  EXPECT_EQ(Log(), "avcom-sim: exit code 42 forced\r\n");
}
