/*
 * Supplies the search figures: the library search itself, a reference that scans each catalogue's
 * raw records for the same folded text, the search's peak memory measured in a child process, and
 * the delay between a simulated Esc and the search's return. The reference reads each file whole
 * and walks its file table and directory table entry by entry. It folds names and descriptions
 * through the same OEM fold table the search uses.
 */
#include "bench/SearchFigures.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <thread>

#include "bench/ProcessMemory.hpp"
#include "library/catalogue/CatalogueIndex.hpp"
#include "library/search/LibrarySearch.hpp"
#include "library/search/SearchQuery.hpp"
#include "platform/System.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Every search here looks in names and descriptions with case ignored, which is the query the
// reference imitates.
SearchQuery QueryFor(const std::string& text) {
  SearchQuery query;
  query.text = text;
  query.places = kSearchNames | kSearchDescriptions;
  query.ignoreCase = true;
  return query;
}

std::vector<std::string> CataloguesIn(const std::string& folder) {
  std::vector<std::string> files;
  // Gives names only, sorted so every run lists the tapes in the same order; callers put the
  // folder in front.
  for (const sys::FindRecord& found : sys::FindFiles(folder + "\\*.TDR", 0x2F)) files.push_back(found.name);
  std::sort(files.begin(), files.end());
  return files;
}

// Whether the folded text holds the folded word.
bool Holds(const std::array<unsigned char, 256>& fold, const char* text, std::size_t length, std::string& folded,
           const std::string& word) {
  // folded is a buffer kept by the caller and resized for each text, so one string serves every
  // entry.
  folded.resize(length);
  for (std::size_t i = 0; i < length; ++i) folded[i] = static_cast<char>(fold[static_cast<unsigned char>(text[i])]);
  return folded.find(word) != std::string::npos;
}

// Compares one entry of 32 bytes: its name, then its description.
bool EntryHolds(const std::string& bytes, std::uint64_t at, std::uint32_t descrBase,
                const std::array<unsigned char, 256>& fold, std::string& folded, const std::string& word) {
  const CatalogueView view(bytes);
  char name[12];
  std::size_t length = 0;
  // The name is stored as 8 characters plus a 3-character extension, padded with spaces: "README
  // TXT" becomes "README.TXT", and a blank extension adds no dot.
  for (std::size_t i = 0; i < 8 && bytes[at + i] != ' '; ++i) name[length++] = bytes[at + i];
  if (bytes[at + 8] != ' ') {
    name[length++] = '.';
    for (std::size_t i = 8; i < 11 && bytes[at + i] != ' '; ++i) name[length++] = bytes[at + i];
  }
  if (Holds(fold, name, length, folded, word)) return true;
  const std::uint32_t descr = view.U32(at + catalogue::kEntryDescrOffset);
  // A zero offset means the entry has no description.
  if (descr == 0) return false;
  // Offsets count from 1: with descrBase 1000 and descr 1, the two-byte length sits at 1000 and
  // the text starts at 1002.
  const std::uint64_t text = std::uint64_t{descrBase} + descr - 1;
  const std::uint16_t size = view.U16(text);
  return Holds(fold, bytes.data() + text + 2, size, folded, word);
}

}  // namespace

std::vector<std::string> TapeNamesIn(const std::vector<std::string>& files) {
  std::vector<std::string> names;
  for (const std::string& file : files) {
    const std::size_t slash = file.find_last_of('\\');
    // A path without a backslash is taken whole, and the last dot cuts off the extension:
    // "lib\LARGE.TDR" gives "LARGE", while a name with no dot stays whole.
    const std::string name = file.substr(slash == std::string::npos ? 0 : slash + 1);
    names.push_back(name.substr(0, name.rfind('.')));
  }
  return names;
}

SearchHits SearchText(const std::string& folder, const std::vector<std::string>& tapes, const std::string& text) {
  return SearchLibrary(tapes, QueryFor(text), CatalogueFilesIn(folder), {});
}

