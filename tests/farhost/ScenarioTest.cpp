/*
 * Checks the scenario parser in two layers. SplitWords breaks one line into words with shell-like
 * quoting and ${NAME} substitution from a variable map. ParseScenario turns a whole script into
 * commands, each with its line number, text and a typed body held in a variant. Both report
 * failures through an out string, and ParseScenario's messages start with the line number.
 * ParseOpMode, which reads the opmode= values, is also tested alone.
 */
#include <gtest/gtest.h>

#include "farhost/Scenario.hpp"
#include "host/FARIntf.hpp"

namespace {

using namespace farhost;

TEST(FarhostScenarioWords, QuotingIsShellLikeAndKeepsBackslashes) {
  // E is defined but empty, so ${E} still yields an empty word instead of an unknown-variable
  // error.
  Variables vars{{"WORK", "\\tmp\\w"}, {"E", ""}};
  // Backslashes are ordinary outside $'...', so DOS paths need no doubling; single quotes stop
  // substitution, double quotes allow it, $'...' decodes C-style escapes, and adjacent quoted
  // pieces join into one word.
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"cd C:\\Arvid\\TDR", {"cd", "C:\\Arvid\\TDR"}},
      {"  set  X   'a b' ", {"set", "X", "a b"}},
      {R"(registry set MURVEK\CDDrive "E:\")", {"registry", "set", "MURVEK\\CDDrive", "E:\\"}},
      {R"(x '\\server\share' "${WORK}\out")", {"x", "\\\\server\\share", "\\tmp\\w\\out"}},
      {"x '${WORK}' ${WORK}/a", {"x", "${WORK}", "\\tmp\\w/a"}},
      {R"(x $'a\tb\r\n\x41\\\'\"' pre'mid'"post")", {"x", "a\tb\r\nA\\'\"", "premidpost"}},
      {R"(x "" '' ${E})", {"x", "", "", ""}},
      {"x a#b # comment 'unterminated", {"x", "a#b"}},
      {"# only a comment", {}},
      {"", {}},
  };
  // A # starts a comment only at the start of a word, so a#b stays whole and the unterminated
  // quote after the comment is never read.
  for (const auto& c : cases) {
    std::string error;
    auto words = SplitWords(c.line, vars, &error);
    ASSERT_TRUE(words) << c.line << ": " << error;
    EXPECT_EQ(*words, c.words) << c.line;
  }
}

TEST(FarhostScenarioWords, ReportsBrokenQuotingAndUnknownVariables) {
  // A \x escape needs two hex digits and a value other than 00, so \x4 and \x00 both fail; an
  // unknown ${NAME} and an unclosed ${ are errors, not empty text.
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {"x 'abc", "unterminated '"},
      {R"(x "abc)", "unterminated \""},
      {"x $'abc", "unterminated $'"},
      {R"(x $'\q')", "unknown escape \\q"},
      {R"(x $'\x4')", "bad \\x escape"},
      {R"(x $'\x00')", "bad \\x escape"},
      {"x ${NOPE}", "unknown variable ${NOPE}"},
      {"x ${WORK", "unterminated ${"},
  };
  for (const auto& c : cases) {
    std::string error;
    // The variable map holds only WORK; find accepts the expected phrase anywhere in the message.
    EXPECT_FALSE(SplitWords(c.line, {{"WORK", "w"}}, &error)) << c.line;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.line << " gave " << error;
  }
}

