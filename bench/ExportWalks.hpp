// The walk of a whole tape through a plug-in module's exports, as a host's
// file search makes it: the native library's (product records) and the far2l
// module's (far2l's records, every conversion of the adapter included).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class ExportWalker {
 public:
  virtual ~ExportWalker() = default;
  // Lists every folder of the opened tape; gives the number of items listed.
  virtual std::size_t Walk() = 0;
};

// file: the catalogue's POSIX path. Throws std::runtime_error when the
// module cannot be loaded or the tape opened.
std::unique_ptr<ExportWalker> NativeExportWalker(const std::string& module, const std::string& file);
std::unique_ptr<ExportWalker> Far2lExportWalker(const std::string& module, const std::string& file);
