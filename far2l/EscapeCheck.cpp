// far2l's console input read one record at a time for an Esc press.
#include "far2l/EscapeCheck.hpp"

#include <dlfcn.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace f2l {
namespace {

// The leading fields of far2l's input record, as far2l 2.6 fills it: a
// 16-bit event type, then the event at offset 8, not 4 (far2l's union of
// events holds pointers): the key event's 32-bit "key down", 16-bit repeat
// count and 16-bit virtual key code. What follows (the character, 4 bytes
// wide in far2l) and the record's whole size are never relied on: the
// buffer is larger than any record far2l has.
constexpr std::size_t kEventTypeAt = 0;
constexpr std::size_t kKeyDownAt = 8;
constexpr std::size_t kVirtualKeyAt = 14;
constexpr std::uint16_t kKeyEvent = 1;
constexpr std::uint16_t kVirtualEscape = 0x1B;

struct alignas(16) RecordBuffer {
  unsigned char bytes[64];
};

template <typename T>
T FieldAt(const RecordBuffer& record, std::size_t offset) {
  T value;
  std::memcpy(&value, record.bytes + offset, sizeof value);
  return value;
}

template <typename T>
T Export(const char* name) {
  return reinterpret_cast<T>(::dlsym(RTLD_DEFAULT, name));
}

}  // namespace

std::optional<ConsoleInputCalls> Far2lConsoleInput() {
  ConsoleInputCalls calls{
      Export<decltype(ConsoleInputCalls::countEvents)>("WINPORT_GetNumberOfConsoleInputEvents"),
      Export<decltype(ConsoleInputCalls::peek)>("WINPORT_PeekConsoleInput"),
      Export<decltype(ConsoleInputCalls::read)>("WINPORT_ReadConsoleInput"),
      Export<decltype(ConsoleInputCalls::write)>("WINPORT_WriteConsoleInput"),
  };
  if (calls.countEvents == nullptr || calls.peek == nullptr || calls.read == nullptr || calls.write == nullptr) {
    return std::nullopt;
  }
  return calls;
}

bool EscapeWaiting(const ConsoleInputCalls& calls) {
  std::uint32_t waiting = 0;
  if (!calls.countEvents(nullptr, &waiting)) return false;
  // Only the events waiting now are looked at: those put back come after
  // them. Events other than keys are far2l's, given back in their order.
  std::vector<RecordBuffer> others;
  bool escape = false;
  for (; waiting > 0 && !escape; --waiting) {
    RecordBuffer record{};
    std::uint32_t got = 0;
    // Peeked first: far2l's read waits until an event comes.
    if (!calls.peek(nullptr, record.bytes, 1, &got) || got == 0) break;
    if (!calls.read(nullptr, record.bytes, 1, &got) || got == 0) break;
    if (FieldAt<std::uint16_t>(record, kEventTypeAt) != kKeyEvent) {
      others.push_back(record);
      continue;
    }
    escape = FieldAt<std::uint32_t>(record, kKeyDownAt) != 0 &&
             FieldAt<std::uint16_t>(record, kVirtualKeyAt) == kVirtualEscape;
  }
  for (const RecordBuffer& record : others) {
    std::uint32_t written = 0;
    calls.write(nullptr, record.bytes, 1, &written);
  }
  return escape;
}

std::function<bool()> Far2lEscapeCheck() {
  const std::optional<ConsoleInputCalls> calls = Far2lConsoleInput();
  if (!calls) return {};
  return [calls = *calls] { return EscapeWaiting(calls); };
}

}  // namespace f2l
