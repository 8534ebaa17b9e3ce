// The catalogue writer: the layout of good catalogues, its refusals, the
// damage patches and the files it saves.
#include <stdexcept>

#include "platform/System.hpp"
#include "tests/support/CatalogueFiles.hpp"
#include "tests/unit/TapeFixture.hpp"

namespace {

// One 40-byte directory record as read back: level at byte 0, the 11-byte padded name at 2 and the
// file count at 38; the defaulted equality lets a whole table be checked in one EXPECT_EQ.
struct DirRow {
  std::uint16_t level;
  std::string name;  // 11 bytes of the name field
  std::uint16_t fileCount;
  bool operator==(const DirRow&) const = default;
};

// Gets the table's start and byte size from the header and divides the size by 40 for the row
// count, so a size of 160 yields four rows.
std::vector<DirRow> DirRows(const std::string& bytes) {
  std::vector<DirRow> rows;
  const std::uint32_t table = tdr::ReadU32(bytes, tdr::kOffDirTableOffset);
  const std::uint32_t count = tdr::ReadU32(bytes, tdr::kOffDirTableSize) / 40;
  for (std::uint32_t d = 0; d < count; ++d) {
    const std::size_t at = table + 40 * d;
    rows.push_back({tdr::ReadU16(bytes, at), bytes.substr(at + 2, 11), tdr::ReadU16(bytes, at + 38)});
  }
  return rows;
}

std::vector<std::string> FileNames(const std::string& bytes) {
  std::vector<std::string> names;
  // File records are 32 bytes each, from the end of the 116-byte header up to the directory table;
  // the first 11 bytes of each are the padded 8.3 name.
  for (std::size_t at = 116; at < tdr::ReadU32(bytes, tdr::kOffDirTableOffset); at += 32)
    names.push_back(bytes.substr(at, 11));
  return names;
}

}  // namespace

TEST(TdrWriter, DepthFirstPreOrderWithLevelsAndCounts) {
  tdr::Tape tape = TapeOf({File("B\\X.TXT", 5, "ex"), File("TOP.DAT", 7), Dir("A\\DEEP"), File("B\\Y"),
                           File("A\\DEEP\\Z.Z"), Dir("A", "folder a")});
  tape.formatCode = 9;
  tape.lengthSeconds = 1000;
  tape.usedSeconds = 10;
  tape.catalogueLength = 1234;
  const std::string bytes = tdr::Write(tape);

  // Four files give 116 + 4*32 = 244 for the table; four directories (root, B, A, DEEP) give a
  // size of 160, so descriptions begin at 244 + 160 = 404.
  EXPECT_EQ(tdr::ReadU32(bytes, 0), 116u);
  EXPECT_EQ(tdr::ReadU32(bytes, tdr::kOffDirTableOffset), 116u + 4 * 32);
  EXPECT_EQ(tdr::ReadU32(bytes, tdr::kOffCatalogueLength), 1234u);
  EXPECT_EQ(tdr::ReadU32(bytes, tdr::kOffDirTableSize), 4u * 40);
  EXPECT_EQ(tdr::ReadU16(bytes, tdr::kOffFormatCode), 9u);
  EXPECT_EQ(tdr::ReadU16(bytes, tdr::kOffLengthSeconds), 1000u);
  EXPECT_EQ(tdr::ReadU16(bytes, tdr::kOffUsedSeconds), 10u);
  EXPECT_EQ(tdr::ReadU32(bytes, tdr::kOffDescrBase), 116u + 4 * 32 + 4 * 40);

  // B is met first (through its file), A later; A's subtree precedes nothing.
  EXPECT_EQ(DirRows(bytes),
            (std::vector<DirRow>{
                {0, "           ", 1}, {1, "B          ", 2}, {1, "A          ", 0}, {2, "DEEP       ", 1}}));
  // Files follow the directory order: the root's TOP.DAT, then B's X and Y, then DEEP's Z; the dot
  // is dropped and the base is padded to 8, the extension to 3.
  EXPECT_EQ(FileNames(bytes), (std::vector<std::string>{"TOP     DAT", "X       TXT", "Y          ", "Z       Z  "}));
  // A created before it was listed takes the listed fields.
  const std::size_t a = 116 + 4 * 32 + 2 * 40 + 2;
  EXPECT_EQ(static_cast<unsigned char>(bytes[a + tdr::kOffAttr]), 0x10u);
  const std::uint32_t k = tdr::ReadU32(bytes, a + tdr::kOffDescrOffset);
  ASSERT_NE(k, 0u);
  // A description offset counts from the base starting at 1, with 0 meaning none, as TOP.DAT
  // shows; each description is a 16-bit length and then its text.
  const std::size_t at = tdr::ReadU32(bytes, tdr::kOffDescrBase) + k - 1;
  EXPECT_EQ(tdr::ReadU16(bytes, at), 8u);
  EXPECT_EQ(bytes.substr(at + 2, 8), "folder a");
  EXPECT_EQ(tdr::ReadU32(bytes, 116 + tdr::kOffDescrOffset), 0u);  // TOP.DAT has none
  EXPECT_EQ(tdr::ReadU32(bytes, 116 + tdr::kOffSize), 7u);
}

