/*
 * Gives the tool's file-system helpers twice, with Windows calls under _WIN32 and POSIX calls
 * otherwise, behind one set of declarations. Replace writes into a sibling named path +
 * ".avcom-sim.tmp", flushes and closes it, may make it read-only, then renames it over the target.
 * On any failure it deletes the temporary and reports DiskFull only when the error says the disk
 * or quota ran out. The POSIX side turns each host path into a native one through the platform
 * layer and fails when that gives an empty string. LeadsInto, shared by both, compares resolved
 * paths as text.
 */
#include "tools/avcom-sim/Disk.hpp"

#include <cerrno>
#include <ctime>

#ifdef _WIN32
#include "platform/win32/WinApi.hpp"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/System.hpp"
#include "platform/posix/PosixPath.hpp"
#endif

namespace avcom::disk {

namespace {

// The temporary file beside a target: same folder, so the rename stays on
// one file system.
std::string TemporaryBeside(const std::string& path) { return path + ".avcom-sim.tmp"; }

}  // namespace

#ifdef _WIN32

namespace {

bool IsDiskFull(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

// Loops until every byte is out, sending pieces of at most 0x10000000 bytes so the count fits a
// DWORD. A short write only moves the view forward.
bool WriteAll(HANDLE file, std::string_view data, DWORD& error) {
  while (!data.empty()) {
    const DWORD chunk = data.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(data.size());
    DWORD written = 0;
    // A call that writes zero bytes counts as a failure, so the loop cannot spin forever.
    if (!WriteFile(file, data.data(), chunk, &written, nullptr) || written == 0) {
      error = GetLastError();
      return false;
    }
    data.remove_prefix(written);
  }
  return true;
}

}  // namespace

Outcome Replace(const std::string& path, std::string_view data, bool readOnly) {
  const std::string temporary = TemporaryBeside(path);
  // Clears a read-only attribute on a temporary left from an earlier run, since CREATE_ALWAYS with
  // write access cannot open a read-only file.
  SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
  HANDLE file =
      CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return IsDiskFull(GetLastError()) ? Outcome::DiskFull : Outcome::Failed;
  DWORD error = 0;
  bool written = WriteAll(file, data, error);
  // The data must reach the disk before the target is replaced, so a failed flush counts as a
  // failed write.
  if (written && !FlushFileBuffers(file)) {
    error = GetLastError();
    written = false;
  }
  // A close error is taken only when nothing failed before, so the first error decides between
  // DiskFull and Failed.
  if (!CloseHandle(file) && written) {
    error = GetLastError();
    written = false;
  }
  // A failure here leaves error unchanged, possibly 0, so it is reported as Failed.
  if (written && readOnly && !SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_READONLY)) written = false;
  if (!written) {
    // The temporary may already be read-only, and DeleteFileA refuses such a file.
    SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(temporary.c_str());
    return IsDiskFull(error) ? Outcome::DiskFull : Outcome::Failed;
  }
  // Windows will not rename over a read-only file: clear it for the
  // moment of the rename and set it back when the rename fails.
  const DWORD old = GetFileAttributesA(path.c_str());
  // INVALID_FILE_ATTRIBUTES, for example when the target does not exist yet, counts as not
  // read-only, so no attribute is touched.
  const bool oldReadOnly = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY) != 0;
  if (oldReadOnly) SetFileAttributesA(path.c_str(), old & ~FILE_ATTRIBUTE_READONLY);
  // MOVEFILE_WRITE_THROUGH makes the call return only once the move has been flushed.
  if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    if (oldReadOnly) SetFileAttributesA(path.c_str(), old);
    SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(temporary.c_str());
    return Outcome::Failed;
  }
  return Outcome::Done;
}

bool Append(const std::string& path, std::string_view data) {
  // Opening with FILE_APPEND_DATA alone makes every write land at the end. The sharing flags let
  // other handles keep the log open meanwhile.
  HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD error = 0;
  const bool written = WriteAll(file, data, error);
  return CloseHandle(file) && written;
}

