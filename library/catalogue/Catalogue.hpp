// A tape's catalogue as read from its ".TDR" file: the loaded bytes, the
// header figures and the directory index, with entries handed out as plain
// values. It knows nothing of the host: the tape level turns its entries
// into panel items, and drops the whole catalogue and reads it again as it
// needs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/catalogue/CatalogueFigures.hpp"
#include "library/catalogue/CatalogueIndex.hpp"
#include "platform/System.hpp"

// A file record, or a directory record's own entry.
struct CatalogueEntry {
  unsigned char nameField[11];  // 8 name bytes and 3 extension bytes, blank-padded
  std::uint8_t attributes;
  std::uint32_t descrOffset;  // 1-based in the description area; 0: none
  std::uint16_t dosTime;
  std::uint16_t dosDate;
  std::uint32_t size;

  // The entry of 32 bytes in file-record layout.
  static CatalogueEntry Of(const unsigned char* record);
  // The name a listing shows: the name bytes before the first blank, then
  // "." and the extension bytes before the first blank when there are any.
  std::string DisplayName() const;
  // Whether the name field matches an 11-character mask ('?' any byte).
  bool Matches(const char* mask) const;
};

// A catalogue directory as entering it finds it: its directory record, and
// where its file records are.
struct CatalogueDirectory {
  std::uint16_t index = 0;
  std::uint32_t firstFile = 0;
  std::uint16_t fileCount = 0;
};

class FileSizeSums;

class Catalogue {
 public:
  // Reads a catalogue file (the whole file, or as much as its catalogue
  // length says); raises a Failure whose text names the problem.
  static std::unique_ptr<Catalogue> Read(const std::string& fileName);
  // The catalogue of these bytes, read from a file that looked like stamp.
  explicit Catalogue(std::string bytes, std::optional<sys::FileStamp> stamp = std::nullopt);
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  // The host's catalogue test: a ".TDR" name and data that begins with the
  // header size 116. Reads nothing past dataSize.
  static bool Recognised(std::string_view name, const unsigned char* data, int dataSize);

  const CatalogueFigures& Figures() const { return figures_; }
  // What the file looked like just before it was read; nullopt when unknown.
  const std::optional<sys::FileStamp>& Stamp() const { return stamp_; }
  // Whether the file now differs from what was read (or cannot be looked at).
  bool FileChanged(const std::string& fileName) const;

  const std::string& Bytes() const { return bytes_; }
  std::uint32_t DirTableOffset() const { return dirTableOffset_; }
  std::uint32_t DescrBase() const { return descrBase_; }
  std::uint16_t DirCount() const { return dirCount_; }
  const CatalogueIndex& Index() const { return index_; }

  // The tape's root directory.
  CatalogueDirectory Root() const;
  // The directory that the path leads to (components joined by "\"; not
  // empty), or nullopt.
  std::optional<CatalogueDirectory> Find(std::string_view path) const;
  // What Find gives for the path of a directory it gave (or of the root)
  // followed by a name, and for that path without its last component: the
  // host's search steps in and out one folder at a time.
  std::optional<CatalogueDirectory> FindBelow(const CatalogueDirectory& at, std::string_view name) const;
  CatalogueDirectory Parent(const CatalogueDirectory& at) const;
  // The subdirectory records that a listing of directory record d shows, in
  // table order.
  std::span<const std::uint16_t> Subdirectories(std::uint16_t d) const;
  CatalogueEntry DirectoryEntry(std::uint16_t d) const;
  CatalogueEntry FileEntry(std::uint64_t k) const;
  // An entry's description: its text without one trailing blank; empty when
  // it has none.
  std::string Description(const CatalogueEntry& entry) const;

 private:
  // sums: what was summed of the file records while the bytes were read;
  // the rest is summed here.
  Catalogue(std::string bytes, std::optional<sys::FileStamp> stamp, const FileSizeSums& sums);
  // The directory of a record the index found; nullopt for -1.
  std::optional<CatalogueDirectory> Found(int d) const;

  std::string bytes_;
  std::optional<sys::FileStamp> stamp_;
  CatalogueFigures figures_;
  std::uint32_t dirTableOffset_ = 0;
  std::uint32_t descrBase_ = 0;
  std::uint16_t dirCount_ = 0;
  CatalogueIndex index_;
};
