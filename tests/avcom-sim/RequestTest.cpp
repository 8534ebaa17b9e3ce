/*
 * Checks how the avcom-sim tool reads its command line and its request file, using tables of
 * inputs and the exit code each must give, plus the faulty line for request faults. The exit
 * codes' texts are also compared with the plug-in's English language file, so the tool and the
 * plug-in name each code the same way.
 */
#include <gtest/gtest.h>

#include "lang/LanguageFile.hpp"
#include "tools/avcom-sim/ExitCodes.hpp"
#include "tools/avcom-sim/Request.hpp"

using namespace avcom;

// Code n's text must match entry 73 + n of the file, so code 1 is entry 74 and the last code is
// entry 73 + kLastCode. at() throws on a file that is too short, and that fails the test instead
// of reading past the end.
TEST(ExitCodeTexts, AreThePluginsTexts) {
  std::string error;
  const auto english = lngfile::LoadLanguageFile(LANG_DIR "/MurvekEng.lng", &error);
  ASSERT_TRUE(english) << error;
  for (int code = 1; code <= kLastCode; ++code) {
    EXPECT_EQ(CodeText(code), english->entries.at(static_cast<std::size_t>(73 + code))) << "exit code " << code;
  }
}

TEST(CommandLine, OptionsThenTheRequest) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string path;
  };
  // No arguments, a lone option, or an @ followed only by blanks all count as no request.
  // Everything from the @ argument on is joined with blanks into the path, so a later "--bogus"
  // becomes part of it. Before the @, an unknown option or an --exit value that is not a whole
  // number is refused, while --exit=-1 is accepted.
  const Case cases[] = {
      {{}, kNoRequestArgument, ""},
      {{"-Y_AVCOMST.EXE"}, kNoRequestArgument, ""},
      {{"@"}, kNoRequestArgument, ""},
      {{"@   "}, kNoRequestArgument, ""},
      {{"-Y_AVCOMST.EXE", "@C:\\TEMP\\MURVEK.000"}, kDone, "C:\\TEMP\\MURVEK.000"},
      // An unquoted path with blanks arrives split: it is joined again.
      {{"@C:\\Documents", "and", "Settings\\MURVEK.000", ""}, kDone, "C:\\Documents and Settings\\MURVEK.000"},
      {{"@X", "--bogus"}, kDone, "X --bogus"},
      {{"--bogus", "@X"}, kInvalidOption, ""},
      {{"--exit=", "@X"}, kInvalidOption, ""},
      {{"--exit=3x", "@X"}, kInvalidOption, ""},
      {{"--tapes=D:\\T", "--store=E:\\S", "--tape=T1", "--exit=-1", "@X"}, kDone, "X"},
  };
  for (const Case& c : cases) {
    const CommandLine read = ParseCommandLine(c.args);
    EXPECT_EQ(read.code, c.code) << testing::PrintToString(c.args);
    if (c.code == kDone) {
      EXPECT_EQ(read.options.requestPath, c.path);
    }
  }
  // The row with every option is read again to check which field each value lands in.
  const CommandLine full = ParseCommandLine({"--tapes=D:\\T", "--store=E:\\S", "--tape=T1", "--exit=-1", "@X"});
  EXPECT_EQ(full.options.tapes, "D:\\T");
  EXPECT_EQ(full.options.store, "E:\\S");
  EXPECT_EQ(full.options.tape, "T1");
  EXPECT_EQ(full.options.exitCode, -1);
}

