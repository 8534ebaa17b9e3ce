/*
 * Makes a fresh temporary folder, writes catalogue files into it through tdr::SaveFile, and
 * removes the tree on destruction. Before removal it gives owner write permission to every entry,
 * so read-only tapes cannot block it.
 */
#include "tests/support/CatalogueFiles.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>

#include "platform/System.hpp"

namespace {

// On POSIX, turns '\' into '/' so std::filesystem reads the plug-in form.
std::filesystem::path NativePath(std::string path) {
#ifndef _WIN32
  std::replace(path.begin(), path.end(), '\\', '/');
#endif
  return std::filesystem::path(path);
}

}  // namespace

CatalogueFiles::CatalogueFiles() {
  static std::atomic<unsigned> serial{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // The counter keeps two objects made within the same clock tick apart.
  folder_ = sys::GetTempPath() + "murvek-tapes-" + std::to_string(stamp % 1000000007) + "-" + std::to_string(serial++);
  sys::CreateDirectory(folder_);
}

CatalogueFiles::~CatalogueFiles() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path root = NativePath(folder_);
  // Errors go into error instead of throwing, so the destructor never throws; a missing folder is
  // simply skipped.
  for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, error);
  }
  fs::remove_all(root, error);
}

std::string CatalogueFiles::Save(const std::string& name, const std::string& bytes, bool readOnly) {
  const std::string path = folder_ + "\\" + name;
  tdr::SaveFile(path, bytes, readOnly);
  return path;
}

std::string CatalogueFiles::MakeFolder(const std::string& name) {
  const std::string path = folder_ + "\\" + name;
  sys::CreateDirectory(path);
  return path;
}
