/*
 * Fills "%s" patterns left to right from the argument list, checking that both counts agree, and
 * copies texts into fixed host fields, always leaving room for the terminating zero.
 */
#include "host/HostText.hpp"

#include <cstring>

std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size() + 64);
  auto next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c != '%') {
      out += c;
      continue;
    }
    // A lone '%' at the pattern's end reads as '\0' and so raises the other-placeholder error; the
    // ++i below steps over the conversion character in every case.
    char conversion = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    ++i;
    if (conversion == '%') {
      out += '%';
    } else if (conversion == 's') {
      if (next == args.end()) {
        throw FormatError("The message \"" + std::string(pattern) + "\" has more placeholders than the " +
                          std::to_string(args.size()) + " texts given");
      }
      out += *next++;
    } else {
      throw FormatError("The message \"" + std::string(pattern) + "\" holds a placeholder other than %s");
    }
  }
  if (next != args.end()) {
    throw FormatError("The message \"" + std::string(pattern) + "\" has fewer placeholders than the " +
                      std::to_string(args.size()) + " texts given");
  }
  return out;
}

void CopyToField(char* field, std::size_t size, std::string_view text) {
  if (size == 0) return;
  // With size 8 and a 10-byte text, 7 bytes are copied and field[7] ends the text; a size of 1
  // gives an empty field.
  std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}
