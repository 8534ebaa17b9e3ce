// The Windows calls of the DLL's benchmark, apart from the product's
// records, whose names <windows.h> would take.
#pragma once

#include <cstddef>
#include <string>

namespace dllbench {

// The loaded module; throws std::runtime_error when it cannot be loaded.
void* LoadModule(const std::string& path);
void UnloadModule(void* module);
// nullptr when the module has no such export.
void* ExportOf(void* module, const char* name);

// The file read with one ReadFile into a buffer of its size; throws
// std::runtime_error when it cannot be read whole.
std::string RawRead(const std::string& file);

// The performance counter in seconds.
double Seconds();

// The process's private bytes and working set in bytes.
struct MemoryCounters {
  std::size_t privateBytes = 0;
  std::size_t workingSet = 0;
};
MemoryCounters Memory();

}  // namespace dllbench