bool SetLastWrite(const std::string& path, DosStamp stamp) {
  FILETIME local{};
  FILETIME utc{};
  // The stamp is read as local time and turned into UTC, the form SetFileTime takes.
  if (!DosDateTimeToFileTime(stamp.date, stamp.time, &local) || !LocalFileTimeToFileTime(&local, &utc)) return false;
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Only the last-write time is set; creation and access times, passed as null, stay as they are.
  const bool set = SetFileTime(file, nullptr, nullptr, &utc) != 0;
  return CloseHandle(file) && set;
}

std::optional<DosStamp> LocalStampOf(const FILETIME& utc) {
  FILETIME local{};
  DosStamp stamp;
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToDosDateTime(&local, &stamp.date, &stamp.time)) {
    return std::nullopt;
  }
  return stamp;
}

std::optional<std::string> Resolved(const std::string& path) {
  // Vista's call, looked up so that the tool still starts where it is missing.
  using FinalPath = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);
  // The static makes the lookup happen once per process. Casting through void (*)() converts the
  // looked-up address to the expected signature.
  static const auto finalPath = reinterpret_cast<FinalPath>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleA")));
  if (finalPath == nullptr) {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    // The returned length excludes the NUL, so MAX_PATH or more means the buffer was too small.
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
    return std::string(full, length);
  }
  // Access 0 asks for no read or write rights, and FILE_FLAG_BACKUP_SEMANTICS lets folders open as
  // well as files.
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string buffer(1024, '\0');
  DWORD length = finalPath(file, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
  // A result at least the buffer size is the size needed, so the buffer grows to it plus one and
  // the call is repeated once.
  if (length >= buffer.size()) {
    buffer.resize(length + 1);
    length = finalPath(file, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
  }
  CloseHandle(file);
  if (length == 0 || length >= buffer.size()) return std::nullopt;
  buffer.resize(length);
  return buffer;
}

std::string ArgumentPath(const std::string& argument) { return argument; }

#else

namespace {

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    // A write interrupted by a signal before any byte went out is retried.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // Sets errno to ENOSPC so that Replace counts a zero-byte write as a full disk.
      if (written == 0) errno = ENOSPC;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

// An empty string stands for a path the platform layer could not convert; every caller tests for
// it.
std::string Native(const std::string& path) { return sys::detail::NativePath(path).value_or(std::string()); }

}  // namespace

Outcome Replace(const std::string& path, std::string_view data, bool readOnly) {
  const std::string target = Native(path);
  if (target.empty()) return Outcome::Failed;
  const std::string temporary = TemporaryBeside(target);
  ::unlink(temporary.c_str());
  // With O_EXCL and O_NOFOLLOW, the open fails instead of writing through a link found at the
  // temporary's name.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return IsDiskFull(errno) ? Outcome::DiskFull : Outcome::Failed;
  bool written = WriteAll(fd, data) && ::fsync(fd) == 0;
  // errno is kept at once, before close or unlink can change it.
  int error = written ? 0 : errno;
  if (::close(fd) != 0 && written) {
    error = errno;
    written = false;
  }
  if (written && readOnly) {
    struct stat st {};
    // Clears the three write bits and keeps the rest, so 0644 becomes 0444. A stat or chmod
    // failure leaves error at 0, which gives Failed.
    written = ::stat(temporary.c_str(), &st) == 0 && ::chmod(temporary.c_str(), st.st_mode & ~0222) == 0;
  }
  if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    // After a good write, the error is the rename's; otherwise the earlier error stands.
    if (written) error = errno;
    ::unlink(temporary.c_str());
    return IsDiskFull(error) ? Outcome::DiskFull : Outcome::Failed;
  }
  return Outcome::Done;
}

