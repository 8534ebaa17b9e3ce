#include "levels/RequestFile.hpp"

#include <cstdio>

#include "platform/System.hpp"

namespace {

constexpr std::size_t kComputerNameBuffer = 16;
constexpr std::size_t kBaseNameLength = 8;
constexpr const char* kTemporarySuffix = ".TMP";

// "%s%s.%.3d": the folder, the base name and the number with at least
// three digits.
std::string Candidate(const std::string& folder, const std::string& base, unsigned number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%.3u", number);
  return folder + base + "." + digits;
}

// Names are tested without following links: a link, even to nothing,
// holds its name.
bool IsFree(const std::string& path) { return !sys::NameExists(path) && !sys::NameExists(path + kTemporarySuffix); }

// The first number from first on whose request file is free, stepping over
// the names that a request being written holds for a moment.
std::string FreeNameFrom(const std::string& folder, const std::string& base, unsigned first) {
  for (unsigned number = first;; ++number) {
    std::string path = Candidate(folder, base, number);
    if (IsFree(path)) return path;
  }
}

// The free request name after path, which Candidate formed.
std::string NextFreeName(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t folderEnd = path.find_last_of('\\', dot) + 1;
  const unsigned number = static_cast<unsigned>(std::stoul(path.substr(dot + 1)));
  return FreeNameFrom(path.substr(0, folderEnd), path.substr(folderEnd, dot - folderEnd), number + 1);
}

}  // namespace

std::string RequestBaseName(bool local) {
  if (local) return "MURVEK";
  const std::optional<std::string> computer = sys::GetComputerName(kComputerNameBuffer);
  if (!computer) return "BUG";
  return computer->substr(0, kBaseNameLength);
}

std::string FreeRequestName(const std::string& folder, const std::string& base) {
  return FreeNameFrom(folder, base, 0);
}

// A name taken meanwhile, by another window or another machine, moves the
// request on to the next free number.
std::optional<std::string> WriteRequestFile(const std::string& path, const std::string& bytes) {
  for (std::string name = path;; name = NextFreeName(name)) {
    const std::string temporary = name + kTemporarySuffix;
    const sys::NewName created = sys::CreateNewFile(temporary, bytes);
    if (created == sys::NewName::Taken) continue;
    if (created == sys::NewName::Made) {
      const sys::NewName moved = sys::MoveFileNoReplace(temporary, name);
      if (moved == sys::NewName::Made) return name;
      sys::DeleteFile(temporary);
      if (moved == sys::NewName::Taken) continue;
    }
    return std::nullopt;
  }
}
