/*
 * Finds far2l's exported screen buffer call at run time and reads the width and height from the
 * byte buffer it fills; a failed call or a non-positive size gives no answer.
 */
#include "far2l/ScreenSize.hpp"

#include <dlfcn.h>

#include <cstdint>
#include <cstring>

namespace f2l {
namespace {

// Larger than far2l's record, whatever its attribute fields' width.
struct alignas(16) InfoBuffer {
  unsigned char bytes[128];
};

// Byte offsets of the two 16-bit fields: width at 0, height right after it at 2.
constexpr std::size_t kWidthAt = 0;
constexpr std::size_t kHeightAt = 2;

std::int16_t ShortAt(const InfoBuffer& info, std::size_t offset) {
  std::int16_t value;
  // memcpy reads the two bytes without an unaligned, type-punned load.
  std::memcpy(&value, info.bytes + offset, sizeof value);
  return value;
}

}  // namespace

ScreenBufferCall Far2lScreenBufferCall() {
  // RTLD_DEFAULT searches every loaded object, so the lookup finds far2l's symbol in the running
  // process and yields null in any other host.
  return reinterpret_cast<ScreenBufferCall>(::dlsym(RTLD_DEFAULT, "WINPORT_GetConsoleScreenBufferInfo"));
}

std::optional<sys::ConsoleInfo> ScreenInfoFrom(ScreenBufferCall call) {
  InfoBuffer info{};
  if (call == nullptr || !call(nullptr, info.bytes)) return std::nullopt;
  sys::ConsoleInfo screen;
  screen.width = ShortAt(info, kWidthAt);
  screen.height = ShortAt(info, kHeightAt);
  screen.attributes = 0x07;  // light grey on black, the console's default
  // A width or height of 0 or less, as from an unfilled record, counts as no answer.
  if (screen.width <= 0 || screen.height <= 0) return std::nullopt;
  return screen;
}

std::function<std::optional<sys::ConsoleInfo>()> Far2lScreenInfo() {
  const ScreenBufferCall call = Far2lScreenBufferCall();
  if (call == nullptr) return {};
  return [call] { return ScreenInfoFrom(call); };
}

}  // namespace f2l
