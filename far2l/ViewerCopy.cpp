/*
 * Makes a temporary UTF-8 copy of an OEM text file for far2l's viewer and deletes it when the
 * object dies. Of reads and converts the file, the destructor cleans up, and the move constructor
 * hands cleanup to the new owner.
 */
#include "far2l/ViewerCopy.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "far2l/Text.hpp"

namespace f2l {

std::optional<ViewerCopy> ViewerCopy::Of(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream oem;
  if (!in || !(oem << in.rdbuf())) return std::nullopt;
  const char* tmp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/murvek-view-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the new folder's name.
  if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  const std::size_t slash = file.rfind('/');
  ViewerCopy copy(pattern, pattern + "/" + (slash == std::string::npos ? file : file.substr(slash + 1)));
  std::ofstream out(copy.file_, std::ios::binary);
  out << HostText(oem.str());
  out.close();
  // Returning here destroys copy, and its destructor removes the partial file and the folder.
  if (!out) return std::nullopt;
  return copy;
}

ViewerCopy::ViewerCopy(ViewerCopy&& other) noexcept : folder_(std::move(other.folder_)), file_(std::move(other.file_)) {
  // Emptied so that the moved-from object's destructor removes nothing.
  other.folder_.clear();
  other.file_.clear();
}

ViewerCopy::~ViewerCopy() {
  if (!file_.empty()) ::unlink(file_.c_str());
  if (!folder_.empty()) ::rmdir(folder_.c_str());
}

}  // namespace f2l
