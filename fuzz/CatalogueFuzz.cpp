// Fuzz target: arbitrary bytes as a catalogue file. When the bytes load (as
// a tape or as a CD, chosen by their size), every directory reachable from
// the root is entered and listed, with and without OPM_FIND, the panel
// information is built, and every answer of the level's index is compared
// with the plain record walk (tests/support). The real level code runs
// under the unit tests' host, which needs no file manager.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/ConfigU.hpp"
#include "host/Failure.hpp"
#include "lang/LanguageFile.hpp"
#include "levels/TapeLevelU.hpp"
#include "plugin/PluginU.hpp"
#include "tests/support/IndexCheck.hpp"
#include "tests/support/ReferenceWalk.hpp"
#include "tests/unit/FakeHost.hpp"
#include "tools/mktdr/TdrWriter.hpp"

namespace {

// A fault: the input is reported as a crash.
[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "catalogue_fuzz: %s\n", what.c_str());
  std::abort();
}

// What one input may cost. A listing is as long as its file count says (up
// to 65535, mostly zero records past the end of the bytes), and listing
// under the sanitizers costs microseconds per item: a directory with more
// files than kListingCap is entered and checked but not listed, and
// listings stop after kFileBudget files in all.
constexpr std::size_t kPathLimit = 200;
constexpr std::size_t kListingCap = 2000;
constexpr std::size_t kFileBudget = 10000;

struct Session {
  FakeHost host;
  std::unique_ptr<TPlugin> plugin;  // the instance the levels belong to
  std::string file;                 // plug-in path of the file each input is written to

  Session() {
    // The shipped English texts, so that every message takes its arguments.
    std::string error;
    const auto texts = lngfile::LoadLanguageFile(MURVEK_LANGUAGE_FILE, &error);
    if (!texts) Fault(std::string(MURVEK_LANGUAGE_FILE) + ": " + error);
    for (std::size_t i = 0; i < texts->entries.size(); ++i) host.texts[static_cast<int>(i)] = texts->entries[i];
    Settings.TapesDirectory = "\\nonexistent-murvek-tapes";
    plugin = std::make_unique<TPlugin>(nullptr);
    const char* folder = ::access("/dev/shm", W_OK) == 0 ? "\\dev\\shm\\" : "\\tmp\\";
    file = folder + std::string("murvek-fuzz-") + std::to_string(::getpid()) + ".TDR";
  }
};

Session& TheSession() {
  static Session session;
  return session;
}

// The paths to try: the root, every directory the walk reaches by its
// subdirectories' names (also with a trailing '\'), and for each of these
// the shapes that end a walk early or miss.
std::vector<std::string> PathsToTry(const std::string& bytes) {
  std::vector<std::string> paths{"", "MISSING", "\\"};
  for (const std::string& path : refwalk::CandidatePaths(bytes, kPathLimit)) {
    paths.push_back(path);
    if (path.empty() || path.back() == '\\') continue;
    paths.push_back(path + "\\\\X");
    paths.push_back(path + "\\MISSING");
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (lower != path) paths.push_back(lower);
  }
  return paths;
}

void Explore(TTapeLevel& level) {
  // Paths whose listing fits the budget are compared whole; the others
  // only by where SetDirectory arrives.
  std::vector<std::string> listed, enteredOnly;
  std::size_t files = 0;
  const std::string& bytes = level.LoadedCatalogue().Bytes();
  for (const std::string& path : PathsToTry(bytes)) {
    const auto at = refwalk::SetDirectory(bytes, path);
    const std::size_t count = at ? at->dirFileCount : 0;
    if (count <= kListingCap && files + count <= kFileBudget) {
      listed.push_back(path);
      files += count;
    } else {
      enteredOnly.push_back(path);
    }
  }
  for (const int opMode : {0, static_cast<int>(OPM_FIND)}) {
    const std::string difference = CompareWithReference(level, listed, opMode);
    if (!difference.empty()) Fault("opMode " + std::to_string(opMode) + ", " + difference);
  }
  for (const std::string& path : enteredOnly) {
    const auto expected = refwalk::SetDirectory(bytes, path);
    if (level.SetDirectory(path, 0) != expected.has_value())
      Fault("path \"" + path + "\": entered otherwise than the walk");
    if (expected && !(PositionOf(level) ==
                      refwalk::Position{path, expected->dirIndex, expected->dirFirstFile, expected->dirFileCount})) {
      Fault("path \"" + path + "\": fields differ from the walk's");
    }
  }
  // The panel information of every place, texts cut to their host fields.
  for (const std::string& path : listed) {
    if (!level.SetDirectory(path, 0)) continue;
    OpenPluginInfo info{};
    level.GetOpenPluginInfo(info);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Session& session = TheSession();
  for (const char* name : {"TAPE.TDR", "tape.tdr", "TAPE.TD"}) {
    TTapeLevel::IsCatalogue(name, data, static_cast<int>(std::min<std::size_t>(size, INT_MAX)));
  }
  // The input's size chooses the form: a tape (read-only file) or a CD
  // whose real paths begin with a drive, with nothing, or with a path that
  // leaves no room for names.
  static const std::string drives[] = {"E:\\", "", "E:\\" + std::string(250, 'D')};
  const bool cd = size % 2 == 1;
  Settings.CDDrive = drives[size / 2 % 3];
  tdr::SaveFile(session.file, std::string(reinterpret_cast<const char*>(data), size), !cd);
  std::unique_ptr<TTapeLevel> level;
  try {
    level = std::make_unique<TTapeLevel>(*session.plugin, session.file);
  } catch (const Failure&) {
    return 0;  // a catalogue that cannot be opened, with its message
  }
  if (level->IsCD() != cd) Fault("the read-only attribute does not decide between tape and CD");
  Explore(*level);
  return 0;
}
