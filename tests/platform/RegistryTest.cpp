// The registry under HKEY_CURRENT_USER: the real one on Windows, the
// REGEDIT4 file of the POSIX layer elsewhere (pointed at a test folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/System.hpp"
#include "tests/platform/ConcurrentWriters.hpp"
#include "tests/platform/TempFolder.hpp"

namespace {

using platform_test::TempFolder;

// Registry string data carries its terminating NUL, so expected strings end with one; Sz("") is a
// single zero byte.
std::string Sz(const std::string& text) { return text + '\0'; }

class SysRegistryTest : public ::testing::Test {
 protected:
  // On POSIX, MURVEK_REGISTRY points the registry file into the temp folder, given with '/'
  // separators; each test works under its own key below Software, named by UniqueName with the
  // prefix.
  void SetUp() override {
#ifndef _WIN32
    std::string file = dir / "user.reg";
    std::replace(file.begin(), file.end(), '\\', '/');
    ::setenv("MURVEK_REGISTRY", file.c_str(), 1);
#endif
    root = "Software\\" + platform_test::UniqueName("MurvekPlatformTest-");
  }
  void TearDown() override {
    // The test fails if the tree cannot be removed; a tree the test already deleted still counts
    // as removed.
    EXPECT_TRUE(sys::DeleteRegistryTree(root));
#ifndef _WIN32
    ::unsetenv("MURVEK_REGISTRY");
#endif
  }

  // The file behind the POSIX registry.
  std::string RegFile() const { return dir / "user.reg"; }

  // Sorted because the tests expect no particular order from ValueNames; the empty default name
  // sorts first.
  std::vector<std::string> SortedNames(const sys::RegistryKey& key) {
    auto names = key.ValueNames();
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder dir;
  std::string root;
};

TEST_F(SysRegistryTest, KeepsEveryValueTypeAndItsBytes) {
  std::string blob;
  // 100 bytes from i*37 cut to char, starting with a zero byte, so binary data must keep embedded
  // zeros.
  for (int i = 0; i < 100; ++i) blob += static_cast<char>(i * 37);
  const struct {
    std::string name;
    DWORD type;
    std::string data;
  } values[] = {
      {"Name", sys::kRegString, Sz("Tape \"A\" \\ 1 \xC0\xE1\xE2")},
      {"Lines", sys::kRegString, Sz("one\r\ntwo")},
      {"Odd \"name\" \\ here=", sys::kRegString, Sz("")},
      {"Path", sys::kRegExpandString, Sz("%TEMP%\\x")},
      {"Count", sys::kRegDword, std::string("\x0A\x00\x00\x80", 4)},
      {"Blob", sys::kRegBinary, blob},
      {"Empty", sys::kRegBinary, ""},
      {"", sys::kRegString, Sz("default")},
  };
  {
    // The key is created in its own block so it is closed before being opened again below.
    auto key = sys::RegistryKey::Create(root + "\\Settings");
    ASSERT_TRUE(key);
    // The values cover a name with quotes, a backslash and '=', the empty default name, a
    // zero-length binary value, and a DWORD given as four raw bytes.
    for (const auto& v : values) ASSERT_TRUE(key->SetValue(v.name, v.type, v.data)) << v.name;
  }
  auto key = sys::RegistryKey::Open(root + "\\SETTINGS");  // key names ignore case
  ASSERT_TRUE(key);
  for (const auto& v : values) {
    auto got = key->QueryValue(v.name);
    ASSERT_TRUE(got) << v.name;
    EXPECT_EQ(got->type, v.type) << v.name;
    // Data is compared byte for byte, including the trailing NUL of strings.
    EXPECT_EQ(got->data, v.data) << v.name;
  }
  EXPECT_EQ(SortedNames(*key),
            (std::vector<std::string>{"", "Blob", "Count", "Empty", "Lines", "Name", "Odd \"name\" \\ here=", "Path"}));
  auto byOtherCase = key->QueryValue("NAME");  // so do value names
  ASSERT_TRUE(byOtherCase);
  EXPECT_EQ(byOtherCase->data, values[0].data);
}

TEST_F(SysRegistryTest, CreatesKeysWithTheirParentsAndOpensOnlyExistingOnes) {
  // The root does not exist until something is created under it.
  EXPECT_FALSE(sys::RegistryKey::Open(root));
  // One Create makes every missing parent, so a and a\b exist afterwards.
  ASSERT_TRUE(sys::RegistryKey::Create(root + "\\a\\b\\c"));
  EXPECT_TRUE(sys::RegistryKey::Open(root + "\\a\\b"));
  // A leading backslash and a different case still reach the same key.
  EXPECT_TRUE(sys::RegistryKey::Open("\\" + root + "\\A\\B\\C"));
  EXPECT_FALSE(sys::RegistryKey::Open(root + "\\a\\c"));
  auto again = sys::RegistryKey::Create(root + "\\a");  // opens an existing key
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->ValueNames().empty());
  EXPECT_FALSE(sys::DeleteRegistryTree(""));  // never the whole hive
}

TEST_F(SysRegistryTest, ReplacesAndDeletesValues) {
  auto key = sys::RegistryKey::Create(root);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->SetString("Value", "1"));
  // A name that differs only in case replaces the first value instead of adding a second.
  ASSERT_TRUE(key->SetString("VALUE", "22"));
  EXPECT_EQ(key->ValueNames().size(), 1u);
  ASSERT_TRUE(key->QueryValue("value"));
  EXPECT_EQ(key->QueryValue("value")->data, Sz("22"));
  EXPECT_TRUE(key->DeleteValue("value"));
  // Deleting a value that is already gone returns false.
  EXPECT_FALSE(key->DeleteValue("value"));
  EXPECT_FALSE(key->QueryValue("Value"));
  EXPECT_FALSE(key->QueryValue("never set"));
  key->Close();
  // After Close the object remains, but every call on it fails.
  EXPECT_FALSE(key->SetString("Value", "closed"));
  EXPECT_FALSE(key->QueryValue("Value"));
}

