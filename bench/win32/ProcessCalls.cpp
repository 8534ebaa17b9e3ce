/*
 * Thin wrappers over the Win32 calls the DLL benchmark needs: loading a module and finding its
 * exports, reading a file whole, a performance-counter clock and the process's memory counters.
 * The loading, reading and memory calls throw std::runtime_error on failure.
 */
#include "bench/win32/ProcessCalls.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <stdexcept>

namespace dllbench {

void* LoadModule(const std::string& path) {
  HMODULE module = ::LoadLibraryA(path.c_str());
  if (module == nullptr) throw std::runtime_error("cannot load " + path);
  return module;
}

void UnloadModule(void* module) { ::FreeLibrary(static_cast<HMODULE>(module)); }

void* ExportOf(void* module, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(module), name));
}

std::string RawRead(const std::string& file) {
  // Sharing reading and writing lets the file open while other handles to it are open.
  HANDLE handle = ::CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + file);
  LARGE_INTEGER size;
  std::string bytes;
  DWORD got = 0;
  bool read = ::GetFileSizeEx(handle, &size) != 0;
  if (read) {
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    // One ReadFile must return the whole size; a short read counts as failure, and the handle is
    // closed before the throw either way.
    read = ::ReadFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size();
  }
  ::CloseHandle(handle);
  if (!read) throw std::runtime_error("cannot read " + file);
  return bytes;
}

double Seconds() {
  // Queried once, on the first call; seconds are counts over it, e.g. 30,000,000 counts at
  // 10,000,000 per second give 3.
  static const double frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / frequency;
}

MemoryCounters Memory() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters)) {
    throw std::runtime_error("no process memory counters");
  }
  return {counters.PrivateUsage, counters.WorkingSetSize};
}

}  // namespace dllbench
