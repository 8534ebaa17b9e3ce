// The one walk over a catalogue's entries that listings, the search and
// every question across tapes share, so that they agree on what a tape
// holds: the tool's logs at the root are left out, and a damaged file
// count claims no records past the file table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "library/catalogue/Catalogue.hpp"

// The command tool's logs lie at a tape's root under names that match this.
inline constexpr char HiddenLogMask[] = "AVD?????LOG";

// Where a catalogue's file records end: the directory table follows the
// file table; a damaged offset leaves the loaded bytes as the end.
std::uint64_t FileTableEnd(const Catalogue& catalogue);

// Calls visit(entry) for each file of a directory in record order, until
// it returns false (then false). A count that reaches past the file table
// (the directory table, descriptions, zeros past the bytes) ends there.
template <class Visit>
bool ForEachFile(const Catalogue& catalogue, const CatalogueDirectory& directory, bool atRoot, Visit&& visit) {
  const std::uint64_t end = FileTableEnd(catalogue);
  for (std::uint32_t n = 0; n < directory.fileCount; ++n) {
    const std::uint64_t k = std::uint64_t{directory.firstFile} + n;
    if (catalogue::kFileTable + catalogue::kFileRecordSize * k >= end) break;
    const CatalogueEntry entry = catalogue.FileEntry(k);
    if (atRoot && entry.Matches(HiddenLogMask)) continue;
    if (!visit(entry)) return false;
  }
  return true;
}

// The whole tree, depth first in listing order: the root's files, then each
// subdirectory's own entry followed by its files and subdirectories. The
// visitor has Folder(path), told before entries of another folder follow
// ("" the root, "DOCS\\LETTERS" below it), and Entry(entry), whose false
// stops the walk (then false).
template <class Visitor>
bool WalkCatalogue(const Catalogue& catalogue, Visitor& visitor) {
  struct Pending {
    std::uint16_t record;
    std::string parent;
  };
  const auto entryOf = [&visitor](const CatalogueEntry& entry) { return visitor.Entry(entry); };
  std::vector<Pending> stack;
  const CatalogueDirectory root = catalogue.Root();
  visitor.Folder(std::string());
  if (!ForEachFile(catalogue, root, true, entryOf)) return false;
  const std::span<const std::uint16_t> top = catalogue.Subdirectories(root.index);
  for (auto it = top.rbegin(); it != top.rend(); ++it) stack.push_back({*it, std::string()});
  std::string current;  // the folder the visitor was told last
  while (!stack.empty()) {
    Pending next = std::move(stack.back());
    stack.pop_back();
    // The folder's own entry lies in its parent.
    if (next.parent != current) visitor.Folder(current = next.parent);
    if (!visitor.Entry(catalogue.DirectoryEntry(next.record))) return false;
    const NavigationName name = NavigationNameOf(catalogue.DirectoryEntry(next.record).nameField);
    std::string path = next.parent.empty() ? std::string(name.View()) : next.parent + "\\" + std::string(name.View());
    const CatalogueDirectory here{next.record, catalogue.Index().FilesBefore(next.record),
                                  catalogue.Index().FileCount(next.record)};
    visitor.Folder(current = path);
    if (!ForEachFile(catalogue, here, false, entryOf)) return false;
    const std::span<const std::uint16_t> children = catalogue.Subdirectories(next.record);
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, path});
  }
  return true;
}
