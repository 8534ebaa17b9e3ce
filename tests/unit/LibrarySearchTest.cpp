// The search through the tapes as plain values: the query's rules, a
// damaged tape among good ones, stopping, one catalogue held at a time.
#include <algorithm>
#include <set>

#include "library/search/CatalogueSearch.hpp"
#include "library/search/LibrarySearch.hpp"
#include "tests/support/OemCodePage.hpp"
#include "tests/unit/TapeFixture.hpp"

namespace {

// Packs the year as an offset from 1980 from bit 9 up, the month from bit 5 and the day in the low
// five bits, so a later date gives a larger number. For example, 2001-05-01 is (21 << 9) | (5 <<
// 5) | 1 = 10913.
constexpr std::uint16_t DosDate(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

// Takes the entry by value and returns it with only its date replaced, so it wraps a File(...)
// call inline.
tdr::Entry Dated(tdr::Entry entry, std::uint16_t date) {
  entry.dosDate = date;
  return entry;
}

// "фильм" and "ФИЛЬМЫ" in CP866.
const std::string kFilmLower = "\xE4\xA8\xAB\xEC\xAC";
const std::string kFilmsUpper = "\x94\x88\x8B\x9C\x8C\x9B";

class LibrarySearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // TAPE1 holds a described DOCS folder and four dated files under DOCS and VIDEO. TAPE2 holds
    // two dated files and AVD00001.LOG at the root, which the query rules expect never to be
    // found.
    files.Save("TAPE1.TDR",
               TapeOf({Dir("DOCS", "Letters to grandma"),
                       Dated(File("DOCS\\LETTER.TXT", 100, "first letter from Moscow"), DosDate(2001, 5, 1)),
                       Dated(File("DOCS\\REPORT.DOC", 5000, "annual report"), DosDate(2010, 1, 1)),
                       Dated(File("VIDEO\\HOLIDAY.AVI", 700000, "\xAB\xA5\xE2\xAD\xA8\xA9 " + kFilmLower + " at home"),
                             DosDate(2005, 7, 15)),
                       Dated(File("VIDEO\\NOTES.TXT", 10), DosDate(2003, 3, 3))}));
    files.Save("TAPE2.TDR", TapeOf({Dated(File("ARCHIVE\\OLD.ZIP", 200, kFilmsUpper + " old"), DosDate(1995, 2, 2)),
                                    Dated(File("MOVIE.AVI", 10), DosDate(1999, 9, 9)), File("AVD00001.LOG", 10)}));
  }

  // Reads each catalogue from the fixture's folder through CatalogueFilesIn. By default it
  // searches both tapes with an empty observer.
  SearchHits Search(const SearchQuery& query, const std::vector<std::string>& tapes = {"TAPE1", "TAPE2"},
                    const SearchObserver& observer = {}) {
    return SearchLibrary(tapes, query, CatalogueFilesIn(files.Folder()), observer);
  }

  // Each hit as TAPE:FOLDER\NAME.
  static std::set<std::string> Found(const SearchHits& result) {
    // A set makes the order of hits irrelevant. hit.tape indexes result.tapes, and hit.folder is
    // resolved by result.Folder; a root entry has an empty folder and gets no backslash, so
    // MOVIE.AVI on TAPE2 becomes "TAPE2:MOVIE.AVI".
    std::set<std::string> found;
    for (const SearchHit& hit : result.hits) {
      const std::string folder(result.Folder(hit.folder));
      found.insert(result.tapes.at(hit.tape) + ":" + (folder.empty() ? "" : folder + "\\") + hit.entry.DisplayName());
    }
    return found;
  }

  // The folder of catalogue files, written in SetUp and added to by single tests.
  CatalogueFiles files;
};

// One table row: a label for failure messages, the query, the tapes to search and the exact hit
// keys expected.
struct QueryCase {
  const char* what;
  SearchQuery query;
  std::vector<std::string> tapes;
  std::set<std::string> found;
};

// By default a query looks in names and descriptions with case ignored; yoAsYe is left at the
// query's own default.
SearchQuery Query(std::string text, unsigned places = kSearchNames | kSearchDescriptions, bool ignoreCase = true) {
  SearchQuery query;
  query.text = std::move(text);
  query.places = places;
  query.ignoreCase = ignoreCase;
  return query;
}

