// A box that says how far long work has come: quiet for its first half
// second, then drawn again at least four times a second; Esc stops the work.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ProgressBox {
 public:
  // The clock (milliseconds) and the look for Esc; by default the steady
  // clock and the console's input.
  explicit ProgressBox(std::function<std::uint64_t()> clock = {}, std::function<bool()> escape = {});
  // False once the user pressed Esc; else shows the title (a message number)
  // and the lines when the box is due.
  bool Update(int title, const std::function<std::vector<std::string>()>& lines);

 private:
  std::function<std::uint64_t()> clock_;
  std::function<bool()> escape_;
  std::uint64_t start_;
  std::optional<std::uint64_t> shown_;
};
