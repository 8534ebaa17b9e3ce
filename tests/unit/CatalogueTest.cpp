// The catalogue file: recognition, loading, the tape's figures, failures.
#include <algorithm>
#include <cstring>
#include <functional>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "library/catalogue/Catalogue.hpp"

#include "host/Failure.hpp"
#include "library/catalogue/FileSizeSums.hpp"
#include "levels/LevelU.hpp"
#include "platform/System.hpp"
#include "tests/unit/TapeFixture.hpp"

namespace {

struct Recognition {
  const char* name;
  std::vector<unsigned char> data;
  bool accepted;
};

std::vector<unsigned char> Header(std::uint32_t value, std::size_t size = 4) {
  std::vector<unsigned char> data(size, 0);
  for (std::size_t i = 0; i < 4 && i < size; ++i) data[i] = static_cast<unsigned char>(value >> (8 * i));
  return data;
}

}  // namespace

TEST(IsCatalogue, NameExtensionSizeAndHeader) {
  const std::vector<Recognition> cases = {
      {"C:\\TDR\\tape07.tdr", Header(116), true},
      {"TAPE07.TDR", Header(116, 200), true},
      {"X:TAPE.Tdr", Header(116), true},
      {"tape07.tdr.bak", Header(116), false},
      {"tape07", Header(116), false},
      {"tape07.td", Header(116), false},
      {"C:\\A.TDR\\TAPE", Header(116), false},  // the dot is in a folder name
      {"TAPE.TDR", Header(115), false},
      {"TAPE.TDR", Header(117), false},
      {"TAPE.TDR", {}, false},
      {"TAPE.TDR", {116}, false},
  };
  for (const Recognition& c : cases) {
    EXPECT_EQ(TTapeLevel::IsCatalogue(c.name, c.data.data(), static_cast<int>(c.data.size())), c.accepted)
        << c.name << " with " << c.data.size() << " bytes";
  }
  EXPECT_FALSE(TTapeLevel::IsCatalogue("TAPE.TDR", Header(116).data(), -4));
}

TEST(IsCatalogue, TwoOrThreeBytesAreRefusedWithoutReadingFurther) {
  for (int size : {2, 3}) {
    // Exactly `size` bytes on the heap: a read past them is a sanitizer error.
    auto data = std::make_unique<unsigned char[]>(static_cast<std::size_t>(size));
    data[0] = 116;
    for (int i = 1; i < size; ++i) data[i] = 0;
    EXPECT_FALSE(TTapeLevel::IsCatalogue("TAPE.TDR", data.get(), size)) << size;
  }
}

using CatalogueLoad = TapeTest;

namespace {

// The catalogue of these bytes, as read from a file: a plain value, no
// host and no file.
std::unique_ptr<Catalogue> Of(const std::string& bytes) { return std::make_unique<Catalogue>(bytes); }
std::unique_ptr<Catalogue> Of(const tdr::Tape& tape) { return Of(tdr::Write(tape)); }

}  // namespace

TEST_F(CatalogueLoad, FiguresOfATape) {
  tdr::Tape tape = TapeOf({File("BIG.DAT", 184320000u)});  // 180000 KiB
  tape.lengthSeconds = 3600;
  tape.usedSeconds = 1800;
  const CatalogueFigures figures = Of(tape)->Figures();
  EXPECT_EQ(figures.UsedKB, 180000);
  EXPECT_EQ(figures.KBPerSecond, 100);
  EXPECT_EQ(figures.FreeSeconds, 1800);
  EXPECT_EQ(figures.FreeKB, 180000);
  EXPECT_EQ(figures.LengthSeconds, 3600);
  EXPECT_EQ(figures.UsedSeconds, 1800);
  EXPECT_EQ(Of(tape)->DirCount(), 1);
  TTapeLevel& level = Open(tape);
  EXPECT_EQ(level.TapeName(), "TAPE");
  EXPECT_EQ(level.FileName(), files.Folder() + "\\TAPE.TDR");
  EXPECT_EQ(level.LoadedCatalogue().Bytes(), tdr::Write(tape));
}