TEST(TdrWriter, RefusesWhatTheFormatCannotHold) {
  const auto refused = [](std::vector<tdr::Entry> entries) {
    EXPECT_THROW(tdr::Write(TapeOf(std::move(entries))), std::invalid_argument);
  };
  // Refused: a base over 8 characters, an extension over 3, an empty path part from a doubled or
  // trailing backslash, an empty path, a 65536-byte description and 65536 entries.
  refused({File("NINECHARS.TXT")});
  refused({File("A.LONG")});
  refused({File("A\\\\B")});
  refused({File("A\\")});
  refused({File("")});
  refused({File("D", 0, std::string(65536, 'x'))});
  std::vector<tdr::Entry> many;
  for (int i = 0; i < 65536; ++i) many.push_back(File("F"));
  refused(many);
  // Exactly 8.3, an empty base and an empty extension all pass.
  EXPECT_NO_THROW(tdr::Write(TapeOf({File("EIGHTCHR.EXT"), File(".X"), File("A.")})));
}

// Each damage helper returns a copy with one field overwritten; the raw offsets read back here (4,
// 8, 16, 36) are where the named header constants point.
TEST(TdrWriter, DamagePatchesTheNamedPlaces) {
  const std::string good = tdr::Write(TapeOf({File("A", 0, "descr"), Dir("D")}));
  const std::uint32_t table = tdr::ReadU32(good, tdr::kOffDirTableOffset);
  namespace damage = tdr::damage;
  EXPECT_EQ(damage::Truncated(good, 10), good.substr(0, 10));
  EXPECT_EQ(tdr::ReadU32(damage::WithCatalogueLength(good, 0x80000000u), 8), 0x80000000u);
  EXPECT_EQ(static_cast<std::int32_t>(tdr::ReadU32(damage::WithDirTableSize(good, -41), 16)), -41);
  EXPECT_EQ(tdr::ReadU32(damage::WithDirTableOffset(good, 99), 4), 99u);
  EXPECT_EQ(tdr::ReadU32(damage::WithDescrBase(good, 98), 36), 98u);
  EXPECT_EQ(tdr::ReadU16(damage::WithLevel(good, 1, 7), table + 40), 7u);
  EXPECT_EQ(tdr::ReadU16(damage::WithFileCount(good, 0, 9), table + 38), 9u);
  // Description offset 1 is the first byte at the base, so the patched length is read at the base
  // itself.
  EXPECT_EQ(tdr::ReadU16(damage::WithDescriptionLength(good, 1, 500), tdr::ReadU32(good, 36)), 500u);
  // Writing two bytes that start two past the end grows the string by four.
  const std::string grown = damage::WithU16(good, good.size() + 2, 0xABCD);
  EXPECT_EQ(grown.size(), good.size() + 4);
  EXPECT_EQ(tdr::ReadU16(grown, good.size() + 2), 0xABCDu);
}

// WriteRaw writes the layout's fields as given, even an offset far past the end of the file.
TEST(TdrWriter, RawLayoutsMayPointPastTheEnd) {
  tdr::RawCatalogue raw = tdr::Layout(TapeOf({File("A", 0, "descr")}));
  raw.dirTableOffset = 0xFFFFFF00u;
  const std::string bytes = tdr::WriteRaw(raw);
  // Header, one file record, the directory table's place left zero, the
  // description where the header says.
  EXPECT_EQ(bytes.size(), 116u + 32 + 40 + 7);
  EXPECT_EQ(bytes.substr(116 + 32, 40), std::string(40, '\0'));
  EXPECT_EQ(bytes.substr(116 + 32 + 40 + 2), "descr");
  EXPECT_EQ(tdr::ReadU32(bytes, 4), 0xFFFFFF00u);
}

// Saving with true sets the read-only attribute; saving again with false replaces that file and
// clears it. A missing folder throws runtime_error, and its message names the path.
TEST(TdrWriter, SavesTapesReadOnlyAndCDsWritable) {
  CatalogueFiles files;
  const std::string bytes = tdr::Write(TapeOf({File("A")}));
  const std::string path = files.Save("T.TDR", bytes, true);
  EXPECT_EQ(sys::ReadSharedFile(path), bytes);
  EXPECT_NE(sys::GetFileAttributes(path) & sys::kAttrReadOnly, 0u);
  files.Save("T.TDR", bytes + "x", false);  // a read-only file is replaced
  EXPECT_EQ(sys::GetFileAttributes(path) & sys::kAttrReadOnly, 0u);
  EXPECT_EQ(sys::ReadSharedFile(path), bytes + "x");
  try {
    tdr::SaveFile(files.Folder() + "\\MISSING\\T.TDR", bytes, true);
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& failure) {
    EXPECT_NE(std::string(failure.what()).find("MISSING"), std::string::npos) << failure.what();
  }
}
