// Names an outsider can plant or shape: things that are not files, names
// taken meanwhile, links, and paths with blanks and quotes handed to a child.
#include <gtest/gtest.h>

#include <functional>

#include "platform/System.hpp"
#include "tests/platform/TempFolder.hpp"
#include "tests/support/TestPaths.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using platform_test::TempFolder;
using testpaths::Native;

// Joins the test program's folder and the helper's file name with '\', the separator every sys::
// call here takes. Native converts a path only where a raw POSIX call needs it.
std::string Helper() { return testpaths::ProgramFolder() + "\\" + MURVEK_TEST_HELPER; }

// What a child started by the helper's "report" mode saw as its arguments.
std::optional<std::string> ArgumentsSeen(const std::string& folder, const std::string& report) {
  // A missing or unreadable report comes back as nullopt unchanged.
  std::optional<std::string> seen = sys::ReadSharedFile(folder + "\\" + report);
  if (!seen) return seen;
  // The report's first line is the child's current folder, so everything after the first '\n' is
  // the argument list. For example, "C:\t\nx\ny\n" gives "x\ny\n". With no '\n', find gives npos,
  // npos + 1 wraps to 0, and the whole text is returned.
  return seen->substr(seen->find('\n') + 1);
}

// Each test gets its own fresh folder, and the TempFolder destructor removes the whole tree
// afterwards.
class SysUntrustedNamesTest : public ::testing::Test {
 protected:
  TempFolder dir;
};

}  // namespace