TEST(RequestCheck, FirstFaultDecides) {
  struct Case {
    std::string content;
    int code;
    std::size_t line;
  };
  // 4096 - 13 + 1 = 4084 letters, so the line holding them is 13 + 4084 = 4097 characters and too
  // long. The same line one letter shorter, at 4096 characters, passes.
  const std::string longName(4096 - std::string("MAKEDIR <> <>").size() + 1, 'A');
  // Fault lines count from 1 and include blank lines. 0 means no line, both for a request that
  // passed and for one with no commands at all. NUL, DEL and a lone carriage return count as
  // control characters. The NUL row gives the length 16 so the string is not cut at the NUL.
  const Case cases[] = {
      {"", kNoCommands, 0},
      {" \t\r\n\r\n\n", kNoCommands, 0},
      {"GETFILE <> <README.TXT> <C:\\OUT\\>\r\n", kDone, 0},
      {"getfile<>\t<A>  <\\\\SERVER\\SHARE\\>  \nDISMOUNT", kDone, 0},
      {"DISMOUNT\r\n\r\n \t\r\n", kDone, 0},
      {"DISMOUNT\r\nMAKEDIR <> <X>\r\n", kCommandAfterDismount, 2},
      {"DISMOUNT\r\nDISMOUNT\r\n", kCommandAfterDismount, 2},
      {"MAKEDIR <> <" + longName + ">", kLineTooLong, 1},
      {"MAKEDIR <> <" + longName.substr(1) + ">", kDone, 0},
      {"MAKEDIR <> <A\x01>", kControlCharacter, 1},
      {"MAKEDIR <> <A>\x7F", kControlCharacter, 1},
      {"MAKEDIR <>\r<A>\r\n", kControlCharacter, 1},
      {std::string("MAKEDIR <> <A\0B>", 16), kControlCharacter, 1},
      {"COPY <A> <B>", kUnknownCommand, 1},
      {"<A> <B>", kUnknownCommand, 1},
      {"\r\nCOPY\r\nMAKEDIR <>", kUnknownCommand, 2},
      {"MAKEDIR <> <A", kUnclosedArgument, 1},
      {"MAKEDIR <> <A <B>", kUnclosedArgument, 1},
      {"MAKEDIR <> X <A>", kStrayText, 1},
      {"MAKEDIR <> <A>>", kStrayText, 1},
      {"MAKEDIR> <> <A>", kStrayText, 1},
      {"MAKEDIR <>", kArgumentMissing, 1},
      {"MAKEDIR <> <A> <B>", kTooManyArguments, 1},
      {"DISMOUNT <>", kTooManyArguments, 1},
      {"MAKEDIR <> <>", kEmptyName, 1},
      {"MAKEDIR <> <A:B>", kInvalidName, 1},
      {"MAKEDIR <> <..>", kInvalidName, 1},
      {"MAKEDIR <> <A\tB>", kInvalidName, 1},
      {"MAKEDIR <> <A\\B>", kInvalidName, 1},
      {"MAKEDIR <\\A\\> <X>", kDone, 0},
      {"MAKEDIR <\\> <X>", kDone, 0},
      {"MAKEDIR <A\\\\B> <X>", kInvalidTapeDirectory, 1},
      {"MAKEDIR <A\\..> <X>", kInvalidTapeDirectory, 1},
      {"MAKEDIR <A/B> <X>", kInvalidTapeDirectory, 1},
      {"GETFILE <> <A> <>", kLocalDirectoryMissing, 1},
      {"GETFILE <> <A> <OUT\\>", kInvalidLocalDirectory, 1},
      {"GETFILE <> <A> <C:\\O:UT\\>", kInvalidLocalDirectory, 1},
      {"GETFILE <> <A> <C:/OUT>", kInvalidLocalDirectory, 1},
      {"PUTFILE <C:\\IN\\> <A> <X\\..>", kInvalidTapeDirectory, 1},
      // Arguments are checked from left to right.
      {"PUTFILE <> <> <A\\\\B>", kLocalDirectoryMissing, 1},
  };
  for (const Case& c : cases) {
    const CheckedRequest checked = CheckRequest(c.content);
    EXPECT_EQ(checked.code, c.code) << testing::PrintToString(c.content);
    EXPECT_EQ(checked.faultLine, c.line) << testing::PrintToString(c.content);
  }
}

// Blank lines are dropped but still counted, so DISMOUNT keeps its number 3. A blank inside angle
// brackets stays part of the argument, and TapeDirectoryParts drops the backslashes at both ends.
TEST(RequestCheck, ReadsCommandsAndArguments) {
  const CheckedRequest checked = CheckRequest("GETDIR <DOCS\\> <LET TERS> <C:\\OUT\\>\r\n\r\nDISMOUNT\r\n");
  ASSERT_EQ(checked.code, kDone);
  ASSERT_EQ(checked.lines.size(), 2u);
  EXPECT_EQ(checked.lines[0].command, Command::GetDir);
  EXPECT_EQ(checked.lines[0].args, (std::vector<std::string>{"DOCS\\", "LET TERS", "C:\\OUT\\"}));
  EXPECT_EQ(checked.lines[1].number, 3u);
  EXPECT_EQ(checked.lines[1].command, Command::Dismount);
  EXPECT_EQ(TapeDirectoryParts("\\DOCS\\SUB\\"), (std::vector<std::string>{"DOCS", "SUB"}));
  EXPECT_TRUE(TapeDirectoryParts("").empty());
}
