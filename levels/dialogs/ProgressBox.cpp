/*
 * Paces a progress box by a clock in milliseconds and an Esc check, both replaceable for tests.
 * Update reads Esc first, then draws only after the quiet time since construction and at least the
 * redraw time after the last draw.
 */
#include "levels/dialogs/ProgressBox.hpp"

#include <chrono>

#include "host/FARLang.hpp"
#include "platform/System.hpp"

namespace {

std::uint64_t NowMs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// The box appears after this long, and is drawn again this often.
constexpr std::uint64_t kQuietMs = 500;
constexpr std::uint64_t kRedrawMs = 200;

}  // namespace

ProgressBox::ProgressBox(std::function<std::uint64_t()> clock, std::function<bool()> escape)
    : clock_(clock ? std::move(clock) : NowMs),
      escape_(escape ? std::move(escape) : sys::EscapePressed),
      start_(clock_()) {}

bool ProgressBox::Update(int title, const std::function<std::vector<std::string>()>& lines) {
  if (escape_()) return false;
  const std::uint64_t now = clock_();
  // Example: start 1000; at 1400 nothing is drawn; drawn at 1600, skipped at 1700, drawn again at
  // 1800.
  if (now - start_ < kQuietMs || (shown_ && now - *shown_ < kRedrawMs)) return true;
  shown_ = now;
  FarValues box{title};
  for (std::string& line : lines()) box.emplace_back(std::move(line));
  FarMessage(0, nullptr, box, 0);
  return true;
}
