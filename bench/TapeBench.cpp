// The tape catalogue benchmarks. Each figure is a ratio of two times (or of
// memory to file size) measured in this one run on the same files, after a
// warm-up read; the last lines of the output give one figure each:
//   NAME ratio=R target=T
// Usage: murvek_bench DATA_FOLDER [Google Benchmark options]; the exit
// status is 3 when a figure misses its target.
// DATA_FOLDER holds large.tdr, half.tdr, wide.tdr, the folder roots\ of
// small catalogues, the list tapes\ (LARGE.TDR and HALF.TDR, the large and
// the half tape) and the libraries library200\ and library400\ (tapes of
// about 5,000 files in 300 folders), as ./dev bench makes them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/ExportWalks.hpp"
#include "bench/ProcessMemory.hpp"
#include "bench/QueueFigures.hpp"
#include "bench/SearchFigures.hpp"
#include "bench/Walks.hpp"
#include "config/ConfigU.hpp"
#include "levels/panels/TapeLevelU.hpp"
#include "platform/System.hpp"
#include "plugin/PluginU.hpp"
#include "tests/unit/FakeHost.hpp"

namespace {

struct Data {
  std::string large, half, wide, roots, tapes, library, library400;  // plug-in paths ('\' separated)
};

// The plug-in's form of a path.
std::string PluginPath(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// The process's resident memory in bytes.
std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::uint64_t FileSize(const std::string& path) {
  const auto size = sys::GetFileSize(path);
  if (!size) throw std::runtime_error("cannot read " + path);
  return *size;
}

TTapeLevel& TapeLevelOf(TPlugin& plugin) { return dynamic_cast<TTapeLevel&>(*plugin.CurrentLevel); }

// The catalogue files of a library folder.
std::vector<std::string> LibraryFiles(const std::string& folder) {
  std::vector<std::string> files;
  for (const sys::FindRecord& found : sys::FindFiles(folder + "\\*.TDR", 0x2F))
    files.push_back(folder + "\\" + found.name);
  if (files.empty()) throw std::runtime_error("no catalogues in " + folder);
  return files;
}

// A panel opened from a menu on the library of a folder: the tape list.
std::unique_ptr<TPlugin> LibraryPanel(const std::string& folder) {
  Settings.TapesDirectory = folder;
  return std::make_unique<TPlugin>(nullptr);
}

// A tape entered by its name from the list of tapes, as the disks menu's
// road shows it: every directory change then goes through the list.
std::unique_ptr<TPlugin> TapeFromList(const std::string& folder, const char* tape) {
  std::unique_ptr<TPlugin> panel = LibraryPanel(folder);
  if (!panel->SetDirectory(tape, 0)) throw std::runtime_error(std::string("cannot enter ") + tape + " in " + folder);
  return panel;
}

// Reading every catalogue of a library and building the items of all its
// folders in one pass over each: the library walk's reference.
std::size_t LibraryReference(const std::vector<std::string>& files, TTapeLevel& builder) {
  std::size_t built = 0;
  for (const std::string& file : files) {
    const std::optional<std::string> bytes = sys::ReadSharedFile(file);
    if (!bytes) throw std::runtime_error("cannot read " + file);
    built += ReferencePass(*bytes, builder);
  }
  return built;
}

// Memory added by loading the large tape and walking it once, per byte of
// the file.
double MemoryRatio(const std::string& file) {
  const std::size_t before = ResidentBytes();
  TPlugin plugin(file.c_str());
  HostWalk(plugin);
  const std::size_t after = ResidentBytes();
  return static_cast<double>(after - before) / static_cast<double>(FileSize(file));
}

// The peak growth of resident anonymous memory while the host searches a
// library from its tape list, against the size of its largest catalogue:
// it is taken after every listing, while its items and its tape's
// catalogue are held. Measured in a child process, whose heap has handed
// out nothing of the parent's benchmarks, after a warm-up (one tape of the
// library entered and walked from another tape list, all given back): the
// code and the stack of a search are in place then, as in a host that has
// shown a tape before.
double LibraryMemoryRatio(const std::string& folder) {
  return MeasuredInChild("library's memory", [&] {
    std::uint64_t largest = 0;
    for (const std::string& file : LibraryFiles(folder)) largest = std::max(largest, FileSize(file));
    {
      const std::unique_ptr<TPlugin> warmUp = LibraryPanel(folder);
      PluginPanelItem* tapes = nullptr;
      int count = 0;
      warmUp->CurrentLevel->GetFindData(&tapes, &count, OPM_FIND);
      if (count == 0 || !warmUp->SetDirectory(tapes[0].FindData.cFileName, OPM_FIND)) {
        throw std::runtime_error("cannot enter the first tape of " + folder);
      }
      warmUp->CurrentLevel->FreeFindData(tapes, count);
      HostWalk(*warmUp);
      warmUp->SetDirectory("..", OPM_FIND);
    }
    const std::unique_ptr<TPlugin> panel = LibraryPanel(folder);
    const std::size_t before = AnonymousResidentBytes();
    std::size_t peak = before;
    HostWalk(*panel, [&peak] { peak = std::max(peak, AnonymousResidentBytes()); });
    return static_cast<double>(peak - before) / static_cast<double>(largest);
  });
}

// Keeps each benchmark's CPU time per iteration, the least of its
// repetitions: other work on a shared machine stretches real time and
// disturbs some repetitions more than others.
class TimesReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that logs read plainly.
  TimesReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  std::map<std::string, double> times;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || !run.error_message.empty()) continue;
      const double time = run.GetAdjustedCPUTime();
      const auto [at, added] = times.try_emplace(run.run_name.function_name, time);
      if (!added && time < at->second) at->second = time;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void RegisterLoad(const Data& data, TPlugin& menuPlugin) {
  benchmark::RegisterBenchmark("load/read-file", [file = data.large](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(sys::ReadSharedFile(file));
  });
  benchmark::RegisterBenchmark("load/tape-level", [file = data.large, &menuPlugin](benchmark::State& state) {
    for (auto _ : state) {
      TTapeLevel level(menuPlugin, file);
      benchmark::DoNotOptimize(level.LoadedCatalogue().Figures().UsedKB);
    }
  });
}

// The host's walk and the reference pass over one tape, and the level's own
// walk.
void RegisterWalk(const std::string& name, TPlugin& plugin) {
  benchmark::RegisterBenchmark((name + "/reference").c_str(), [&plugin](benchmark::State& state) {
    TTapeLevel& level = TapeLevelOf(plugin);
    const std::string& bytes = level.LoadedCatalogue().Bytes();
    for (auto _ : state) benchmark::DoNotOptimize(ReferencePass(bytes, level));
  });
  // Not a figure: the level's share of the walk, for finding where time goes.
  benchmark::RegisterBenchmark((name + "/level-walk").c_str(), [&plugin](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LevelWalk(TapeLevelOf(plugin)));
  });
  benchmark::RegisterBenchmark((name + "/host-walk").c_str(), [&plugin](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(HostWalk(plugin));
  });
}

