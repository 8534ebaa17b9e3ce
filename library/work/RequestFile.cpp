#include "library/work/RequestFile.hpp"

#include <cstdio>

#include "platform/System.hpp"

namespace {

constexpr std::size_t kComputerNameBuffer = 16;
constexpr std::size_t kBaseNameLength = 8;

// "%s%s.%.3d": the folder, the base name and the number with at least
// three digits.
std::string Candidate(const std::string& folder, const std::string& base, unsigned number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%.3u", number);
  return folder + base + "." + digits;
}

// The first number from first on whose request file is free. Names are
// tested without following links: a link, even to nothing, holds its name.
std::string FreeNameFrom(const std::string& folder, const std::string& base, unsigned first) {
  for (unsigned number = first;; ++number) {
    std::string path = Candidate(folder, base, number);
    if (!sys::NameExists(path)) return path;
  }
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

// The free request name after path, which Candidate formed.
std::string NextFreeName(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t folderEnd = path.find_last_of('\\', dot) + 1;
  const unsigned number = static_cast<unsigned>(std::stoul(path.substr(dot + 1)));
  return FreeNameFrom(path.substr(0, folderEnd), path.substr(folderEnd, dot - folderEnd), number + 1);
}

// The request's bytes in a temporary file of its own, made new; what a
// failure names when none could be made.
RequestWrite WriteTemporary(const std::string& folder, const std::string& bytes) {
  std::string temporary;
  for (unsigned number = 0; number <= kLastTemporary; ++number) {
    temporary = TemporaryRequestName(folder, number);
    const sys::NewName created = sys::CreateNewFile(temporary, bytes);
    if (created == sys::NewName::Made) return {true, temporary};
    if (created == sys::NewName::Failed) break;
  }
  return {false, temporary};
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

std::string TemporaryRequestName(const std::string& folder, unsigned number) {
  char name[16];
  std::snprintf(name, sizeof name, "~MV%05u.TMP", number);
  return folder + name;
}

// A name taken meanwhile, by another window or another machine, moves the
// request on to the next free number.
RequestWrite WriteRequestFile(const std::string& path, const std::string& bytes) {
  const RequestWrite temporary = WriteTemporary(FolderOf(path), bytes);
  if (!temporary.written) return temporary;
  for (std::string name = path;; name = NextFreeName(name)) {
    const sys::NewName moved = sys::MoveFileNoReplace(temporary.path, name);
    if (moved == sys::NewName::Made) return {true, name};
    if (moved == sys::NewName::Failed) {
      sys::DeleteFile(temporary.path);
      return {false, name};
    }
  }
}
