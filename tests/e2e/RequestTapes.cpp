// Makes the tape fixtures of the request scenarios, fresh for every test
// run: for each set named on the command line, <build>/e2e-tapes/<set>/
// holds a tapes folder with read-only catalogues and the command tool
// stand-in's tape store with the same files:
//
//   TAPES\TAPE1.TDR   DOCS\README.TXT, DOCS\LETTERS\A.TXT, ROOT.TXT
//   TAPES\TAPE2.TDR   PHOTOS\P1.JPG, NOTES.TXT
//   TAPES\ODD.TDR     names a request line cannot carry: A<B.TXT, C^AD.TXT
//   TAPES\STORE\TAPE1\..., TAPES\STORE\TAPE2\...   (ODD has no store)
//
// The scenarios find a set as ${MODULE_DIR}\..\e2e-tapes\<set>. A set of
// Cyrillic names has its tapes folder under such a name, a file of such a
// name on tape 1 (DOCS\ОТЧЁТ.TXT), and beside the tapes a folder that its
// test makes the temporary folder (TMPDIR, TMP and TEMP).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/System.hpp"
#include "tools/mktdr/TdrWriter.hpp"

#ifdef _WIN32
#include "platform/win32/WinApi.hpp"  // windows.h without the macros that rename sys:: calls
#endif

namespace {

namespace fs = std::filesystem;

fs::path Native(std::string path) {
#ifndef _WIN32
  std::replace(path.begin(), path.end(), '\\', '/');
#endif
  return fs::path(path);
}

void RemoveTree(const std::string& path) {
  std::error_code error;
  const fs::path root = Native(path);
  for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, error);
  }
  fs::remove_all(root, error);
}

void MakeFolders(const std::string& path) {
  std::error_code error;
  fs::create_directories(Native(path), error);
}

void WriteStoreFile(const std::string& path, const std::string& content) {
  MakeFolders(path.substr(0, path.rfind('\\')));
  if (!sys::WriteNewFile(path, content)) throw std::runtime_error("Cannot write " + path);
}

constexpr std::uint16_t kDate = (24 << 9) | (3 << 5) | 14;  // 2004-03-14
constexpr std::uint16_t kTime = (10 << 11) | (30 << 5);     // 10:30:00

tdr::Entry File(const std::string& path, const std::string& content) {
  return {path, false, static_cast<std::uint32_t>(content.size()), kDate, kTime, 0x20, std::nullopt};
}

// A file on a tape and in its store; path and content in the OEM code page.
struct StoredFile {
  const char* path;
  const char* content;
};

void MakeSet(const std::string& set, const std::vector<StoredFile>& moreOnTape1) {
  const std::string tapes = set + "\\TAPES";
  MakeFolders(tapes);
  std::vector<StoredFile> tape1 = {{"DOCS\\README.TXT", "read me, from tape 1"},
                                   {"DOCS\\LETTERS\\A.TXT", "letter A"},
                                   {"ROOT.TXT", "at the root of tape 1"}};
  tape1.insert(tape1.begin() + 1, moreOnTape1.begin(), moreOnTape1.end());
  const std::vector<StoredFile> tape2 = {{"PHOTOS\\P1.JPG", "photo 1"}, {"NOTES.TXT", "notes of tape 2"}};
  auto save = [&](const char* name, const auto& files) {
    tdr::Tape tape;
    for (const StoredFile& file : files) {
      tape.entries.push_back(File(file.path, file.content));
      WriteStoreFile(tapes + "\\STORE\\" + name + "\\" + file.path, file.content);
    }
    tdr::SaveFile(tapes + "\\" + name + ".TDR", tdr::Write(tape), true);
  };
  save("TAPE1", tape1);
  save("TAPE2", tape2);
  tdr::Tape odd;
  odd.entries = {File("A<B.TXT", "x"), File("C\x01"
                                            "D.TXT",
                                            "y")};
  tdr::SaveFile(tapes + "\\ODD.TDR", tdr::Write(odd), true);
}

// The sets whose folders bear names beyond ASCII, as the file system
// writes them; their tape 1 holds a file of such a name too.
struct NamedSet {
  const char* set;
  const char8_t* tapes;
  const char8_t* temporary;
  StoredFile onTape1;
};
const NamedSet kNamedSets[] = {
    {"request_names",
     u8"Ленты",
     u8"Временные",
     // DOCS\ОТЧЁТ.TXT, "годовой отчёт"
     {"DOCS\\\x8E\x92\x97\xF0\x92.TXT", "\xA3\xAE\xA4\xAE\xA2\xAE\xA9 \xAE\xE2\xE7\xF1\xE2"}},
};

const NamedSet* NamesOf(const std::string& set) {
  for (const NamedSet& names : kNamedSets) {
    if (names.set == set) return &names;
  }
  return nullptr;
}

void NameSet(const std::string& set, const NamedSet& names) {
  const fs::path root = Native(set);
  fs::rename(root / "TAPES", root / fs::path(names.tapes));
  fs::create_directory(root / fs::path(names.temporary));
}

void Anchor() {}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  SetFileApisToOEM();  // the store's names are OEM text, as the plug-in's
#endif
  try {
    std::string bin = sys::ModuleFileNameOf(reinterpret_cast<const void*>(&Anchor));
    bin.erase(bin.rfind('\\'));
    const std::string root = bin + "\\..\\e2e-tapes";
    for (int i = 1; i < argc; ++i) {
      const std::string set = root + "\\" + argv[i];
      RemoveTree(set);
      const NamedSet* names = NamesOf(argv[i]);
      MakeSet(set, names != nullptr ? std::vector<StoredFile>{names->onTape1} : std::vector<StoredFile>{});
      if (names != nullptr) NameSet(set, *names);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "e2e_request_tapes: %s\n", e.what());
    return 1;
  }
}