TEST(FarhostScenario, ParsesEveryCommandIntoItsRecord) {
  const char* text =
      "# comment\n"
      "set D C:\\DEST\n"
      "open disks 2\n"
      "openfile ${D}\\A.TDR bytes=16\n"
      "cd \"\" opmode=silent|find\r\n"
      "key Shift+F3\n"
      "get A 'B C' to ${D} move opmode=0x10\n"
      "put ${D} X.TXT\n"
      "answer dialog enter type 6 'C:\\T' toggle 1 radio 12\n"
      "expect count=2 Dialog HelpTopic~LOG result!=0 Items.#=3\n"
      "registry set-dword MURVEK\\N 0xFFFFFFFF\n"
      "file expect-contains ${D}\\R.TXT 'GET'\n";
  std::string error;
  // No variables are given at the start, so D exists only through the set line.
  auto commands = ParseScenario(text, {}, &error);
  ASSERT_TRUE(commands) << error;
  ASSERT_EQ(commands->size(), 10u);
  EXPECT_EQ((*commands)[0].line, 3);
  // disks names the place opened from, and 2 is the item number.
  EXPECT_EQ(std::get<OpenCmd>((*commands)[0].body).openFrom, OPEN_DISKMENU);
  EXPECT_EQ(std::get<OpenCmd>((*commands)[0].body).item, 2);
  auto open = std::get<OpenFileCmd>((*commands)[1].body);
  EXPECT_EQ(open.path, "C:\\DEST\\A.TDR");
  EXPECT_EQ(open.maxBytes, 16u);
  auto cd = std::get<SetDirectoryCmd>((*commands)[2].body);
  EXPECT_EQ(cd.dir, "");
  // opmode= accepts names joined by |, here silent and find.
  EXPECT_EQ(cd.opMode, OPM_SILENT | OPM_FIND);
  EXPECT_EQ((*commands)[2].text, "cd \"\" opmode=silent|find");
  EXPECT_EQ(std::get<KeyCmd>((*commands)[3].body).press.controlState, static_cast<unsigned>(PKF_SHIFT));
  auto get = std::get<GetFilesCmd>((*commands)[4].body);
  // Names run up to the word to; move after the destination sets the flag, and opmode=0x10 is read
  // as a number.
  EXPECT_EQ(get.names, (std::vector<std::string>{"A", "B C"}));
  EXPECT_EQ(get.dest, "C:\\DEST");
  EXPECT_TRUE(get.move);
  EXPECT_EQ(get.opMode, 0x10);
  auto put = std::get<PutFilesCmd>((*commands)[5].body);
  EXPECT_EQ(put.names, std::vector<std::string>{"X.TXT"});
  EXPECT_FALSE(put.move);
  // The answer closes the dialog with enter after three edits in order: type text into item 6,
  // toggle item 1, select radio 12.
  auto answer = std::get<AnswerCmd>((*commands)[6].body);
  EXPECT_EQ(answer.close, AnswerCmd::Enter);
  ASSERT_EQ(answer.edits.size(), 3u);
  EXPECT_EQ(answer.edits[0].text, "C:\\T");
  EXPECT_EQ(answer.edits[2].kind, DialogEdit::Radio);
  // count=2 selects Count mode with a count of 2; ~ means contains, != means not equal, and a path
  // may end in # for a length.
  auto expect = std::get<ExpectCmd>((*commands)[7].body);
  EXPECT_EQ(expect.mode, ExpectCmd::Count);
  EXPECT_EQ(expect.count, 2);
  ASSERT_EQ(expect.conditions.size(), 3u);
  EXPECT_EQ(expect.conditions[0].op, Condition::Contains);
  EXPECT_EQ(expect.conditions[1].op, Condition::NotEqual);
  EXPECT_EQ(expect.conditions[2].path, "Items.#");
  // 0xFFFFFFFF is the largest value set-dword takes; the error cases show 0x100000000 refused.
  EXPECT_EQ(std::get<RegistryCmd>((*commands)[8].body).dword, 0xFFFFFFFFul);
  EXPECT_EQ(std::get<FileCmd>((*commands)[9].body).op, FileCmd::ExpectContains);
  EXPECT_TRUE(IsAction((*commands)[4].body));
  EXPECT_FALSE(IsAction((*commands)[6].body));
}

TEST(FarhostScenario, AByteOrderMarkAtTheStartIsSkipped) {
  std::string error;
  // The UTF-8 byte order mark is skipped only as the first three bytes of the text.
  auto commands = ParseScenario("\xEF\xBB\xBFinfo\n", {}, &error);
  ASSERT_TRUE(commands) << error;
  ASSERT_EQ(commands->size(), 1u);
  EXPECT_TRUE(std::holds_alternative<PluginInfoCmd>((*commands)[0].body));
  // Anywhere else it is a character like any other, and CP866 has none such.
  EXPECT_FALSE(ParseScenario("info\n\xEF\xBB\xBFinfo\n", {}, &error));
  // rfind at position 0 matches only at the start; the mark decodes to U+FEFF, which CP866 cannot
  // hold.
  EXPECT_EQ(error.rfind("line 2: the OEM code page 866 has no character", 0), 0u) << error;
}

