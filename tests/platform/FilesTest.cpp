// Files, folders and wildcard search: the answers Windows gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "platform/System.hpp"
#include "tests/platform/TempFolder.hpp"

namespace {

using platform_test::SameIgnoringCase;
using platform_test::TempFolder;

// Only the kind, read-only and archive bits are compared; any other attribute bits are masked off,
// so the checks below look at those three alone.
constexpr DWORD kComparable = sys::kAttrDirectory | sys::kAttrReadOnly | sys::kAttrArchive;

class SysFilesTest : public ::testing::Test {
 protected:
  TempFolder dir;
};

TEST_F(SysFilesTest, WritesReadsAndReplacesWholeFiles) {
  const std::string file = dir / "data.bin";
  // The length 6 is given explicitly so the embedded NUL is kept; the NUL, CR LF and 0xFF bytes
  // must come back unchanged.
  const std::string bytes("a\0b\r\n\xFF", 6);
  ASSERT_TRUE(sys::WriteNewFile(file, bytes));
  EXPECT_EQ(sys::ReadSharedFile(file), bytes);
  EXPECT_EQ(sys::GetFileSize(file), 6u);

  // If "xy" were written over the old 6 bytes in place, the read would give "xy" plus the 4 old
  // bytes after it; getting exactly "xy" shows the old contents are gone.
  ASSERT_TRUE(sys::WriteNewFile(file, "xy"));  // replaced, not written over in place
  EXPECT_EQ(sys::ReadSharedFile(file), "xy");

  std::string large(300000, '\0');
  // i * 7 taken modulo 256 runs through every byte value because 7 and 256 share no factor; for
  // example, i = 37 gives 259, which is stored as byte 3.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(sys::WriteNewFile(file, large));
  EXPECT_EQ(sys::ReadSharedFile(file), large);
  EXPECT_EQ(sys::GetFileSize(file), large.size());

  // An empty write leaves an existing empty file: the read gives "" rather than nullopt, and the
  // size is 0.
  ASSERT_TRUE(sys::WriteNewFile(file, ""));
  EXPECT_EQ(sys::ReadSharedFile(file), "");
  EXPECT_EQ(sys::GetFileSize(file), 0u);
}

// A stamp tells a file written since: its size, or else its last-write
// time, the one the folder search reports.
TEST_F(SysFilesTest, AFileWrittenAgainHasAnotherStamp) {
  const std::string file = dir / "stamped.txt";
  ASSERT_TRUE(sys::WriteNewFile(file, "one"));
  const std::optional<sys::FileStamp> first = sys::GetFileStamp(file);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->size, 3u);
  const std::vector<sys::FindRecord> found = sys::FindFiles(dir / "stamped.txt", 0);
  ASSERT_EQ(found.size(), 1u);
  // The stamp's time and the search record's lastWriteTime must give the same value, so stamps
  // taken either way can be compared.
  EXPECT_EQ(first->lastWrite, FileTimeValue(found[0].lastWriteTime));
  EXPECT_EQ(sys::GetFileStamp(file), first);

  ASSERT_TRUE(sys::WriteNewFile(file, "three"));
  EXPECT_EQ(sys::GetFileStamp(file)->size, 5u);
  // The same size written later (the clock of file times moves in steps):
  // only the time differs.
  const sys::FileStamp before = *sys::GetFileStamp(file);
  // File times move in coarse steps, so one rewrite of the same size may land in the same step;
  // the file is rewritten until its stamp changes or 5 seconds pass, and the check below fails if
  // the deadline ran out.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (sys::GetFileStamp(file) == before && std::chrono::steady_clock::now() < end) {
    ASSERT_TRUE(sys::WriteNewFile(file, "THREE"));
  }
  EXPECT_EQ(sys::GetFileStamp(file)->size, 5u);
  EXPECT_NE(sys::GetFileStamp(file)->lastWrite, before.lastWrite);
}

