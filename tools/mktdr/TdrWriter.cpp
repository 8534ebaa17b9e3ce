/*
 * Builds and writes catalogue bytes. Layout groups a Tape's entries into a folder tree, creating
 * folders that are only implied by paths. It walks the tree depth-first to make the directory
 * records, a file table in the same order and the description area, and sets the offsets: files
 * after the header, folders after the files, descriptions after them. WriteRaw lays a RawCatalogue
 * out little-endian, Write chains the two, and SaveFile stores the bytes with a chosen read-only
 * state. The damage functions give altered copies of catalogue bytes, patching one field or
 * cutting off the end.
 */
#include "tools/mktdr/TdrWriter.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace tdr {

namespace {

// Little-endian: 0x1234 is stored as 0x34, 0x12.
void PutU16(char* at, std::uint16_t value) {
  at[0] = static_cast<char>(value & 0xFF);
  at[1] = static_cast<char>(value >> 8);
}

void PutU32(char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Only the named fields are written; any other byte of the record keeps what the buffer held,
// which is zero in WriteRaw.
void PutRecord(char* at, const Record& record) {
  std::memcpy(at + kOffName, record.name.data(), record.name.size());
  std::memcpy(at + kOffExt, record.ext.data(), record.ext.size());
  at[kOffAttr] = static_cast<char>(record.attr);
  PutU32(at + kOffDescrOffset, record.descrOffset);
  PutU16(at + kOffTime, record.dosTime);
  PutU16(at + kOffDate, record.dosDate);
  PutU32(at + kOffSize, record.size);
}

// One folder of the tape while the layout is built.
struct Folder {
  std::string component;         // its own name; empty for the root
  // Points into the Tape handed to Layout, so it is valid only while that Tape lives unchanged.
  // Folders implied by a path have none.
  const Entry* entry = nullptr;  // the listed entry, when there is one
  // Indexes into the Tree's vector, not pointers, because the vector grows while folders are
  // added.
  std::vector<std::uint32_t> children;
  std::vector<const Entry*> files;
};

// The tree of a tape: folders by path, created on first sight.
class Tree {
 public:
  // Index 0 is the root, made up front with an empty component.
  Tree() { folders_.emplace_back(); }

  // Missing ancestors are created first, so the parent's index always exists. For "A\B" with
  // neither known, A becomes 1 under 0 and B becomes 2 under 1.
  std::uint32_t FolderOf(std::string_view path) {
    if (path.empty()) return 0;
    auto found = byPath_.find(std::string(path));
    if (found != byPath_.end()) return found->second;
    const std::size_t cut = path.rfind('\\');
    const std::uint32_t parent = FolderOf(cut == std::string_view::npos ? std::string_view() : path.substr(0, cut));
    std::string component(cut == std::string_view::npos ? path : path.substr(cut + 1));
    // A path ending in '\' or with a doubled '\' reaches here.
    if (component.empty())
      throw std::invalid_argument("Empty component in the tape path \"" + std::string(path) + "\"");
    RecordNamed(component);  // checks the name's size
    const auto index = static_cast<std::uint32_t>(folders_.size());
    Folder folder;
    folder.component = std::move(component);
    folders_.push_back(std::move(folder));
    folders_[parent].children.push_back(index);
    byPath_.emplace(std::string(path), index);
    return index;
  }

  std::vector<Folder>& Folders() { return folders_; }

 private:
  std::vector<Folder> folders_;
  std::unordered_map<std::string, std::uint32_t> byPath_;
};

// A folder with no listed entry gets only the directory attribute 0x10 and otherwise the Record's
// defaults; files always come with an entry.
Record RecordOf(const std::string& component, const Entry* entry, bool isDir) {
  Record record = RecordNamed(component);
  if (entry != nullptr) {
    record.attr = entry->attr;
    record.dosTime = entry->dosTime;
    record.dosDate = entry->dosDate;
    record.size = entry->size;
  } else if (isDir) {
    record.attr = 0x10;
  }
  return record;
}

// Appends a description to the area and gives its 1-based offset.
std::uint32_t AddDescription(std::string& area, const std::optional<std::string>& text) {
  if (!text) return 0;
  const auto offset = static_cast<std::uint32_t>(area.size() + 1);
  area += DescriptionBytes(*text);
  return offset;
}

std::uint16_t Checked16(std::size_t value, const char* what) {
  if (value > 0xFFFF) throw std::invalid_argument(std::string("Too many ") + what + " for the catalogue format");
  return static_cast<std::uint16_t>(value);
}

// Grows the bytes with zeros when the field lies past their end, so a damage function can patch a
// truncated catalogue.
std::string Patched(std::string bytes, std::size_t offset, const char* value, std::size_t size) {
  if (bytes.size() < offset + size) bytes.resize(offset + size, '\0');
  std::memcpy(bytes.data() + offset, value, size);
  return bytes;
}

}  // namespace

// Splits at the last dot: "README" has no extension, and "A.B.C" has the name "A.B" and the
// extension "C". Throws invalid_argument when the name is over 8 bytes or the extension over 3.
Record RecordNamed(const std::string& component) {
  const std::size_t dot = component.rfind('.');
  const std::string name = dot == std::string::npos ? component : component.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : component.substr(dot + 1);
  if (name.size() > 8 || ext.size() > 3) {
    throw std::invalid_argument("The name \"" + component + "\" does not fit 8 name and 3 extension bytes");
  }
  Record record;
  std::copy(name.begin(), name.end(), record.name.begin());
  std::copy(ext.begin(), ext.end(), record.ext.begin());
  return record;
}

// A 2-byte little-endian length, then the text: "Hi" becomes 02 00 'H' 'i'. Throws past 65535
// bytes.
std::string DescriptionBytes(const std::string& text) {
  const std::uint16_t length = Checked16(text.size(), "description bytes");
  std::string bytes(2, '\0');
  PutU16(bytes.data(), length);
  return bytes + text;
}

// Folders need not be listed: a file's parents are made from its path. Files keep their order in
// tape.entries within each folder, and subfolders keep the order in which they were first seen. A
// folder listed twice takes the later entry.
RawCatalogue Layout(const Tape& tape) {
  Tree tree;
  for (const Entry& entry : tape.entries) {
    if (entry.path.empty()) throw std::invalid_argument("An entry without a path");
    if (entry.isDir) {
      tree.Folders()[tree.FolderOf(entry.path)].entry = &entry;
    } else {
      const std::size_t cut = entry.path.rfind('\\');
      const std::string_view parent =
          cut == std::string::npos ? std::string_view() : std::string_view(entry.path).substr(0, cut);
      const std::uint32_t folder = tree.FolderOf(parent);
      const std::string name = cut == std::string::npos ? entry.path : entry.path.substr(cut + 1);
      if (name.empty()) throw std::invalid_argument("Empty component in the tape path \"" + entry.path + "\"");
      tree.Folders()[folder].files.push_back(&entry);
    }
  }

  std::vector<Folder>& folders = tree.Folders();
  RawCatalogue raw;
  raw.formatCode = tape.formatCode;
  raw.lengthSeconds = tape.lengthSeconds;
  raw.usedSeconds = tape.usedSeconds;
  raw.catalogueLength = tape.catalogueLength;
  raw.dirs.reserve(folders.size());
  raw.files.reserve(tape.entries.size());

  // Depth-first pre-order: a folder, then its whole subtree, then its next
  // sibling; its files go to the table in the same order.
  std::vector<std::pair<std::uint32_t, std::uint16_t>> stack{{0, 0}};
  while (!stack.empty()) {
    const auto [index, level] = stack.back();
    stack.pop_back();
    const Folder& folder = folders[index];
    DirRecord dir;
    dir.level = level;
    if (index != 0) {
      dir.entry = RecordOf(folder.component, folder.entry, true);
      // Implied folders have no entry and so no description.
      if (folder.entry != nullptr) dir.entry.descrOffset = AddDescription(raw.descriptions, folder.entry->description);
    }
    dir.fileCount = Checked16(folder.files.size(), "files in one folder");
    raw.dirs.push_back(dir);
    for (const Entry* file : folder.files) {
      const std::size_t cut = file->path.rfind('\\');
      Record record = RecordOf(cut == std::string::npos ? file->path : file->path.substr(cut + 1), file, false);
      record.descrOffset = AddDescription(raw.descriptions, file->description);
      raw.files.push_back(record);
    }
    for (auto child = folder.children.rbegin(); child != folder.children.rend(); ++child) {
      stack.emplace_back(*child, Checked16(level + 1u, "folder levels"));
    }
  }
  // The total count must also fit 16 bits, besides each folder's file count and each level.
  Checked16(raw.dirs.size(), "folders");

  // The file table starts right after the header, the folder table after the files and the
  // descriptions after the folders.
  raw.dirTableOffset = kHeaderSize + kFileRecordSize * static_cast<std::uint32_t>(raw.files.size());
  raw.dirTableSize = static_cast<std::int32_t>(kDirRecordSize * raw.dirs.size());
  raw.descrBase = raw.dirTableOffset + static_cast<std::uint32_t>(raw.dirTableSize);
  return raw;
}

// A table whose offset lies beyond maxSize is left out, while the header still gives its offset.
// Size is the furthest end of any placed part. Parts are written files first, then folders, then
// descriptions, so where offsets overlap, the later part overwrites.
std::string WriteRaw(const RawCatalogue& raw, std::size_t maxSize) {
  const std::size_t filesEnd = kHeaderSize + std::size_t{kFileRecordSize} * raw.files.size();
  const bool dirsPlaced = raw.dirTableOffset <= maxSize;
  const bool descrPlaced = raw.descrBase <= maxSize;
  std::size_t size = filesEnd;
  if (dirsPlaced)
    size = std::max<std::size_t>(size, raw.dirTableOffset + std::size_t{kDirRecordSize} * raw.dirs.size());
  if (descrPlaced && !raw.descriptions.empty())
    size = std::max<std::size_t>(size, raw.descrBase + raw.descriptions.size());

  std::string bytes(size, '\0');
  char* out = bytes.data();
  // Header fields are written as given, not recomputed, so an inconsistent RawCatalogue comes out
  // as it is.
  PutU32(out + kOffHeaderSize, raw.headerSize);
  PutU32(out + kOffDirTableOffset, raw.dirTableOffset);
  PutU32(out + kOffCatalogueLength, raw.catalogueLength);
  PutU32(out + kOffDirTableSize, static_cast<std::uint32_t>(raw.dirTableSize));
  PutU16(out + kOffFormatCode, raw.formatCode);
  PutU16(out + kOffLengthSeconds, raw.lengthSeconds);
  PutU16(out + kOffUsedSeconds, raw.usedSeconds);
  PutU32(out + kOffDescrBase, raw.descrBase);
  for (std::size_t i = 0; i < raw.files.size(); ++i) PutRecord(out + kHeaderSize + kFileRecordSize * i, raw.files[i]);
  if (dirsPlaced) {
    for (std::size_t d = 0; d < raw.dirs.size(); ++d) {
      char* at = out + raw.dirTableOffset + kDirRecordSize * d;
      PutU16(at + kOffLevel, raw.dirs[d].level);
      PutRecord(at + kOffDirEntry, raw.dirs[d].entry);
      PutU16(at + kOffFileCount, raw.dirs[d].fileCount);
    }
  }
  if (descrPlaced && !raw.descriptions.empty()) {
    std::memcpy(out + raw.descrBase, raw.descriptions.data(), raw.descriptions.size());
  }
  return bytes;
}

std::string Write(const Tape& tape) { return WriteRaw(Layout(tape)); }

void SaveFile(const std::string& path, const std::string& bytes, bool readOnly) {
  namespace fs = std::filesystem;
#ifdef _WIN32
  const fs::path file(path);
#else
  // The plug-in's paths use '\' on every target; the file system wants '/'.
  std::string native = path;
  std::replace(native.begin(), native.end(), '\\', '/');
  const fs::path file(native);
#endif
  const auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  std::error_code error;
  // Makes an existing read-only catalogue writable so it can be replaced; an error here is
  // ignored, and the open below then fails.
  if (fs::exists(file, error)) fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, error);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("Cannot create the catalogue file " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close so errors that only surface when the data is flushed are caught.
    if (!out) throw std::runtime_error("Cannot write the catalogue file " + path);
  }
  // Cleared so that only the final permission call decides whether to throw.
  error.clear();
  if (readOnly) {
    // Read-only removes the write bits for owner, group and others; otherwise only the owner's
    // write bit is added back.
    fs::permissions(file, writable, fs::perm_options::remove, error);
  } else {
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, error);
  }
  if (error) throw std::runtime_error("Cannot set the read-only attribute of " + path + ": " + error.message());
}