TEST(FarhostScenario, AMalformedLineIsAnErrorWithItsNumber) {
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"info\nfly away\n", "line 2: unknown command 'fly'"},
      {"\n\nkey Shift+F13\n", "line 3: unknown key name 'Shift+F13'"},
      {"cd\n", "line 1: 'cd' takes 1 argument(s), got 0"},
      {"cd a b\n", "line 1: 'cd' takes 1 argument(s), got 2"},
      {"list opmode=loud\n", "line 1: bad op mode 'loud'"},
      {"configure two\n", "line 1: the item number must be a number, not 'two'"},
      {"get A B\n", "line 1: expected: get NAME... to DEST"},
      {"answer message\n", "line 1: 'answer' takes at least 2"},
      {"answer message enter\n", "line 1: the answer must be a number"},
      {"answer menu -1\n", "line 1: the answer must be 0 or more"},
      {"answer message 1 extra\n", "line 1: 'answer' takes 2 argument(s)"},
      {"answer dialog 1 type 3\n", "line 1: 'type' is missing its argument(s)"},
      {"answer dialog 1 press 3\n", "line 1: unknown dialog edit 'press'"},
      {"expect\n", "line 1: 'expect' takes at least 1"},
      {"expect no\n", "line 1: expect needs an event name"},
      {"expect Viewer exists\n", "line 1: expected FIELD=VALUE"},
      {"expect Viewer =1\n", "line 1: missing field name"},
      {"expect count=-1 Viewer\n", "line 1: count= must be 0 or more"},
      {"registry set MURVEK\\X\n", "line 1: 'registry' takes 3 argument(s), got 2"},
      {"registry set-dword MURVEK\\X 0x100000000\n", "line 1: set-dword needs a number"},
      {"registry forget X\n", "line 1: unknown registry command 'forget'"},
      {"file expect X\n", "line 1: 'file' takes 3 argument(s), got 2"},
      {"panel left current X\n", "line 1: expected 'this' or 'other'"},
      {"panel this file X\n", "line 1: only the other panel can be changed"},
      {"close now\n", "line 1: expected: close [ask]"},
      {"open disks 1 2\n", "line 1: 'open' takes 1 to 2 argument(s), got 3"},
      {"openfile X 100\n", "line 1: expected bytes=N after the path"},
      {"set X\n", "line 1: expected: set NAME VALUE"},
      {"x 'open\n", "line 1: unterminated '"},
      // No quiet pass: unknown events and fields in every form of expect.
      {"expect no GetPlugInfo\n", "line 1: unknown event 'GetPlugInfo'"},
      {"expect count=0 GetPlugInfo\n", "line 1: unknown event 'GetPlugInfo'"},
      {"expect GetPluginInfo Nonexistent!=1\n", "line 1: GetPluginInfo has no field 'Nonexistent'"},
      {"expect count=0 GetPluginInfo Flagz=0\n", "line 1: GetPluginInfo has no field 'Flagz'"},
      {"expect no Dialog Items.0.Dta=x\n", "line 1: Items.0 has no field 'Dta'"},
      {"expect GetFindData PanelItems.FileName=x\n", "line 1: PanelItems is an array"},
      {"expect Viewer exists.x=1\n", "line 1: exists has no members"},
      {"expect * Nothing=1\n", "line 1: no event has a field 'Nothing'"},
      // Numbers out of range say so; bytes= has a ceiling.
      {"configure 2147483648\n", "line 1: the item number is out of range"},
      {"open 99999999999999999999999\n", "line 1: the place opened from is out of range"},
      {"openfile X bytes=2147483647\n", "line 1: bytes= is out of range: 2147483647 (0 to 16777216)"},
      {"openfile X bytes=-1\n", "line 1: bytes= is out of range"},
      // Text: UTF-8 only, no NUL, what the OEM code page holds; escaped in messages.
      {"info\nfile write X \xFF\xFE\n", "line 2: not UTF-8 at column 14: \"file write X \\xff\\xfe\""},
      {"info\nfile write X \xC0\x80\n", "line 2: not UTF-8"},
      {"info\nfile write X \xED\xA0\x80\n", "line 2: not UTF-8"},
      {std::string("file write X a\0b\n", 17), "line 1: a NUL byte at column 15: \"file write X a\\x00b\""},
      {"file write X \"5 \xE2\x82\xAC\"\n", "line 1: the OEM code page 866 has no character \"\xE2\x82\xAC\""},
      {"file write X $'\\x80'\n", "line 1: bad \\x escape (two hex digits, 01 to 7f"},
      // A line that grows too long when its variables are put in.
      {"set A 0123456789abcdef\nset A ${A}${A}\nset A ${A}${A}\nset A ${A}${A}\nset A ${A}${A}\nset A ${A}${A}\n"
       "set A ${A}${A}\nset A ${A}${A}\nset A ${A}${A}\nset A ${A}${A}\nset A ${A}${A}\nset A ${A}${A}\n"
       "set A ${A}${A}\n",
       "line 13: the line grows past 65536 bytes"},
  };
  for (const auto& c : cases) {
    std::string error;
    // The NUL case is built with an explicit length of 17 so the string keeps the byte a C string
    // would end at.
    EXPECT_FALSE(ParseScenario(c.text, {}, &error)) << c.text;
    // rfind at 0 requires the message to begin with the expected text; the rest may add detail
    // such as the allowed range or the column.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
  }
}

TEST(FarhostScenario, OpModesByNumberOrName) {
  // A number may be decimal or 0x hex; names are lowercase and joined by |, so a trailing | or a
  // capitalised name is refused.
  EXPECT_EQ(ParseOpMode("0"), 0);
  EXPECT_EQ(ParseOpMode("0x20"), OPM_DESCR);
  EXPECT_EQ(ParseOpMode("view|edit|toplevel"), OPM_VIEW | OPM_EDIT | OPM_TOPLEVEL);
  EXPECT_FALSE(ParseOpMode("view|"));
  EXPECT_FALSE(ParseOpMode("View"));
}

}  // namespace
