// Whether a request can carry the work a call would queue, as plain values:
// the first refusal with the value refused, or nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "levels/PendingWork.hpp"
#include "levels/WorkAcceptance.hpp"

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
  static const char* const names[] = {"cd", "name", "local", "tape"};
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
