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
  const struct {
    const char* argument;
    const char* word;
  } cases[] = {
      // A request path with a blank, a quote and shell syntax stays one word.
      {"@\\tmp\\a b'c;$(x)", "'@\\tmp\\a b'\\''c;$(x)'"},
      // The request's path as the file system names it reaches the tool as
      // it is: it is no product text to convert.
      {"@/tmp/Заявки/MURVEK.000", "'@/tmp/Заявки/MURVEK.000'"},
  };
  for (const auto& c : cases) {
    executed.clear();
    EXPECT_EQ(f2l::RunCommandInFar2l("\\bin\\sh -Y_AVCOMST.EXE", c.argument), 7);
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0], std::string("(cd '/bin/' && '/bin/sh' '-Y_AVCOMST.EXE' ") + c.word + ")");
  }
}

// The command string is product text (OEM): a tool in a Cyrillic folder is
// started from the folder of that name.
TEST_F(CommandRunnerTest, AToolInACyrillicFolderStartsThere) {
  char folder[] = "/tmp/murvek-runner-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string tools = std::string(folder) + "/Инструменты";
  const std::string tool = tools + "/tool";
  ASSERT_EQ(::mkdir(tools.c_str(), 0755), 0);
  std::ofstream(tool) << "#!/bin/sh\n";
  ::chmod(tool.c_str(), 0755);
  std::string commandString = std::string(folder) + "/\x88\xAD\xE1\xE2\xE0\xE3\xAC\xA5\xAD\xE2\xEB/tool -Y";
  for (char& c : commandString) c = c == '/' ? '\\' : c;
  EXPECT_EQ(f2l::RunCommandInFar2l(commandString, "@/tmp/r"), 7);
  ASSERT_EQ(executed.size(), 1u);
  EXPECT_EQ(executed[0], "(cd '" + tools + "/' && '" + tool + "' '-Y' '@/tmp/r')");
  std::remove(tool.c_str());
  ::rmdir(tools.c_str());
  ::rmdir(folder);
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
