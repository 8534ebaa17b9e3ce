// The benchmark process's own memory, as the memory figures measure it.
#pragma once

#include <cstddef>

// The resident anonymous memory (heap, stack and the like) in bytes as the
// page tables have it now: "Anonymous:" of /proc/self/smaps_rollup, read
// without the heap. The counters of /proc/self/status lag behind by up to
// some hundred KiB, and pages of code count there as they are first
// touched (a forked process maps them anew), whatever the library holds.
std::size_t AnonymousResidentBytes();
