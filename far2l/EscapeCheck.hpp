// Esc during the product's long work: far2l keeps a Windows-like console
// input buffer, and its executable exports the calls that read it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace f2l {

// far2l's console input calls (WINPORT_GetNumberOfConsoleInputEvents,
// WINPORT_PeekConsoleInput, WINPORT_ReadConsoleInput,
// WINPORT_WriteConsoleInput). A null handle is
// far2l's own console: far2l takes another handle only when it is one of
// its own objects, and exports no call that gives one.
struct ConsoleInputCalls {
  int (*countEvents)(void* handle, std::uint32_t* events);
  int (*peek)(void* handle, void* records, std::uint32_t length, std::uint32_t* read);
  int (*read)(void* handle, void* records, std::uint32_t length, std::uint32_t* read);
  int (*write)(void* handle, const void* records, std::uint32_t length, std::uint32_t* written);
};

// The calls as the running far2l exports them; nullopt in another host
// (or a far2l that lacks one of them).
std::optional<ConsoleInputCalls> Far2lConsoleInput();

// Whether an Esc press waits in the input: the events waiting are read up
// to the first Esc pressed; keys among them are taken, every other event
// (mouse, size, far2l's calls for its main thread) is far2l's and is put
// back, after the events still waiting. The GUI backend queues such calls
// while the product works, so stopping at one would never reach the Esc.
bool EscapeWaiting(const ConsoleInputCalls& calls);

// The check to hand to sys::UseEscapeCheck: EscapeWaiting on far2l's
// input; empty when far2l's calls are not there.
std::function<bool()> Far2lEscapeCheck();

}  // namespace f2l
