/*
 * Creates a folder with a fresh name under the system temporary path when constructed, and records
 * each file and subfolder made through Write and MakeFolder. On destruction it deletes the files,
 * then the subfolders newest first, then the folder itself. Paths are joined with a backslash.
 */
#include "tests/unit/TempFolder.hpp"

#include <atomic>
#include <chrono>

TempFolder::TempFolder() {
  // One counter is shared by every instance, and it is atomic so that folders built at the same
  // time still get different numbers.
  static std::atomic<unsigned> serial{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // Two folders made within one clock tick get the same stamp, but the serial still tells their
  // names apart.
  path_ = sys::GetTempPath() + "murvek-test-" + std::to_string(stamp % 1000000007) + "-" + std::to_string(serial++);
  sys::CreateDirectory(path_);
}

TempFolder::~TempFolder() {
  // Files go before folders because a folder must be empty to be removed. Reverse order removes a
  // subfolder made later inside an earlier one first.
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) sys::DeleteFile(*it);
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) sys::RemoveDirectory(*it);
  sys::RemoveDirectory(path_);
}

std::string TempFolder::Write(const std::string& name, const std::string& content) {
  std::string file = path_ + "\\" + name;
  sys::WriteNewFile(file, content);
  files_.push_back(file);
  return file;
}

std::string TempFolder::MakeFolder(const std::string& name) {
  std::string folder = path_ + "\\" + name;
  sys::CreateDirectory(folder);
  folders_.push_back(folder);
  return folder;
}