std::size_t SearchReference(const std::vector<std::string>& files, const std::string& text) {
  const std::array<unsigned char, 256> fold = OemFoldTable();
  std::string word(text);
  // The searched word is folded once, so each folded entry can be compared with a plain find.
  for (char& c : word) c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
  std::string folded;
  std::size_t found = 0;
  for (const std::string& file : files) {
    const std::optional<std::string> bytes = sys::ReadSharedFile(file);
    if (!bytes) throw std::runtime_error("cannot read " + file);
    const CatalogueView view(*bytes);
    const std::uint32_t dirTable = view.U32(4), dirBytes = view.U32(16), descrBase = view.U32(36);
    // The file table lies between the header and the directory table.
    for (std::uint64_t at = catalogue::kFileTable; at + catalogue::kEntrySize <= dirTable; at += 32) {
      if (EntryHolds(*bytes, at, descrBase, fold, folded, word)) ++found;
    }
    // Directory records are kDirRecordSize apart, and the entry compared in each starts kDirEntry
    // bytes in; only whole records before dirTable plus dirBytes are read.
    for (std::uint64_t at = dirTable; at + catalogue::kDirRecordSize <= std::uint64_t{dirTable} + dirBytes;
         at += catalogue::kDirRecordSize) {
      if (EntryHolds(*bytes, at + catalogue::kDirEntry, descrBase, fold, folded, word)) ++found;
    }
  }
  return found;
}

double SearchMemoryRatio(const std::string& folder, const std::string& text) {
  return MeasuredInChild("search's memory", [&] {
    std::vector<std::string> files;
    std::uint64_t largest = 0;
    for (const std::string& name : CataloguesIn(folder)) {
      files.push_back(folder + "\\" + name);
      largest = std::max<std::uint64_t>(largest, sys::GetFileSize(files.back()).value_or(0));
    }
    const std::vector<std::string> tapes = TapeNamesIn(files);
    // A warm-up on one tape: the code and the stack of a search in place.
    SearchLibrary({tapes.front()}, QueryFor(text), CatalogueFilesIn(folder), {});
    // The baseline is taken after the warm-up, so the growth leaves out the code and stack already
    // in place.
    const std::size_t before = AnonymousResidentBytes();
    std::size_t peak = before;
    const SearchHits hits =
        SearchLibrary(tapes, QueryFor(text), CatalogueFilesIn(folder), [&peak](const SearchProgress&) {
          peak = std::max(peak, AnonymousResidentBytes());
          return true;
        });
    peak = std::max(peak, AnonymousResidentBytes());
    // A growth of 6 MB over a largest catalogue of 2 MB plus 1 MB of hits gives a ratio of 2.
    return static_cast<double>(peak - before) / static_cast<double>(largest + hits.OwnSize());
  });
}

double SearchEscMilliseconds(const std::string& folder, const std::string& text, int rounds) {
  std::vector<std::string> files;
  for (const std::string& name : CataloguesIn(folder)) files.push_back(folder + "\\" + name);
  const std::vector<std::string> tapes = TapeNamesIn(files);
  const Clock::time_point start = Clock::now();
  // A first full search without Esc sets how long a run takes; in each round, Esc comes after half
  // of that, for example 400 ms into an 800 ms search.
  SearchLibrary(tapes, QueryFor(text), CatalogueFilesIn(folder), {});
  const Clock::duration whole = Clock::now() - start;
  double worst = -1;
  for (int round = 0; round < rounds; ++round) {
    std::atomic<bool> escape{false};
    std::atomic<Clock::rep> pressedAt{0};
    std::thread user([&] {
      std::this_thread::sleep_for(whole / 2);
      // The press time is stored as a tick count since the clock's epoch, because an atomic
      // integer can be shared between the threads; it is turned back into a time point below.
      pressedAt = Clock::now().time_since_epoch().count();
      escape = true;
    });
    const SearchHits hits = SearchLibrary(tapes, QueryFor(text), CatalogueFilesIn(folder),
                                          [&escape](const SearchProgress&) { return !escape; });
    const Clock::time_point returned = Clock::now();
    user.join();
    if (hits.complete) continue;  // finished before Esc: no answer to measure
    const Clock::time_point pressed{Clock::duration{pressedAt.load()}};
    const double ms = std::chrono::duration<double, std::milli>(returned - pressed).count();
    worst = std::max(worst, ms);
  }
  // If every round finished first, worst is still -1 and there is no figure to give.
  if (worst < 0) throw std::runtime_error("the search ended before Esc in every round");
  return worst;
}
