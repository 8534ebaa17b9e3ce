// The registry a run uses (farhost --registry FILE). The plug-in keeps its
// settings under HKEY_CURRENT_USER; with a file given, that is the file,
// read at the start and holding every change at the end, on both targets:
//   POSIX: the platform layer keeps HKEY_CURRENT_USER in a REGEDIT4 file
//          named by MURVEK_REGISTRY, so the run points it at FILE.
//   Windows: HKEY_CURRENT_USER of this process is redirected to a private
//          key (Software\farhost\run-<pid> of the real one) that is filled
//          from FILE at the start, written back to FILE at the end and then
//          removed.
// Without a file the run uses the user's own registry.
#pragma once

#include <memory>
#include <string>

namespace farhost {

class RunRegistry {
 public:
  // Checks the file: missing, empty or a REGEDIT4 text that is read whole
  // (see the platform layer's reader); anything else is refused and left
  // as it is. Changes nothing yet. clear: the run starts from an empty
  // registry instead of FILE's content. Nothing, with the reason, when the
  // registry cannot be set up.
  static std::unique_ptr<RunRegistry> Open(const std::string& file, bool clear, std::string* error);

  // Makes the file the run's HKEY_CURRENT_USER (emptying it first when
  // asked): called once every other part of the setup has passed.
  bool Begin(std::string* error);
  ~RunRegistry();  // writes the file back (Windows) and releases the private key

  // Writes the registry's content into the file now (Windows; on POSIX
  // the file is always current). False when it cannot be written.
  bool Save(std::string* error);

  RunRegistry(const RunRegistry&) = delete;
  RunRegistry& operator=(const RunRegistry&) = delete;

  struct Impl;

 private:
  explicit RunRegistry(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace farhost
