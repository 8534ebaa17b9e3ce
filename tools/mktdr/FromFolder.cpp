/*
 * Turns a real folder tree into catalogue entries for a tape. EntriesFromFolder checks the root
 * and hands it to a Walker. The Walker lists each folder, sorts its children by path and gives
 * each child a short name through one ShortNamer per folder. It records the child's attributes,
 * size and DOS date and time, then recurses into a subfolder right after that folder's own entry.
 * Anything that cannot be recorded as it is goes to the caller's warnings list and the walk goes
 * on; only a root that is not a folder throws.
 */
#include "tools/mktdr/FromFolder.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace tdr {

namespace {

namespace fs = std::filesystem;

// Bytes that a DOS name may hold as they are.
bool IsShortNameByte(unsigned char c) {
  // Only upper-case letters pass; Clean upper-cases before asking, so lower case never reaches
  // here as such.
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// Upper-cases letters, drops blanks, turns every other byte a DOS name
// cannot hold (national letters included) into '_'. Tells whether anything
// but case changed.
std::string Clean(std::string_view part, bool& changed) {
  // Blanks and dots are dropped rather than replaced, so "my file" gives "MYFILE" with changed
  // set. Dots can only reach here from the base, because Name splits off the extension at the last
  // dot: "a.b.txt" gives the base "AB".
  std::string out;
  for (const char ch : part) {
    // Taken unsigned so bytes above 127 compare as 128 to 255 and fall through to '_'.
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    if (c == ' ' || c == '.') {
      changed = true;
    } else if (IsShortNameByte(c)) {
      out += static_cast<char>(c);
    } else {
      out += '_';
      changed = true;
    }
  }
  return out;
}

// DOS date and time of a file's last change, in local time like the DOS
// file system keeps them; false when outside what they can hold.
bool DosDateTime(fs::file_time_type written, std::uint16_t& date, std::uint16_t& time) {
  const auto sysTime = std::chrono::file_clock::to_sys(written);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(sysTime);
  const std::tm* local = std::localtime(&seconds);
  // tm_year counts from 1900, so 80 to 207 is 1980 to 2107, the years the seven-bit year field (0
  // to 127 after 1980) can hold.
  if (local == nullptr || local->tm_year < 80 || local->tm_year > 207) {
    date = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
    time = 0;
    return false;
  }
  // tm_mon is 0-based, so tm_year 85, tm_mon 0, tm_mday 2 packs as 5<<9 | 1<<5 | 2 = 2594.
  date = static_cast<std::uint16_t>((local->tm_year - 80) << 9 | (local->tm_mon + 1) << 5 | local->tm_mday);
  // Seconds are halved and rounded down: 13:45:31 packs as 13<<11 | 45<<5 | 15 = 28079.
  time = static_cast<std::uint16_t>(local->tm_hour << 11 | local->tm_min << 5 | local->tm_sec / 2);
  return true;
}

// Holds references to the caller's output vectors, so it must not outlive them.
struct Walker {
  std::vector<Entry>& entries;
  std::vector<std::string>& warnings;

  void Folder(const fs::path& folder, const std::string& tapePath) {
    std::error_code error;
    std::vector<fs::directory_entry> children;
    // The loop stops at the first error; whatever was listed before it is then thrown away along
    // with the rest of the folder.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      children.push_back(*it);
    }
    if (error) {
      warnings.push_back(folder.string() + ": cannot be read (" + error.message() + "); its content is left out");
      return;
    }
    // A stable order gives the same names on every run.
    std::sort(children.begin(), children.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    // A new namer per folder: names only need to be distinct among siblings, so the same short
    // name may appear in different folders.
    ShortNamer namer;
    for (const fs::directory_entry& child : children) {
      const std::string longName = child.path().filename().string();
      // is_directory follows links while is_symlink does not, so a link to a folder reports both;
      // a link to a file passes is_regular_file below and is recorded like the file itself.
      const bool isLink = child.is_symlink(error);
      const bool isDir = child.is_directory(error);
      if (isDir && isLink) {
        warnings.push_back(child.path().string() + ": a link to a folder is left out");
        continue;
      }
      // Sockets, devices, broken links and the like are skipped without a warning.
      if (!isDir && !child.is_regular_file(error)) continue;
      Entry entry;
      entry.isDir = isDir;
      // Children of the root get no prefix; deeper paths are joined with '\' from the parent's
      // short path, not its long name.
      entry.path = (tapePath.empty() ? "" : tapePath + "\\") + namer.Name(longName);
      // DOS attribute bits: 0x10 folder, 0x20 archive, 0x01 read-only, 0x02 hidden.
      entry.attr = isDir ? 0x10 : 0x20;
      const fs::perms perms = child.status(error).permissions();
      // Read-only is set only when the permissions could be read and the owner cannot write.
      if (!error && (perms & fs::perms::owner_write) == fs::perms::none) entry.attr |= 0x01;
      // A name starting with a dot is marked hidden.
      if (longName[0] == '.') entry.attr |= 0x02;
      if (!isDir) {
        const std::uintmax_t size = child.file_size(error);
        if (error) {
          warnings.push_back(child.path().string() + ": size unknown (" + error.message() + "), recorded as 0");
        } else if (size > 0xFFFFFFFFu) {
          warnings.push_back(child.path().string() + ": larger than 4 GiB, recorded as 4294967295 bytes");
          entry.size = 0xFFFFFFFFu;
        } else {
          entry.size = static_cast<std::uint32_t>(size);
        }
      }
      const fs::file_time_type written = child.last_write_time(error);
      // When only the range is exceeded, DosDateTime has already stored 1980-01-01 and 00:00:00.
      if (error || !DosDateTime(written, entry.dosDate, entry.dosTime)) {
        warnings.push_back(child.path().string() + ": date outside 1980 to 2107, recorded as 1980-01-01");
      }
      entries.push_back(entry);
      // The recursion comes after the push, so every folder's entry comes before everything inside
      // it.
      if (isDir) Folder(child.path(), entry.path);
    }
  }
};

}  // namespace

// "Annual report.docx" cleans to base "ANNUALREPORT" and ext "DOCX"; both are too long, so the
// result is "ANNUAL~1.DOC". "readme.txt" needs only case changes and stays "README.TXT" unless
// that name is already taken.
std::string ShortNamer::Name(const std::string& longName) {
  bool changed = false;
  std::string_view rest = longName;
  // Leading dots are dropped, so ".profile" gets base "PROFILE" and, being changed, ends up as
  // "PROFIL~1".
  while (!rest.empty() && rest.front() == '.') {  // ".profile" has no name part
    rest.remove_prefix(1);
    changed = true;
  }
  // Only the last dot starts the extension; with no dot, substr(0, npos) takes the whole rest as
  // the base.
  const std::size_t dot = rest.rfind('.');
  std::string base = Clean(rest.substr(0, dot), changed);
  std::string ext = dot == std::string_view::npos ? std::string() : Clean(rest.substr(dot + 1), changed);
  // A name made only of dots or blanks cleans to nothing and gets "_" as its base.
  if (base.empty()) {
    base = "_";
    changed = true;
  }
  if (base.size() > 8 || ext.size() > 3) changed = true;
  if (ext.size() > 3) ext.resize(3);
  const std::string dotExt = ext.empty() ? std::string() : "." + ext;
  // An unchanged name is taken as is only if nobody has it yet; on a clash it falls through to the
  // numbered forms.
  if (!changed && taken_.insert(base + dotExt).second) return base + dotExt;
  // The base is cut so base and tail fit 8 bytes: "~1" leaves 6 letters, "~10" leaves 5. A short
  // base is kept whole. The loop ends because the set of taken names is finite.
  for (unsigned n = 1;; ++n) {
    const std::string tail = "~" + std::to_string(n);
    const std::string candidate = base.substr(0, 8 - tail.size()) + tail + dotExt;
    if (taken_.insert(candidate).second) return candidate;
  }
}

std::vector<Entry> EntriesFromFolder(const fs::path& root, std::vector<std::string>& warnings) {
  std::vector<Entry> entries;
  std::error_code error;
  // A failing check also reads as not a folder, so an unreachable root throws too.
  if (!fs::is_directory(root, error)) throw std::runtime_error(root.string() + ": not a folder");
  Walker{entries, warnings}.Folder(root, "");
  return entries;
}

}  // namespace tdr
