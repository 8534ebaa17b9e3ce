// Whether a request can carry the work a call would queue, as plain values:
// the first refusal with the value refused, or nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "library/work/PendingWork.hpp"
#include "library/work/RequestArguments.hpp"
#include "library/work/WorkAcceptance.hpp"

namespace {

PluginPanelItem Item(const char* name, bool fromCatalogue) {
  PluginPanelItem item{};
  std::strcpy(item.FindData.cFileName, name);
  item.Flags = fromCatalogue ? CatalogueEntryFlag : 0;
  return item;
}

using Reason = Refusal::Reason;

// "reason:value", or "taken".
std::string Text(const std::optional<Refusal>& refusal) {
  if (!refusal) return "taken";
  static const char* const names[] = {"cd", "name", "local", "tape", "line", "size"};
  return std::string(names[static_cast<int>(refusal->reason)]) + ":" + refusal->value;
}

const DriveRules kRemote = {false, {"C:=R:", "D:=D"}};

}  // namespace

TEST(WorkAcceptance, TheFirstRefusalOfACallNamesItsValue) {
  const std::vector<PluginPanelItem> mixed = {Item("GOOD.TXT", true), Item("PUT|BAD", false), Item("A<B", true)};
  const std::vector<PluginPanelItem> putsOnly = {Item("PUT|BAD", false)};
  const std::vector<PluginPanelItem> goodPut = {Item("OK.TXT", false)};
  struct Row {
    const char* what;
    std::optional<Refusal> refusal;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {"a get checks only the catalogue's items", AcceptGet(mixed, "C:\\OUT\\", "DOCS\\", kRemote), "name:A<B"},
      {"a get of no catalogue item is no get", AcceptGet(putsOnly, "OUT", "X|Y", kRemote), "taken"},
      {"the local folder first, as stored", AcceptGet(mixed, "OUT\\", "X|Y", kRemote), "local:OUT\\"},
      {"then as the rules translate it", AcceptGet(mixed, "D:\\OUT\\", "X|Y", kRemote), "local:D\\OUT\\"},
      {"a folder no rule covers", AcceptGet(mixed, "E:\\OUT\\", "", kRemote), "local:"},
      {"local mode keeps it as it is", AcceptGet(mixed, "E:\\OUT\\", "X|Y", {true, {}}), "tape:X|Y"},
      {"a put checks only the other items", AcceptPut(mixed, "C:\\SRC\\", "DOCS", kRemote), "name:PUT|BAD"},
      {"a put of catalogue items only is no put", AcceptPut({mixed.data(), 1}, "OUT", "X|Y", kRemote), "taken"},
      {"a good put", AcceptPut(goodPut, "C:\\SRC\\", "DOCS", kRemote), "taken"},
      {"a CD takes no changes", AcceptChangesTo(true), "cd:"},
      {"a tape does", AcceptChangesTo(false), "taken"},
      {"a new folder on a CD before its parent", AcceptFolderIn("X|Y", true), "cd:"},
      {"a new folder's parent", AcceptFolderIn("X|Y", false), "tape:X|Y"},
      {"a new folder at the root", AcceptFolderIn("", false), "taken"},
      {"a new folder's name", AcceptFolderName(".."), "name:.."},
      {"a good name", AcceptFolderName("NEW"), "taken"},
  };
  for (const Row& row : rows) EXPECT_EQ(Text(row.refusal), row.expected) << row.what;
}

namespace {

const RequestFormats kFormats = {"GETDIR <%s> <%s> <%s>",  "GETFILE <%s> <%s> <%s>", "PUTDIR <%s> <%s> <%s>",
                                 "PUTFILE <%s> <%s> <%s>", "MAKEDIR <%s> <%s>",      "DISMOUNT"};
const DriveRules kLocal = {true, {}};

// A tape folder that makes "GETFILE <folder> <A.TXT> <C:\OUT\>" a line
// of the given length; 16 bytes are the line's own.
std::string TapeDirForGetLine(std::size_t length) { return std::string(length - 16 - 5 - 7 - 1, 'T') + "\\"; }

PendingWork GetsOfLines(std::size_t count, std::size_t length) {
  PendingWork work;
  for (std::size_t i = 0; i < count; ++i) work.AddGet(Item("A.TXT", true), TapeDirForGetLine(length), "C:\\OUT\\");
  return work;
}

}  // namespace

