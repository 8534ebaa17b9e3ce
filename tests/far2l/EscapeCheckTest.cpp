// Esc read from far2l's console input, over a stand-in for far2l's calls
// that lays its records out as far2l does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "far2l/EscapeCheck.hpp"

namespace {

// kCall: far2l's call for its main thread, which its GUI backend queues.
constexpr std::uint16_t kKey = 1, kMouse = 2, kSize = 4, kCall = 0x80;
constexpr std::uint16_t kEsc = 0x1B, kLetterA = 0x41;

struct Event {
  std::uint16_t type;
  bool down;
  std::uint16_t key;
  char name;  // to tell what is left
};

std::deque<Event> queue;
bool readWouldWait = false;  // far2l's read waits for an event: it must never be asked on an empty input

// far2l's record as far2l 2.6 was seen to fill it: type, then the key
// event at offset 8 (down, repeat count, virtual key, scan code, a 4-byte
// character, the control keys). The stand-in keeps the event's name past
// them, so that a record written back can be told.
constexpr std::size_t kNameAt = 31;

void Lay(const Event& event, void* records) {
  unsigned char bytes[32] = {};
  bytes[kNameAt] = static_cast<unsigned char>(event.name);
  const std::uint32_t down = event.down ? 1 : 0;
  const std::uint16_t repeat = 1, scan = 0x01;
  const std::uint32_t character = event.key == kEsc ? 0x1B : 'a';
  std::memcpy(bytes + 0, &event.type, 2);
  std::memcpy(bytes + 8, &down, 4);
  std::memcpy(bytes + 12, &repeat, 2);
  std::memcpy(bytes + 14, &event.key, 2);
  std::memcpy(bytes + 16, &scan, 2);
  std::memcpy(bytes + 20, &character, 4);
  std::memcpy(records, bytes, sizeof bytes);
}

int Count(void* handle, std::uint32_t* events) {
  if (handle != nullptr) return 0;
  *events = static_cast<std::uint32_t>(queue.size());
  return 1;
}

int Peek(void* handle, void* records, std::uint32_t length, std::uint32_t* read) {
  *read = 0;
  if (handle != nullptr || length == 0) return 0;
  if (!queue.empty()) {
    Lay(queue.front(), records);
    *read = 1;
  }
  return 1;
}

int Read(void* handle, void* records, std::uint32_t length, std::uint32_t* read) {
  *read = 0;
  if (handle != nullptr || length == 0) return 0;
  if (queue.empty()) {
    readWouldWait = true;
    return 0;
  }
  Lay(queue.front(), records);
  queue.pop_front();
  *read = 1;
  return 1;
}

// far2l's write appends the records to its input.
int Write(void* handle, const void* records, std::uint32_t length, std::uint32_t* written) {
  *written = 0;
  if (handle != nullptr || length != 1) return 0;
  const auto* bytes = static_cast<const unsigned char*>(records);
  Event event{};
  std::uint32_t down = 0;
  std::memcpy(&event.type, bytes + 0, 2);
  std::memcpy(&down, bytes + 8, 4);
  std::memcpy(&event.key, bytes + 14, 2);
  event.down = down != 0;
  event.name = static_cast<char>(bytes[kNameAt]);
  queue.push_back(event);
  *written = 1;
  return 1;
}

int FailingPeek(void*, void*, std::uint32_t, std::uint32_t* read) {
  *read = 0;
  return 0;
}

std::string Left() {
  std::string names;
  for (const Event& event : queue) names += event.name;
  return names;
}

struct Case {
  const char* what;
  std::vector<Event> input;
  bool escape;
  const char* left;  // the events still there afterwards
};

TEST(EscapeCheckTest, ReadsKeysUpToTheFirstEscAndGivesOtherEventsBackToFar2l) {
  const Event esc{kKey, true, kEsc, 'E'}, escUp{kKey, false, kEsc, 'u'}, a{kKey, true, kLetterA, 'a'},
      b{kKey, true, kLetterA, 'b'}, mouse{kMouse, false, 0, 'm'}, size{kSize, false, 0, 's'},
      call{kCall, false, 0, 'c'};
  // A mouse event that happens to carry Esc's code where a key has it.
  const Event mouseLikeEsc{kMouse, true, kEsc, 'M'};
  const Case cases[] = {
      {"nothing waits", {}, false, ""},
      {"Esc alone", {esc}, true, ""},
      {"keys before Esc are read, keys after it stay", {a, esc, b}, true, "b"},
      {"Esc released only is no press", {escUp, a}, false, ""},
      {"Esc behind far2l's call is seen, the call given back", {call, esc}, true, "c"},
      {"Esc behind a mouse event is seen", {mouse, esc}, true, "m"},
      {"keys around a size event are read", {a, size, esc}, true, "s"},
      {"events given back come after those still waiting", {mouse, esc, b, call}, true, "bcm"},
      {"several given back keep their order", {call, mouse, size}, false, "cms"},
      {"not a key, whatever its bytes", {mouseLikeEsc}, false, "M"},
  };
  const f2l::ConsoleInputCalls calls{Count, Peek, Read, Write};
  for (const Case& c : cases) {
    queue.assign(c.input.begin(), c.input.end());
    readWouldWait = false;
    EXPECT_EQ(f2l::EscapeWaiting(calls), c.escape) << c.what;
    EXPECT_EQ(Left(), c.left) << c.what;
    EXPECT_FALSE(readWouldWait) << c.what;
  }
}

TEST(EscapeCheckTest, AFailingPeekReadsNothing) {
  queue = {{kKey, true, kEsc, 'E'}};
  readWouldWait = false;
  EXPECT_FALSE(f2l::EscapeWaiting({Count, FailingPeek, Read, Write}));
  EXPECT_EQ(Left(), "E");
}

// Outside far2l (this test program) the calls are not there: no check, so
// the product's Esc stays false.
TEST(EscapeCheckTest, NoCheckWithoutFar2l) {
  EXPECT_FALSE(f2l::Far2lConsoleInput());
  EXPECT_FALSE(f2l::Far2lEscapeCheck());
}

}  // namespace
