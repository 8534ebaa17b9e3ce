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
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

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
// the file. Measured before anything else has grown the heap.
double MemoryRatio(const std::string& file) {
  const std::size_t before = ResidentBytes();
  TPlugin plugin(file.c_str());
  HostWalk(plugin);
  const std::size_t after = ResidentBytes();
  return static_cast<double>(after - before) / static_cast<double>(FileSize(file));
}

// Keeps each benchmark's real time per iteration, the least of its
// repetitions (the one least disturbed by other work on the machine).
class TimesReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || !run.error_message.empty()) continue;
      const double time = run.GetAdjustedRealTime();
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

// The host's walk and the reference pass over one tape.
void RegisterWalk(const std::string& name, TPlugin& plugin) {
  benchmark::RegisterBenchmark((name + "/reference").c_str(), [&plugin](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ReferencePass(TapeLevelOf(plugin)));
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
    for (const std::string& file : {data.large, data.half, data.wide}) {
      if (!sys::ReadSharedFile(file)) throw std::runtime_error("cannot read " + file);  // warm-up
    }
    sys::FindFiles(data.roots + "\\*.TDR", 0x2F);
    const double memory = MemoryRatio(data.large);

    Settings.TapesDirectory = data.roots;
    TPlugin menuPlugin(nullptr);
    TPlugin large(data.large.c_str()), half(data.half.c_str()), wide(data.wide.c_str());
    CheckSameItems("large", large);
    CheckSameItems("half", half);
    CheckSameItems("wide", wide);

    RegisterLoad(data, menuPlugin);
    RegisterWalk("walk", large);
    RegisterWalk("walk-half", half);
    RegisterWalk("walk-wide", wide);
    RegisterRoot(data, menuPlugin);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto& t = reporter.times;
    auto ratio = [&](const char* a, const char* b) {
      if (!t.count(a) || !t.count(b)) throw std::runtime_error(std::string("no time for ") + a + " or " + b);
      return t.at(a) / t.at(b);
    };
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
    };
    std::cout << std::fixed;
    int status = 0;
    for (const auto& figure : figures) {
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
