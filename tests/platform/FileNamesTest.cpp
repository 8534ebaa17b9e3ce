// Names in the OEM code page (866 in the tests) are the file system's own
// names: a Cyrillic folder made through the layer is the folder other
// programs see, and one they made is found and opened through the layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "platform/System.hpp"
#include "tests/platform/TempFolder.hpp"
#include "tests/support/TestPaths.hpp"

#ifdef _WIN32
#include "platform/win32/WinApi.hpp"  // windows.h without the macros that rename sys:: calls
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using platform_test::CurrentFolderGuard;
using platform_test::SameIgnoringCase;
using platform_test::TempFolder;

// One name as the product holds it (OEM 866) and as the file system writes
// it (UTF-8).
struct Name {
  std::string oem;
  std::string native;
};

const Name kFolder{"\x8F\xA0\xAF\xAA\xA0", "Папка"};
const Name kFile{"\x94\xA0\xA9\xAB.txt", "Файл.txt"};
const Name kNew{"\x8D\xAE\xA2\xEB\xA9.txt", "Новый.txt"};
const Name kRenamed{"\x8F\xA5\xE0\xA5\xA8\xAC\xA5\xAD\xAE\xA2\xA0\xAD.txt", "Переименован.txt"};
const Name kWork{"\x90\xA0\xA1\xAE\xE2\xA0", "Работа"};
const Name kPrograms{"\x8F\xE0\xAE\xA3\xE0\xA0\xAC\xAC\xEB", "Программы"};
const Name kLibraries{"\x81\xA8\xA1\xAB\xA8\xAE\xE2\xA5\xAA\xA0", "Библиотека"};
const Name kTemporary{"\x82\xE0\xA5\xAC\xA5\xAD\xAD\xEB\xA5", "Временные"};
const Name kTree{"\xF0\xAB\xAA\xA0.txt", "Ёлка.txt"};

#ifdef _WIN32
std::wstring Wide(const std::string& text, UINT codePage) {
  std::wstring wide(text.size(), L'\0');
  const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                    static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(n));
  return wide;
}