// Little-endian; bytes past the end read as zero, so a short buffer gives partial or zero values
// and is never read beyond.
std::uint32_t ReadU32(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (offset + i < bytes.size()) value |= std::uint32_t{static_cast<unsigned char>(bytes[offset + i])} << (8 * i);
  }
  return value;
}

std::uint16_t ReadU16(const std::string& bytes, std::size_t offset) {
  std::uint16_t value = 0;
  for (std::size_t i = 0; i < 2; ++i) {
    if (offset + i < bytes.size()) {
      value = static_cast<std::uint16_t>(value | (static_cast<unsigned char>(bytes[offset + i]) << (8 * i)));
    }
  }
  return value;
}

namespace damage {

// A size at or over the length keeps all the bytes.
std::string Truncated(const std::string& bytes, std::size_t size) {
  return bytes.substr(0, std::min(size, bytes.size()));
}

std::string WithU16(std::string bytes, std::size_t offset, std::uint16_t value) {
  char raw[2];
  PutU16(raw, value);
  return Patched(std::move(bytes), offset, raw, 2);
}

std::string WithU32(std::string bytes, std::size_t offset, std::uint32_t value) {
  char raw[4];
  PutU32(raw, value);
  return Patched(std::move(bytes), offset, raw, 4);
}

std::string WithDirTableOffset(const std::string& bytes, std::uint32_t offset) {
  return WithU32(bytes, kOffDirTableOffset, offset);
}

std::string WithCatalogueLength(const std::string& bytes, std::uint32_t length) {
  return WithU32(bytes, kOffCatalogueLength, length);
}

std::string WithDirTableSize(const std::string& bytes, std::int32_t size) {
  return WithU32(bytes, kOffDirTableSize, static_cast<std::uint32_t>(size));
}

std::string WithDescrBase(const std::string& bytes, std::uint32_t base) { return WithU32(bytes, kOffDescrBase, base); }

// The record is found through the folder-table offset the bytes hold now, so after
// WithDirTableOffset this patches at the new place.
std::string WithLevel(const std::string& bytes, std::size_t dirIndex, std::uint16_t level) {
  return WithU16(bytes, ReadU32(bytes, kOffDirTableOffset) + kDirRecordSize * dirIndex + kOffLevel, level);
}

std::string WithFileCount(const std::string& bytes, std::size_t dirIndex, std::uint16_t count) {
  return WithU16(bytes, ReadU32(bytes, kOffDirTableOffset) + kDirRecordSize * dirIndex + kOffFileCount, count);
}

// k is the 1-based offset a record stores, so k = 1 patches the length of the first description.
std::string WithDescriptionLength(const std::string& bytes, std::uint32_t k, std::uint16_t length) {
  return WithU16(bytes, std::size_t{ReadU32(bytes, kOffDescrBase)} + k - 1, length);
}

}  // namespace damage

}  // namespace tdr
