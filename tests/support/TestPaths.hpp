// Path helpers the tests share: the plug-in's '\' paths as native POSIX
// calls take them, and the folder the test program was built into.
#pragma once

#include <string>

#include "platform/System.hpp"

namespace testpaths {

// The plug-in's path with '/' for '\', for calls that bypass the platform
// layer (links, pipes, modes). On Windows the path stays as it is.
inline std::string Native(std::string path) {
#ifndef _WIN32
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
#endif
  return path;
}

// The folder of the running test program, where the tools it starts are
// built too. Inline, so the address lies in the calling program.
inline std::string ProgramFolder() {
  const std::string self = sys::ModuleFileNameOf(reinterpret_cast<const void*>(&ProgramFolder));
  return self.substr(0, self.find_last_of('\\'));
}

}  // namespace testpaths