TEST_F(SysRegistryTest, OpenKeysFollowChangesAndDeletions) {
  auto writer = sys::RegistryKey::Create(root + "\\Shared");
  // Two handles to one key, opened in different case; what the writer sets, the reader sees at
  // once.
  auto reader = sys::RegistryKey::Open(root + "\\shared");
  ASSERT_TRUE(writer);
  ASSERT_TRUE(reader);
  ASSERT_TRUE(writer->SetString("v", "1"));
  ASSERT_TRUE(reader->QueryValue("v"));
  EXPECT_EQ(reader->QueryValue("v")->data, Sz("1"));

  ASSERT_TRUE(sys::RegistryKey::Create(root + "\\Shared\\Below"));
  // Deleting a tree, found in any case, takes its subkeys along.
  EXPECT_TRUE(sys::DeleteRegistryTree(root + "\\SHARED"));
  EXPECT_FALSE(sys::RegistryKey::Open(root + "\\Shared"));
  EXPECT_FALSE(sys::RegistryKey::Open(root + "\\Shared\\Below"));
  EXPECT_TRUE(sys::RegistryKey::Open(root));
  // Handles still open on a deleted key fail from then on instead of recreating it.
  EXPECT_FALSE(reader->QueryValue("v"));
  EXPECT_FALSE(writer->SetString("v", "2"));
  EXPECT_TRUE(sys::DeleteRegistryTree(root + "\\Shared"));  // gone already: still true
}

#ifndef _WIN32
// ---- The POSIX layer's file ------------------------------------------------

// Each change locks, reads, writes aside and renames: writers in parallel
// lose nothing. (Windows' registry is the system's own.)
TEST_F(SysRegistryTest, PosixConcurrentWritersLoseNothing) { ExpectConcurrentWritersLoseNothing(root); }

TEST_F(SysRegistryTest, PosixReadsARegeditExport) {
  // The key carries the full hive name, as in a regedit export, and the file below uses CRLF line
  // ends.
  const std::string key = "HKEY_CURRENT_USER\\" + root + "\\Imported";
  // The text covers escaped quotes and backslashes, the default value '@', a DWORD, a hex(2) list
  // continued by a trailing backslash onto an indented line, hex digits in either case, a comment
  // line and a hex(7) value.
  ASSERT_TRUE(sys::WriteNewFile(RegFile(), "REGEDIT4\r\n\r\n[" + key +
                                               "]\r\n"
                                               "\"Text\"=\"say \\\"hi\\\" C:\\\\dir\"\r\n"
                                               "@=\"default\"\r\n"
                                               "\"Number\"=dword:0001e240\r\n"
                                               "\"Expand\"=hex(2):25,54,45,4d,50,25,\\\r\n"
                                               "  00\r\n"
                                               "\"Raw\"=hex:de,AD,be,EF\r\n"
                                               "; a comment\r\n"
                                               "\"Multi\"=hex(7):61,00,00\r\n\r\n"));
  auto k = sys::RegistryKey::Open(root + "\\imported");
  ASSERT_TRUE(k);
  const struct {
    const char* name;
    DWORD type;
    std::string data;
  } expected[] = {
      {"Text", sys::kRegString, Sz("say \"hi\" C:\\dir")},
      {"", sys::kRegString, Sz("default")},
      {"Number", sys::kRegDword, std::string("\x40\xE2\x01\x00", 4)},
      {"Expand", sys::kRegExpandString, Sz("%TEMP%")},
      {"Raw", sys::kRegBinary, "\xDE\xAD\xBE\xEF"},
      {"Multi", 7, std::string("a\0\0", 3)},
  };
  // The DWORD dword:0001e240 is kept as four bytes, lowest first: 40 E2 01 00.
  for (const auto& e : expected) {
    auto got = k->QueryValue(e.name);
    ASSERT_TRUE(got) << e.name;
    EXPECT_EQ(got->type, e.type) << e.name;
    EXPECT_EQ(got->data, e.data) << e.name;
  }
  // The comment line adds no value, so six names in all.
  EXPECT_EQ(k->ValueNames().size(), 6u);
}

