/*
 * Holds a tape's parsed .TDR catalogue along with its file path and a recording speed worked out
 * once, at construction. Load reads and parses the file. Find, AddFolder and AddFile look up and
 * change entries by path, ignoring ASCII case. Room and Recorded charge recording time against the
 * tape's length at that speed, and Save serializes the whole tape and replaces the file.
 */
#include "tools/avcom-sim/TapeCatalogue.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/System.hpp"
#include "tools/avcom-sim/ExitCodes.hpp"
#include "tools/avcom-sim/Request.hpp"
#include "tools/mktdr/TdrReader.hpp"

namespace avcom {

namespace {

// Whole-string comparison with no separator handling, so "A\B" and "A\B\" differ.
bool SamePath(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

// The speed the drive records at when a tape's own figures give none: the
// nominal speed of its format (100 or 200 KiB a second).
std::uint32_t NominalKBPerSecond(std::uint16_t formatCode) { return formatCode == 2 || formatCode == 4 ? 100 : 200; }

}  // namespace

TapeCatalogue::TapeCatalogue(std::string path, tdr::Tape tape) : path_(std::move(path)), tape_(std::move(tape)) {
  // The speed as the plug-in shows it: whole KiB of the recorded files per
  // second used.
  std::uint64_t bytes = 0;
  for (const tdr::Entry& entry : tape_.entries) {
    if (!entry.isDir) bytes += entry.size;
  }
  // Integer division rounds down. For example, 2,048,000 bytes of files over 10 used seconds gives
  // 2000 KiB / 10 = 200 KiB a second, so bytesPerSecond_ becomes 204800.
  std::uint32_t kbPerSecond = tape_.usedSeconds == 0 ? 0 : static_cast<std::uint32_t>(bytes / 1024 / tape_.usedSeconds);
  // An unused tape, or a speed that rounds to 0, takes the nominal speed, so bytesPerSecond_ is
  // never zero and SecondsFor never divides by zero.
  if (kbPerSecond == 0) kbPerSecond = NominalKBPerSecond(tape_.formatCode);
  bytesPerSecond_ = kbPerSecond * 1024;
}

int TapeCatalogue::Load(const std::string& path, std::optional<TapeCatalogue>& out) {
  const std::optional<std::string> bytes = sys::ReadSharedFile(path);
  if (!bytes) return kCatalogueUnreadable;
  std::optional<tdr::Tape> tape = tdr::Read(*bytes);
  if (!tape) return kCatalogueDamaged;
  // out is set only when the file was both read and parsed.
  out.emplace(TapeCatalogue(path, std::move(*tape)));
  return kDone;
}

const tdr::Entry* TapeCatalogue::Find(const std::string& path) const {
  for (const tdr::Entry& entry : tape_.entries) {
    // A linear scan that returns the first entry matching the path.
    if (SamePath(entry.path, path)) return &entry;
  }
  return nullptr;
}

bool TapeCatalogue::Fits(const std::string& name) {
  try {
    // Only the outcome matters: the name fits when tdr::RecordNamed accepts it without throwing
    // std::invalid_argument, and its result is discarded. Other exceptions pass through.
    tdr::RecordNamed(name);
    return true;
  } catch (const std::invalid_argument&) {
    return false;
  }
}

// Builds the path one component at a time. A prefix the catalogue holds takes the catalogue's
// spelling whole, while a new component is put in capitals. For example, with "Docs" catalogued,
// "docs\new" gives "Docs" and then "Docs\NEW".
std::string TapeCatalogue::Spelled(const std::string& path) const {
  std::string spelled;
  for (const std::string& part : TapeDirectoryParts(path)) {
    std::string next = spelled.empty() ? part : spelled + "\\" + part;
    if (const tdr::Entry* entry = Find(next)) {
      next = entry->path;
    } else {
      // Points at the start of the component just added, so only that part is put in capitals and
      // the prefix keeps its spelling.
      const auto added = next.end() - static_cast<std::ptrdiff_t>(part.size());
      std::transform(added, next.end(), added, AsciiUpper);
    }
    spelled = std::move(next);
  }
  return spelled;
}

void TapeCatalogue::AddFolder(const std::string& path, disk::DosStamp stamp) {
  // Any entry at the path, file or folder, makes this do nothing. Parent folders are not entered
  // here.
  if (Find(path) != nullptr) return;
  tdr::Entry entry;
  entry.path = Spelled(path);
  entry.isDir = true;
  entry.attr = 0x10;
  entry.dosDate = stamp.date;
  entry.dosTime = stamp.time;
  tape_.entries.push_back(std::move(entry));
}

void TapeCatalogue::AddFile(const std::string& path, std::uint32_t size, disk::DosStamp stamp, std::uint8_t attr) {
  tdr::Entry entry;
  entry.path = Spelled(path);
  entry.size = size;
  entry.dosDate = stamp.date;
  entry.dosTime = stamp.time;
  entry.attr = attr;
  // The old entry is looked up by the path as given, not as spelled; a replaced entry keeps its
  // place in the list.
  auto old = std::find_if(tape_.entries.begin(), tape_.entries.end(),
                          [&](const tdr::Entry& e) { return SamePath(e.path, path); });
  if (old != tape_.entries.end()) {
    *old = std::move(entry);
  } else {
    tape_.entries.push_back(std::move(entry));
  }
}

std::uint64_t TapeCatalogue::SecondsFor(std::uint64_t bytes) const {
  // Rounds up, so 1 byte at 204800 bytes a second costs 1 second and 0 bytes cost 0.
  return (bytes + bytesPerSecond_ - 1) / bytesPerSecond_;
}

int TapeCatalogue::Room(std::uint64_t bytes) const {
  // A recording that exactly fills the remaining time is allowed.
  return tape_.usedSeconds + SecondsFor(bytes) > tape_.lengthSeconds ? kTapeFull : kDone;
}

void TapeCatalogue::Recorded(std::uint64_t bytes) {
  // Capped at 0xFFFF so the 16-bit cast cannot wrap round to a small value.
  tape_.usedSeconds =
      static_cast<std::uint16_t>(std::min<std::uint64_t>(tape_.usedSeconds + SecondsFor(bytes), 0xFFFF));
}

int TapeCatalogue::Save() const {
  std::string bytes;
  try {
    bytes = tdr::Write(tape_);
  } catch (const std::invalid_argument&) {
    // Nothing is written when serialization fails, so the file on disk keeps its last saved state.
    return kCatalogueFull;
  }
  return disk::Replace(path_, bytes, true) == disk::Outcome::Done ? kDone : kCatalogueUnwritable;
}

}  // namespace avcom
