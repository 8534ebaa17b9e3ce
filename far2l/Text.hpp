// Texts and paths at the edge between far2l and the product: far2l speaks
// UTF-8 and '/' separated POSIX paths, the product its OEM code page and '\'.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace f2l {

// One single-byte OEM code page against UTF-8, by tables built once.
class OemCodePage {
 public:
  // The page's number as Windows names it (866, 437, ...); a page iconv
  // does not know converts nothing but ASCII.
  explicit OemCodePage(unsigned number);

  unsigned Number() const { return number_; }

  // OEM bytes to UTF-8, appended to out. A byte the page leaves undefined
  // becomes U+FFFD.
  void AppendUtf8(std::string_view oem, std::string& out) const;
  std::string ToUtf8(std::string_view oem) const;

  // UTF-8 to OEM bytes; nullopt when the text is not UTF-8 or holds a
  // character the page has no byte for.
  std::optional<std::string> ToOem(std::string_view utf8) const;

 private:
  unsigned number_;
  std::array<std::array<char, 4>, 128> upper_{};  // UTF-8 of bytes 0x80-0xFF, NUL-padded
  std::array<unsigned char, 128> upperLength_{};
  std::unordered_map<char32_t, unsigned char> reverse_;  // code point to byte
};

// The code page of the product's texts: the platform's OEM page, which
// the settings choose at the start (866 unless they name another). The
// reference holds until that page changes.
const OemCodePage& ProductCodePage();

// Separators: a product path ('\') for far2l ('/') and back. Only the
// separators change; the text's code page is converted by the callers
// below.
std::string SlashesToBackslashes(std::string_view path);
std::string BackslashesToSlashes(std::string_view path);

// A name or path from far2l for the product: UTF-8 to OEM, '/' to '\'.
// nullopt when the code page cannot hold it.
std::optional<std::string> ProductName(std::string_view hostName);
// A name or path from the product for far2l: OEM to UTF-8, '\' to '/'.
std::string HostName(std::string_view productName);

// A plain text (message, title, description) each way.
std::optional<std::string> ProductText(std::string_view hostText);
std::string HostText(std::string_view productText);

// Copies a UTF-8 text into a fixed field of fieldSize bytes, cut at a
// character boundary so that the terminator always fits. True when the
// whole text fitted.
bool CopyUtf8Field(char* field, std::size_t fieldSize, std::string_view utf8);

// The bytes of a fixed field up to its terminator (or its end).
std::string_view FieldView(const char* field, std::size_t fieldSize);

}  // namespace f2l