// All rows share one folder and file.txt and run in array order. Later rows rely on earlier ones:
// the dangling-link row can write moving.txt again only because the rename row moved it to
// moved.txt.
TEST_F(SysUntrustedNamesTest, NothingIsReadWrittenReplacedOrStartedThroughTheWrongName) {
  const std::string file = dir / "file.txt";
  ASSERT_TRUE(sys::WriteNewFile(file, "mine"));
#ifdef _WIN32
  const std::string device = "NUL";
#else
  // Written with '\' like every other path given to sys::.
  const std::string device = "\\dev\\zero";
#endif
  // A label and a check; the label goes into SCOPED_TRACE so a failure names its row.
  struct Row {
    const char* what;
    std::function<void()> check;
  };
  const Row rows[] = {
      {"a device is no regular file and is never read",
       [&] {
         EXPECT_FALSE(sys::IsRegularFile(device));
         EXPECT_EQ(sys::ReadSharedFilePrefix(device, 10), std::nullopt);
         EXPECT_TRUE(sys::IsRegularFile(file));
         // A folder and a missing name must fail the regular-file test too, not only the device.
         EXPECT_FALSE(sys::IsRegularFile(dir.path()));
         EXPECT_FALSE(sys::IsRegularFile(dir / "missing"));
       }},
      {"a new file is never made over a taken name",
       [&] {
         EXPECT_EQ(sys::CreateNewFile(file, "theirs"), sys::NewName::Taken);
         EXPECT_EQ(sys::CreateNewFile(dir / "FILE.TXT", "theirs"), sys::NewName::Taken);  // case ignored
         EXPECT_EQ(sys::ReadSharedFile(file), "mine");
         EXPECT_EQ(sys::CreateNewFile(dir / "new.txt", "new"), sys::NewName::Made);
         EXPECT_EQ(sys::ReadSharedFile(dir / "new.txt"), "new");
         // A missing parent folder gives Failed, kept apart from Taken, which means only that the
         // name exists.
         EXPECT_EQ(sys::CreateNewFile(dir / "missing\\new.txt", "x"), sys::NewName::Failed);
       }},
      {"a rename never replaces",
       [&] {
         ASSERT_TRUE(sys::WriteNewFile(dir / "moving.txt", "moving"));
         // When the target is taken, both files must keep their contents: neither is replaced and
         // the source is not lost.
         EXPECT_EQ(sys::MoveFileNoReplace(dir / "moving.txt", file), sys::NewName::Taken);
         EXPECT_EQ(sys::ReadSharedFile(file), "mine");
         EXPECT_EQ(sys::ReadSharedFile(dir / "moving.txt"), "moving");
         EXPECT_EQ(sys::MoveFileNoReplace(dir / "moving.txt", dir / "moved.txt"), sys::NewName::Made);
         EXPECT_EQ(sys::ReadSharedFile(dir / "moved.txt"), "moving");
         EXPECT_FALSE(sys::NameExists(dir / "moving.txt"));
         // The source is gone after the move above, so this move has nothing to move and gives
         // Failed rather than Taken.
         EXPECT_EQ(sys::MoveFileNoReplace(dir / "moving.txt", dir / "again.txt"), sys::NewName::Failed);
       }},
#ifndef _WIN32
      {"a pipe is refused at once, without waiting for a writer",
       [&] {
         // No writer ever opens this pipe. A read that waited for one would hang the test, so
         // ReadSharedFile must give nullopt promptly.
         ASSERT_EQ(::mkfifo(Native(dir / "PIPE.TDR").c_str(), 0600), 0);
         EXPECT_TRUE(sys::NameExists(dir / "PIPE.TDR"));
         EXPECT_FALSE(sys::IsRegularFile(dir / "PIPE.TDR"));
         EXPECT_EQ(sys::ReadSharedFile(dir / "PIPE.TDR"), std::nullopt);
       }},
      {"a link to a device is not read without end",
       [&] {
         // The link's target yields zeros without end. The name must not count as a regular file,
         // and a 10-byte prefix read must give nothing rather than ten zero bytes.
         ASSERT_EQ(::symlink("/dev/zero", Native(dir / "ZERO.TDR").c_str()), 0);
         EXPECT_FALSE(sys::IsRegularFile(dir / "ZERO.TDR"));
         EXPECT_EQ(sys::ReadSharedFilePrefix(dir / "ZERO.TDR", 10), std::nullopt);
       }},
      {"a link to nothing holds its name and is never written through",
       [&] {
         // The link points at a name that does not exist. NameExists must see the link itself, and
         // neither a new file nor a rename may land on victim through it.
         ASSERT_EQ(::symlink(Native(dir / "victim").c_str(), Native(dir / "link").c_str()), 0);
         EXPECT_TRUE(sys::NameExists(dir / "link"));
         EXPECT_EQ(sys::CreateNewFile(dir / "link", "planted"), sys::NewName::Taken);
         EXPECT_FALSE(sys::NameExists(dir / "victim"));
         ASSERT_TRUE(sys::WriteNewFile(dir / "moving.txt", "moving"));
         EXPECT_EQ(sys::MoveFileNoReplace(dir / "moving.txt", dir / "link"), sys::NewName::Taken);
         EXPECT_FALSE(sys::NameExists(dir / "victim"));
       }},
#endif
      {"an argument with blanks, quotes and backslashes reaches the child exactly",
       [&] {
         // The arguments cover a path with two blanks, an inner quote and a trailing backslash,
         // then a backslash-quote, an empty argument that becomes an empty report line, and a
         // plain word.
         const std::vector<std::string> arguments = {"@" + dir.path() + "\\a  b\"c\\", "\\\"", "", "plain"};
         // The helper path is quoted so blanks in the folder name cannot split it. "report
         // args.txt 0" makes the child write args.txt in dir and exit with 0.
         auto child = sys::Process::Start("\"" + Helper() + "\" report args.txt 0", dir.path(), arguments);
         ASSERT_TRUE(child);
         // 0 is the exit code asked for; 100 would mean the helper could not write its report.
         EXPECT_EQ(child->Wait(), 0u);
         EXPECT_EQ(ArgumentsSeen(dir.path(), "args.txt"), "@" + dir.path() + "\\a  b\"c\\\n\\\"\n\nplain\n");
       }},
      {"an unquoted program path with blanks is taken as the process start takes it",
       [&] {
         const std::string tools = dir / "Tape Tools";
         ASSERT_TRUE(sys::CreateDirectory(tools));
         const std::string program = tools + "\\" + MURVEK_TEST_HELPER;
#ifdef _WIN32
         // Windows gets a copy of the helper's bytes; POSIX gets a link to it.
         ASSERT_TRUE(sys::WriteNewFile(program, sys::ReadSharedFile(Helper()).value()));
#else
         ASSERT_EQ(::symlink(Native(Helper()).c_str(), Native(program).c_str()), 0);
#endif
         EXPECT_EQ(sys::ProgramOfCommandLine(program + " -Y"), program);
         EXPECT_EQ(sys::ProgramOfCommandLine(program), program);
         EXPECT_EQ(sys::ProgramOfCommandLine("\"" + tools + "\" -Y"), tools);  // quoted: taken as written
         // With no such file, the unquoted line is cut at its first blank, so "dir\No
         // Such\TOOL.EXE -Y" gives "dir\No".
         EXPECT_EQ(sys::ProgramOfCommandLine(dir / "No Such\\TOOL.EXE -Y"), dir / "No");
         // The child splits the line itself, so the path's second half is its
         // first argument: the helper knows no such mode.
         auto child = sys::Process::Start(program + " -Y", "");
         ASSERT_TRUE(child);
         // 101 is the helper's exit when no mode matches.
         EXPECT_EQ(child->Wait(), 101u);
       }},
  };
  // A failed ASSERT inside a row returns only from that row's lambda, so the rows after it still
  // run.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.check();
  }
}
