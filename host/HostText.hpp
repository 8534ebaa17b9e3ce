// Texts on their way to the host: message patterns filled with arguments,
// and copies into the host's fixed-size character fields.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

// A message pattern that does not fit its arguments.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Fills a pattern's "%s" placeholders with the arguments in order; "%%"
// gives "%". Any other conversion, or a placeholder count that differs from
// the argument count, raises FormatError: patterns come from language files,
// which are outside input.
std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args);

// Copies a text into a fixed host field of the given size: cut to size - 1
// bytes and always terminated.
void CopyToField(char* field, std::size_t size, std::string_view text);

template <std::size_t N>
void CopyToField(char (&field)[N], std::string_view text) {
  CopyToField(field, N, text);
}

// The text of a fixed host field: up to its first zero byte, never past it.
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  std::size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string(field, n);
}
