// The tape catalogue benchmarks. Each figure is a ratio of two times (or of
// memory to file size) measured in this one run on the same files, after a
// warm-up read; the last lines of the output give one figure each:
//   NAME ratio=R target=T
// Usage: murvek_bench DATA_FOLDER [Google Benchmark options]; the exit
// status is 3 when a figure misses its target.
// DATA_FOLDER holds large.tdr, half.tdr, wide.tdr and the folder roots\ of
// small catalogues, as ./dev bench makes them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/ExportWalks.hpp"
#include "bench/Walks.hpp"
#include "config/ConfigU.hpp"
#include "levels/TapeLevelU.hpp"
#include "platform/System.hpp"
#include "plugin/PluginU.hpp"
#include "tests/unit/FakeHost.hpp"

namespace {

struct Data {
  std::string large, half, wide, roots;  // plug-in paths ('\' separated)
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

// Memory added by loading the large tape and walking it once, per byte of
// the file.
double MemoryRatio(const std::string& file) {
  const std::size_t before = ResidentBytes();
  TPlugin plugin(file.c_str());
  HostWalk(plugin);
  const std::size_t after = ResidentBytes();
  return static_cast<double>(after - before) / static_cast<double>(FileSize(file));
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
      benchmark::DoNotOptimize(level.UsedKB);
    }
  });
}

// The host's walk and the reference pass over one tape, and the level's own
// walk.
void RegisterWalk(const std::string& name, TPlugin& plugin) {
  benchmark::RegisterBenchmark((name + "/reference").c_str(), [&plugin](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ReferencePass(TapeLevelOf(plugin)));
  });
  // Not a figure: the level's share of the walk, for finding where time goes.
  benchmark::RegisterBenchmark((name + "/level-walk").c_str(), [&plugin](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LevelWalk(TapeLevelOf(plugin)));
  });
  benchmark::RegisterBenchmark((name + "/host-walk").c_str(), [&plugin](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(HostWalk(plugin));
  });
}

void RegisterRoot(const Data& data, TPlugin& menuPlugin) {
  benchmark::RegisterBenchmark("root/wildcard-search", [pattern = data.roots + "\\*.TDR"](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(sys::FindFiles(pattern, 0x2F));
  });
  benchmark::RegisterBenchmark("root/root-level", [&menuPlugin](benchmark::State& state) {
    for (auto _ : state) {
      std::unique_ptr<TTopLevel> root = LevelMakers.RootLevel(menuPlugin);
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
void CheckSameItems(const char* name, TPlugin& plugin) {
  const std::size_t walked = HostWalk(plugin);
  const std::size_t reference = ReferencePass(TapeLevelOf(plugin));
  if (walked != reference) {
    throw std::runtime_error(std::string(name) + ": the walk lists " + std::to_string(walked) +
                             " items, the reference pass builds " + std::to_string(reference));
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
  const Data data{folder + "\\large.tdr", folder + "\\half.tdr", folder + "\\wide.tdr", folder + "\\roots"};
  try {
    FakeHost host;
    // First, while nothing has been allocated and freed that the heap could
    // hand out again.
    const double memory = MemoryRatio(data.large);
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
    RegisterRoot(data, menuPlugin);
    RegisterExportWalks(*nativeWalker, *far2lWalker);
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
        {"root", ratio("root/root-level", "root/wildcard-search"), 1.5},
        {"memory", memory, 1.1},
        {"far2l-walk", ratio("far2l-walk/far2l-exports", "far2l-walk/native-exports"), 1.3},
    };
    std::cout << std::fixed;
    int status = 0;
    for (const auto& figure : figures) {
      if (figure.ratio < 0) continue;
      if (figure.ratio > figure.target) status = 3;
      std::cout << figure.name << " ratio=" << std::setprecision(2) << figure.ratio
                << " target=" << std::setprecision(1) << figure.target << "\n";
    }
    return status;  // 3: a figure misses its target
  } catch (const std::exception& error) {
    std::fprintf(stderr, "murvek_bench: %s\n", error.what());
    return 1;
  }
}