TEST(CatalogueOfBytes, UsedKBRoundsTheTotalNotEachFile) {
  struct Case {
    std::vector<std::uint32_t> sizes;
    std::int32_t usedKB;
  };
  const std::vector<Case> cases = {
      {{1000, 1000, 1000}, 2},
      {{1023, 1}, 1},
      {{}, 0},
      {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, 12582911},  // the total needs more than 32 bits
  };
  for (const Case& c : cases) {
    std::vector<tdr::Entry> entries;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) entries.push_back(File("D\\F" + std::to_string(i), c.sizes[i]));
    EXPECT_EQ(Of(TapeOf(entries))->Figures().UsedKB, c.usedKB) << c.sizes.size() << " files";
  }
}

TEST(CatalogueOfBytes, FreeSecondsWrapAndFreeKBFollows) {
  tdr::Tape tape = TapeOf({File("F", 160u * 1000u * 1024u)});  // 160000 KiB
  tape.usedSeconds = 160;
  tape.lengthSeconds = 100;
  const CatalogueFigures figures = Of(tape)->Figures();
  EXPECT_EQ(figures.FreeSeconds, 65476);
  EXPECT_EQ(figures.KBPerSecond, 1000);
  EXPECT_EQ(figures.FreeKB, 1000 * 65476);
}

TEST(CatalogueOfBytes, UnusedTapeOpensWithoutSpeed) {
  tdr::Tape tape = TapeOf({File("F", 5000)});
  tape.usedSeconds = 0;
  const CatalogueFigures figures = Of(tape)->Figures();
  EXPECT_EQ(figures.KBPerSecond, 0);
  EXPECT_EQ(figures.FreeKB, 0);
  EXPECT_EQ(figures.FreeSeconds, 3600);
  EXPECT_EQ(figures.UsedKB, 4);
}

TEST(CatalogueOfBytes, FormatCodes) {
  for (std::uint16_t code : {0, 1, 2, 3, 4, 5, 0xFFFF}) {
    tdr::Tape tape;
    tape.formatCode = code;
    EXPECT_EQ(Of(tape)->Figures().TapeFormat, code == 2 || code == 4 ? 100 : 200) << code;
  }
}

TEST(CatalogueOfBytes, DirCountFromTheTableSize) {
  const std::string good = tdr::Write(TapeOf({Dir("A"), Dir("B"), Dir("C")}));
  struct Case {
    std::int32_t size;
    std::uint16_t dirCount;
  };
  // Signed division, then 16 bits: a negative size gives a huge count.
  for (const Case c : {Case{100, 2}, Case{160, 4}, Case{39, 0}, Case{-40, 65535}, Case{-400, 65526}}) {
    EXPECT_EQ(Of(tdr::damage::WithDirTableSize(good, c.size))->DirCount(), c.dirCount) << c.size;
  }
}

TEST_F(CatalogueLoad, OnlyTheCatalogueLengthIsLoaded) {
  const std::string whole = tdr::Write(TapeOf({File("A", 100, "first"), File("B", 2000)}));
  EXPECT_EQ(OpenBytes(whole).LoadedCatalogue().Bytes(), whole);
  // Cut inside the second file record: its size reads as zero.
  const std::uint32_t cut = 116 + 32 + 20;
  const Catalogue& catalogue = OpenBytes(tdr::damage::WithCatalogueLength(whole, cut)).LoadedCatalogue();
  EXPECT_EQ(catalogue.Bytes().size(), cut);
  EXPECT_EQ(catalogue.Figures().UsedKB, 0);
  EXPECT_EQ(catalogue.DirCount(), 1);
}