// std::nullopt leaves that side of the size range open.
SearchQuery Sized(SearchQuery query, std::optional<std::uint64_t> min, std::optional<std::uint64_t> max) {
  query.minSize = min;
  query.maxSize = max;
  return query;
}

// Bounds are DosDate values; std::nullopt leaves that side open.
SearchQuery Between(SearchQuery query, std::optional<std::uint16_t> from, std::optional<std::uint16_t> to) {
  query.fromDate = from;
  query.toDate = to;
  return query;
}

}  // namespace

TEST_F(LibrarySearchTest, QueryRules) {
  const std::vector<std::string> both = {"TAPE1", "TAPE2"};
  // A plain word matches inside a longer word: "letter" finds DOCS through "Letters to grandma" as
  // well as LETTER.TXT. A word with '*' or '?' must match a whole name or word, so "oliday*" finds
  // nothing. Size bounds count as inside: 100 to 200 takes LETTER.TXT at 100 and OLD.ZIP at 200,
  // but not MOVIE.AVI at 10.
  const std::vector<QueryCase> cases = {
      {"a word in a name or a description", Query("letter"), both, {"TAPE1:DOCS", "TAPE1:DOCS\\LETTER.TXT"}},
      {"every word, anywhere in one entry", Query("first MOSCOW"), both, {"TAPE1:DOCS\\LETTER.TXT"}},
      {"words of two entries match neither", Query("first annual"), both, {}},
      {"a word in the name, another in the description", Query("report annual"), both, {"TAPE1:DOCS\\REPORT.DOC"}},
      {"a wildcard matches whole names", Query("*.avi"), both, {"TAPE1:VIDEO\\HOLIDAY.AVI", "TAPE2:MOVIE.AVI"}},
      {"'?' stands for one letter", Query("h?liday.*"), both, {"TAPE1:VIDEO\\HOLIDAY.AVI"}},
      {"a wildcard is no substring", Query("oliday*"), both, {}},
      {"a wildcard matches a whole description word", Query("mosc*"), both, {"TAPE1:DOCS\\LETTER.TXT"}},
      {"Cyrillic case folds", Query(kFilmLower), both, {"TAPE1:VIDEO\\HOLIDAY.AVI", "TAPE2:ARCHIVE\\OLD.ZIP"}},
      {"Cyrillic capitals fold too", Query(kFilmsUpper), both, {"TAPE2:ARCHIVE\\OLD.ZIP"}},
      {"case kept when asked",
       Query(kFilmLower, kSearchNames | kSearchDescriptions, false),
       both,
       {"TAPE1:VIDEO\\HOLIDAY.AVI"}},
      {"case kept, Latin",
       Query("letter", kSearchNames | kSearchDescriptions, false),
       both,
       {"TAPE1:DOCS\\LETTER.TXT"}},
      {"names only", Query("annual", kSearchNames), both, {}},
      {"descriptions only", Query("letter.txt", kSearchDescriptions), both, {}},
      {"folder paths", Query("video", kSearchFolders), both, {"TAPE1:VIDEO\\HOLIDAY.AVI", "TAPE1:VIDEO\\NOTES.TXT"}},
      {"folder paths are not searched by default", Query("archive old"), both, {}},
      {"a word in the path, another in the description",
       Query("archive old", kSearchFolders | kSearchDescriptions),
       both,
       {"TAPE2:ARCHIVE\\OLD.ZIP"}},
      {"at least a size",
       Sized(Query("*"), 1000, std::nullopt),
       both,
       {"TAPE1:DOCS\\REPORT.DOC", "TAPE1:VIDEO\\HOLIDAY.AVI"}},
      {"at most a size, bounds included",
       Sized(Query("*.txt"), std::nullopt, 100),
       both,
       {"TAPE1:DOCS\\LETTER.TXT", "TAPE1:VIDEO\\NOTES.TXT"}},
      {"a size range", Sized(Query("*"), 100, 200), both, {"TAPE1:DOCS\\LETTER.TXT", "TAPE2:ARCHIVE\\OLD.ZIP"}},
      {"a date range, bounds included",
       Between(Query("*"), DosDate(2003, 3, 3), DosDate(2005, 7, 15)),
       both,
       {"TAPE1:VIDEO\\HOLIDAY.AVI", "TAPE1:VIDEO\\NOTES.TXT"}},
      {"only the selected tapes", Query("*.avi"), {"TAPE2"}, {"TAPE2:MOVIE.AVI"}},
      {"the tool's logs at the root are left out, as listings do", Query("avd*"), both, {}},
      {"no word, no hits", Query("   "), both, {}},
  };
  // Every row must also finish complete, since no observer stops it and no tape fails.
  for (const QueryCase& c : cases) {
    const SearchHits result = Search(c.query, c.tapes);
    EXPECT_EQ(Found(result), c.found) << c.what;
    EXPECT_TRUE(result.complete) << c.what;
  }
}

