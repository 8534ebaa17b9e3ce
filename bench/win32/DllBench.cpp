// The shipped DLL's figures under Windows (or Wine): the tape catalogue
// benchmarks of murvek_bench, taken through the DLL's exports in a 32-bit
// process. Each figure is a ratio of two times (or of memory to file size)
// measured in this run on the same files, against a reference compiled
// into this process; the last lines give one figure each:
//   win32-NAME ratio=R target=T
// Usage: murvek_dll_bench DATA_FOLDER MURVEK_DLL; the exit status is 3 when
// a figure misses its target. DATA_FOLDER holds large.tdr, half.tdr,
// wide.tdr and the list tapes\ (LARGE.TDR and HALF.TDR) as ./dev bench
// makes them.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/Walks.hpp"
#include "bench/win32/ProcessCalls.hpp"
#include "library/catalogue/Catalogue.hpp"
#include "levels/panels/TapeLevelU.hpp"
#include "platform/System.hpp"
#include "plugin/PluginU.hpp"
#include "tests/unit/FakeHost.hpp"

namespace {

// ---- The DLL, driven through its exports as a host's file search does ----

const char* WINAPI NoMsg(int, int) { return ""; }
int WINAPI NoMessage(int, unsigned, const char*, const char* const*, int, int) { return -1; }
int WINAPI NoControl(HANDLE, int, void*) { return 0; }

template <class F>
F Export(void* module, const char* name) {
  void* symbol = dllbench::ExportOf(module, name);
  if (symbol == nullptr) throw std::runtime_error(std::string("no export ") + name);
  return reinterpret_cast<F>(symbol);
}

// The registry key the DLL is handed as the host's key for plug-ins.
constexpr const char* kSettingsKey = "Software\\Murvek DLL benchmark";

class Dll {
 public:
  // tapesFolder: the folder of catalogues that the DLL's list of tapes shows.
  Dll(const std::string& path, const std::string& tapesFolder) : module_(dllbench::LoadModule(path)) {
    std::optional<sys::RegistryKey> settings = sys::RegistryKey::Create(std::string("\\") + kSettingsKey + "\\MURVEK");
    if (!settings || !settings->SetString("TapesDirectory", tapesFolder)) {
      throw std::runtime_error("cannot write the DLL's settings");
    }
    info_.StructSize = sizeof info_;
    info_.GetMsg = NoMsg;
    info_.Message = NoMessage;
    info_.Control = NoControl;
    info_.RootKey = kSettingsKey;
    Export<PFN_SetStartupInfo>(module_, "SetStartupInfo")(&info_);
    openPlugin_ = Export<PFN_OpenPlugin>(module_, "OpenPlugin");
    open_ = Export<PFN_OpenFilePlugin>(module_, "OpenFilePlugin");
    getFindData_ = Export<PFN_GetFindData>(module_, "GetFindData");
    freeFindData_ = Export<PFN_FreeFindData>(module_, "FreeFindData");
    setDirectory_ = Export<PFN_SetDirectory>(module_, "SetDirectory");
    close_ = Export<PFN_ClosePlugin>(module_, "ClosePlugin");
  }
  Dll(const Dll&) = delete;
  Dll& operator=(const Dll&) = delete;
  ~Dll() { dllbench::UnloadModule(module_); }

  // The host hands the name and the file's first bytes.
  HANDLE Open(const std::string& file, const std::string& head) const {
    std::string name = file;
    HANDLE handle =
        open_(name.data(), reinterpret_cast<const unsigned char*>(head.data()), static_cast<int>(head.size()));
    if (handle == kInvalidHandle) throw std::runtime_error("the DLL refused " + file);
    return handle;
  }
  // The list of tapes from the disks menu, with the tape entered by its
  // name as a user enters it.
  HANDLE OpenFromList(const char* tape) const {
    HANDLE handle = openPlugin_(OPEN_DISKMENU, 0);
    if (handle == kInvalidHandle) throw std::runtime_error("the DLL shows no list of tapes");
    if (setDirectory_(handle, tape, 0) == 0) {
      close_(handle);
      throw std::runtime_error(std::string("cannot enter ") + tape + " from the list of tapes");
    }
    return handle;
  }
  void Close(HANDLE handle) const { close_(handle); }