TEST(CatalogueOfBytes, HugeFileCountsDoNotReadPastTheData) {
  const std::string good = tdr::Write(TapeOf({File("A", 4096), Dir("D")}));
  const std::string damaged = tdr::damage::WithFileCount(tdr::damage::WithFileCount(good, 0, 65535), 1, 65535);
  const auto catalogue = Of(damaged);
  EXPECT_EQ(catalogue->Index().TotalFiles(), 2u * 65535u);
  // Every counted record is summed as found; records past the data add 0.
  std::uint64_t total = 0;
  for (std::uint64_t k = 0; k < 2u * 65535u; ++k) total += tdr::ReadU32(damaged, 116 + 32 * k + 28);
  EXPECT_EQ(catalogue->Figures().UsedKB, static_cast<std::int32_t>(total >> 10));
  EXPECT_GE(catalogue->Figures().UsedKB, 4);
}

// What keeps a catalogue from being read is foreseen: the fault names the
// file and the reason, and the user sees it as a message.
TEST_F(CatalogueLoad, FailuresNameTheFileAndTheReason) {
  TPlugin top(nullptr);
  const auto failureOf = [&top](const std::string& path) -> std::string {
    try {
      TTapeLevel level(top, path);
    } catch (const ExpectedFault& fault) {
      return fault.what();
    } catch (const std::exception& failure) {
      return std::string("unforeseen: ") + failure.what();
    }
    return "no failure";
  };
  const std::string good = tdr::Write(TapeOf({File("A", 1)}));
  const std::string missing = files.Folder() + "\\MISSING.TDR";
  const std::string gone = files.Folder() + "\\GONE\\TAPE.TDR";
  const std::string cutHeader = files.Save("SHORT.TDR", good.substr(0, 10));
  const std::string cutTables = files.Save("LONG.TDR", tdr::damage::WithCatalogueLength(good, 100000));
  const std::string negative = files.Save("NEG.TDR", tdr::damage::WithCatalogueLength(good, 0x80000000u));
  const struct {
    std::string path;
    std::string text;
  } rows[] = {
      {missing, "Cannot open file " + missing + ": it does not exist"},
      {gone, "Cannot open file " + gone + ": its folder " + files.Folder() + "\\GONE does not exist"},
      {cutHeader, "The catalogue file " + cutHeader + " is damaged: it ends before its header"},
      {cutTables, "The catalogue file " + cutTables + " is damaged: it ends before the length its header states"},
      {negative, "The catalogue file " + negative + " is damaged: its catalogue length is negative"},
  };
  for (const auto& row : rows) EXPECT_EQ(failureOf(row.path), row.text);
}

TEST_F(CatalogueLoad, ReadOnlyFileIsATapeWritableOneACD) {
  const tdr::Tape tape = TapeOf({File("A")});
  EXPECT_FALSE(Open(tape, true).IsCD());
  EXPECT_TRUE(Open(tape, false).IsCD());
  EXPECT_EQ(sys::GetFileAttributes(files.Folder() + "\\TAPE.TDR") & sys::kAttrReadOnly, 0u);
}

