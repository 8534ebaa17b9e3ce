// Checks of the language and help files that ship with the plug-in.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lang/LanguageFile.hpp"
#include "lang/Msg.hpp"
#include "tests/lang/LangTestFiles.hpp"

namespace {

using langtest::LangFile;
using langtest::ReadBytes;

// One shipped language: the names of its .lng and .hlf files and the header values both files must
// carry.
struct Shipped {
  const char* lng;
  const char* hlf;
  const char* language;
  const char* description;  // in the file's code page
};

// gtest prints a parameter through a PrintTo it can find, so failure output shows the .lng name
// instead of the struct's raw bytes.
void PrintTo(const Shipped& shipped, std::ostream* os) { *os << shipped.lng; }

const Shipped kEnglish{"MurvekEng.lng", "MurvekEng.hlf", "English", "English"};
const Shipped kRussian{"MurvekRus.lng", "MurvekRus.hlf", "Russian",
                       "Russian (\x90\xE3\xE1\xE1\xAA\xA8\xA9)"};  // "Русский" in CP866

// A load failure is added as a non-fatal failure, and an empty LanguageFile is returned. The size
// and header checks then fail on it instead of the fixture's construction stopping.
lngfile::LanguageFile Load(const char* name) {
  std::string error;
  auto parsed = lngfile::LoadLanguageFile(LangFile(name), &error);
  if (!parsed) ADD_FAILURE() << error;
  return parsed.value_or(lngfile::LanguageFile{});
}

// Number of %s in a text, or -1 when a % starts anything but %s or %%.
int StringPlaceholders(const std::string& text) {
  // Scans the text once, and each % consumes the character after it. "%%s" is an escaped % and a
  // plain s, so it counts 0, while "%s%s" counts 2. A trailing lone % or any other conversion such
  // as %d gives -1, which never equals an expected count.
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 == text.size()) return -1;
    if (text[i + 1] == 's') {
      ++count;
    } else if (text[i + 1] != '%') {
      return -1;
    }
    // Skips the character after %, so the second % of a %% never starts a placeholder.
    ++i;
  }
  return count;
}

// The arguments each format message receives; every other message gets none.
const std::map<int, int> kArguments = {{msg::TapeTitle, 2},
                                       {msg::TapeRootTitle, 1},
                                       {msg::AboutTitle, 1},
                                       {msg::AboutMail, 1},
                                       {msg::AboutBugs, 1},
                                       {msg::AboutRequests, 1},
                                       {msg::LeftWorkLine, 2},
                                       {msg::LeftWorkEntry, 2},
                                       {msg::LeftWorkHanded, 2},
                                       {msg::ToolStillRuns, 1},
                                       {msg::TapeFormat, 1},
                                       {msg::InfoTapeHeader, 1},
                                       {msg::InfoCDHeader, 1},
                                       {msg::NoDescriptionLine, 1},
                                       {msg::DescriptionLine, 1},
                                       {msg::PlaceRequestTitle, 1},
                                       {msg::CloseQueryLine, 1},
                                       {msg::MenuGet, 3},
                                       {msg::MenuPut, 3},
                                       {msg::MenuFolder, 2},
                                       {msg::RequestGetDirectory, 3},
                                       {msg::RequestGetFile, 3},
                                       {msg::RequestPutDirectory, 3},
                                       {msg::RequestPutFile, 3},
                                       {msg::RequestMakeFolder, 2},
                                       {msg::PendingGetDescription, 1},
                                       {msg::PendingPutDescription, 1},
                                       {msg::AVAbnormalLine, 1},
                                       {msg::AlreadyQueuedMore, 1},
                                       {msg::NotQueuedLineRule, 1},
                                       {msg::NotQueuedFileRule, 1},
                                       {msg::TooLongRule, 1},
                                       {msg::SearchProgressTape, 3},
                                       {msg::SearchProgressHits, 1},
                                       {msg::FoundTitle, 3},
                                       {msg::FoundIncomplete, 3},
                                       {msg::QueueProgressTape, 3},
                                       {msg::FindTooManyWords, 2},
                                       {msg::TapeQueuedDescription, 1},
                                       {msg::DelayedGetHitsTitle, 2}};

// Fixture run once per Shipped value; every test starts from that language's parsed .lng.
class ShippedFile : public testing::TestWithParam<Shipped> {
 protected:
  // GetParam() may be called in a member initialiser because gtest sets the parameter before it
  // constructs the fixture.
  lngfile::LanguageFile file_ = Load(GetParam().lng);
};

TEST_P(ShippedFile, HeaderAndOneEntryPerMessage) {
  EXPECT_EQ(file_.language, GetParam().language);
  EXPECT_EQ(file_.description, GetParam().description);
  // The entry count must equal msg::kCount, so every msg id used below as an index is in range.
  EXPECT_EQ(file_.entries.size(), static_cast<std::size_t>(msg::kCount));
}

