/*
 * Registers the queue benchmarks. One pair times queuing many gets onto a single tape in one call,
 * with and without a journal folder. The other pair times F5 on a found-items panel whose hits are
 * spread across 400 tapes, against the same number of hits on one tape. Hits are gathered
 * beforehand from the tapes' catalogues, and HitsCopy drives the copy through a fake host whose
 * answers are preset. Each round's queues are emptied outside the timed part, so every round
 * starts from empty.
 */
#include "bench/QueueFigures.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "config/ConfigU.hpp"
#include "host/HostText.hpp"
#include "lang/Msg.hpp"
#include "levels/LevelU.hpp"
#include "levels/panels/FoundLevel.hpp"
#include "levels/panels/TapeWork.hpp"
#include "library/Library.hpp"
#include "library/Tape.hpp"
#include "library/catalogue/CatalogueWalk.hpp"
#include "platform/System.hpp"
#include "plugin/PluginU.hpp"
#include "tests/unit/FakeHost.hpp"

namespace {

// 10,000 gets go in one call; 400 tapes with 10 hits each give 4,000 hits, the same number the
// one-tape arm takes from a single tape.
constexpr int kJournalGets = 10000;
constexpr std::size_t kHitTapes = 400;
constexpr std::size_t kHitsPerTape = 10;

// Adds the first files of a catalogue (not its folders) to the hits, at
// most `wanted`, each under its folder.
void AddFiles(SearchHits& hits, std::uint32_t tape, const Catalogue& catalogue, std::size_t wanted) {
  // Walk callbacks: Folder registers each folder's path with the hits and keeps its index for the
  // entries that follow. Entry skips entries with attribute bit 0x10 set and adds the rest,
  // answering false once taken reaches wanted; with wanted 10, the tenth file makes ++taken equal
  // 10 and the answer false.
  struct Collect {
    SearchHits& hits;
    std::uint32_t tape;
    std::size_t wanted;
    std::uint32_t folder = 0;
    std::size_t taken = 0;
    void Folder(const std::string& path) { folder = hits.AddFolder(path); }
    bool Entry(const CatalogueEntry& entry) {
      if ((entry.attributes & 0x10) != 0) return true;
      hits.Add(tape, folder, entry, "");
      return ++taken < wanted;
    }
  } collect{hits, tape, wanted};
  WalkCatalogue(catalogue, collect);
  // A catalogue with fewer files than asked throws, so an arm never runs on fewer hits than its
  // name states.
  if (collect.taken < wanted) throw std::runtime_error("too few files for the queue figures");
}

// The hits of the first files of the tapes.
SearchHits HitsOf(const Library& library, const std::vector<std::string>& tapes, std::size_t perTape) {
  SearchHits hits;
  for (const std::string& name : tapes) {
    const std::unique_ptr<Catalogue> catalogue = Catalogue::Read(library.CataloguePath(name));
    hits.tapes.push_back(name);
    // The tape's index is its position in hits.tapes, just pushed.
    AddFiles(hits, static_cast<std::uint32_t>(hits.tapes.size() - 1), *catalogue, perTape);
  }
  return hits;
}

// F5 on every hit of a hits panel over the library's list of tapes, each
// round from empty queues; the count of gets queued is checked.
class HitsCopy {
 public:
  HitsCopy(FakeHost& host, const std::string& library, SearchHits hits, std::string destination)
      : host_(host), library_(library), hits_(std::move(hits)), destination_(std::move(destination)) {
    // The boxes' texts that take values: the fake host's own texts take none.
    host_.texts[msg::DelayedGetHitsTitle] = "Queue a copy from the tapes (items: %s, tapes: %s)";
    host_.texts[msg::PendingGetDescription] = "Queued from tape %s";
    // Settings is shared, and the plug-in built here reads its list of tapes from this folder.
    Settings.TapesDirectory = library_;
    plugin_ = std::make_unique<TPlugin>(nullptr);
    // The hits panel is built over the plug-in's root level, and one panel item per hit, in hit
    // order, is taken once and reused by every round.
    tapes_ = dynamic_cast<TTopLevel*>(plugin_->RootLevel.get());
    found_ = std::make_unique<TFoundLevel>(*plugin_, *tapes_, "bench", hits_);
    for (std::size_t i = 0; i < hits_.hits.size(); ++i) items_.push_back(found_->ItemOf(i));
  }

  void Copy() {
    // Other benchmarks set Settings.TapesDirectory to their own folders, so each round points it
    // back at this library.
    Settings.TapesDirectory = library_;
    // A dialog answer is queued for this one round, and the host's recorded messages and dialogs
    // are emptied afterwards so they don't pile up across rounds.
    host_.dialogAnswers.push_back([](FarDialogItem*, int) { return 4; });
    host_.messageAnswers = {1};  // "Restore over all": names repeat across folders
    found_->GetFiles(items_.data(), static_cast<int>(items_.size()), 0, destination_, 0);
    host_.messageAnswers.clear();
    host_.messages.clear();
    host_.dialogs.clear();
  }
  // Whether the round queued every hit; empties the queues.
  bool Clear() {
    // Sums the queued gets of every tape with work and clears each queue; a round that queued
    // 4,000 gets for 4,000 hits answers true.
    std::size_t queued = 0;
    for (const std::string& name : tapes_->TapesWithWork()) {
      Tape* tape = tapes_->TapeOf(name);
      queued += static_cast<std::size_t>(tape->Work().Count());
      tape->Clear();
    }
    return queued == hits_.hits.size();
  }