  // Lists every folder below the current one: GetFindData with OPM_FIND,
  // SetDirectory into each subfolder by the name listed and back with "..",
  // FreeFindData. Gives the number of items listed.
  std::size_t Walk(HANDLE handle) const {
    PluginPanelItem* items = nullptr;
    int count = 0;
    getFindData_(handle, &items, &count, OPM_FIND);
    std::size_t listed = static_cast<std::size_t>(count);
    for (int i = 0; i < count; ++i) {
      if ((items[i].FindData.dwFileAttributes & sys::kAttrDirectory) == 0) continue;
      if (setDirectory_(handle, items[i].FindData.cFileName, OPM_FIND) != 0) {
        listed += Walk(handle);
        setDirectory_(handle, "..", OPM_FIND);
      }
    }
    freeFindData_(handle, items, count);
    return listed;
  }

 private:
  void* module_;
  PluginStartupInfo info_{};
  PFN_OpenPlugin openPlugin_;
  PFN_OpenFilePlugin open_;
  PFN_GetFindData getFindData_;
  PFN_FreeFindData freeFindData_;
  PFN_SetDirectory setDirectory_;
  PFN_ClosePlugin close_;
};

// The host's first read of a file it offers to the plug-ins.
std::string Head(const std::string& bytes) { return bytes.substr(0, std::min<std::size_t>(bytes.size(), 128 * 1024)); }

// ---- Measuring ----

// The least time of each job over rounds in which all run once, in a fresh
// random order: other work on the machine disturbs every job alike.
std::map<std::string, double> BestTimes(const std::map<std::string, std::function<void()>>& jobs, int rounds) {
  std::vector<std::string> order;
  for (const auto& [name, job] : jobs) order.push_back(name);
  std::map<std::string, double> best;
  std::mt19937 random(12345);
  for (int round = 0; round < rounds; ++round) {
    std::shuffle(order.begin(), order.end(), random);
    for (const std::string& name : order) {
      const double start = dllbench::Seconds();
      jobs.at(name)();
      const double time = dllbench::Seconds() - start;
      const auto [at, added] = best.try_emplace(name, time);
      if (!added && time < at->second) at->second = time;
    }
  }
  return best;
}

// Memory added by opening the large tape in the DLL and walking it once,
// per byte of the file: the growth of the private bytes and of the working
// set, the larger of the two.
double MemoryRatio(const Dll& dll, const std::string& file, const std::string& head, std::size_t fileSize) {
  const dllbench::MemoryCounters before = dllbench::Memory();
  HANDLE handle = dll.Open(file, head);
  dll.Walk(handle);
  const dllbench::MemoryCounters after = dllbench::Memory();
  dll.Close(handle);
  const double grown = std::max(static_cast<double>(after.privateBytes) - static_cast<double>(before.privateBytes),
                                static_cast<double>(after.workingSet) - static_cast<double>(before.workingSet));
  return grown / static_cast<double>(fileSize);
}

struct BenchTape {
  std::string file, bytes;
  std::string listedAs;              // its name in the list tapes\; empty when not there
  std::unique_ptr<TPlugin> plugin;   // this process's own level over it: the references' item builder
  HANDLE handle = kInvalidHandle;    // the DLL's, opened on the file
  HANDLE fromList = kInvalidHandle;  // the DLL's, entered from the list of tapes
};

TTapeLevel& TapeLevelOf(TPlugin& plugin) { return dynamic_cast<TTapeLevel&>(*plugin.CurrentLevel); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: murvek_dll_bench DATA_FOLDER MURVEK_DLL\n");
    return 2;
  }
  try {
    const std::string folder = argv[1];
    const Dll dll(argv[2], folder + "\\tapes");
    FakeHost host;
    std::map<std::string, BenchTape> tapes;
    for (const auto& [name, listedAs] :
         {std::pair{"large", "LARGE"}, std::pair{"half", "HALF"}, std::pair{"wide", ""}}) {
      BenchTape& tape = tapes[name];
      tape.file = folder + "\\" + name + ".tdr";
      tape.listedAs = listedAs;
      tape.bytes = dllbench::RawRead(tape.file);  // and the warm-up read
    }
    BenchTape& large = tapes.at("large");
    // First, while the heap has handed out nothing to give again.
    const double memory = MemoryRatio(dll, large.file, Head(large.bytes), large.bytes.size());

    for (auto& [name, tape] : tapes) {
      tape.plugin = std::make_unique<TPlugin>(tape.file.c_str());
      tape.handle = dll.Open(tape.file, Head(tape.bytes));
      const std::size_t built = ReferencePass(tape.bytes, TapeLevelOf(*tape.plugin));
      std::vector<HANDLE> walked{tape.handle};
      if (!tape.listedAs.empty()) walked.push_back(tape.fromList = dll.OpenFromList(tape.listedAs.c_str()));
      for (HANDLE handle : walked) {
        const std::size_t items = dll.Walk(handle);
        if (items != built) {
          throw std::runtime_error(name + ": the DLL's walk lists " + std::to_string(items) +
                                   " items, the reference pass builds " + std::to_string(built));
        }
      }
    }

    std::map<std::string, std::function<void()>> jobs;
    jobs["load/read-file"] = [&] { dllbench::RawRead(large.file); };
    // Not a figure: the platform layer's share of the load.
    jobs["load/platform-read"] = [&] { sys::ReadSharedFile(large.file); };
    // Not a figure either: the catalogue's own reading (the platform read,
    // the sizes summed as it arrives, the index), without the instance.
    jobs["load/catalogue-read"] = [&] { Catalogue::Read(large.file); };
    jobs["load/dll-open"] = [&] { dll.Close(dll.Open(large.file, Head(large.bytes))); };
    for (const auto& [name, tape] : tapes) {
      jobs[name + "/reference"] = [&tape = tape] { ReferencePass(tape.bytes, TapeLevelOf(*tape.plugin)); };
      jobs[name + "/dll-walk"] = [&dll, &tape = tape] { dll.Walk(tape.handle); };
      // The host's file search (Alt+F7) in the tape entered from the list.
      if (tape.fromList != kInvalidHandle)
        jobs[name + "/find-walk"] = [&dll, &tape = tape] { dll.Walk(tape.fromList); };
    }
    const std::map<std::string, double> t = BestTimes(jobs, 15);
    for (const auto& [name, time] : t) std::printf("%-20s %10.1f ms\n", name.c_str(), time * 1000);

    const struct {
      const char* name;
      double ratio;
      double target;
    } figures[] = {
        {"win32-load", t.at("load/dll-open") / t.at("load/read-file"), 1.2},
        {"win32-walk", t.at("large/dll-walk") / t.at("large/reference"), 2},
        {"win32-walk-growth", t.at("large/dll-walk") / t.at("half/dll-walk"), 2.2},
        {"win32-walk-wide", t.at("wide/dll-walk") / t.at("wide/reference"), 2},
        {"win32-find-walk", t.at("large/find-walk") / t.at("large/reference"), 2},
        {"win32-find-walk-growth", t.at("large/find-walk") / t.at("half/find-walk"), 2.2},
        {"win32-memory", memory, 1.1},
    };
    int status = 0;
    for (const auto& figure : figures) {
      if (figure.ratio > figure.target) status = 3;
      std::printf("%s ratio=%.2f target=%.1f\n", figure.name, figure.ratio, figure.target);
    }
    for (auto& [name, tape] : tapes) {
      dll.Close(tape.handle);
      if (tape.fromList != kInvalidHandle) dll.Close(tape.fromList);
    }
    return status;  // 3: a figure misses its target
  } catch (const std::exception& error) {
    std::fprintf(stderr, "murvek_dll_bench: %s\n", error.what());
    return 1;
  }
}
