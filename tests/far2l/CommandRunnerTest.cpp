// The command tool run through far2l's Execute: the line far2l's shell is
// handed is run by a real shell here, with dash and with bash as its "sh",
// and what never reaches the shell.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "far2l/Adapter.hpp"

namespace {

std::vector<std::string> executed;
std::vector<unsigned> executeFlags;
std::string shFolder;  // where the "sh" of the shell's PATH is
std::string outputFile;

// far2l's shell: runs the line with the test's "sh" first in PATH, its
// output into a file, and gives the plain exit code.
int ShellExecute(const char* commandLine, unsigned int flags) {
  executed.emplace_back(commandLine);
  executeFlags.push_back(flags);
  const std::string line = "PATH='" + shFolder + "':\"$PATH\"; " + commandLine + " >'" + outputFile + "' 2>&1";
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

const char* ToolTitleMsg(mb::INT_PTR, int) { return "Arvid \x1B at work\x07"; }

ToolEnd Exited(DWORD code) { return {ToolEnd::How::Exited, code}; }
const ToolEnd kNotStarted{};

std::string Backslashed(std::string path) {
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class CommandRunnerTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/murvek-runner-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ::mkdir((folder_ + "/bash").c_str(), 0755);
    ASSERT_EQ(::symlink("/bin/bash", (folder_ + "/bash/sh").c_str()), 0);
    ::mkdir((folder_ + "/tmp").c_str(), 0755);
    const char* tmp = std::getenv("TMPDIR");
    savedTmp_ = tmp != nullptr ? std::optional<std::string>(tmp) : std::nullopt;
    ::setenv("TMPDIR", (folder_ + "/tmp").c_str(), 1);
    outputFile = folder_ + "/output";
    shFolder = "/usr/bin";
    executed.clear();
    executeFlags.clear();
    f2l::FarStd.Execute = ShellExecute;
  }
  void TearDown() override {
    f2l::FarStd.Execute = nullptr;
    f2l::Far.GetMsg = nullptr;
    if (savedTmp_) {
      ::setenv("TMPDIR", savedTmp_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    EXPECT_EQ(std::system(("rm -rf '" + folder_ + "'").c_str()), 0) << "could not remove " << folder_;
  }

  // A file with the execute bit.
  std::string Program(const std::string& name, const std::string& content) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    ::chmod(path.c_str(), 0755);
    return path;
  }

  std::string folder_;
  std::optional<std::string> savedTmp_;
};

TEST_F(CommandRunnerTest, EveryWordReachesTheToolAsItIsInTheToolsFolderUnderItsTitle) {
  f2l::Far.GetMsg = ToolTitleMsg;
  const std::string tool =
      Program("tool", "#!/bin/sh\npwd >\"$0.pwd\"\nfor a; do printf '[%s]' \"$a\"; done >\"$0.args\"\n");
  // A request path with a blank, a quote and shell syntax stays one word.
  EXPECT_EQ(f2l::RunCommandInFar2l(Backslashed(tool) + " -Y_AVCOMST.EXE", "@\\tmp\\a b'c;$(x)"), Exited(0));
  EXPECT_EQ(ReadFile(tool + ".args"), "[-Y_AVCOMST.EXE][@\\tmp\\a b'c;$(x)]");
  EXPECT_EQ(ReadFile(tool + ".pwd"), folder_ + "\n");
  // The title sequence, without the control characters of the text, comes
  // before anything of the tool's.
  EXPECT_EQ(ReadFile(outputFile), "\x1B]0;Arvid  at work\x07");
  ASSERT_EQ(executeFlags.size(), 1u);
  EXPECT_EQ(executeFlags[0], mb::EF_NOCMDPRINT);
}

TEST_F(CommandRunnerTest, AToolTheShellCannotStartDidNotRunButAToolsOwnCodeComesBack) {
  struct Case {
    const char* name;
    std::string content;
    ToolEnd expected;
  };
  const Case cases[] = {
      {"ok.sh", "#!/bin/sh\nexit 0\n", Exited(0)},
      {"three.sh", "#!/bin/sh\nexit 3\n", Exited(3)},
      {"own126.sh", "#!/bin/sh\nexit 126\n", Exited(126)},
      {"own127.sh", "#!/bin/sh\nexit 127\n", Exited(127)},
      {"term.sh", "#!/bin/sh\nkill -TERM $$\n", {ToolEnd::How::Signalled, 15}},
      {"WINDOWS.EXE", std::string("MZ\x90\0\x03\0\0\0\x04\0\0\0\xFF\xFF", 14), kNotStarted},
      {"badinterp.sh", "#!/no/such/interpreter\nexit 0\n", kNotStarted},
  };
  // dash runs its exit trap after a failed exec, bash goes on after it.
  for (const std::string& sh : {std::string("/usr/bin"), folder_ + "/bash"}) {
    shFolder = sh;
    for (const Case& c : cases) {
      const std::string tool = Program(c.name, c.content);
      EXPECT_EQ(f2l::RunCommandInFar2l(Backslashed(tool), "@\\tmp\\r"), c.expected) << c.name << " with " << sh;
    }
  }
  // The marker files go with each run.
  EXPECT_EQ(std::system(("rmdir '" + folder_ + "/tmp'").c_str()), 0);
}

// The command string is product text (OEM): a tool in a Cyrillic folder
// starts in that folder, and the request's path as the file system names
// it reaches the tool as it is (no product text to convert).
TEST_F(CommandRunnerTest, AToolInACyrillicFolderStartsThereWithTheRequestsNativePath) {
  const std::string tools = folder_ + "/Инструменты";
  ASSERT_EQ(::mkdir(tools.c_str(), 0755), 0);
  const std::string tool = tools + "/tool";
  std::ofstream(tool, std::ios::binary)
      << "#!/bin/sh\npwd >\"$0.pwd\"\nfor a; do printf '[%s]' \"$a\"; done >\"$0.args\"\n";
  ::chmod(tool.c_str(), 0755);
  // "Инструменты" in CP866.
  const std::string commandString =
      Backslashed(folder_) + "\\\x88\xAD\xE1\xE2\xE0\xE3\xAC\xA5\xAD\xE2\xEB" + "\\tool -Y";
  EXPECT_EQ(f2l::RunCommandInFar2l(commandString, "@/tmp/Заявки/MURVEK.000"), Exited(0));
  EXPECT_EQ(ReadFile(tool + ".args"), "[-Y][@/tmp/Заявки/MURVEK.000]");
  EXPECT_EQ(ReadFile(tool + ".pwd"), tools + "\n");
}

// A program named from our folder is found as the product's process start
// finds it: the shell enters the tool's folder first and still runs it.
TEST_F(CommandRunnerTest, AToolNamedFromOurFolderStartsInItsOwnFolder) {
  ASSERT_EQ(::mkdir((folder_ + "/tools").c_str(), 0755), 0);
  const std::string tool =
      Program("tools/tool", "#!/bin/sh\npwd >\"$0.pwd\"\nfor a; do printf '[%s]' \"$a\"; done >\"$0.args\"\n");
  char* ours = ::getcwd(nullptr, 0);
  ASSERT_NE(ours, nullptr);
  const std::string saved = ours;
  std::free(ours);
  ASSERT_EQ(::chdir(folder_.c_str()), 0);
  const ToolEnd end = f2l::RunCommandInFar2l("tools\\tool -Y", "@r");
  ASSERT_EQ(::chdir(saved.c_str()), 0);
  EXPECT_EQ(end, Exited(0));
  EXPECT_EQ(ReadFile(tool + ".args"), "[-Y][@r]");
  EXPECT_EQ(ReadFile(tool + ".pwd"), folder_ + "/tools\n");
}

TEST_F(CommandRunnerTest, AProgramThatCannotRunNeverReachesTheShell) {
  const std::string plain = folder_ + "/plain.txt";
  std::ofstream(plain) << "not a program";
  ::chmod(plain.c_str(), 0644);
  const std::string lines[] = {
      "\\no\\such\\tool -Y",  // missing
      Backslashed(plain),     // not executable
      Backslashed(folder_),   // a folder
      "",                     // nothing
  };
  for (const std::string& line : lines) EXPECT_EQ(f2l::RunCommandInFar2l(line, "@\\tmp\\r"), kNotStarted) << line;
  EXPECT_TRUE(executed.empty());
}

// What far2l's Execute gives back is its shell's status: a signal's is
// 128 + n, and the key that sends a command to the background stops it
// (Ctrl+Alt+Z gave 148, SIGTSTP's). Every stop signal (147 to 150) leaves
// the tool running; the signals beside them end it.
TEST(ToolEndOfShellStatus, TellsTheToolsCodeFromASignalAndTheBackground) {
  const std::pair<int, ToolEnd> cases[] = {
      {0, Exited(0)},
      {3, Exited(3)},
      {127, Exited(127)},
      {128, Exited(128)},
      {130, {ToolEnd::How::Signalled, 2}},
      {137, {ToolEnd::How::Signalled, 9}},
      {143, {ToolEnd::How::Signalled, 15}},
      {146, {ToolEnd::How::Signalled, 18}},
      {147, {ToolEnd::How::InBackground, 19}},
      {148, {ToolEnd::How::InBackground, 20}},
      {149, {ToolEnd::How::InBackground, 21}},
      {150, {ToolEnd::How::InBackground, 22}},
      {151, {ToolEnd::How::Signalled, 23}},
      {159, {ToolEnd::How::Signalled, 31}},
      {160, Exited(160)},
      {200, Exited(200)},
      {255, Exited(255)},
      {-1, kNotStarted},
  };
  for (const auto& [status, end] : cases) EXPECT_EQ(f2l::ToolEndOfShellStatus(status), end) << status;
}

}  // namespace