 private:
  FakeHost& host_;
  std::string library_;
  SearchHits hits_;
  std::string destination_;
  std::unique_ptr<TPlugin> plugin_;
  TTopLevel* tapes_ = nullptr;
  std::unique_ptr<TFoundLevel> found_;
  std::vector<PluginPanelItem> items_;
};

// Panel items of catalogue files named F0000000.DAT and on.
std::vector<PluginPanelItem> NamedFiles(int count) {
  std::vector<PluginPanelItem> items(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    char name[16];
    // i = 42 gives "F0000042.DAT", twelve characters that fit the 16-byte buffer; each file's size
    // is its own index.
    std::snprintf(name, sizeof name, "F%07d.DAT", i);
    CopyToField(items[static_cast<std::size_t>(i)].FindData.cFileName, name);
    items[static_cast<std::size_t>(i)].FindData.nFileSizeLow = static_cast<DWORD>(i);
    items[static_cast<std::size_t>(i)].Flags = CatalogueEntryFlag;
  }
  return items;
}

// An empty local folder under work that the gets go to, whole from the
// root (as the host names folders), ending in "\".
std::string Destination(const std::string& work) {
  // The path is whole when it starts with a backslash or has a colon second: "C:\w" is kept, while
  // "w" becomes the current directory, a backslash and "w"; both then get "\queue-out".
  const bool whole = !work.empty() && (work.front() == '\\' || (work.size() > 1 && work[1] == ':'));
  const std::string folder = (whole ? work : sys::GetCurrentDirectory() + "\\" + work) + "\\queue-out";
  sys::CreateDirectory(folder);
  // A destination that already holds files throws, so earlier files never mix with the gets'
  // targets.
  if (!sys::FindFiles(folder + "\\*", 0x37).empty()) throw std::runtime_error(folder + " is not empty");
  return folder + "\\";
}

void RegisterJournal(const std::string& catalogue, const std::string& work) {
  for (const bool journal : {true, false}) {
    const std::string name = journal ? "queue-journal/with" : "queue-journal/without";
    // The lambda captures by value, so journal, catalogue and work stay valid after this loop
    // ends.
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
      // The tool runs here: local folders need no drive letter rule.
      Settings.SituatedLocally = true;
      UseJournalFolder(journal ? work + "\\journals" : std::string());
      const std::string destination = Destination(work);
      Tape tape(catalogue);
      const std::vector<PluginPanelItem> items = NamedFiles(kJournalGets);
      GetsSession session;
      // The session answers every question without the disk: restore over anything already there,
      // nothing exists and nothing is queued, so only the queuing itself is timed.
      session.ask = [](const std::string&) { return AlreadyThereAnswer::Restore; };
      session.exists = [](const std::string&) { return false; };
      session.queuedNamesIn = [](const std::string&) { return std::unordered_set<std::string>(); };
      const WorkRules rules = CurrentWorkRules();
      for (auto _ : state) {
        const GetsOutcome outcome = tape.QueueGets(items, "", destination, session, rules);
        if (outcome.added != kJournalGets || outcome.refusal || !outcome.journal.Written()) {
          state.SkipWithError("the gets were not all queued as the figure needs");
          break;
        }
        // Clearing the tape and the session's record of queued names is left out of the time, so
        // every timed call starts on an empty queue.
        state.PauseTiming();
        tape.Clear();
        session.queuedThere.reset();
        state.ResumeTiming();
      }
      // The journal folder is switched off afterwards, so later benchmarks write no journals.
      tape.Clear();
      UseJournalFolder(std::string());
    });
  }
}

}  // namespace

void RegisterQueue(FakeHost& host, const std::string& library400, const std::string& work) {
  const Library library(library400);
  std::vector<std::string> tapes;
  for (const ListedTape& tape : library.ReadTapes().tapes) tapes.push_back(tape.name);
  // The library's first 400 tapes are used; a library with fewer throws.
  if (tapes.size() < kHitTapes) throw std::runtime_error("the library holds too few tapes for the queue figures");
  tapes.resize(kHitTapes);
  // The journal pair queues onto the first of those tapes.
  RegisterJournal(library.CataloguePath(tapes.front()), work);
  const std::vector<std::string> oneTape{tapes.front()};
  struct Arm {
    const char* name;
    SearchHits hits;
  };
  // The arms live in a shared vector captured by every lambda, because each lambda keeps a
  // reference to its arm's hits and runs after this function has returned.
  auto arms = std::make_shared<std::vector<Arm>>();
  arms->push_back({"queue-hits/spread", HitsOf(library, tapes, kHitsPerTape)});
  arms->push_back({"queue-hits/one-tape", HitsOf(library, oneTape, kHitTapes * kHitsPerTape)});
  for (Arm& arm : *arms) {
    benchmark::RegisterBenchmark(arm.name, [&host, library400, work, arms, &hits = arm.hits](benchmark::State& state) {
      Settings.SituatedLocally = true;
      UseJournalFolder(std::string());
      // HitsCopy takes its own copy of the hits. The first Copy runs before the timed loop, and
      // its Clear decides whether the rounds may run at all.
      HitsCopy copy(host, library400, hits, Destination(work));
      copy.Copy();  // the tapes' catalogues are read once, before the rounds
      bool whole = copy.Clear();
      for (auto _ : state) {
        if (!whole) {
          state.SkipWithError("the hits were not all queued");
          break;
        }
        copy.Copy();
        state.PauseTiming();
        whole = copy.Clear();
        state.ResumeTiming();
      }
    });
  }
}
