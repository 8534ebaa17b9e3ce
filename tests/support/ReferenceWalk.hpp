// The plain record walk over a loaded catalogue: what entering a directory
// and listing it give when every directory record is visited in table order,
// with no index. Tests and the fuzz target compare the tape level against it.
//
// Interface:
//   SetDirectory(bytes, dir)   the catalogue walk of the tape level's
//                              SetDirectory (pending folders aside): the
//                              navigation fields it sets, or nullopt when the
//                              path is not found;
//   Listing(bytes, at, opts)   the catalogue part of GetFindData at that
//                              position (subdirectories, then files; no
//                              pending items), as ReferenceItems;
//   ItemsOf(items, count)      an item array handed to the host, in the same
//                              form, for comparison;
//   CandidatePaths(bytes, n)   up to n paths worth entering: every directory
//                              reachable by listing and entering subfolders
//                              from the root, each also with a trailing '\'.
// `bytes` is the catalogue as loaded (the tape level's Catalogue); bytes past
// its end read as zero.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/FARIntf.hpp"

namespace refwalk {

struct Position {
  std::string currentDir;
  std::uint16_t dirIndex = 0;
  std::int32_t dirFirstFile = 0;
  std::uint16_t dirFileCount = 0;
  bool operator==(const Position&) const = default;
};

std::optional<Position> SetDirectory(const std::string& bytes, const std::string& dir);

struct ListingOptions {
  bool isCD = false;
  std::string cdDrive;  // the CDDrive setting, for a CD
  int opMode = 0;
  bool showLogs = false;  // the tool's logs at the root too (the catalogue's own view)
};

// One panel item as the host sees it; texts up to their first zero byte.
struct ReferenceItem {
  std::string fileName;
  std::uint32_t attributes = 0;
  std::uint64_t creationTime = 0;
  std::uint64_t lastAccessTime = 0;
  std::uint64_t lastWriteTime = 0;
  std::uint64_t size = 0;
  std::uint32_t flags = 0;
  std::optional<std::string> description;
  bool operator==(const ReferenceItem&) const = default;
};

std::vector<ReferenceItem> Listing(const std::string& bytes, const Position& at, const ListingOptions& options);

std::vector<ReferenceItem> ItemsOf(const PluginPanelItem* items, int count);

std::vector<std::string> CandidatePaths(const std::string& bytes, std::size_t limit);

// A readable form of an item, for failure messages.
std::string Describe(const ReferenceItem& item);

}  // namespace refwalk
