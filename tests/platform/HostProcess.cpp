// The product runs in the host's process, whose file functions the host
// switched to OEM names at start; the suite's process does the same before
// any test runs, so that both targets take the same OEM paths.
#ifdef _WIN32
#include "platform/win32/WinApi.hpp"  // windows.h without the macros that rename sys:: calls

namespace {

const bool kOemFileNames = (SetFileApisToOEM(), true);

}  // namespace
#endif