// The read returns min(max, size) bytes: max 0 gives "", and 100 on a 10-byte file gives all 10
// bytes without failing.
TEST_F(SysFilesTest, ReadsAtMostThePrefixAskedFor) {
  const std::string file = dir / "digits.txt";
  ASSERT_TRUE(sys::WriteNewFile(file, "0123456789"));
  const struct {
    std::size_t max;
    const char* expected;
  } cases[] = {{0, ""}, {4, "0123"}, {10, "0123456789"}, {100, "0123456789"}};
  for (const auto& c : cases) EXPECT_EQ(sys::ReadSharedFilePrefix(file, c.max), c.expected) << c.max;
}

TEST_F(SysFilesTest, MissingEntriesAndFoldersAreNoFiles) {
  const std::string missing = dir / "missing.txt";
  const std::string folder = dir / "sub";
  ASSERT_TRUE(sys::CreateDirectory(folder));

  // For a missing entry the attributes come back as kInvalidFileAttributes, not 0; each query
  // below answers with nullopt or false rather than an empty value.
  EXPECT_EQ(sys::GetFileAttributes(missing), sys::kInvalidFileAttributes);
  EXPECT_FALSE(sys::FileExists(missing));
  EXPECT_EQ(sys::ReadSharedFile(missing), std::nullopt);
  EXPECT_EQ(sys::ReadSharedFilePrefix(missing, 10), std::nullopt);
  EXPECT_EQ(sys::GetFileSize(missing), std::nullopt);
  EXPECT_EQ(sys::GetFileStamp(missing), std::nullopt);
  EXPECT_FALSE(sys::DeleteFile(missing));
  EXPECT_FALSE(sys::RemoveDirectory(missing));
  // A missing parent folder makes the write fail; no folder is made along the way.
  EXPECT_FALSE(sys::WriteNewFile(dir / "none\\x.txt", "x"));

  // The folder exists, yet FileExists and the file reads reject it: they accept only regular
  // files.
  EXPECT_FALSE(sys::FileExists(folder));
  EXPECT_EQ(sys::ReadSharedFile(folder), std::nullopt);
  EXPECT_EQ(sys::GetFileSize(folder), std::nullopt);
  EXPECT_EQ(sys::GetFileStamp(folder), std::nullopt);
  EXPECT_FALSE(sys::DeleteFile(folder));
  EXPECT_FALSE(sys::WriteNewFile(folder, "x"));
  EXPECT_EQ(sys::GetShortPathName(dir / "none\\x.txt"), "");
}

TEST_F(SysFilesTest, FreshEntriesHaveTheAttributesWindowsGives) {
  ASSERT_TRUE(sys::WriteNewFile(dir / "file.txt", "x"));
  ASSERT_TRUE(sys::CreateDirectory(dir / "sub"));
  EXPECT_EQ(sys::GetFileAttributes(dir / "file.txt") & kComparable, sys::kAttrArchive);
  EXPECT_EQ(sys::GetFileAttributes(dir / "sub") & kComparable, sys::kAttrDirectory);
  EXPECT_TRUE(sys::FileExists(dir / "file.txt"));
}

TEST_F(SysFilesTest, FoldersAreCreatedOnceAndRemovedOnlyWhenEmpty) {
  const std::string folder = dir / "sub";
  EXPECT_TRUE(sys::CreateDirectory(folder));
  // Creating a folder that already exists fails, as does creating one below a missing parent or
  // over a file's name.
  EXPECT_FALSE(sys::CreateDirectory(folder));
  EXPECT_FALSE(sys::CreateDirectory(dir / "none\\deeper"));
  ASSERT_TRUE(sys::WriteNewFile(folder + "\\file", "x"));
  EXPECT_FALSE(sys::CreateDirectory(folder + "\\file"));
  // A folder that still holds a file is not removed.
  EXPECT_FALSE(sys::RemoveDirectory(folder));
  EXPECT_TRUE(sys::DeleteFile(folder + "\\file"));
  EXPECT_TRUE(sys::RemoveDirectory(folder));
  EXPECT_EQ(sys::GetFileAttributes(folder), sys::kInvalidFileAttributes);
}

