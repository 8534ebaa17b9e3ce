// A fresh folder under the temporary folder for one test, made and removed
// through the platform layer itself.
#pragma once

#include <chrono>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/System.hpp"

namespace platform_test {

inline bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A name no other test run uses at the same time.
inline std::string UniqueName(const std::string& prefix) {
  static std::mt19937_64 random(
      std::random_device{}() ^ static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return prefix + std::to_string(random() % 1000000000000ULL);
}

inline void RemoveTree(const std::string& folder) {
  const DWORD all = sys::kAttrDirectory | sys::kAttrHidden | sys::kAttrSystem;
  for (const sys::FindRecord& entry : sys::FindFiles(folder + "\\*", all)) {
    const std::string path = folder + "\\" + entry.name;
    if (entry.attributes & sys::kAttrDirectory) {
      RemoveTree(path);
    } else {
      sys::DeleteFile(path);
    }
  }
  sys::RemoveDirectory(folder);
}

class TempFolder {
 public:
  TempFolder() {
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = sys::GetTempPath() + UniqueName("murvek-platform-");
      if (sys::CreateDirectory(path_)) return;
    }
    ADD_FAILURE() << "cannot create a folder under " << sys::GetTempPath();
  }
  ~TempFolder() { RemoveTree(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// The folder part of a path ('\' separated).
inline std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\')); }

// Restores the process's current folder when it goes.
class CurrentFolderGuard {
 public:
  CurrentFolderGuard() : saved_(sys::GetCurrentDirectory()) {}
  ~CurrentFolderGuard() { sys::SetCurrentDirectory(saved_); }
  CurrentFolderGuard(const CurrentFolderGuard&) = delete;
  CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;

 private:
  std::string saved_;
};

}  // namespace platform_test