TEST_P(ShippedFile, FormatsTakeExactlyTheirArguments) {
  for (std::size_t n = 0; n < file_.entries.size(); ++n) {
    const std::string& text = file_.entries[n];
    // RequestDismount is left out of the placeholder count and must hold no % at all; a later test
    // requires it to read exactly DISMOUNT.
    if (n == msg::RequestDismount) {
      EXPECT_EQ(text.find('%'), std::string::npos) << "message " << n << " is written verbatim";
      continue;
    }
    // A message missing from kArguments must have zero placeholders. An unlisted message with %s,
    // or one with %d (count -1), fails here.
    auto it = kArguments.find(static_cast<int>(n));
    EXPECT_EQ(StringPlaceholders(text), it == kArguments.end() ? 0 : it->second) << "message " << n << ": " << text;
  }
}

// The limit is on bytes, with every '&' counted, so each entry may be at most 65 bytes.
TEST_P(ShippedFile, TextsFitTheDialogs) {
  for (std::size_t n = 0; n < file_.entries.size(); ++n)
    EXPECT_LT(file_.entries[n].size(), 66u) << "message " << n << ": " << file_.entries[n];
}

// A box shows its buttons side by side on one line, which the host cuts at
// the screen's edge: the rows of most buttons fit 80 columns ("{ Text }" or
// "[ Text ]", a blank apart, in a frame of six columns).
TEST_P(ShippedFile, ButtonRowsFitTheScreen) {
  // Each inner vector is one box's buttons; at() below rejects an id outside the entries.
  const std::vector<std::vector<int>> rows = {
      {msg::AlreadyThereRestore, msg::AlreadyThereRestoreAll, msg::AlreadyThereSkip, msg::AlreadyThereSkipAll,
       msg::Cancel},
      {msg::Retry, msg::RequestConfigure, msg::Cancel},
      {msg::Retry, msg::StartAVProblemConfigure, msg::Cancel},
      {msg::CloseQueryPlace, msg::CloseQueryDiscard, msg::Cancel},
  };
  for (const std::vector<int>& row : rows) {
    // The frame's six columns plus one blank between each pair of buttons: three buttons start
    // from 6 + 2 = 8.
    std::size_t width = 6 + row.size() - 1;
    std::string shown;
    for (const int n : row) {
      std::string text = file_.entries.at(static_cast<std::size_t>(n));
      // '&' marks a hot key and is not shown, so it is removed before measuring.
      std::erase(text, '&');
      // Each button adds its text and four columns for the brackets and their inner blanks. With
      // texts of 5, 9 and 6 characters the row is 8 + 9 + 13 + 10 = 40.
      width += text.size() + 4;
      shown += "[ " + text + " ]";
    }
    EXPECT_LE(width, 80u) << shown;
  }
}

// Hosts differ in resolving \\ and \" inside entries; the shipped files
// must read the same either way.
TEST_P(ShippedFile, ReadsTheSameWithOrWithoutEscapes) {
  // Reads the raw lines rather than parsed entries, so escape sequences are seen as written.
  std::istringstream lines(ReadBytes(LangFile(GetParam().lng)));
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // Only lines that start with // are skipped, so a quoted entry that holds // is still checked.
    if (line.rfind("//", 0) == 0) continue;
    EXPECT_EQ(line.find("\\\\"), std::string::npos) << "line " << number;
    EXPECT_EQ(line.find("\\\""), std::string::npos) << "line " << number;
    // On a quoted line, the first quote after the opening one must also be the last quote on the
    // line, so no quote appears inside the text. With CRLF the \r sits after the closing quote and
    // does not change find_last_of.
    if (line.size() > 2 && line.front() == '"') {
      EXPECT_EQ(line.find('"', 1), line.find_last_of('"')) << "inner quote, line " << number;
    }
  }
}

TEST_P(ShippedFile, BuildCopiesItByteForByte) {
  for (const char* name : {GetParam().lng, GetParam().hlf}) {
    // The copy under LANG_OUT_DIR is compared with the file under LANG_DIR, for both the .lng and
    // the .hlf.
    const std::string copy = langtest::NativePath(std::string(LANG_OUT_DIR) + "/" + name);
    EXPECT_TRUE(ReadBytes(copy) == ReadBytes(LangFile(name))) << copy << " differs from the source";
  }
}

// The topics the plug-in names in its boxes, dialogs and menu.
const std::vector<std::string> kTopics = {"Contents",
                                          "Exception",
                                          "Author",
                                          "CtrlZProblem",
                                          "CtrlZ",
                                          "ProblemsWithF5",
                                          "CantViewFile",
                                          "Delayed",
                                          "CancelRequest",
                                          "CloseQuery",
                                          "PlaceRequest",
                                          "RequestProblems",
                                          "StartAVProblem",
                                          "AVError",
                                          "AVOK",
                                          "ConfigurationGeneral",
                                          "ConfigurationRequestLocal",
                                          "ConfigurationRequestRemote",
                                          "TapesFolder"};