TEST_F(SysFilesTest, MoveReplacesAnExistingTarget) {
  ASSERT_TRUE(sys::WriteNewFile(dir / "a", "one"));
  ASSERT_TRUE(sys::WriteNewFile(dir / "b", "two"));
  // The move succeeds whether or not the target exists; it fails once the source is gone, as "a"
  // is after the first move.
  EXPECT_TRUE(sys::MoveFileReplace(dir / "a", dir / "b"));
  EXPECT_EQ(sys::ReadSharedFile(dir / "b"), "one");
  EXPECT_FALSE(sys::FileExists(dir / "a"));
  EXPECT_TRUE(sys::MoveFileReplace(dir / "b", dir / "c"));
  EXPECT_EQ(sys::ReadSharedFile(dir / "c"), "one");
  EXPECT_FALSE(sys::MoveFileReplace(dir / "a", dir / "c"));
}

TEST_F(SysFilesTest, NamesAreFoundIgnoringCase) {
  ASSERT_TRUE(sys::CreateDirectory(dir / "Sub"));
  ASSERT_TRUE(sys::WriteNewFile(dir / "Sub\\Data.Txt", "x"));
  for (const char* spelling : {"Sub\\Data.Txt", "SUB\\DATA.TXT", "sub\\data.txt", "sUb\\dAtA.tXt"}) {
    EXPECT_TRUE(sys::FileExists(dir / spelling)) << spelling;
    EXPECT_EQ(sys::ReadSharedFile(dir / spelling), "x") << spelling;
  }
  // Writing under another spelling replaces the file, keeping its name.
  ASSERT_TRUE(sys::WriteNewFile(dir / "SUB\\DATA.TXT", "y"));
  auto entries = sys::FindFiles(dir / "sub\\*", 0);
  ASSERT_EQ(entries.size(), 1u);
  // Writing under another spelling keeps the stored name "Data.Txt" rather than taking the
  // spelling used in the write.
  EXPECT_EQ(entries[0].name, "Data.Txt");
  EXPECT_EQ(sys::ReadSharedFile(dir / "Sub\\Data.Txt"), "y");
  EXPECT_TRUE(sys::DeleteFile(dir / "sub\\DATA.txt"));
  EXPECT_FALSE(sys::FileExists(dir / "Sub\\Data.Txt"));
}

TEST_F(SysFilesTest, CurrentFolderAnswersRelativePaths) {
  platform_test::CurrentFolderGuard guard;
  ASSERT_TRUE(sys::SetCurrentDirectory(dir.path()));
  EXPECT_TRUE(SameIgnoringCase(sys::GetCurrentDirectory(), dir.path())) << sys::GetCurrentDirectory();
  ASSERT_TRUE(sys::WriteNewFile("relative.txt", "r"));
  EXPECT_EQ(sys::ReadSharedFile(dir / "relative.txt"), "r");
  // A failed change of folder, to a missing path or to "", leaves the current folder as it was.
  EXPECT_FALSE(sys::SetCurrentDirectory(dir / "missing"));
  EXPECT_FALSE(sys::SetCurrentDirectory(""));
  EXPECT_TRUE(SameIgnoringCase(sys::GetCurrentDirectory(), dir.path()));
}

TEST(SysTempPathTest, IsAnExistingFolderWithATrailingBackslash) {
  const std::string temp = sys::GetTempPath();
  ASSERT_FALSE(temp.empty());
  // The path ends in a backslash on either layer, and the attribute query must still find the
  // folder when given that trailing backslash.
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_NE(sys::GetFileAttributes(temp) & sys::kAttrDirectory, 0u);
}

// ---- Wildcard search --------------------------------------------------------

class SysFindFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each file's contents are its own name, so each size equals the name's length, which
    // RecordsCarryKindAndSize relies on.
    for (const char* name : {"a.txt", "ab.txt", "B.TXT", "c.dat"}) ASSERT_TRUE(sys::WriteNewFile(dir / name, name));
    ASSERT_TRUE(sys::CreateDirectory(dir / "folder"));
  }

  std::vector<std::string> Names(const std::string& mask, DWORD attributeMask) {
    std::vector<std::string> names;
    for (const auto& entry : sys::FindFiles(dir / mask, attributeMask)) names.push_back(entry.name);
    // Sorting makes the comparison independent of the order FindFiles returns; byte order puts
    // "B.TXT" before the lowercase names, as the expected lists do.
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder dir;
};

