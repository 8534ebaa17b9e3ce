// Where the lang tests find the shipped files, and how they read them.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace langtest {

// The build passes Linux paths. Under Wine "/x" means \x on the current
// drive, which is Z: (the Linux root) only while the working folder is there.
inline std::string NativePath(std::string path) {
#ifdef _WIN32
  if (!path.empty() && path.front() == '/') {
    path.insert(0, "Z:");
    for (char& c : path)
      if (c == '/') c = '\\';
  }
#endif
  return path;
}

inline std::string LangFile(const std::string& name) { return NativePath(std::string(LANG_DIR) + "/" + name); }

inline std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace langtest