// Russian users type е for ё: by default the two are one letter to the
// search, in either case and either place, whichever of them is typed.
TEST_F(LibrarySearchTest, YoIsYeUnlessAskedOtherwise) {
  // CP866: ОТЧЁТ.TXT; "годовой отчёт"; ЕЛКА.JPG; ОТЧЕТ2.TXT.
  files.Save("TAPE3.TDR", TapeOf({File("\x8E\x92\x97\xF0\x92.TXT", 1),
                                  File("NOTES.TXT", 1, "\xA3\xAE\xA4\xAE\xA2\xAE\xA9 \xAE\xE2\xE7\xF1\xE2"),
                                  File("\x85\x8B\x8A\x80.JPG", 1), File("\x8E\x92\x97\x85\x92\x32.TXT", 1)}));
  // Hit keys as Found builds them, all on TAPE3.
  const std::string yoName = "TAPE3:\x8E\x92\x97\xF0\x92.TXT", yoDescription = "TAPE3:NOTES.TXT",
                    yeName = "TAPE3:\x8E\x92\x97\x85\x92\x32.TXT", tree = "TAPE3:\x85\x8B\x8A\x80.JPG";
  const std::string report = "\xAE\xE2\xE7\xA5\xE2", reportYo = "\xAE\xE2\xE7\xF1\xE2";  // отчет, отчёт
  // Turns off the folding of the two letters, which Query leaves on.
  auto exact = [](SearchQuery query) {
    query.yoAsYe = false;
    return query;
  };
  const struct {
    const char* what;
    SearchQuery query;
    std::set<std::string> found;
  } cases[] = {
      {"е finds ё in names and descriptions", Query(report), {yoName, yoDescription, yeName}},
      {"ё finds е", Query(reportYo), {yoName, yoDescription, yeName}},
      {"Ё and е: capital and small", Query("\xF1\xAB\xAA\xA0"), {tree}},  // ёлка
      {"case kept: ё and е still one", Query(report, kSearchNames | kSearchDescriptions, false), {yoDescription}},
      {"ё as typed when asked: е", exact(Query(report)), {yeName}},
      {"ё as typed when asked: ё", exact(Query(reportYo)), {yoName, yoDescription}},
      {"ё as typed when asked: Ё", exact(Query("\xF1\xAB\xAA\xA0")), {}},
  };
  // Only TAPE3 is searched, so hits from the fixture's own tapes cannot mix in.
  for (const auto& c : cases) EXPECT_EQ(Found(Search(c.query, {"TAPE3"})), c.found) << c.what;
}

// Under another OEM page its own letters fold: café finds CAFÉS.TXT.
TEST_F(LibrarySearchTest, AccentedLettersFoldUnderAnotherPage) {
  // The page stays in force while the object lives; where it cannot be taken, the test is skipped,
  // not failed.
  const OemCodePage page(850);
  if (!page.Taken()) GTEST_SKIP() << "Windows uses its own OEM page only";
  files.Save("TAPE4.TDR", TapeOf({File("CAF\x90S.TXT", 1), File("CAFE.TXT", 1, "un caf\x82 cr\x8Ame")}));
  EXPECT_EQ(Found(Search(Query("caf\x82"), {"TAPE4"})),
            (std::set<std::string>{"TAPE4:CAF\x90S.TXT", "TAPE4:CAFE.TXT"}));
  EXPECT_EQ(Found(Search(Query("CR\xD4ME"), {"TAPE4"})), (std::set<std::string>{"TAPE4:CAFE.TXT"}));  // CRÈME
}

