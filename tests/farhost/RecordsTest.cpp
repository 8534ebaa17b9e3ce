/*
 * Checks the record helpers: file times as ISO-8601 UTC text, conversion between the OEM code page
 * and UTF-8, deep copies of panel items, the JSON and records built from those copies, and copying
 * into fixed-size character fields.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "farhost/Native.hpp"
#include "farhost/Records.hpp"

namespace {

using namespace farhost;

TEST(FarhostRecords, FileTimesInIsoForm) {
  // Ticks count 100 ns from 1601-01-01; the fraction drops trailing zeros, so one extra tick
  // prints .0000001 and 5,000,000 ticks print .5, and the largest 64-bit count must still give a
  // correct five-digit year.
  struct Case {
    std::uint64_t ticks;
    const char* iso;
  } cases[] = {
      {0, "1601-01-01T00:00:00Z"},
      {116444736000000000ull, "1970-01-01T00:00:00Z"},
      {126256467060000000ull, "2001-02-03T04:05:06Z"},
      {126256467060000001ull, "2001-02-03T04:05:06.0000001Z"},
      {126256467065000000ull, "2001-02-03T04:05:06.5Z"},
      {125911584000000000ull, "2000-01-01T00:00:00Z"},
      {125962560000000000ull, "2000-02-29T00:00:00Z"},
      {0xFFFFFFFFFFFFFFFFull, "60056-05-28T05:36:10.9551615Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(IsoTime(MakeFileTime(c.ticks)), c.iso) << c.ticks;
}

TEST(FarhostRecords, OemTextsBecomeUtf8AndBack) {
  // The reference OEM code page is 866 on both targets.
  EXPECT_EQ(OemToUtf8("\x84\x8E\x8A ok"), "ДОК ok");
  EXPECT_EQ(Utf8ToOem("ДОК ok"), "\x84\x8E\x8A ok");
  EXPECT_EQ(Utf8ToOem("€"), "?");
  std::string all;
  // Each byte from 1 to 255 must convert to UTF-8 and back to itself, so the conversion loses
  // nothing over that range.
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(Utf8ToOem(OemToUtf8(all)), all);
}

TEST(FarhostRecords, CopiesOfPanelItemsOwnTheirTextsAndStayTerminated) {
  PluginPanelItem item;
  std::memset(&item, 'x', sizeof item);  // fixed name fields without a terminator
  char description[] = "desc";
  char owner[] = "owner";
  char column[] = "col";
  char* columns[] = {column, nullptr};
  item.Description = description;
  item.Owner = owner;
  item.CustomColumnData = columns;
  item.CustomColumnNumber = 2;
  ItemCopy copy = CopyItem(item);
  // Changing the source after copying shows that the copy holds its own description text.
  description[0] = 'D';
  EXPECT_EQ(*copy.description, "desc");
  // The name field was filled with 'x' and has no terminator; Name reads at most NM - 1 characters
  // of it.
  EXPECT_EQ(copy.Name(), std::string(NM - 1, 'x'));
  EXPECT_EQ(FieldText(copy.findData.cAlternateFileName), std::string(13, 'x'));
  json::Value j = ItemJson(copy);
  // CustomColumnNumber is 2, so the second, null column appears as JSON null.
  EXPECT_EQ(json::Serialize(*j.Find("CustomColumnData")), R"(["col",null])");
  EXPECT_EQ(j.Find("Owner")->AsString(), "owner");

  std::vector<ItemCopy> copies{copy};
  auto records = MakeRecords(copies);
  ASSERT_EQ(records.size(), 1u);
  // Packed fields are read into locals: a reference to one may be misaligned.
  const char* recordDescription = records[0].Description;
  char** recordColumns = records[0].CustomColumnData;
  EXPECT_STREQ(recordDescription, "desc");
  // The record carries the description text, but its custom column pointer stays null.
  EXPECT_EQ(recordColumns, nullptr);
}

TEST(FarhostRecords, FixedFieldsAreCutAndTerminated) {
  char field[5];
  // A five-byte field takes four characters plus the terminator; an empty source leaves only the
  // terminator.
  CopyToField(field, "abcdefgh");
  EXPECT_STREQ(field, "abcd");
  CopyToField(field, "");
  EXPECT_STREQ(field, "");
}

}  // namespace
