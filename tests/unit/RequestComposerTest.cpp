// A request composed from pending work as a plain value: its bytes, or the
// first value that no request can carry, with the rule it breaks. No host.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "host/HostText.hpp"
#include "library/work/RequestComposer.hpp"

namespace {

// Builds a panel item with strcpy into fixed arrays, so names must fit. Attributes 0x10 give
// GETDIR/PUTDIR lines below, and the default 0x20 gives file lines.
PluginPanelItem Item(const char* name, const char* shortName = "", DWORD attributes = 0x20) {
  PluginPanelItem item{};
  std::strcpy(item.FindData.cFileName, name);
  std::strcpy(item.FindData.cAlternateFileName, shortName);
  item.FindData.dwFileAttributes = attributes;
  return item;
}

// The dismount pattern is copied as it is, so its "%s" and "100%" reach the bytes without being
// formatted.
const RequestFormats kFormats = {"GETDIR <%s> <%s> <%s>",  "GETFILE <%s> <%s> <%s>", "PUTDIR <%s> <%s> <%s>",
                                 "PUTFILE <%s> <%s> <%s>", "MAKEDIR <%s> <%s>",      "DISMOUNT %s 100%"};

// Remote: C: goes to R:, D: has no rule.
const DriveRules kRemote = {false, {"", "C:=R:", ""}};
// Local rules: every path passes unchanged, and no drive rule is needed.
const DriveRules kLocal = {true, {}};

}  // namespace

// Lines come out as gets, then folders, then puts, each group in the order it was queued, and
// every line ends in CRLF. A put uses the short name when the item has one, for example
// "LONGNA~1.TEX". The "C:=R:" rule turns "C:\\OUT\\" into "R:\\OUT\\".
TEST(ComposeRequest, LinesInTheirOrderAndKindsWithTheDismountTextAsItIs) {
  PendingWork work;
  work.AddPut(Item("Long name.text", "LONGNA~1.TEX"), "C:\\SRC\\", "DOCS");
  work.AddGet(Item("A.TXT"), "DOCS\\", "C:\\OUT\\");
  work.AddFolder("NEW", "DOCS");
  work.AddGet(Item("SUB", "", 0x10), "", "C:\\OUT\\");
  work.AddPut(Item("Folder", "", 0x10), "C:\\SRC\\", "");

  // The last argument asks for the dismount line at the end.
  const ComposedRequest remote = ComposeRequest(work, kFormats, kRemote, true);
  ASSERT_FALSE(remote.fault.has_value());
  EXPECT_EQ(remote.bytes,
            "GETFILE <DOCS\\> <A.TXT> <R:\\OUT\\>\r\n"
            "GETDIR <> <SUB> <R:\\OUT\\>\r\n"
            "MAKEDIR <DOCS> <NEW>\r\n"
            "PUTFILE <R:\\SRC\\> <LONGNA~1.TEX> <DOCS>\r\n"
            "PUTDIR <R:\\SRC\\> <Folder> <>\r\n"
            "DISMOUNT %s 100%\r\n");

  // In local mode the paths pass as they are; no dismount unless asked.
  const ComposedRequest local = ComposeRequest(work, kFormats, kLocal, false);
  ASSERT_FALSE(local.fault.has_value());
  // Only the first line is checked: in local mode "C:\\OUT\\" stays as it is.
  EXPECT_EQ(local.bytes.substr(0, local.bytes.find("\r\n")), "GETFILE <DOCS\\> <A.TXT> <C:\\OUT\\>");
  EXPECT_EQ(local.bytes.find("DISMOUNT"), std::string::npos);
}

// The first value, in line order and within a line in argument order, that
// breaks a rule; nothing of the request is given then.
TEST(ComposeRequest, TheFirstValueThatBreaksARuleIsNamedWithTheRule) {
  struct Row {
    const char* what;
    std::function<void(PendingWork&)> queue;
    DriveRules rules;
    std::string value;
    RequestRule rule;
  };
  // The lambda captures by copy because it is stored in a Row and runs after getTo has returned.
  const auto getTo = [](std::string tapeDir, const char* name, std::string destination) {
    return [=](PendingWork& work) { work.AddGet(Item(name), tapeDir, destination); };
  };
  const std::vector<Row> rows = {
      {"a destination a rule gives a <",
       getTo("", "A.TXT", "C:\\OUT\\"),
       {false, {"C:\\OUT=R:\\O<UT"}},
       "R:\\O<UT\\",
       RequestRule::LineCharacters},
      {"a destination a rule gives a control byte",
       getTo("", "A.TXT", "C:\\OUT\\"),
       {false, {"C:=R:\x01"}},
       "R:\x01\\OUT\\",
       RequestRule::LineCharacters},
      {"a destination no rule covers, as it is", getTo("", "A.TXT", "D:\\OUT\\"), kRemote, "D:\\OUT\\",
       RequestRule::Translated},
      {"a destination a rule maps to nothing",
       getTo("", "A.TXT", "C:\\"),
       {false, {"C:\\="}},
       "",
       RequestRule::Translated},
      {"a tape folder before the name and the destination", getTo("X>Y\\", "A<B", "D:\\"), kRemote, "X>Y\\",
       RequestRule::LineCharacters},
      {"a name before the destination", getTo("", "A<B", "D:\\"), kRemote, "A<B", RequestRule::LineCharacters},
      {"a folder's parent", [](PendingWork& work) { work.AddFolder("NEW", "A\tB"); }, kLocal, "A\tB",
       RequestRule::LineCharacters},
      {"a put's source before its name", [](PendingWork& work) { work.AddPut(Item("A>B"), "D:\\SRC\\", ""); }, kRemote,
       "D:\\SRC\\", RequestRule::Translated},
      {"a put's tape folder", [](PendingWork& work) { work.AddPut(Item("A.TXT"), "C:\\", "<"); }, kRemote, "<",
       RequestRule::LineCharacters},
      {"gets before folders before puts",
       [](PendingWork& work) {
         // The put and the folder are queued first, but the get's "G<" is still reported, since
         // gets are composed first.
         work.AddPut(Item("P<"), "C:\\", "");
         work.AddFolder("F<", "");
         work.AddGet(Item("G<"), "", "C:\\");
       },
       kRemote, "G<", RequestRule::LineCharacters},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    PendingWork work;
    // This valid line comes before every faulty one, so the empty bytes at the end show that
    // output composed before a fault is thrown away.
    work.AddGet(Item("GOOD.TXT"), "", "G:\\FIRST\\");  // a good line before
    row.queue(work);
    DriveRules rules = row.rules;
    // Adding "G:" covers the good line's G: destination in remote mode, so that line never breaks
    // a rule itself.
    rules.rules.push_back("G:");
    const ComposedRequest request = ComposeRequest(work, kFormats, rules, true);
    ASSERT_TRUE(request.fault.has_value());
    EXPECT_EQ(request.fault->value, row.value);
    EXPECT_EQ(request.fault->rule, row.rule);
    EXPECT_EQ(request.bytes, "");
  }
}

// makeFolder takes two strings, so a pattern with a single %s or with %d for the second string
// throws FormatError instead of composing.
TEST(ComposeRequest, APatternThatDoesNotFitItsArgumentsIsRaised) {
  PendingWork work;
  work.AddFolder("NEW", "");
  RequestFormats formats = kFormats;
  formats.makeFolder = "MAKEDIR <%s>";
  EXPECT_THROW(ComposeRequest(work, formats, kLocal, false), FormatError);
  formats.makeFolder = "MAKEDIR <%s> <%d>";
  EXPECT_THROW(ComposeRequest(work, formats, kLocal, false), FormatError);
}
