// The benchmark process's own memory, as the memory figures measure it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The resident anonymous memory (heap, stack and the like) in bytes as the
// page tables have it now: "Anonymous:" of /proc/self/smaps_rollup, read
// without the heap. The counters of /proc/self/status lag behind by up to
// some hundred KiB, and pages of code count there as they are first
// touched (a forked process maps them anew), whatever the library holds.
std::size_t AnonymousResidentBytes();

// A memory figure measured in a child process, whose heap has handed out
// nothing of the parent's benchmarks: the child runs measure and hands its
// answer back. A failure there is told on stderr under what and raised
// here.
double MeasuredInChild(const std::string& what, const std::function<double()>& measure);