// The host's file search (Alt+F7) in the large and the half tape entered
// from the list of tapes, and the reference pass over the large tape.
void RegisterFindWalks(TPlugin& large, TPlugin& half) {
  benchmark::RegisterBenchmark("find-walk/reference", [&large](benchmark::State& state) {
    TTapeLevel& level = TapeLevelOf(large);
    const std::string& bytes = level.LoadedCatalogue().Bytes();
    for (auto _ : state) benchmark::DoNotOptimize(ReferencePass(bytes, level));
  });
  for (auto [name, panel] : {std::pair{"find-walk/host-walk", &large}, std::pair{"find-walk-half/host-walk", &half}}) {
    benchmark::RegisterBenchmark(name, [panel](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(HostWalk(*panel));
    });
  }
}

// The host's search of a whole library from its tape list (every tape,
// every folder), and the reference.
void RegisterLibrary(const std::string& name, const std::string& folder, TPlugin& panel, TTapeLevel& builder) {
  benchmark::RegisterBenchmark((name + "/reference").c_str(),
                               [files = LibraryFiles(folder), &builder](benchmark::State& state) {
                                 for (auto _ : state) benchmark::DoNotOptimize(LibraryReference(files, builder));
                               });
  benchmark::RegisterBenchmark((name + "/host-walk").c_str(), [folder, &panel](benchmark::State& state) {
    Settings.TapesDirectory = folder;  // where the tapes are read when entered
    for (auto _ : state) benchmark::DoNotOptimize(HostWalk(panel));
  });
}

// "концерт" in CP866: in the notes of a tenth of the library's files, in
// capitals; and a text found nowhere.
const std::string kTenthText = "\xAA\xAE\xAD\xE6\xA5\xE0\xE2";
const std::string kNowhereText = "zqxwvj";

