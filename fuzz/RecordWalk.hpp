// The plain record walk over a loaded catalogue, without any index: the
// answer every navigation and listing of the tape level must give.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/FARIntf.hpp"

class TTapeLevel;

class RecordWalk {
 public:
  explicit RecordWalk(const TTapeLevel& level) : level_(level) {}

  struct Position {
    std::uint16_t dirIndex;
    std::int32_t dirFirstFile;
    std::uint16_t dirFileCount;
  };
  // Where SetDirectory with this whole path inside the tape arrives, by a
  // walk down the directory table; nullopt when it fails.
  std::optional<Position> SetDirectory(const std::string& path) const;

  // One listed item, as the level's item builder makes it.
  struct Item {
    DWORD attributes;
    FILETIME lastWrite;
    DWORD size;
    std::string name;
    DWORD flags;
    std::optional<std::string> description;
    bool isDirectory;            // made from a directory record
    std::string navigationName;  // of a directory: the name SetDirectory finds it by
  };
  // The catalogue part of the listing at a position (the level must stand
  // there): subdirectories by a scan of the records after it, then its files.
  std::vector<Item> Listing(const Position& at, const std::string& currentDir, int opMode) const;

 private:
  std::uint8_t Byte(std::uint64_t offset) const;
  std::uint16_t U16(std::uint64_t offset) const;
  std::uint64_t DirRecord(std::uint32_t d) const;
  std::string NavigationName(std::uint64_t entry) const;

  const TTapeLevel& level_;
};
