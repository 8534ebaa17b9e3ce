// far2l's screen size read from its screen buffer call, over a stand-in
// that lays the record out as Windows does (size, cursor, attributes, window).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "far2l/ScreenSize.hpp"

namespace {

struct Answer {
  int result;
  std::int16_t width, height;
};

Answer answer;

int FakeCall(void* handle, void* info) {
  if (handle != nullptr) return 0;  // only far2l's own console is asked
  unsigned char bytes[22] = {};
  const std::int16_t cursor[2] = {5, 7}, window[4] = {0, 0, 79, 24};
  const std::uint16_t attributes = 0x1F;
  std::memcpy(bytes + 0, &answer.width, 2);
  std::memcpy(bytes + 2, &answer.height, 2);
  std::memcpy(bytes + 4, cursor, sizeof cursor);
  std::memcpy(bytes + 8, &attributes, 2);
  std::memcpy(bytes + 10, window, sizeof window);
  std::memcpy(info, bytes, sizeof bytes);
  return answer.result;
}

}  // namespace

TEST(ScreenSize, TheRecordsFirstFieldIsTheSize) {
  struct Case {
    Answer given;
    int width, height;  // 0: no answer
  };
  const Case cases[] = {
      {{1, 132, 43}, 132, 43}, {{1, 80, 25}, 80, 25}, {{0, 132, 43}, 0, 0},  // the call failed
      {{1, 0, 25}, 0, 0},                                                    // no size
      {{1, -1, 25}, 0, 0},
  };
  for (const Case& c : cases) {
    answer = c.given;
    const std::optional<sys::ConsoleInfo> screen = f2l::ScreenInfoFrom(FakeCall);
    ASSERT_EQ(screen.has_value(), c.width != 0) << c.given.width;
    if (!screen) continue;
    EXPECT_EQ(screen->width, c.width);
    EXPECT_EQ(screen->height, c.height);
  }
  EXPECT_FALSE(f2l::ScreenInfoFrom(nullptr));
}
