// The product's settings store, placed in far2l's profile folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "far2l/Adapter.hpp"

namespace f2l {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Makes every missing folder of an absolute path; an error text on failure.
std::string MakeFolders(const std::string& path) {
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string folder = path.substr(0, at);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return folder + ": " + std::strerror(errno);
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return folder + ": not a folder";
  }
  return {};
}

}  // namespace

std::string ProfileFolder() {
  const std::string settings = Environment("FARSETTINGS");
  const std::string home = Environment("HOME");
  if (!settings.empty() && settings.front() == '/') return settings + "/.config";
  if (home.empty()) return {};
  if (!settings.empty()) return home + "/.config/far2l/custom/" + settings;
  return home + "/.config/far2l";
}

std::string SettingsFile(const std::string& profileFolder) { return profileFolder + "/plugins/murvek/settings.reg"; }

std::string PrepareSettingsStore(const std::string& profileFolder) {
  if (profileFolder.empty()) return "HOME: not set";
  const std::string file = SettingsFile(profileFolder);
  const std::string folder = file.substr(0, file.rfind('/'));
  // The store's variable is read at every access: set before any.
  ::setenv("FARHOST_REGISTRY", file.c_str(), 1);
  if (std::string error = MakeFolders(folder); !error.empty()) return error;
  if (::access(folder.c_str(), W_OK) != 0) return folder + ": " + std::strerror(errno);
  return {};
}

}  // namespace f2l
