// Fuzz target: arbitrary bytes as a catalogue file. When the bytes load (as
// a tape or as a CD, by their size), every directory reachable from the root is entered
// and listed, the panel information is built, and every answer of the
// level's index is compared with the plain record walk. The real level
// code runs under a test host that needs no file manager.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>

#include "common/Failure.hpp"
#include "config/ConfigU.hpp"
#include "fuzz/RecordWalk.hpp"
#include "lang/LanguageFile.hpp"
#include "levels/TapeLevelU.hpp"
#include "plugin/PluginU.hpp"
#include "tests/unit/FakeHost.hpp"
#include "tools/mktdr/TdrWriter.hpp"

namespace {

// A fault: the input is reported as a crash.
[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "catalogue_fuzz: %s\n", what.c_str());
  std::abort();
}

// What one input may cost: a listing is as long as its file count says
// (up to 65535, mostly zero records past the end of the bytes), and listing
// under the sanitizers costs microseconds per item. Directories with more
// files than kListingCap are entered and checked but not listed; exploring
// stops after kPositionBudget directories or kItemBudget listed records.
constexpr std::size_t kListingCap = 2000;
constexpr std::size_t kItemBudget = 10000;
constexpr std::size_t kPositionBudget = 200;

struct Session {
  FakeHost host;
  std::unique_ptr<TPlugin> plugin;
  std::string file;  // plug-in path of the file each input is written to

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

// One listing as the host would keep it, released by the level.
class Listing {
 public:
  Listing(TTapeLevel& level, int opMode) : level_(level) { level.GetFindData(&items_, &count_, opMode); }
  ~Listing() { level_.FreeFindData(items_, count_); }
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;
  const PluginPanelItem* begin() const { return items_; }
  const PluginPanelItem* end() const { return items_ + count_; }
  int Count() const { return count_; }

 private:
  TTapeLevel& level_;
  PluginPanelItem* items_ = nullptr;
  int count_ = 0;
};

// Where a level stands.
struct Place {
  std::string currentDir;
  std::uint16_t dirIndex;
  std::int32_t dirFirstFile;
  std::uint16_t dirFileCount;
  bool operator==(const Place&) const = default;
};

Place PlaceOf(const TTapeLevel& level) {
  return {level.CurrentDir, level.DirIndex, level.DirFirstFile, level.DirFileCount};
}

void CompareItems(const PluginPanelItem& got, const RecordWalk::Item& want, const std::string& where) {
  const FAR_FIND_DATA& found = got.FindData;
  const char* description = got.Description;  // a packed field: read by value
  const bool same = found.dwFileAttributes == want.attributes &&
                    std::memcmp(&found.ftLastWriteTime, &want.lastWrite, sizeof(FILETIME)) == 0 &&
                    found.nFileSizeLow == want.size && found.cFileName == want.name && got.Flags == want.flags &&
                    (description == nullptr ? !want.description : want.description && *want.description == description);
  if (!same) Fault(where + ": item \"" + found.cFileName + "\" differs from the record walk's \"" + want.name + "\"");
}

class Explorer {
 public:
  explicit Explorer(TTapeLevel& level) : level_(level), walk_(level) {}

  void Run() {
    Visit("", true);
    while (!queue_.empty() && positions_ < kPositionBudget && items_ < kItemBudget) {
      const auto [path, named] = queue_.front();
      queue_.pop_front();
      Visit(path, named);
    }
  }

 private:
  // Enters a path, checks the answer against the record walk and, when it
  // was entered, lists it. A path made of the subdirectories' names (not
  // one of the odd shapes) also queues the paths below it.
  void Visit(const std::string& path, bool named) {
    if (!tried_.insert(path).second) return;
    const Place before = PlaceOf(level_);
    const std::optional<RecordWalk::Position> arrival = walk_.SetDirectory(path);
    const bool entered = level_.SetDirectory(path, 0);
    if (entered != arrival.has_value()) {
      Fault("SetDirectory(\"" + path + "\") gives " + (entered ? "true" : "false") + ", the record walk the opposite");
    }
    if (!entered) {
      if (PlaceOf(level_) != before) Fault("a failed SetDirectory(\"" + path + "\") moved the level");
      return;
    }
    if (PlaceOf(level_) != Place{path, arrival->dirIndex, arrival->dirFirstFile, arrival->dirFileCount}) {
      Fault("SetDirectory(\"" + path + "\") arrives elsewhere than the record walk");
    }
    ++positions_;
    if (items_ >= kItemBudget || level_.DirFileCount > kListingCap) return;
    OpenPluginInfo info{};
    level_.GetOpenPluginInfo(info);
    for (const int opMode : {0, static_cast<int>(OPM_FIND)}) {
      const Listing got(level_, opMode);
      const std::vector<RecordWalk::Item> want = walk_.Listing(*arrival, path, opMode);
      if (got.Count() != static_cast<int>(want.size())) {
        Fault("listing \"" + path + "\" holds " + std::to_string(got.Count()) + " items, the record walk " +
              std::to_string(want.size()));
      }
      for (int i = 0; i < got.Count(); ++i) CompareItems(got.begin()[i], want[i], "listing \"" + path + "\"");
      items_ += level_.DirFileCount + want.size();
      if (opMode == 0 && named) QueueChildren(path, want);
    }
  }

  // The next paths: each subdirectory by the name the walk enters it by and
  // by its listed name, and the shapes that end a walk early.
  void QueueChildren(const std::string& path, const std::vector<RecordWalk::Item>& listed) {
    const std::string prefix = path.empty() ? "" : path + "\\";
    for (const RecordWalk::Item& child : listed) {
      if (!child.isDirectory) continue;
      queue_.emplace_back(prefix + child.navigationName, true);
      if (!level_.IsCD) queue_.emplace_back(prefix + child.name, true);
    }
    queue_.emplace_back(prefix + "MISSING", false);
    if (!path.empty()) {
      queue_.emplace_back(path + "\\", false);
      queue_.emplace_back(path + "\\\\X", false);
    }
  }

  TTapeLevel& level_;
  RecordWalk walk_;
  std::deque<std::pair<std::string, bool>> queue_;  // path, made of names
  std::set<std::string> tried_;
  std::size_t positions_ = 0;
  std::size_t items_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Session& session = TheSession();
  for (const char* name : {"TAPE.TDR", "tape.tdr", "TAPE.TD"}) {
    TTapeLevel::IsCatalogue(name, data, static_cast<int>(std::min<std::size_t>(size, INT_MAX)));
  }
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // The input's size chooses the form: a tape (read-only file) or a CD
  // whose real paths begin with a drive, with nothing, or with a path that
  // leaves no room for names.
  static const std::string drives[] = {"E:\\", "", "E:\\" + std::string(250, 'D')};
  const bool cd = size % 2 == 1;
  Settings.CDDrive = drives[size / 2 % 3];
  tdr::SaveFile(session.file, bytes, !cd);
  std::unique_ptr<TTapeLevel> level;
  try {
    level = std::make_unique<TTapeLevel>(*session.plugin, session.file);
  } catch (const Failure&) {
    return 0;  // a catalogue that cannot be opened, with its message
  }
  if (level->IsCD != cd) Fault("the read-only attribute does not decide between tape and CD");
  Explorer(*level).Run();
  return 0;
}