// At most 64 words are looked for: a longer query is refused whole, never
// searched by its first 64 words.
TEST_F(LibrarySearchTest, MoreThanSixtyFourWordsFindNothing) {
  std::string words;
  // Sixty-four copies of one word are exactly the limit: they are searched and find what the
  // single word finds, so a repeated word changes nothing.
  for (int i = 0; i < 64; ++i) words += "e ";
  const std::set<std::string> withE = Found(Search(Query("e")));
  ASSERT_FALSE(withE.empty());
  EXPECT_EQ(Found(Search(Query(words))), withE);
  EXPECT_TRUE(SearchMatcher(Query(words)).HasWords());
  EXPECT_FALSE(SearchMatcher(Query(words)).TooManyWords());
  // A sixty-fifth word crosses the limit, and the whole query then finds nothing.
  words += "nowhere";
  EXPECT_TRUE(SearchMatcher(Query(words)).TooManyWords());
  EXPECT_EQ(Found(Search(Query(words))), std::set<std::string>{});
}

TEST_F(LibrarySearchTest, HitsCarryTheirEntryAndDescription) {
  // The lower-case query finds "Moscow" because case is ignored by default.
  const SearchHits result = Search(Query("moscow"));
  ASSERT_EQ(result.hits.size(), 1u);
  const SearchHit& hit = result.hits[0];
  EXPECT_EQ(result.Description(hit), "first letter from Moscow");
  EXPECT_EQ(hit.entry.size, 100u);
  EXPECT_EQ(hit.entry.dosDate, DosDate(2001, 5, 1));
  // TapesWithHits counts tapes with at least one hit, not hits.
  EXPECT_EQ(result.TapesWithHits(), 1u);
}

TEST_F(LibrarySearchTest, ADamagedTapeIsNamedAndTheSearchGoesOn) {
  // A four-byte file the reader reports as damaged. GONE, below, has no file at all.
  files.Save("BROKEN.TDR", std::string("\x74\0\0\0", 4));
  // Failures are kept in the order the tapes were given. tapesSearched counts only the two that
  // were read, and complete stays true because a failed tape does not stop the search.
  const SearchHits result = Search(Query("*.avi"), {"TAPE1", "BROKEN", "GONE", "TAPE2"});
  EXPECT_EQ(Found(result), (std::set<std::string>{"TAPE1:VIDEO\\HOLIDAY.AVI", "TAPE2:MOVIE.AVI"}));
  ASSERT_EQ(result.failures.size(), 2u);
  EXPECT_EQ(result.failures[0].tape, "BROKEN");
  EXPECT_NE(result.failures[0].reason.find("BROKEN.TDR is damaged"), std::string::npos) << result.failures[0].reason;
  EXPECT_EQ(result.failures[1].tape, "GONE");
  EXPECT_NE(result.failures[1].reason.find("GONE.TDR"), std::string::npos) << result.failures[1].reason;
  EXPECT_EQ(result.tapesSearched, 2u);
  EXPECT_TRUE(result.complete);
}

TEST_F(LibrarySearchTest, StoppingKeepsTheHitsFoundSoFar) {
  // Between tapes: the first tape's hits stay.
  SearchHits result = Search(Query("*.avi"), {"TAPE1", "TAPE2"}, [](const SearchProgress& at) { return at.tape < 2; });
  EXPECT_EQ(Found(result), (std::set<std::string>{"TAPE1:VIDEO\\HOLIDAY.AVI"}));
  EXPECT_FALSE(result.complete);
  EXPECT_EQ(result.tapesSearched, 1u);

  // Inside a tape: stopped soon after it is asked to.
  std::vector<tdr::Entry> many;
  for (int i = 0; i < 5000; ++i) many.push_back(File("F" + std::to_string(i) + ".DAT", 1));
  files.Save("BIG.TDR", TapeOf(many));
  std::size_t hitsWhenAsked = 0;
  // The observer lets the search run until 1500 hits, then records the count at its first refusal.
  // The result must hold exactly that many, so no hit is added after the stop. Fewer than 5000
  // shows it stopped inside the tape.
  result = Search(Query("*.dat"), {"BIG", "TAPE1"}, [&](const SearchProgress& at) {
    if (at.hits < 1500) return true;
    if (hitsWhenAsked == 0) hitsWhenAsked = at.hits;
    return false;
  });
  EXPECT_FALSE(result.complete);
  EXPECT_EQ(result.hits.size(), hitsWhenAsked);
  EXPECT_GE(result.hits.size(), 1500u);
  EXPECT_LT(result.hits.size(), 5000u);
}