// Attribute 0 leaves folders out, and kAttrDirectory adds them. "*.*" also matches "folder", which
// has no dot, as it does on Windows. "?" stands for exactly one character.
TEST_F(SysFindFilesTest, MatchesWildcardsIgnoringCase) {
  using NameList = std::vector<std::string>;
  const struct {
    const char* mask;
    DWORD attributes;
    NameList expected;
  } cases[] = {
      {"*", 0, {"B.TXT", "a.txt", "ab.txt", "c.dat"}},
      {"*", sys::kAttrDirectory, {"B.TXT", "a.txt", "ab.txt", "c.dat", "folder"}},
      {"*.*", sys::kAttrDirectory, {"B.TXT", "a.txt", "ab.txt", "c.dat", "folder"}},
      {"*.TXT", sys::kAttrDirectory, {"B.TXT", "a.txt", "ab.txt"}},
      {"?.txt", 0, {"B.TXT", "a.txt"}},
      {"A*", 0, {"a.txt", "ab.txt"}},
      {"*b*", 0, {"B.TXT", "ab.txt"}},
      {"C.DAT", 0, {"c.dat"}},
      {"FOLDER", 0, {}},
      {"FOLDER", sys::kAttrDirectory, {"folder"}},
      {"*.none", sys::kAttrDirectory, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Names(c.mask, c.attributes), c.expected) << c.mask << " " << c.attributes;
}

TEST_F(SysFindFilesTest, RecordsCarryKindAndSize) {
  auto entries = sys::FindFiles(dir / "*", sys::kAttrDirectory);
  // The five entries are the four files plus "folder"; no "." or ".." entry is counted.
  ASSERT_EQ(entries.size(), 5u);
  for (const auto& entry : entries) {
    if (entry.name == "folder") {
      EXPECT_EQ(entry.attributes & kComparable, sys::kAttrDirectory);
    } else {
      EXPECT_EQ(entry.attributes & kComparable, sys::kAttrArchive) << entry.name;
      EXPECT_EQ(entry.size, entry.name.size()) << entry.name;
      EXPECT_NE(FileTimeValue(entry.lastWriteTime), 0u) << entry.name;
    }
  }
}

TEST_F(SysFindFilesTest, EmptyOrMissingFoldersGiveNothing) {
  const DWORD all = sys::kAttrDirectory | sys::kAttrHidden | sys::kAttrSystem;
  EXPECT_TRUE(sys::FindFiles(dir / "folder\\*", all).empty());  // no "." or ".."
  EXPECT_TRUE(sys::FindFiles(dir / "missing\\*", all).empty());
}

#ifndef _WIN32
// The POSIX layer's own rules: dot names are hidden, drive letters do not exist.
TEST_F(SysFindFilesTest, PosixDotNamesAreHidden) {
  ASSERT_TRUE(sys::WriteNewFile(dir / ".secret", "s"));
  // A leading dot is what gives the hidden attribute here.
  EXPECT_NE(sys::GetFileAttributes(dir / ".secret") & sys::kAttrHidden, 0u);
  // Hidden entries are left out unless kAttrHidden is in the mask.
  EXPECT_EQ(Names(".*", 0), std::vector<std::string>{});
  EXPECT_EQ(Names(".*", sys::kAttrHidden), std::vector<std::string>{".secret"});
  // This layer gives no alternate short names, so the field is always empty.
  for (const auto& entry : sys::FindFiles(dir / "*", sys::kAttrHidden)) EXPECT_EQ(entry.alternateName, "");
}

TEST(SysPosixPathTest, DriveLetterPathsDoNotExist) {
  EXPECT_EQ(sys::GetFileAttributes("C:\\"), sys::kInvalidFileAttributes);
  // The drive-relative form "c:x.txt" is refused as well as the rooted "C:\".
  EXPECT_FALSE(sys::WriteNewFile("c:x.txt", "x"));
  EXPECT_TRUE(sys::FindFiles("C:\\*", sys::kAttrDirectory).empty());
}
#endif

}  // namespace
