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
// Cyrillic names has its tapes folder under such a name, and beside it a
// folder that its test makes the temporary folder (TMPDIR, TMP and TEMP).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/System.hpp"
#include "tools/mktdr/TdrWriter.hpp"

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

void MakeSet(const std::string& set) {
  const std::string tapes = set + "\\TAPES";
  MakeFolders(tapes);
  struct StoredFile {
    const char* path;
    const char* content;
  };
  const StoredFile tape1[] = {{"DOCS\\README.TXT", "read me, from tape 1"},
                              {"DOCS\\LETTERS\\A.TXT", "letter A"},
                              {"ROOT.TXT", "at the root of tape 1"}};
  const StoredFile tape2[] = {{"PHOTOS\\P1.JPG", "photo 1"}, {"NOTES.TXT", "notes of tape 2"}};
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
// writes them.
struct NamedSet {
  const char* set;
  const char8_t* tapes;
  const char8_t* temporary;
};
constexpr NamedSet kNamedSets[] = {{"request_names", u8"Ленты", u8"Временные"}};

void NameSet(const std::string& set, const NamedSet& names) {
  const fs::path root = Native(set);
  fs::rename(root / "TAPES", root / fs::path(names.tapes));
  fs::create_directory(root / fs::path(names.temporary));
}

void Anchor() {}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::string bin = sys::ModuleFileNameOf(reinterpret_cast<const void*>(&Anchor));
    bin.erase(bin.rfind('\\'));
    const std::string root = bin + "\\..\\e2e-tapes";
    for (int i = 1; i < argc; ++i) {
      const std::string set = root + "\\" + argv[i];
      RemoveTree(set);
      MakeSet(set);
      for (const NamedSet& names : kNamedSets) {
        if (names.set == std::string(argv[i])) NameSet(set, names);
      }
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "e2e_request_tapes: %s\n", e.what());
    return 1;
  }
}
