// Child processes, modules and libraries, and the console seen from a test
// whose output is piped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/System.hpp"
#include "tests/platform/TempFolder.hpp"

#ifdef _WIN32
#include <io.h>
// On Windows these macros name the C runtime's _isatty and _fileno, elsewhere the POSIX isatty and
// fileno, so the console test can ask in one form whether standard output is a terminal.
#define MURVEK_ISATTY _isatty
#define MURVEK_FILENO _fileno
#else
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#define MURVEK_ISATTY isatty
#define MURVEK_FILENO fileno
#endif

namespace {

using platform_test::FolderOf;
using platform_test::SameIgnoringCase;
using platform_test::TempFolder;

// Never called: its address serves only to ask the system which module holds this code.
void Anchor() {}

// The folder that holds this test program and the files built with it.
std::string BuildFolder() { return FolderOf(sys::ModuleFileNameOf(reinterpret_cast<const void*>(&Anchor))); }

// Wraps the text in double quotes so a path with spaces stays one argument; quotes inside the text
// are not escaped.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

class SysProcessTest : public ::testing::Test {
 protected:
  // The helper program sits beside this test program, in the folder the test was built into.
  std::string Helper() const { return BuildFolder() + "\\" + MURVEK_TEST_HELPER; }
  TempFolder dir;
};

// Each start is costly under an emulator, so every run checks everything a
// child sees: its exit code, its working folder and its arguments.
TEST_F(SysProcessTest, ChildSeesItsFolderAndArgumentsAndReportsItsExitCode) {
  // Only ASCII a to z are raised, so this path differs from Helper() in case alone and the start
  // must find the file ignoring case.
  std::string upperHelper = Helper();
  for (char& c : upperHelper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  ASSERT_TRUE(sys::CreateDirectory(dir / "work"));
  // The guard is made before the current folder changes, so the second run, given no working
  // folder, starts in dir.
  platform_test::CurrentFolderGuard guard;
  ASSERT_TRUE(sys::SetCurrentDirectory(dir.path()));
  // Worked parse: "a b" gives a b, c stays c, "d\"e" gives d"e, f\\g keeps both backslashes
  // because no quote follows them, "" gives an empty argument, and the tab survives inside quotes;
  // the report puts each on its own line, six lines in all.
  const std::string arguments = " \"a b\" c \"d\\\"e\" f\\\\g \"\" \"tab\there\"";
  const std::string expectedArguments = "a b\nc\nd\"e\nf\\\\g\n\ntab\there\n";
  // The first run names its working folder WORK while the folder was made as work, and exits with
  // 255; the second gives no folder, so the child runs in the current one.
  const struct {
    std::string program;
    DWORD code;
    std::string workingFolder;  // as given to Start
    std::string seenFolder;     // where the child runs
  } runs[] = {
      {Helper(), 255, dir / "WORK", dir / "work"},
      {upperHelper, 0, "", dir.path()},  // the program found ignoring case; our folder
  };
  for (const auto& run : runs) {
    // The exit code is part of the report's name, so the second run cannot read the first run's
    // file.
    const std::string report = "report-" + std::to_string(run.code) + ".txt";
    auto process = sys::Process::Start(
        Quoted(run.program) + " report " + report + " " + std::to_string(run.code) + arguments, run.workingFolder);
    ASSERT_TRUE(process) << run.code;
    EXPECT_EQ(process->Wait(), run.code);
    EXPECT_EQ(process->Wait(), run.code);                    // asked again
    EXPECT_EQ(process->Signal(), std::nullopt) << run.code;  // an exit code, even 255, is no signal
    // The report's first line is the child's working folder; the rest are its arguments after the
    // exit code, one per line.
    auto seen = sys::ReadSharedFile(run.seenFolder + "\\" + report);
    ASSERT_TRUE(seen) << run.code;
    const std::size_t lineEnd = seen->find('\n');
    ASSERT_NE(lineEnd, std::string::npos);
    // Compared ignoring case because the first run asked for WORK while the folder on disk is
    // work.
    EXPECT_TRUE(SameIgnoringCase(seen->substr(0, lineEnd), run.seenFolder)) << *seen;
    EXPECT_EQ(seen->substr(lineEnd + 1), expectedArguments);
  }
}

// Four ways a start fails, each giving an empty result: no such file, a file that is no program, a
// working folder that does not exist, and an empty command line.
TEST_F(SysProcessTest, ProgramsThatCannotStartGiveNothing) {
  ASSERT_TRUE(sys::WriteNewFile(dir / "text.exe", "not a program"));
  EXPECT_FALSE(sys::Process::Start(Quoted(dir / "missing.exe"), ""));
  EXPECT_FALSE(sys::Process::Start(Quoted(dir / "text.exe"), ""));
  EXPECT_FALSE(sys::Process::Start(Quoted(Helper()) + " report x 0", dir / "missing"));
  EXPECT_FALSE(sys::Process::Start("", ""));
}

// The program a start would run, as the system's own calls name it: a
// path found ignoring case or taken from our folder, a bare name along the
// search path; nothing where no program file is.
TEST_F(SysProcessTest, FindsTheProgramAStartRuns) {
  // value_or("?") keeps a failed lookup from throwing; "?" then matches no found path, so the
  // cases fail visibly instead.
  const std::string helper = sys::NativePathName(Helper()).value_or("?");
  std::string upperHelper = Helper();
  for (char& c : upperHelper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const std::string build = BuildFolder();
  const std::size_t cut = build.find_last_of('\\');
  ASSERT_NE(cut, std::string::npos);
  ASSERT_TRUE(sys::CreateDirectory(dir / "work"));
  ASSERT_TRUE(sys::WriteNewFile(dir / "text.exe", "not a program"));
  platform_test::CurrentFolderGuard guard;
  ASSERT_TRUE(sys::SetCurrentDirectory(build.substr(0, cut)));
  const std::string fromOurFolder = build.substr(cut + 1) + "\\" + MURVEK_TEST_HELPER + " -x";
  const struct {
    std::string commandLine;
    std::optional<std::string> found;
  } cases[] = {
      {Quoted(Helper()) + " report x 0", helper},
      {upperHelper + " -x", helper},
      {fromOurFolder, helper},
      {Quoted(dir / "missing.exe"), std::nullopt},
      {Quoted(dir / "work"), std::nullopt},  // a folder
      {"", std::nullopt},
#ifndef _WIN32
      {Quoted(dir / "text.exe"), std::nullopt},  // not executable
#endif
  };
  for (const auto& c : cases) {
    const std::optional<std::string> found = sys::FindProgram(c.commandLine);
    // Presence is asserted first, so the path comparison below runs only when both sides hold a
    // value.
    ASSERT_EQ(found.has_value(), c.found.has_value()) << c.commandLine;
    if (found) {
      EXPECT_TRUE(SameIgnoringCase(*found, *c.found)) << c.commandLine << ": " << *found;
    }
  }
#ifdef _WIN32
  const std::string bare = "cmd /c exit", suffix = "\\cmd.exe";
#else
  const std::string bare = "sh -c exit", suffix = "/sh";
#endif
  // A bare name gives no folder to expect, so only the found path's ending is compared; std::min
  // keeps substr in range when the path is shorter than the suffix.
  const std::optional<std::string> onPath = sys::FindProgram(bare);
  ASSERT_TRUE(onPath);
  EXPECT_TRUE(SameIgnoringCase(onPath->substr(onPath->size() - std::min(onPath->size(), suffix.size())), suffix))
      << *onPath;
}

#ifndef _WIN32
// The helper's signal mode ends the child by signal 15; Wait reports it as 128 + 15 = 143, and
// Signal gives the number itself.
TEST_F(SysProcessTest, PosixChildKilledBySignalGives128PlusItsNumber) {
  auto process = sys::Process::Start(Quoted(Helper()) + " signal", "");
  ASSERT_TRUE(process);
  EXPECT_EQ(process->Wait(), 128u + 15u);
  EXPECT_EQ(process->Signal(), 15);
}
#endif

// ---- Modules ----------------------------------------------------------------

TEST(SysModuleTest, NamesTheModuleHoldingAnAddress) {
  // Comparing the last size+1 characters with a backslash plus the program name checks the whole
  // final component, not just the tail of a longer name.
  const std::string self = sys::ModuleFileNameOf(reinterpret_cast<const void*>(&Anchor));
  const std::string expected = MURVEK_TEST_PROGRAM;
  ASSERT_GT(self.size(), expected.size());
  EXPECT_TRUE(SameIgnoringCase(self.substr(self.size() - expected.size() - 1), "\\" + expected)) << self;
  EXPECT_TRUE(sys::FileExists(self)) << self;
  // An address in no module gives an empty name.
  EXPECT_EQ(sys::ModuleFileNameOf(nullptr), "");
}

TEST(SysLibraryTest, LoadsALibraryAndFindsItsSymbols) {
  const std::string path = BuildFolder() + "\\" + MURVEK_TEST_LIBRARY;
  std::string error;
  auto library = sys::Library::Load(path, &error);
  ASSERT_TRUE(library) << error;
  // The symbol is looked up through the moved-to object, so the move must carry the loaded library
  // over.
  sys::Library moved = std::move(*library);
  auto answer = reinterpret_cast<int (*)()>(moved.Symbol("MurvekTestAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(moved.Symbol("NoSuchSymbol"), nullptr);
  // The function's address must lie in the library just loaded, named by the same path.
  EXPECT_TRUE(SameIgnoringCase(sys::ModuleFileNameOf(reinterpret_cast<const void*>(answer)), path));
}

TEST(SysLibraryTest, MissingLibraryTellsWhy) {
  TempFolder dir;
  std::string error;
  EXPECT_FALSE(sys::Library::Load(dir / "missing.dll", &error));
  // On failure the error text is filled in.
  EXPECT_FALSE(error.empty());
  // Without an error pointer, Load fails the same way.
  EXPECT_FALSE(sys::Library::Load(dir / "missing.dll"));
}

// ---- Console ----------------------------------------------------------------

TEST(SysConsoleTest, PipedOutputHasNoConsole) {
  // With standard output on a terminal the console calls could succeed, so the test runs only when
  // output is piped.
  if (MURVEK_ISATTY(MURVEK_FILENO(stdout))) GTEST_SKIP() << "standard output is a terminal";
  EXPECT_FALSE(sys::GetConsoleScreenBufferInfo());
  EXPECT_FALSE(sys::SetConsoleCursorPosition(0, 0));
  EXPECT_FALSE(sys::FillConsoleOutputCharacter(' ', 10, 0, 0));
  EXPECT_FALSE(sys::FillConsoleOutputAttribute(0x07, 10, 0, 0));
  EXPECT_FALSE(sys::SetConsoleTitle("Murvek"));
  EXPECT_EQ(sys::GetConsoleTitle(256), "");
}

#ifndef _WIN32
// Standard output on a pseudo-terminal of 80 x 25: what the terminal receives.
TEST(SysConsoleTest, PosixTerminalReceivesEscapeSequences) {
  // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal; grantpt
  // and unlockpt must succeed before the slave side named by ptsname can be opened.
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  // This size is what GetConsoleScreenBufferInfo must report as width 80 and height 25.
  ASSERT_EQ(::ioctl(terminal, TIOCSWINSZ, &size), 0);

  // Flushing first keeps output buffered earlier from reaching the pseudo-terminal and spoiling
  // the received bytes.
  std::fflush(stdout);
  // The saved descriptor restores standard output before any assertion below, so gtest's messages
  // never go into the pseudo-terminal.
  const int savedOutput = ::dup(STDOUT_FILENO);
  ::dup2(terminal, STDOUT_FILENO);
  const auto info = sys::GetConsoleScreenBufferInfo();
  const bool moved = sys::SetConsoleCursorPosition(4, 2);
  // Column 80 lies past the last column, 79, so the move fails and sends nothing.
  const bool outside = sys::SetConsoleCursorPosition(80, 0);
  // Three characters from column 78 of row 0: two fill columns 78 and 79, and the third wraps to
  // column 0 of row 1.
  const bool filled = sys::FillConsoleOutputCharacter('x', 3, 78, 0);
  // The title holds an ESC byte; the expected output shows it dropped and the ']' kept.
  const bool titled = sys::SetConsoleTitle("Mur\x1b]vek");
  // A limit of 4 returns three characters, "Mur".
  const std::string title = sys::GetConsoleTitle(4);
  ::dup2(savedOutput, STDOUT_FILENO);
  ::close(savedOutput);
  ::close(terminal);

  std::string received;
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  char buffer[256];
  // The master is non-blocking, so the loop ends once everything written so far has been read
  // instead of waiting for more.
  for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
    received.append(buffer, static_cast<std::size_t>(got));
  ::close(master);

  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 80);
  EXPECT_EQ(info->height, 25);
  EXPECT_TRUE(moved);
  EXPECT_FALSE(outside);
  EXPECT_TRUE(filled);
  EXPECT_TRUE(titled);
  EXPECT_EQ(title, "Mur");
  // Positions in the sequences are 1-based, so column 4, row 2 becomes ESC[3;5H. The fill saves
  // the cursor with ESC 7, writes at row 1 column 79 and then row 2 column 1, and restores it with
  // ESC 8. "\x1b" and "7" are split because a hex escape would swallow the following hex digit.
  EXPECT_EQ(received,
            "\x1b[3;5H"  // cursor to column 4, row 2
            "\x1b"
            "7\x1b[1;79Hxx\x1b[2;1Hx\x1b"
            "8"                     // fill across a line end, cursor kept
            "\x1b]0;Mur]vek\x07");  // title without its control byte
}

// The host owns the terminal's input: Esc is what its check says, each time
// it is asked, and nothing without one.
TEST(SysConsoleTest, PosixEscapeIsTheHostsCheck) {
  // Before any check is given, Esc is never pressed.
  EXPECT_FALSE(sys::EscapePressed());
  std::vector<bool> answers{false, true, false};
  std::size_t asked = 0;
  // The check cycles through false, true, false and counts its calls in asked.
  sys::UseEscapeCheck([&] { return answers[asked++ % answers.size()]; });
  const bool first = sys::EscapePressed(), second = sys::EscapePressed(), third = sys::EscapePressed();
  // An empty function removes the check; afterwards EscapePressed returns false without calling
  // the old one, so asked stays 3.
  sys::UseEscapeCheck({});
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  EXPECT_FALSE(third);
  EXPECT_EQ(asked, 3u);
  EXPECT_FALSE(sys::EscapePressed());
  EXPECT_EQ(asked, 3u);
}
#endif

}  // namespace