// A line that cannot be read costs only itself (a key line also the values
// under it): the rest is read, and the file, which a rewrite would rob of
// that line, is never changed. A text without the header is no registry
// file at all and reads as empty.
TEST_F(SysRegistryTest, PosixReadsAroundALineItCannotReadAndNeverRewritesTheFile) {
  // head is a valid file ending with value a; each damaged text either lacks the header or adds
  // one line after head that cannot be read.
  const std::string head = "REGEDIT4\n\n[HKEY_CURRENT_USER\\" + root + "]\n\"a\"=\"kept\"\n";
  // The cases include a DWORD of nine hex digits, more than 32 bits can hold, bad hex bytes, a
  // continuation at the file's end, a '=-' value, text after a string, names without values, an
  // unclosed key line, other or near-miss hive names, a key line starting with '-', a value before
  // any key, and 100000-byte lines without an end.
  const std::string damaged[] = {
      "not a registry file\n",
      "[HKEY_CURRENT_USER\\" + root + "]\n\"a\"=\"x\"\n",  // no header
      std::string("REGEDIT4\n\0\n", 11),
      head + "\"b\"=\"unterminated\n",
      head + "\"b\"=dword:123456789\n",
      head + "\"b\"=dword:xyz\n",
      head + "\"b\"=hex:zz,01\n",
      head + "\"b\"=hex(:01\n",
      head + "\"b\"=hex:01,\\",
      head + "\"b\"=-\n",
      head + "\"b\"=\"x\" trailing\n",
      head + "\"b\"\n",
      head + "@\n",
      head + "[HKEY_CURRENT_USER\\" + root + "\\Sub\n",
      head + "[HKEY_LOCAL_MACHINE\\Software\\Elsewhere]\n",
      head + "[HKEY_CURRENT_USERS\\Software]\n",
      head + "[-HKEY_CURRENT_USER\\" + root + "]\n",
      "REGEDIT4\n\"outside\"=\"any key\"\n",
      head + "garbage line\n",
      head + std::string(100000, '['),
      head + "\"j\"=\"" + std::string(100000, '\\'),
  };
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text.substr(0, 80));
    ASSERT_TRUE(sys::WriteNewFile(RegFile(), text));
    // What stands before the damaged line is read (without a header:
    // nothing, and the plug-in takes its defaults) ...
    const bool readable = text.starts_with(head);
    std::optional<sys::RegistryKey> key = sys::RegistryKey::Open(root);
    ASSERT_EQ(key.has_value(), readable);
    if (readable) {
      ASSERT_TRUE(key->QueryValue("a"));
      // std::string("kept", 5) is "kept" with its NUL, the same as Sz("kept").
      EXPECT_EQ(key->QueryValue("a")->data, std::string("kept", 5));
    }
    // ... the damaged line is named ...
    const std::string problem = sys::SettingsFileProblem();
    EXPECT_TRUE(problem.starts_with("line ")) << problem;
    // ... changes fail ...
    EXPECT_FALSE(sys::RegistryKey::Create(root + "\\New"));
    if (key) {
      EXPECT_FALSE(sys::DeleteRegistryTree(root));
      EXPECT_FALSE(key->SetString("a", "changed"));
    }
    // ... and the file is left byte for byte as it was.
    EXPECT_EQ(sys::ReadSharedFile(RegFile()), text);
  }
  // An empty file is an empty registry.
  ASSERT_TRUE(sys::WriteNewFile(RegFile(), ""));
  // An empty file, unlike a text without a header, counts as an empty registry, so creating a key
  // succeeds.
  EXPECT_TRUE(sys::RegistryKey::Create(root));
}

// The registry file is a relative symbolic link to real.reg with mode 0640; a write must go into
// the target and keep both the link and the mode.
TEST_F(SysRegistryTest, PosixWritesThroughALinkAndKeepsTheFilesMode) {
  std::string folder = dir.path();
  std::replace(folder.begin(), folder.end(), '\\', '/');
  // The POSIX calls chmod, symlink, lstat and stat get the folder with '/'; the sys calls are
  // given dir's own form.
  const std::string target = folder + "/real.reg";
  const std::string link = folder + "/user.reg";
  ASSERT_TRUE(sys::WriteNewFile(dir / "real.reg", "REGEDIT4\n\n"));
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(::symlink("real.reg", link.c_str()), 0);  // relative, as users make them

  auto key = sys::RegistryKey::Create(root);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->SetString("Name", "value"));

  struct stat st {};
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  // lstat sees the link itself, stat its target.
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The new value appears in the target in REGEDIT4's quoted form.
  EXPECT_NE(sys::ReadSharedFile(dir / "real.reg")->find("\"Name\"=\"value\""), std::string::npos);
}

TEST_F(SysRegistryTest, PosixRefusesNamesTheFileCannotHold) {
  auto key = sys::RegistryKey::Create(root);
  ASSERT_TRUE(key);
  // A line break in a value name or a key name could not be written on one line of the file, so
  // both are refused.
  EXPECT_FALSE(key->SetString("two\nlines", "x"));
  EXPECT_FALSE(sys::RegistryKey::Create(root + "\\two\r\nlines"));
}
#endif

}  // namespace
