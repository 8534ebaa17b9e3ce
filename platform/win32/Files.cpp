// Files and folders: the Windows calls themselves.
#include "platform/win32/WinApi.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/System.hpp"
#include "platform/shared/Text.hpp"

namespace sys {
namespace {

// A file handle that closes itself.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (ok()) ::CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  bool Close() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return ::CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

HANDLE OpenShared(const std::string& path) {
  return ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A file on a disk, not a device, a pipe or a console.
bool IsDiskFile(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  return ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsTakenError(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// One buffer of the file's size, read in place: a catalogue is copied once.
// A file that grew meanwhile is read on to its end or the limit, through a
// small buffer: the probe for the end does not move what was read.
std::optional<std::string> ReadPrefix(const std::string& path, std::size_t limit, const ReadProgress& progress = {}) {
  FileHandle file(OpenShared(path));
  LARGE_INTEGER size;
  if (!file.ok() || !IsDiskFile(file.get()) || !::GetFileSizeEx(file.get(), &size)) return std::nullopt;
  std::string data;
  limit = std::min(limit, data.max_size());
  data.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit, static_cast<std::uint64_t>(size.QuadPart))));
  // Parts small enough to stay in the cache while progress works on them.
  const std::size_t part = progress ? std::size_t{1} << 18 : std::size_t{1} << 30;
  std::size_t filled = 0;
  while (filled < data.size()) {
    const DWORD want = static_cast<DWORD>(std::min(data.size() - filled, part));
    DWORD got = 0;
    if (!::ReadFile(file.get(), data.data() + filled, want, &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    filled += got;
    if (progress) progress(std::string_view(data.data(), filled));
  }
  data.resize(filled);
  char buffer[65536];
  while (data.size() < limit) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(sizeof buffer, limit - data.size()));
    DWORD got = 0;
    if (!::ReadFile(file.get(), buffer, want, &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    data.append(buffer, got);
    if (progress) progress(data);
  }
  return data;
}

}  // namespace

DWORD GetFileAttributes(const std::string& path) { return ::GetFileAttributesA(path.c_str()); }

bool FileExists(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DeleteFile(const std::string& path) { return ::DeleteFileA(path.c_str()) != 0; }

bool MoveFileReplace(const std::string& from, const std::string& to) {
  return ::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool IsRegularFile(const std::string& path) {
  FileHandle file(::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.ok() && IsDiskFile(file.get());
}

bool NameExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

NewName CreateNewFile(const std::string& path, std::string_view data) {
  FileHandle file(
      ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return IsTakenError(::GetLastError()) ? NewName::Taken : NewName::Failed;
  bool written = true;
  while (written && !data.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 20));
    DWORD put = 0;
    written = ::WriteFile(file.get(), data.data(), chunk, &put, nullptr) && put != 0;
    data.remove_prefix(put);
  }
  if (file.Close() && written) return NewName::Made;
  ::DeleteFileA(path.c_str());
  return NewName::Failed;
}

NewName MoveFileNoReplace(const std::string& from, const std::string& to) {
  if (::MoveFileExA(from.c_str(), to.c_str(), 0)) return NewName::Made;
  return IsTakenError(::GetLastError()) ? NewName::Taken : NewName::Failed;
}

bool CreateDirectory(const std::string& path) { return ::CreateDirectoryA(path.c_str(), nullptr) != 0; }

bool RemoveDirectory(const std::string& path) { return ::RemoveDirectoryA(path.c_str()) != 0; }

std::optional<std::string> ReadSharedFile(const std::string& path) {
  return ReadPrefix(path, std::numeric_limits<std::size_t>::max());
}

std::optional<std::string> ReadSharedFilePrefix(const std::string& path, std::size_t maxBytes,
                                                const ReadProgress& progress) {
  return ReadPrefix(path, maxBytes, progress);
}

std::optional<std::uint64_t> GetFileSize(const std::string& path) {
  FileHandle file(OpenShared(path));
  LARGE_INTEGER size;
  if (!file.ok() || !::GetFileSizeEx(file.get(), &size)) return std::nullopt;
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<FileStamp> GetFileStamp(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  const std::uint64_t size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  const std::uint64_t lastWrite =
      (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  return FileStamp{size, lastWrite};
}

bool WriteNewFile(const std::string& path, std::string_view data) {
  FileHandle file(::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return false;
  while (!data.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 20));
    DWORD put = 0;
    if (!::WriteFile(file.get(), data.data(), chunk, &put, nullptr) || put == 0) return false;
    data.remove_prefix(put);
  }
  return file.Close();
}

std::string GetTempPath() {
  char buffer[MAX_PATH + 1] = {};
  DWORD length = ::GetTempPathA(sizeof buffer, buffer);
  if (length == 0 || length >= sizeof buffer) return {};
  std::string path(buffer, length);
  if (path.back() != '\\') path += '\\';
  return path;
}

std::string GetCurrentDirectory() {
  std::string buffer(MAX_PATH, '\0');
  for (;;) {
    DWORD length = ::GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(length);  // the size needed, its terminator included
  }
}

bool SetCurrentDirectory(const std::string& path) { return ::SetCurrentDirectoryA(path.c_str()) != 0; }

std::string GetShortPathName(const std::string& path) {
  DWORD needed = ::GetShortPathNameA(path.c_str(), nullptr, 0);
  if (needed <= 1) return {};
  std::string buffer(needed, '\0');
  DWORD length = ::GetShortPathNameA(path.c_str(), buffer.data(), needed);
  if (length == 0 || length >= needed) return {};
  buffer.resize(length);
  return buffer;
}

// The host switched the process's file functions to its code page: the
// product's paths are the system's own.
std::optional<std::string> NativePathName(const std::string& path) { return path; }

bool FileNamesIgnoreCase() { return true; }

// The ANSI calls hand every name over, letters they lack as '?'.
std::vector<FindRecord> FindFiles(const std::string& pattern, DWORD attributeMask, std::vector<std::string>*) {
  std::vector<FindRecord> found;
  WIN32_FIND_DATAA data;
  HANDLE search = ::FindFirstFileA(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    const std::string name(data.cFileName, ::strnlen(data.cFileName, sizeof data.cFileName));
    if (name == "." || name == ".." || !detail::PassesAttributeMask(data.dwFileAttributes, attributeMask)) continue;
    FindRecord record;
    record.attributes = data.dwFileAttributes;
    record.creationTime = data.ftCreationTime;
    record.lastAccessTime = data.ftLastAccessTime;
    record.lastWriteTime = data.ftLastWriteTime;
    record.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    record.name = name;
    record.alternateName.assign(data.cAlternateFileName,
                                ::strnlen(data.cAlternateFileName, sizeof data.cAlternateFileName));
    found.push_back(std::move(record));
  } while (::FindNextFileA(search, &data));
  ::FindClose(search);
  return found;
}

}  // namespace sys