TEST_F(LibrarySearchTest, ProgressNamesEachTapeAndCounts) {
  std::vector<std::pair<std::size_t, std::string>> seen;
  // With these small tapes the observer is called once per tape. The index counts from 1, and
  // tapes is the total.
  Search(Query("*.avi"), {"TAPE1", "TAPE2"}, [&](const SearchProgress& at) {
    seen.emplace_back(at.tape, std::string(at.tapeName) + "/" + std::to_string(at.tapes));
    return true;
  });
  EXPECT_EQ(seen, (std::vector<std::pair<std::size_t, std::string>>{{1, "TAPE1/2"}, {2, "TAPE2/2"}}));
}

TEST_F(LibrarySearchTest, HoldsOneCatalogueAtATimeAndUsesOnesHeldElsewhere) {
  // Read once outside the search; the test's own pointer is what keeps it alive.
  const std::shared_ptr<const Catalogue> held = Catalogue::Read(files.Folder() + "\\TAPE2.TDR");
  const CatalogueSource fromFiles = CatalogueFilesIn(files.Folder());
  std::weak_ptr<const Catalogue> lastRead;
  int readsWhileOneHeld = 0;
  const CatalogueSource source = [&](const std::string& tape) -> std::shared_ptr<const Catalogue> {
    // If the catalogue read last is still alive when another is asked for, the search is holding
    // two at once.
    if (!lastRead.expired()) ++readsWhileOneHeld;
    // The aliasing constructor points at the held catalogue but owns nothing, so the search cannot
    // keep it alive or free it.
    if (tape == "TAPE2") return std::shared_ptr<const Catalogue>(std::shared_ptr<void>(), held.get());
    std::shared_ptr<const Catalogue> read = fromFiles(tape);
    lastRead = read;
    return read;
  };
  // TAPE1 is listed three times and each pass finds HOLIDAY.AVI again, so three hits plus
  // MOVIE.AVI make the expected four.
  const SearchHits result = SearchLibrary({"TAPE1", "TAPE1", "TAPE2", "TAPE1"}, Query("*.avi"), source, {});
  EXPECT_EQ(readsWhileOneHeld, 0);
  EXPECT_EQ(result.hits.size(), 4u);
}

TEST(CatalogueSearch, CountsClaimingRecordsPastTheBytesFindNothingThere) {
  std::string bytes = tdr::Write(TapeOf({File("ONE.TXT", 1), File("TWO.TXT", 2)}));
  // The root record claims 65,535 files: the two real ones and zeros after.
  const CatalogueView view(bytes);
  // The 32-bit value at byte 4 plus kDirFileCount locates the root record's file count, as the
  // assertion after the two writes confirms.
  const std::uint64_t count = std::uint64_t{view.U32(4)} + catalogue::kDirFileCount;
  bytes[count] = '\xFF';
  bytes[count + 1] = '\xFF';
  const Catalogue catalogue(bytes);
  ASSERT_EQ(catalogue.Root().fileCount, 65535);
  SearchQuery query;
  query.text = "*";
  SearchHits hits;
  hits.tapes = {"T"};
  std::size_t ticks = 0;
  // Tape index 0 names "T" in hits.tapes. The count is 65535, but only the two real entries are
  // reported; the tick callback is never called, and the search still returns true.
  EXPECT_TRUE(SearchCatalogue(catalogue, SearchMatcher(query), 0, hits, [&ticks] { return ++ticks > 0; }));
  std::vector<std::string> names;
  for (const SearchHit& hit : hits.hits) names.push_back(hit.entry.DisplayName());
  EXPECT_EQ(names, (std::vector<std::string>{"ONE.TXT", "TWO.TXT"}));
  EXPECT_EQ(ticks, 0u);
}