// What is no catalogue file is refused with its reason when opened: a pipe
// is never waited on, a device never read without end, and no more is read
// than a catalogue can hold. The logs are opened by the same rule.
TEST_F(CatalogueLoad, WhatIsNoRegularFileIsRefusedWhenOpened) {
#ifdef _WIN32
  GTEST_SKIP() << "pipes and links to devices are POSIX file system entries";
#else
  TPlugin top(nullptr);
  const auto failureOf = [&top](const std::function<void()>& open) -> std::string {
    try {
      open();
    } catch (const Failure& failure) {
      return failure.what();
    }
    return "no failure";
  };
  const auto native = [](std::string path) {
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    return path;
  };
  const std::string folder = files.Folder();
  const std::string empty = tdr::Write(TapeOf({File("A", 1)}));
  struct Row {
    const char* name;
    std::function<int(const std::string&)> make;  // from the native path; 0 when made
    std::string reason;
  };
  const Row rows[] = {
      {"PIPE.TDR", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600); }, ": it is not a regular file"},
      {"ZERO.TDR", [](const std::string& path) { return ::symlink("/dev/zero", path.c_str()); },
       ": it is not a regular file"},
      {"Arvid.RPT", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600); }, ": it is not a regular file"},
      {"AVCOMSTR.LOG", [](const std::string& path) { return ::symlink("/dev/zero", path.c_str()); },
       ": it is not a regular file"},
      // Longer than the largest catalogue length a header can state.
      {"HUGE.TDR",
       [&empty](const std::string& path) {
         const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0400);
         const bool made = fd >= 0 && ::write(fd, empty.data(), empty.size()) == static_cast<ssize_t>(empty.size()) &&
                           ::ftruncate(fd, 0x80000000) == 0;
         return fd >= 0 && ::close(fd) == 0 && made ? 0 : -1;
       },
       " is damaged: it is larger than a catalogue can be"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = folder + "\\" + row.name;
    ASSERT_EQ(row.make(native(path)), 0);
    const bool isLog = std::string(row.name).find(".TDR") == std::string::npos;
    const std::string failure = failureOf([&] {
      if (isLog) {
        ViewLog(path, true);
      } else {
        TTapeLevel level(top, path);
      }
    });
    EXPECT_NE(failure.find(path + row.reason), std::string::npos) << failure;
    if (!isLog && row.reason == ": it is not a regular file") {
      EXPECT_FALSE(TTapeLevel::IsCatalogue(path, Header(116).data(), 4));
    }
  }
  EXPECT_TRUE(host.viewed.empty());
#endif
}

// The sizes summed while a catalogue arrives in parts are the sizes summed
// over the whole bytes in one pass, for every count the index may ask: up
// to, across and past a checkpoint, past the bytes, and the record cut by
// their end.
TEST(FileSizeSumsTest, PartsGiveTheSumOfOnePass) {
  constexpr std::uint64_t kRecords = 9000;
  std::string bytes(catalogue::kFileTable + catalogue::kFileRecordSize * kRecords + 30, '\0');
  auto sizeAt = [](std::uint64_t k) { return static_cast<std::uint32_t>(k * 2654435761u); };
  for (std::uint64_t k = 0; k <= kRecords; ++k) {
    const std::uint32_t size = sizeAt(k);
    const std::uint64_t field = catalogue::kFileTable + catalogue::kFileRecordSize * k + catalogue::kEntrySizeField;
    std::memcpy(bytes.data() + field, &size, std::min<std::uint64_t>(4, bytes.size() - field));
  }
  auto onePass = [&](std::uint64_t count) {
    std::uint64_t total = 0;
    for (std::uint64_t k = 0; k < std::min(count, kRecords); ++k) total += sizeAt(k);
    // Of the cut record two bytes of its size field exist.
    if (count > kRecords) total += sizeAt(kRecords) & 0xFFFF;
    return total;
  };
  for (const std::size_t part : {std::size_t{1000}, std::size_t{4096}, std::size_t{1} << 20}) {
    FileSizeSums sums;
    for (std::size_t end = std::min(part, bytes.size());; end = std::min(end + part, bytes.size())) {
      sums.Take(std::string_view(bytes).substr(0, end));
      if (end == bytes.size()) break;
    }
    for (const std::uint64_t count :
         {0ull, 1ull, 4095ull, 4096ull, 4097ull, 8192ull, 8999ull, 9000ull, 9001ull, 9005ull}) {
      EXPECT_EQ(sums.SumOfFirst(bytes, count), onePass(count)) << "parts of " << part << ", " << count << " records";
    }
  }
  // Nothing taken while reading: all is summed when asked.
  EXPECT_EQ(FileSizeSums().SumOfFirst(bytes, 5000), onePass(5000));
}