// The search through a library for names and descriptions, case ignored,
// against reading its files with one comparing pass; the same search for a
// text found nowhere.
void RegisterSearch(const std::string& folder) {
  const std::vector<std::string> files = LibraryFiles(folder);
  const std::vector<std::string> tapes = TapeNamesIn(files);
  benchmark::RegisterBenchmark("library-search/reference", [files](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SearchReference(files, kTenthText));
  });
  benchmark::RegisterBenchmark("library-search/search", [folder, tapes](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SearchText(folder, tapes, kTenthText).hits.size());
  });
  benchmark::RegisterBenchmark("search-hits/nowhere", [folder, tapes](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SearchText(folder, tapes, kNowhereText).hits.size());
  });
}

void RegisterRoot(const Data& data, TPlugin& menuPlugin) {
  benchmark::RegisterBenchmark("root/wildcard-search", [pattern = data.roots + "\\*.TDR"](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(sys::FindFiles(pattern, 0x2F));
  });
  benchmark::RegisterBenchmark("root/root-level", [&menuPlugin, folder = data.roots](benchmark::State& state) {
    Settings.TapesDirectory = folder;
    for (auto _ : state) {
      std::unique_ptr<TTopLevel> root = LevelMakers().RootLevel(menuPlugin);
      PluginPanelItem* items = nullptr;
      int count = 0;
      root->GetFindData(&items, &count, 0);
      root->FreeFindData(items, count);
    }
  });
}

// The whole walk of the large tape through the far2l module's exports and
// through the native library's, both loaded in this process.
void RegisterExportWalks(ExportWalker& native, ExportWalker& far2l) {
  benchmark::RegisterBenchmark("far2l-walk/native-exports", [&native](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(native.Walk());
  });
  benchmark::RegisterBenchmark("far2l-walk/far2l-exports", [&far2l](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(far2l.Walk());
  });
}

// The walk's result must be the reference's before either is timed.
void CheckSameItems(const std::string& name, std::size_t walked, std::size_t reference) {
  if (walked != reference) {
    throw std::runtime_error(name + ": the walk lists " + std::to_string(walked) +
                             " items, the reference pass builds " + std::to_string(reference));
  }
}

void CheckSameItems(const char* name, TPlugin& plugin) {
  TTapeLevel& level = TapeLevelOf(plugin);
  CheckSameItems(name, HostWalk(plugin), ReferencePass(level.LoadedCatalogue().Bytes(), level));
}

// From the tape list the walk lists the tapes as well.
void CheckSameLibraryItems(const std::string& folder, TPlugin& panel, TTapeLevel& builder) {
  Settings.TapesDirectory = folder;
  const std::vector<std::string> files = LibraryFiles(folder);
  CheckSameItems(folder, HostWalk(panel), files.size() + LibraryReference(files, builder));
}

