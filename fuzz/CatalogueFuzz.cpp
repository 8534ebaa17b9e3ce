// Fuzz target: arbitrary bytes as a catalogue, handed straight to Catalogue
// (no file, no host). The host's catalogue test runs on them; the figures
// and their panel lines are computed; every directory reachable from the
// root is looked up, with the shapes that end a walk early or miss, and its
// subdirectories, files and descriptions are compared with the plain record
// walk (tests/support). Find in tapes searches the same bytes.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "library/catalogue/Catalogue.hpp"
#include "library/catalogue/CatalogueFigures.hpp"
#include "library/catalogue/CatalogueWalk.hpp"
#include "library/search/CatalogueSearch.hpp"
#include "platform/System.hpp"
#include "tests/support/ReferenceWalk.hpp"

namespace {

// A fault: the input is reported as a crash.
[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "catalogue_fuzz: %s\n", what.c_str());
  std::abort();
}

// What one input may cost. A directory's file count may say 65535 (mostly
// zero records past the end of the bytes): a directory with more files
// than kListingCap is looked up but not listed, and listings stop after
// kFileBudget files in all.
constexpr std::size_t kPathLimit = 200;
constexpr std::size_t kListingCap = 2000;
constexpr std::size_t kFileBudget = 10000;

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

// Up to the first zero byte, as the host reads a C string.
std::string CText(const std::string& text) { return text.substr(0, text.find('\0')); }

// An entry as the walk describes it.
refwalk::ReferenceItem ItemOf(const Catalogue& catalogue, const CatalogueEntry& entry) {
  refwalk::ReferenceItem item;
  item.fileName = CText(entry.DisplayName());
  item.attributes = entry.attributes;
  FILETIME time{};
  if (sys::DosDateTimeToFileTime(entry.dosDate, entry.dosTime, time)) item.lastWriteTime = FileTimeValue(time);
  item.size = entry.size;
  item.flags = 1;
  if (entry.descrOffset != 0) item.description = CText(catalogue.Description(entry));
  return item;
}

std::vector<refwalk::ReferenceItem> Listing(const Catalogue& catalogue, const CatalogueDirectory& at) {
  std::vector<refwalk::ReferenceItem> items;
  for (std::uint16_t d : catalogue.Subdirectories(at.index))
    items.push_back(ItemOf(catalogue, catalogue.DirectoryEntry(d)));
  // The listing's own walk, the logs shown as the reference shows them.
  ForEachFile(catalogue, at, false, [&](const CatalogueEntry& entry) {
    items.push_back(ItemOf(catalogue, entry));
    return true;
  });
  return items;
}

void Explore(const Catalogue& catalogue) {
  const std::string& bytes = catalogue.Bytes();
  std::size_t files = 0;
  for (const std::string& path : PathsToTry(bytes)) {
    const std::optional<refwalk::Position> expected = refwalk::SetDirectory(bytes, path);
    const std::optional<CatalogueDirectory> found = path.empty() ? catalogue.Root() : catalogue.Find(path);
    const std::string where = "path \"" + path + "\": ";
    if (found.has_value() != expected.has_value()) {
      Fault(where + (found ? "found, the walk finds nothing" : "not found, the walk finds it"));
    }
    if (!found) continue;
    const refwalk::Position at{path, found->index, static_cast<std::int32_t>(found->firstFile), found->fileCount};
    if (!(at == *expected)) Fault(where + "another place than the walk's");

    if (found->fileCount > kListingCap || files + found->fileCount > kFileBudget) continue;
    files += found->fileCount;
    const std::vector<refwalk::ReferenceItem> listed = Listing(catalogue, *found);
    const std::vector<refwalk::ReferenceItem> walked = refwalk::Listing(bytes, at, {.showLogs = true});
    if (listed.size() != walked.size()) {
      Fault(where + std::to_string(listed.size()) + " entries, the walk's " + std::to_string(walked.size()));
    }
    for (std::size_t i = 0; i < listed.size(); ++i) {
      if (!(listed[i] == walked[i])) {
        Fault(where + "entry " + std::to_string(i) + " " + refwalk::Describe(listed[i]) + ", the walk's " +
              refwalk::Describe(walked[i]));
      }
    }
  }
}

SearchMatcher MatcherOf(const char* text) {
  SearchQuery query;
  query.text = text;
  query.places = kSearchNames | kSearchFolders | kSearchDescriptions;
  return SearchMatcher(query);
}

// Find in tapes over the same bytes (the sanitizers watch what it reads):
// it finds no more than the file table and the directory table hold.
void Search(const Catalogue& catalogue) {
  static const SearchMatcher everything = MatcherOf("*"), words = MatcherOf("a?c D* x");
  const std::uint64_t records = catalogue.Bytes().size() / 32 + std::uint64_t{catalogue.DirCount()} + 1;
  for (const SearchMatcher* matcher : {&everything, &words}) {
    SearchHits hits;
    hits.tapes = {"T"};
    SearchCatalogue(catalogue, *matcher, 0, hits, {});
    if (hits.hits.size() > records) Fault(std::to_string(hits.hits.size()) + " hits in a catalogue of fewer entries");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const char* name : {"TAPE.TDR", "tape.tdr", "TAPE.TD"}) {
    Catalogue::Recognised(name, data, static_cast<int>(std::min<std::size_t>(size, INT_MAX)));
  }
  const Catalogue catalogue(std::string(reinterpret_cast<const char*>(data), size));
  for (const bool isCD : {false, true}) TapeInfoFigures(catalogue.Figures(), isCD);
  Explore(catalogue);
  Search(catalogue);
  return 0;
}
