// A fresh folder under the temporary folder, removed with its files.
#pragma once

#include <string>
#include <vector>

#include "platform/System.hpp"

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's path, without a trailing backslash.
  const std::string& Path() const { return path_; }
  // Writes a file in the folder and gives its path.
  std::string Write(const std::string& name, const std::string& content = "");
  std::string MakeFolder(const std::string& name);

 private:
  std::string path_;
  std::vector<std::string> files_;
  std::vector<std::string> folders_;
};