// The search must find what the reference finds, about a tenth of the
// library's entries, before either is timed.
void CheckSameHits(const std::string& folder) {
  const std::vector<std::string> files = LibraryFiles(folder);
  const std::size_t found = SearchText(folder, TapeNamesIn(files), kTenthText).hits.size();
  const std::size_t reference = SearchReference(files, kTenthText);
  CheckSameItems(folder + " search", found, reference);
  if (found < 50000 || SearchReference(files, kNowhereText) != 0) {
    throw std::runtime_error(folder + ": the search texts do not find a tenth and nothing");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: murvek_bench DATA_FOLDER [benchmark options]\n");
    return 2;
  }
  const std::string folder = PluginPath(argv[1]);
  const Data data{folder + "\\large.tdr", folder + "\\half.tdr",   folder + "\\wide.tdr",  folder + "\\roots",
                  folder + "\\tapes",     folder + "\\library200", folder + "\\library400"};
  try {
    FakeHost host;
    // First, while nothing has been allocated and freed that the heap could
    // hand out again.
    const double libraryMemory = LibraryMemoryRatio(data.library);
    const double memory = MemoryRatio(data.large);
    const double searchMemory = SearchMemoryRatio(data.library, kTenthText);
    for (const std::string& file : {data.large, data.half, data.wide}) {
      if (!sys::ReadSharedFile(file)) throw std::runtime_error("cannot read " + file);  // warm-up
    }
    sys::FindFiles(data.roots + "\\*.TDR", 0x2F);

    Settings.TapesDirectory = data.roots;
    TPlugin menuPlugin(nullptr);
    TPlugin large(data.large.c_str()), half(data.half.c_str()), wide(data.wide.c_str());
    CheckSameItems("large", large);
    CheckSameItems("half", half);
    CheckSameItems("wide", wide);
    const std::unique_ptr<TPlugin> findLarge = TapeFromList(data.tapes, "LARGE");
    const std::unique_ptr<TPlugin> findHalf = TapeFromList(data.tapes, "HALF");
    CheckSameItems("large from the list", *findLarge);
    CheckSameItems("half from the list", *findHalf);
    // Every tape level builds a tape's items alike: the large tape's builds
    // the references' items. The checks read every library file once.
    TTapeLevel& builder = TapeLevelOf(large);
    const std::unique_ptr<TPlugin> library = LibraryPanel(data.library);
    const std::unique_ptr<TPlugin> library400 = LibraryPanel(data.library400);
    CheckSameLibraryItems(data.library, *library, builder);
    CheckSameLibraryItems(data.library400, *library400, builder);
    CheckSameHits(data.library);
    const double searchEsc = SearchEscMilliseconds(data.library400, kTenthText, 5);

    // The far2l module keeps its settings in a far2l profile: one of its own.
    ::setenv("FARSETTINGS", (std::string(argv[1]) + "/far2l-profile").c_str(), 1);
    const std::string largeFile = std::string(argv[1]) + "/large.tdr";
    std::unique_ptr<ExportWalker> nativeWalker = NativeExportWalker(MURVEK_NATIVE_MODULE, largeFile);
    std::unique_ptr<ExportWalker> far2lWalker = Far2lExportWalker(MURVEK_FAR2L_MODULE, largeFile);
    if (nativeWalker->Walk() != far2lWalker->Walk()) throw std::runtime_error("the two modules list different walks");

    RegisterLoad(data, menuPlugin);
    RegisterWalk("walk", large);
    RegisterWalk("walk-half", half);
    RegisterWalk("walk-wide", wide);
    RegisterFindWalks(*findLarge, *findHalf);
    RegisterRoot(data, menuPlugin);
    RegisterExportWalks(*nativeWalker, *far2lWalker);
    RegisterLibrary("library", data.library, *library, builder);
    RegisterLibrary("library400", data.library400, *library400, builder);
    RegisterSearch(data.library);
    RegisterQueue(host, data.library400, folder);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto& t = reporter.times;
    // A figure whose benchmarks were filtered out is not shown.
    auto ratio = [&](const char* a, const char* b) { return t.count(a) && t.count(b) ? t.at(a) / t.at(b) : -1.0; };
    const struct {
      const char* name;
      double ratio;
      double target;
    } figures[] = {
        {"load", ratio("load/tape-level", "load/read-file"), 1.2},
        {"walk", ratio("walk/host-walk", "walk/reference"), 2},
        {"walk-growth", ratio("walk/host-walk", "walk-half/host-walk"), 2.2},
        {"walk-wide", ratio("walk-wide/host-walk", "walk-wide/reference"), 2},
        {"find-walk", ratio("find-walk/host-walk", "find-walk/reference"), 2},
        {"find-walk-growth", ratio("find-walk/host-walk", "find-walk-half/host-walk"), 2.2},
        {"root", ratio("root/root-level", "root/wildcard-search"), 1.5},
        {"memory", memory, 1.1},
        {"far2l-walk", ratio("far2l-walk/far2l-exports", "far2l-walk/native-exports"), 1.3},
        {"library-walk", ratio("library/host-walk", "library/reference"), 1.5},
        {"library-growth", ratio("library400/host-walk", "library/host-walk"), 2.2},
        {"library-memory", libraryMemory, 3},
        {"library-search", ratio("library-search/search", "library-search/reference"), 2},
        {"search-hits", ratio("library-search/search", "search-hits/nowhere"), 1.3},
        {"queue-journal", ratio("queue-journal/with", "queue-journal/without"), 1.3},
        {"queue-hits", ratio("queue-hits/spread", "queue-hits/one-tape"), 2},
        {"search-memory", searchMemory, 3},
    };
    std::cout << std::fixed;
    int status = 0;
    for (const auto& figure : figures) {
      if (figure.ratio < 0) continue;
      if (figure.ratio > figure.target) status = 3;
      std::cout << figure.name << " ratio=" << std::setprecision(2) << figure.ratio
                << " target=" << std::setprecision(1) << figure.target << "\n";
    }
    // A bound, not a ratio: milliseconds from Esc to the search's return.
    constexpr double kEscTarget = 100;
    if (searchEsc > kEscTarget) status = 3;
    std::cout << "search-esc value=" << std::setprecision(1) << searchEsc << " target=" << std::setprecision(0)
              << kEscTarget << "\n";
    return status;  // 3: a figure misses its target
  } catch (const std::exception& error) {
    std::fprintf(stderr, "murvek_bench: %s\n", error.what());
    return 1;
  }
}