// The file system's path of a name below an ASCII folder of the layer.
std::wstring NativeBelow(const std::string& folder, const std::string& relative) {
  std::wstring path = Wide(folder, CP_OEMCP) + L"\\" + Wide(relative, CP_UTF8);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

bool NativeExists(const std::string& folder, const std::string& relative) {
  return GetFileAttributesW(NativeBelow(folder, relative).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeNativeFolder(const std::string& folder, const std::string& relative) {
  return CreateDirectoryW(NativeBelow(folder, relative).c_str(), nullptr) != 0;
}

bool WriteNative(const std::string& folder, const std::string& relative, const std::string& data) {
  HANDLE file = CreateFileW(NativeBelow(folder, relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) && written == data.size();
  return CloseHandle(file) && ok;
}

// TMP and TEMP (the variables GetTempPath reads) name a folder while it lives.
class TemporaryFolderVariable {
 public:
  explicit TemporaryFolderVariable(const std::string& oemFolder) {
    for (const wchar_t* name : {L"TMP", L"TEMP"}) {
      wchar_t buffer[1024];
      const DWORD length = GetEnvironmentVariableW(name, buffer, 1024);
      saved_.emplace_back(name, length > 0 && length < 1024 ? std::optional<std::wstring>(buffer) : std::nullopt);
      SetEnvironmentVariableW(name, Wide(oemFolder, CP_OEMCP).c_str());
    }
  }
  ~TemporaryFolderVariable() {
    for (const auto& [name, value] : saved_) SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
  }

 private:
  std::vector<std::pair<const wchar_t*, std::optional<std::wstring>>> saved_;
};
#else
std::string NativeBelow(const std::string& folder, const std::string& relative) {
  return sys::NativePathName(folder).value_or(std::string()) + "/" + relative;
}

bool NativeExists(const std::string& folder, const std::string& relative) {
  struct stat st;
  return ::lstat(NativeBelow(folder, relative).c_str(), &st) == 0;
}

bool MakeNativeFolder(const std::string& folder, const std::string& relative) {
  return ::mkdir(NativeBelow(folder, relative).c_str(), 0777) == 0;
}

bool WriteNative(const std::string& folder, const std::string& relative, const std::string& data) {
  const int fd = ::open(NativeBelow(folder, relative).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
  return ::close(fd) == 0 && ok;
}

// TMPDIR names a folder (given as the file system writes it) while it lives.
class TemporaryFolderVariable {
 public:
  explicit TemporaryFolderVariable(const std::string& nativeFolder) {
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    ::setenv("TMPDIR", nativeFolder.c_str(), 1);
  }
  ~TemporaryFolderVariable() {
    if (saved_) {
      ::setenv("TMPDIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> saved_;
};
#endif

std::vector<std::string> NamesFound(const std::string& pattern) {
  std::vector<std::string> names;
  for (const sys::FindRecord& record : sys::FindFiles(pattern, sys::kAttrDirectory)) names.push_back(record.name);
  std::sort(names.begin(), names.end());
  return names;
}

// Copies a built file into a folder of the test, through the layer.
bool CopyBuiltFile(const std::string& builtName, const std::string& to) {
  const std::optional<std::string> bytes = sys::ReadSharedFile(testpaths::ProgramFolder() + "\\" + builtName);
  if (!bytes || !sys::WriteNewFile(to, *bytes)) return false;
#ifndef _WIN32
  const std::optional<std::string> native = sys::NativePathName(to);
  return native && ::chmod(native->c_str(), 0755) == 0;
#else
  return true;
#endif
}

class SysFileNamesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(sys::GetOEMCP(), 866u) << "the names below are written in code page 866"; }
  TempFolder dir;
};

// One change through the layer, and how the disk looks after it.
struct Step {
  const char* what;
  std::function<bool()> change;
  std::vector<std::string> present;  // below the test's folder, as the file system writes them
  std::vector<std::string> absent;
};

void RunSteps(const std::string& folder, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    EXPECT_TRUE(step.change()) << step.what;
    for (const std::string& name : step.present) EXPECT_TRUE(NativeExists(folder, name)) << step.what << ": " << name;
    for (const std::string& name : step.absent) EXPECT_FALSE(NativeExists(folder, name)) << step.what << ": " << name;
  }
}

TEST_F(SysFileNamesTest, CyrillicNamesReachTheDiskAsThemselves) {
  const std::string folder = dir / kFolder.oem;
  const std::string file = folder + "\\" + kFile.oem;
  const std::string newFile = folder + "\\" + kNew.oem;
  const std::string renamed = folder + "\\" + kRenamed.oem;
  const std::string bytes("a\0\xF0\r\n", 5);
  const std::string inFolder = kFolder.native + "/";
  RunSteps(dir.path(),
           {
               {"make the folder", [&] { return sys::CreateDirectory(folder); }, {kFolder.native}, {}},
               {"write a file", [&] { return sys::WriteNewFile(file, bytes); }, {inFolder + kFile.native}, {}},
           });

  // Read, looked at and found under the names written.
  EXPECT_EQ(sys::ReadSharedFile(file), bytes);
  EXPECT_EQ(sys::ReadSharedFilePrefix(file, 2), bytes.substr(0, 2));
  EXPECT_EQ(sys::GetFileSize(file), bytes.size());
  EXPECT_TRUE(sys::GetFileStamp(file).has_value());
  EXPECT_TRUE(sys::FileExists(file));
  EXPECT_TRUE(sys::IsRegularFile(file));
  EXPECT_TRUE(sys::NameExists(file));
  EXPECT_EQ(sys::GetFileAttributes(file) & (sys::kAttrDirectory | sys::kAttrArchive), sys::kAttrArchive);
  EXPECT_EQ(sys::GetFileAttributes(folder) & sys::kAttrDirectory, sys::kAttrDirectory);
  EXPECT_EQ(NamesFound(dir / "*"), std::vector<std::string>{kFolder.oem});
  EXPECT_EQ(NamesFound(folder + "\\*"), std::vector<std::string>{kFile.oem});
  // A wildcard's '?' stands for one character of the name, however many
  // bytes the file system spends on it; ASCII case is ignored.
  EXPECT_EQ(NamesFound(folder + "\\????.TXT"), std::vector<std::string>{kFile.oem});
  EXPECT_EQ(NamesFound(folder + "\\???.txt"), std::vector<std::string>{});
  EXPECT_EQ(sys::GetEntryName(folder + "\\" + kFile.oem.substr(0, 4) + ".TXT"), kFile.oem);

  RunSteps(
      dir.path(),
      {
          {"make a new file",
           [&] { return sys::CreateNewFile(newFile, "new") == sys::NewName::Made; },
           {inFolder + kNew.native},
           {}},
          {"refuse a name taken", [&] { return sys::CreateNewFile(newFile, "again") == sys::NewName::Taken; }, {}, {}},
          {"rename without replacing",
           [&] { return sys::MoveFileNoReplace(file, renamed) == sys::NewName::Made; },
           {inFolder + kRenamed.native},
           {inFolder + kFile.native}},
          {"rename over a file",
           [&] { return sys::MoveFileReplace(renamed, newFile); },
           {inFolder + kNew.native},
           {inFolder + kRenamed.native}},
          {"delete the file", [&] { return sys::DeleteFile(newFile); }, {}, {inFolder + kNew.native}},
          {"remove the folder", [&] { return sys::RemoveDirectory(folder); }, {}, {kFolder.native}},
      });
}

TEST_F(SysFileNamesTest, NamesOthersWroteAreFoundAndOpenedInTheOemCodePage) {
  ASSERT_TRUE(WriteNative(dir.path(), kTree.native, "fir"));
  EXPECT_EQ(NamesFound(dir / "*"), std::vector<std::string>{kTree.oem});
  EXPECT_EQ(sys::ReadSharedFile(dir / kTree.oem), "fir");
  EXPECT_EQ(sys::GetEntryName(dir / kTree.oem), kTree.oem);
}

TEST_F(SysFileNamesTest, CurrentAndTemporaryFoldersComeBackInTheOemCodePage) {
  const std::string work = dir / kWork.oem;
  ASSERT_TRUE(sys::CreateDirectory(work));
  {
    CurrentFolderGuard guard;
    ASSERT_TRUE(sys::SetCurrentDirectory(work));
    EXPECT_TRUE(SameIgnoringCase(sys::GetCurrentDirectory(), work)) << sys::GetCurrentDirectory();
    ASSERT_TRUE(sys::WriteNewFile("here.txt", "relative"));
  }
  EXPECT_TRUE(NativeExists(dir.path(), kWork.native + "/here.txt"));

  const std::string temporary = dir / kTemporary.oem;
  ASSERT_TRUE(sys::CreateDirectory(temporary));
#ifdef _WIN32
  TemporaryFolderVariable variable(temporary);
#else
  TemporaryFolderVariable variable(NativeBelow(dir.path(), kTemporary.native));
#endif
  EXPECT_TRUE(SameIgnoringCase(sys::GetTempPath(), temporary + "\\")) << sys::GetTempPath();
}

// A Cyrillic program in a Cyrillic folder, started in a Cyrillic working
// folder: it runs there and sees that folder in the OEM code page too.
TEST_F(SysFileNamesTest, ProgramsStartFromAndInCyrillicFolders) {
  const std::string helperName = MURVEK_TEST_HELPER;
  const std::string extension =
      helperName.find('.') == std::string::npos ? "" : helperName.substr(helperName.find('.'));
  const std::string programs = dir / kPrograms.oem;
  const std::string work = dir / kWork.oem;
  const std::string program = programs + "\\" + kPrograms.oem + extension;
  ASSERT_TRUE(sys::CreateDirectory(programs));
  ASSERT_TRUE(sys::CreateDirectory(work));
  ASSERT_TRUE(CopyBuiltFile(helperName, program));

  auto process = sys::Process::Start("\"" + program + "\" report seen.txt 7 " + kFile.oem, work);
  ASSERT_TRUE(process);
  EXPECT_EQ(process->Wait(), 7u);
  EXPECT_TRUE(NativeExists(dir.path(), kWork.native + "/seen.txt"));
  const std::optional<std::string> seen = sys::ReadSharedFile(work + "\\seen.txt");
  ASSERT_TRUE(seen);
  const std::size_t lineEnd = seen->find('\n');
  EXPECT_TRUE(SameIgnoringCase(seen->substr(0, lineEnd), work)) << *seen;
  EXPECT_EQ(seen->substr(lineEnd + 1), kFile.oem + "\n");  // arguments are handed on as they are
}

// A library installed in a Cyrillic folder (as a plug-in in a user's own
// folder is) loads by its OEM path and names itself by it.
TEST_F(SysFileNamesTest, LibrariesLoadFromCyrillicFoldersAndNameThemselvesThere) {
  const std::optional<std::string> bytes = sys::ReadSharedFile(testpaths::ProgramFolder() + "\\" + MURVEK_TEST_LIBRARY);
  ASSERT_TRUE(bytes);
  ASSERT_TRUE(MakeNativeFolder(dir.path(), kLibraries.native));
  ASSERT_TRUE(WriteNative(dir.path(), kLibraries.native + "/" + MURVEK_TEST_LIBRARY, *bytes));
  const std::string library = dir / kLibraries.oem + "\\" + MURVEK_TEST_LIBRARY;
  std::string error;
  std::optional<sys::Library> loaded = sys::Library::Load(library, &error);
  ASSERT_TRUE(loaded) << error;
  const void* answer = loaded->Symbol("MurvekTestAnswer");
  ASSERT_NE(answer, nullptr);
  EXPECT_TRUE(SameIgnoringCase(sys::ModuleFileNameOf(answer), library)) << sys::ModuleFileNameOf(answer);
}

#ifndef _WIN32
// The bytes whose characters lie far apart in Unicode, each written to the
// disk as its own character and found again as the same byte.
TEST_F(SysFileNamesTest, PosixEveryKindOfOemByteIsItsOwnCharacterOnDisk) {
  const Name names[] = {
      {"\x80", "А"},    {"\xAF", "п"},    {"\xE0", "р"}, {"\xF0", "Ё"}, {"\xF1", "ё"},
      {"\xB0", "░"},    {"\xDB", "█"},    {"\xF8", "°"}, {"\xFC", "№"}, {"\xFF", "\xC2\xA0"},
      {"\x01", "\x01"}, {"\x7F", "\x7F"}, {"~", "~"},
  };
  for (const Name& name : names) {
    const std::string file = dir / ("x" + name.oem);
    ASSERT_TRUE(sys::WriteNewFile(file, name.native)) << name.native;
    EXPECT_TRUE(NativeExists(dir.path(), "x" + name.native)) << name.native;
    EXPECT_EQ(NamesFound(file), std::vector<std::string>{"x" + name.oem}) << name.native;
    // The next name may be this one in another letter case, which a path
    // reaches as well.
    EXPECT_TRUE(sys::DeleteFile(file)) << name.native;
  }
}

// What the OEM code page cannot hold: names that are no UTF-8 or hold a
// character CP866 lacks. No product path can name them, so the search
// leaves them out and the folders that hold them have no product name.
TEST_F(SysFileNamesTest, PosixNamesTheCodePageCannotHoldAreSkippedAndRefused) {
  const std::string euro = "\xE2\x82\xAC";  // CP866 has no euro sign
  ASSERT_TRUE(WriteNative(dir.path(), euro + "uro.txt", "e"));
  ASSERT_TRUE(WriteNative(dir.path(), "caf\xE9.txt", "latin-1"));
  ASSERT_TRUE(WriteNative(dir.path(), "plain.txt", "p"));
  EXPECT_EQ(NamesFound(dir / "*"), std::vector<std::string>{"plain.txt"});
  EXPECT_EQ(NamesFound(dir / "*uro.txt"), std::vector<std::string>{});

  const std::string nativeFolder = NativeBelow(dir.path(), euro);
  ASSERT_TRUE(MakeNativeFolder(dir.path(), euro));
  {
    CurrentFolderGuard guard;
    ASSERT_EQ(::chdir(nativeFolder.c_str()), 0);
    EXPECT_EQ(sys::GetCurrentDirectory(), "");
  }
  {
    TemporaryFolderVariable variable(nativeFolder);
    EXPECT_EQ(sys::GetTempPath(), "");
  }
  const std::optional<std::string> built = sys::ReadSharedFile(testpaths::ProgramFolder() + "\\" + MURVEK_TEST_LIBRARY);
  ASSERT_TRUE(built);
  ASSERT_TRUE(WriteNative(dir.path(), euro + "/" + MURVEK_TEST_LIBRARY, *built));
  const std::string library = nativeFolder + "/" + MURVEK_TEST_LIBRARY;
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(sys::ModuleFileNameOf(::dlsym(handle, "MurvekTestAnswer")), "");
  ::dlclose(handle);
  ::unlink(library.c_str());
  ::rmdir(nativeFolder.c_str());
  for (const std::string& name : {euro + "uro.txt", std::string("caf\xE9.txt")})
    ::unlink(NativeBelow(dir.path(), name).c_str());
}
#endif

}  // namespace