// The request the work would join: no line longer than the tool reads, no
// file larger, the limits being the composer's own; at the limit is taken.
TEST(WorkAcceptance, WorkIsRefusedWhenNoRequestCouldCarryIt) {
  ASSERT_EQ(kRequestLineLimit, 4096u);
  // 255 whole lines with their CR LF leave 3586 bytes of the file.
  const std::size_t fullLine = kRequestLineLimit + 2;
  const std::size_t lines = kRequestFileLimit / fullLine;
  const std::size_t room = kRequestFileLimit - lines * fullLine;
  const PendingWork nearlyFull = GetsOfLines(lines, kRequestLineLimit);
  PendingWork longPut;
  longPut.AddPut(Item("P.TXT", false), "C:\\SRC\\", std::string(4096 - 27, 'D'));  // 4097 bytes
  PendingWork longFolder;
  longFolder.AddFolder("NEW", std::string(4096 - 15, 'D'));  // 4097 bytes
  PendingWork fittingFolder;
  fittingFolder.AddFolder("NEW", std::string(4096 - 16, 'D'));
  struct Row {
    const char* what;
    PendingWork queued;
    PendingWork added;
    bool dismount;
    std::string expected;
  };
  const PendingWork none;
  const std::vector<Row> rows = {
      {"a line at the limit", none, GetsOfLines(1, kRequestLineLimit), false, "taken"},
      {"a line over it, named by its item", none, GetsOfLines(1, kRequestLineLimit + 1), false, "line:A.TXT"},
      {"a put's line", none, longPut, false, "line:P.TXT"},
      {"a new folder's line", none, longFolder, false, "line:NEW"},
      {"a new folder's line at the limit", none, fittingFolder, false, "taken"},
      {"the file filled to its limit", nearlyFull, GetsOfLines(1, room - 2), false, "taken"},
      {"one byte more", nearlyFull, GetsOfLines(1, room - 1), false, "size:"},
      {"the dismount line counts", nearlyFull, GetsOfLines(1, room - 2), true, "size:"},
      {"a file too large already", GetsOfLines(lines + 1, kRequestLineLimit), GetsOfLines(1, 40), false, "size:"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Text(AcceptInRequest(row.queued, row.added, kFormats, kLocal, row.dismount)), row.expected) << row.what;
  }
}

// Work kept from a journal is checked as queuing checks it: a hand-edited
// journal puts no ".." into a request, and work queued already (or twice in
// the journals) is taken once.
TEST(WorkAcceptance, KeptWorkPassesTheChecksOfQueuing) {
  PendingWork queued;
  queued.AddGet(Item("A.TXT", true), "DOCS\\", "C:\\OUT\\");
  PendingWork kept;
  kept.AddGet(Item("A.TXT", true), "DOCS\\", "C:\\OUT\\");    // queued already
  kept.AddGet(Item("B.TXT", true), "..\\..\\", "C:\\OUT\\");  // leaves the tape
  kept.AddGet(Item("C.TXT", true), "DOCS\\", "C:\\OUT\\");
  kept.AddGet(Item("C.TXT", true), "DOCS\\", "C:\\OUT\\");   // twice in the journal
  kept.AddGet(Item("D.TXT", false), "DOCS\\", "C:\\OUT\\");  // no catalogue item
  kept.AddFolder("X\\Y", "");
  kept.AddFolder("NEW", "..");
  kept.AddFolder("NEW", "DOCS");
  kept.AddPut(Item("P.TXT", false), "C:\\SRC\\", "DOCS");
  const KeptWork tape = AcceptKeptWork(queued, kept, false, kFormats, kRemote, false);
  std::vector<std::string> refused;
  for (const Refusal& refusal : tape.refused) refused.push_back(Text(refusal));
  EXPECT_EQ(refused, (std::vector<std::string>{"tape:..\\..\\", "name:D.TXT", "name:X\\Y", "tape:.."}));
  EXPECT_EQ(tape.repeated, 2);
  ASSERT_EQ(tape.accepted.Gets().size(), 1u);
  EXPECT_STREQ(tape.accepted.Gets()[0].item.FindData.cFileName, "C.TXT");
  EXPECT_EQ(tape.accepted.Folders().size(), 1u);
  EXPECT_EQ(tape.accepted.Puts().size(), 1u);
  // A CD takes no puts and no folders.
  const KeptWork cd = AcceptKeptWork(PendingWork(), kept, true, kFormats, kRemote, false);
  EXPECT_TRUE(cd.accepted.Puts().empty());
  EXPECT_TRUE(cd.accepted.Folders().empty());
}