bool Append(const std::string& path, std::string_view data) {
  const std::string native = Native(path);
  if (native.empty()) return false;
  const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, data);
  return ::close(fd) == 0 && written;
}

bool SetLastWrite(const std::string& path, DosStamp stamp) {
  std::tm local{};
  // The date packs years since 1980 in bits 9–15, the month in bits 5–8 and the day in bits 0–4;
  // tm_year counts from 1900, hence the 80.
  local.tm_year = 80 + (stamp.date >> 9);
  local.tm_mon = ((stamp.date >> 5) & 0x0F) - 1;
  local.tm_mday = stamp.date & 0x1F;
  // The time packs the hour in bits 11–15, the minute in bits 5–10 and half the seconds in bits
  // 0–4. For example, 0x6A3C gives 13, 17 and 28 × 2 = 56 seconds.
  local.tm_hour = stamp.time >> 11;
  local.tm_min = (stamp.time >> 5) & 0x3F;
  local.tm_sec = (stamp.time & 0x1F) * 2;
  // -1 lets mktime decide whether daylight saving applies.
  local.tm_isdst = -1;
  // Rejects values the bits can hold but no clock has, such as month 0 or 13, minute 60 or a
  // seconds field of 30. mktime would otherwise quietly move them into another time.
  if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday == 0 || local.tm_hour > 23 || local.tm_min > 59 ||
      local.tm_sec > 58) {
    return false;
  }
  const std::time_t when = std::mktime(&local);
  if (when == static_cast<std::time_t>(-1)) return false;
  const std::string native = Native(path);
  // UTIME_OMIT leaves the access time alone; the modification time is set to whole seconds.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
  return !native.empty() && ::utimensat(AT_FDCWD, native.c_str(), times, 0) == 0;
}

std::optional<DosStamp> LocalStampOf(const FILETIME& utc) {
  // FILETIME counts 100 ns ticks. Dividing by 10^7 gives seconds, and subtracting 11644473600
  // shifts from the FILETIME epoch to the Unix epoch.
  const std::uint64_t ticks = (std::uint64_t{utc.dwHighDateTime} << 32) | utc.dwLowDateTime;
  const auto when = static_cast<std::time_t>(static_cast<std::int64_t>(ticks / 10000000) - 11644473600);
  std::tm local{};
  // tm_year from 80 to 207 is 1980 to 2107, the range of the seven-bit year field.
  if (::localtime_r(&when, &local) == nullptr || local.tm_year < 80 || local.tm_year > 207) return std::nullopt;
  DosStamp stamp;
  stamp.date = static_cast<WORD>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  stamp.time = static_cast<WORD>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  return stamp;
}

std::optional<std::string> Resolved(const std::string& path) {
  const std::string native = Native(path);
  if (native.empty()) return std::nullopt;
  // With a null buffer, realpath allocates the result; it is freed once it has been copied back
  // into host form.
  char* resolved = ::realpath(native.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::optional<std::string> result = sys::detail::HostPath(resolved);
  std::free(resolved);
  return result;
}

std::string ArgumentPath(const std::string& argument) {
  // If the argument, read as a native path, names something that exists, its host form is used;
  // otherwise the argument is taken as already in host form.
  const std::optional<std::string> asProduct = sys::detail::HostPath(argument);
  return asProduct && sys::NameExists(*asProduct) ? *asProduct : argument;
}

#endif

bool LeadsInto(const std::string& path, const std::string& root) {
  const std::optional<std::string> where = Resolved(path);
  std::optional<std::string> folder = Resolved(root);
  if (!where || !folder) return false;
  // The trailing backslash stops "C:\A" from matching "C:\AB\X".
  if (folder->empty() || folder->back() != '\\') *folder += '\\';
  // The first test accepts the root itself: "C:\A" plus a backslash equals "C:\A\".
  return *where + '\\' == *folder || where->compare(0, folder->size(), *folder) == 0;
}

}  // namespace avcom::disk
