// The command tool run through far2l's Execute: what far2l's shell is
// handed, and what never reaches it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <string>
#include <vector>

#include "far2l/Adapter.hpp"

namespace {

std::vector<std::string> executed;

int FakeExecute(const char* commandLine, unsigned int) {
  executed.emplace_back(commandLine);
  return 7;
}

class CommandRunnerTest : public testing::Test {
 protected:
  void SetUp() override {
    executed.clear();
    f2l::FarStd.Execute = FakeExecute;
  }
  void TearDown() override { f2l::FarStd.Execute = nullptr; }
};

TEST_F(CommandRunnerTest, EveryWordReachesTheShellQuotedAndTheExitCodeComesBack) {
  // A request path with a blank, a quote and shell syntax stays one word.
  EXPECT_EQ(f2l::RunCommandInFar2l("\\bin\\sh -Y_AVCOMST.EXE", "@\\tmp\\a b'c;$(x)"), 7);
  ASSERT_EQ(executed.size(), 1u);
  EXPECT_EQ(executed[0], "(cd '/bin/' && '/bin/sh' '-Y_AVCOMST.EXE' '@\\tmp\\a b'\\''c;$(x)')");
}

TEST_F(CommandRunnerTest, AProgramThatCannotRunNeverReachesTheShell) {
  char folder[] = "/tmp/murvek-runner-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string plain = std::string(folder) + "/plain.txt";
  std::ofstream(plain) << "not a program";
  ::chmod(plain.c_str(), 0644);
  auto backslashed = [](std::string path) {
    for (char& c : path) c = c == '/' ? '\\' : c;
    return path;
  };
  const std::string lines[] = {
      "\\no\\such\\tool -Y",  // missing
      backslashed(plain),     // not executable
      backslashed(folder),    // a folder
      "",                     // nothing
  };
  for (const std::string& line : lines) EXPECT_EQ(f2l::RunCommandInFar2l(line, "@\\tmp\\r"), -1) << line;
  EXPECT_TRUE(executed.empty());
  std::remove(plain.c_str());
  ::rmdir(folder);
}

}  // namespace
