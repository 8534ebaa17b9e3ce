/*
 * Decodes catalogue bytes into a Tape, the reverse of Layout and WriteRaw. Read checks the header
 * size and the bounds of the directory table, then walks the directory records in order. It keeps
 * the path of each level, so a record's path is its parent's path plus its own name. Each folder
 * takes its count of files from the file table in sequence, so file records are used up in the
 * same order as the folders that count them. Any inconsistency gives nullopt, never a partial
 * tape.
 */
#include "tools/mktdr/TdrReader.hpp"

#include <cstdint>
#include <vector>

namespace tdr {

namespace {

// "NAME.EXT" of a stored entry: the fields without their padding blanks.
std::string ComponentOf(const std::string& bytes, std::size_t at) {
  std::string name = bytes.substr(at + kOffName, 8);
  std::string ext = bytes.substr(at + kOffExt, 3);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  return ext.empty() ? name : name + "." + ext;
}

// The entry at a stored record; false when its description lies outside.
bool EntryAt(const std::string& bytes, std::size_t at, std::uint32_t descrBase, Entry& entry) {
  entry.attr = static_cast<std::uint8_t>(bytes[at + kOffAttr]);
  entry.dosTime = ReadU16(bytes, at + kOffTime);
  entry.dosDate = ReadU16(bytes, at + kOffDate);
  entry.size = ReadU32(bytes, at + kOffSize);
  const std::uint32_t descr = ReadU32(bytes, at + kOffDescrOffset);
  // Offset 0 means no description; otherwise it is 1-based from descrBase, so 1 points at the
  // first description's 2-byte length.
  if (descr == 0) return true;
  // 64-bit so a large offset cannot wrap around to a small position.
  const std::uint64_t start = std::uint64_t{descrBase} + descr - 1;
  if (start + 2 > bytes.size()) return false;
  const std::uint16_t length = ReadU16(bytes, static_cast<std::size_t>(start));
  if (start + 2 + length > bytes.size()) return false;
  entry.description = bytes.substr(static_cast<std::size_t>(start) + 2, length);
  return true;
}

}  // namespace

std::optional<Tape> Read(const std::string& bytes) {
  if (bytes.size() < kHeaderSize || ReadU32(bytes, kOffHeaderSize) != kHeaderSize) return std::nullopt;
  const std::uint32_t dirTable = ReadU32(bytes, kOffDirTableOffset);
  // Read signed, so a size with the top bit set is negative and fails the next test.
  const auto dirTableSize = static_cast<std::int32_t>(ReadU32(bytes, kOffDirTableSize));
  const std::uint32_t descrBase = ReadU32(bytes, kOffDescrBase);
  // At least one record, the root's, and a whole number of records.
  if (dirTableSize < static_cast<std::int32_t>(kDirRecordSize) || dirTableSize % kDirRecordSize != 0)
    return std::nullopt;
  const std::size_t dirCount = static_cast<std::size_t>(dirTableSize) / kDirRecordSize;
  if (std::uint64_t{dirTable} + static_cast<std::uint64_t>(dirTableSize) > bytes.size()) return std::nullopt;

  Tape tape;
  tape.formatCode = ReadU16(bytes, kOffFormatCode);
  tape.lengthSeconds = ReadU16(bytes, kOffLengthSeconds);
  tape.usedSeconds = ReadU16(bytes, kOffUsedSeconds);

  std::vector<std::string> parents;  // the path of each level on the way down
  std::uint64_t nextFile = 0;
  for (std::size_t d = 0; d < dirCount; ++d) {
    const std::size_t at = dirTable + kDirRecordSize * d;
    const std::uint16_t level = ReadU16(bytes, at + kOffLevel);
    // Only the first record may have level 0. Each later record may be at most one level deeper
    // than the one before it. Levels 0, 1, 2, 1 pass; 0, 1, 3 fail at the 3.
    if (d == 0 ? level != 0 : level == 0 || level > parents.size()) return std::nullopt;
    // Drops the paths of deeper levels so back() is the parent of this record.
    parents.resize(level);
    std::string path;
    if (d != 0) {
      Entry dir;
      if (!EntryAt(bytes, at + kOffDirEntry, descrBase, dir)) return std::nullopt;
      const std::string component = ComponentOf(bytes, at + kOffDirEntry);
      if (component.empty()) return std::nullopt;
      // Level 1 sits under the root, whose path is empty, so it gets no '\' prefix.
      path = level == 1 ? component : parents.back() + "\\" + component;
      dir.path = path;
      dir.isDir = true;
      tape.entries.push_back(std::move(dir));
    }
    parents.push_back(path);
    const std::uint16_t count = ReadU16(bytes, at + kOffFileCount);
    // nextFile runs across all folders, taking the file table in one pass.
    for (std::uint16_t i = 0; i < count; ++i, ++nextFile) {
      const std::uint64_t record = kHeaderSize + kFileRecordSize * nextFile;
      // File records must lie between the header and the directory table.
      if (record + kFileRecordSize > dirTable) return std::nullopt;
      Entry file;
      if (!EntryAt(bytes, static_cast<std::size_t>(record), descrBase, file)) return std::nullopt;
      const std::string component = ComponentOf(bytes, static_cast<std::size_t>(record));
      if (component.empty()) return std::nullopt;
      file.path = path.empty() ? component : path + "\\" + component;
      tape.entries.push_back(std::move(file));
    }
  }
  return tape;
}

}  // namespace tdr