TEST_P(ShippedFile, HelpHasEveryTopicAndNoDeadLink) {
  const std::string help = ReadBytes(LangFile(GetParam().hlf));
  ASSERT_FALSE(help.empty()) << GetParam().hlf;
  // The help file must open with the same .Language header as the .lng, then CRLF and a
  // .PluginContents line; rfind at offset 0 tests the start.
  const std::string header = std::string(".Language=") + GetParam().language + "," + GetParam().description;
  EXPECT_EQ(help.rfind(header + "\r\n.PluginContents=", 0), 0u);

  std::set<std::string> topics;
  std::istringstream lines(help);
  std::string line;
  while (std::getline(lines, line)) {
    // getline keeps the \r of a CRLF ending, so it is dropped before the topic name is stored.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A topic is a line that starts with a single @. A line starting @@ is not a topic, and the
    // length check ignores a bare @.
    if (line.size() > 1 && line[0] == '@' && line[1] != '@') topics.insert(line.substr(1));
  }
  for (const std::string& topic : kTopics) EXPECT_TRUE(topics.count(topic)) << "missing @" << topic;

  // A link has the form ~text~@Topic@, and its captured topic must be among those collected. The
  // search runs over the whole text, and [^~] also matches line breaks, so a link text that wraps
  // is still found.
  const std::regex link("~[^~]+~@([^@]+)@");
  for (auto it = std::sregex_iterator(help.begin(), help.end(), link); it != std::sregex_iterator(); ++it)
    EXPECT_TRUE(topics.count((*it)[1])) << "link to a missing topic: " << (*it)[0];
}

INSTANTIATE_TEST_SUITE_P(Lang, ShippedFile, testing::Values(kEnglish, kRussian),
                         [](const auto& info) { return std::string(info.param.language); });

// Every message id from RequestGetDirectory to RequestDismount inclusive, in msg order, must be
// byte-identical in both languages.
TEST(ShippedFiles, RequestLinesAreTheSameInEveryLanguage) {
  const auto english = Load(kEnglish.lng);
  const auto russian = Load(kRussian.lng);
  ASSERT_EQ(english.entries.size(), russian.entries.size());
  for (int n = msg::RequestGetDirectory; n <= msg::RequestDismount; ++n)
    EXPECT_EQ(english.entries[n], russian.entries[n]) << "message " << n;
}

// The command tool parses "KEYWORD" followed by " <%s>" per argument.
TEST(ShippedFiles, RequestLinesFollowTheCommandLanguage) {
  const auto english = Load(kEnglish.lng);
  ASSERT_EQ(english.entries.size(), static_cast<std::size_t>(msg::kCount));
  // Each request line is a keyword and then one " <%s>" per argument. This matches kArguments:
  // three for the get and put requests, two for MAKEDIR, and none for DISMOUNT.
  const std::map<int, std::string> expected = {
      {msg::RequestGetDirectory, "GETDIR <%s> <%s> <%s>"}, {msg::RequestGetFile, "GETFILE <%s> <%s> <%s>"},
      {msg::RequestPutDirectory, "PUTDIR <%s> <%s> <%s>"}, {msg::RequestPutFile, "PUTFILE <%s> <%s> <%s>"},
      {msg::RequestMakeFolder, "MAKEDIR <%s> <%s>"},       {msg::RequestDismount, "DISMOUNT"}};
  for (const auto& [n, line] : expected) EXPECT_EQ(english.entries[n], line) << "message " << n;
}

// docs/request-format.md lists every exit code with the text the user sees.
TEST(ShippedFiles, ExitCodeTextsMatchTheRequestFormatDocument) {
  const auto english = Load(kEnglish.lng);
  ASSERT_EQ(english.entries.size(), static_cast<std::size_t>(msg::kCount));
  const std::string doc = ReadBytes(langtest::NativePath(std::string(DOCS_DIR) + "/request-format.md"));
  // Captures a row's leading number and its text cell; the lazy match stops before the blank ahead
  // of the next bar, and later cells are ignored.
  const std::regex row(R"(^\| (\d+) \| ([^|]+?) \| )");
  std::map<int, std::string> documented;
  std::istringstream lines(doc);
  std::string line;
  bool inTable = false;
  while (std::getline(lines, line)) {
    // Rows are taken from the first line starting "| code | text |" onward. That header row itself
    // does not match row, because "code" is not digits.
    if (line.rfind("| code | text |", 0) == 0) inTable = true;
    std::smatch m;
    // A repeated code overwrites the earlier text, so duplicates lower the count checked below.
    if (inTable && std::regex_search(line, m, row)) documented[std::stoi(m[1])] = m[2];
  }
  // The document must list exactly kLastOwnExitCode codes; with the range checks below, they are 1
  // through kLastOwnExitCode, each once.
  ASSERT_EQ(documented.size(), static_cast<std::size_t>(msg::kLastOwnExitCode));
  for (const auto& [code, text] : documented) {
    ASSERT_GE(code, 1);
    ASSERT_LE(code, msg::kLastOwnExitCode);
    // The text for code c is entry ExitCodeFirst + c - 1, so code 1 is the entry at ExitCodeFirst
    // itself.
    EXPECT_EQ(english.entries[msg::ExitCodeFirst + code - 1], text) << "exit code " << code;
  }
}

}  // namespace
