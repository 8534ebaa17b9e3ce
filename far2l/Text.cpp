/*
 * Converts between a single-byte OEM code page and UTF-8 through tables filled once per page, and
 * wraps that in helpers for far2l and the product. ProductCodePage keeps one page object for the
 * platform's current OEM page. ProductName and HostName add the separator swap, while ProductText
 * and HostText only convert. The two field helpers bound strings copied into and read from
 * fixed-size char arrays.
 */
#include "far2l/Text.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/System.hpp"

namespace f2l {

OemCodePage::OemCodePage(unsigned number) : number_(number) {
  // Only the upper half goes into the tables: bytes below 0x80 are taken as ASCII and pass through
  // unchanged both ways.
  for (unsigned b = 0x80; b < 0x100; ++b) {
    const char byte = static_cast<char>(b);
    std::optional<std::string> utf8 = sys::CodePageToUtf8(number, std::string_view(&byte, 1));
    const std::optional<sys::Utf8Char> decoded = utf8 ? sys::DecodeUtf8(*utf8, 0) : std::nullopt;
    // A byte is accepted only when its conversion is exactly one well-formed UTF-8 character;
    // anything else, including a failed conversion, is shown as U+FFFD and gets no reverse entry.
    if (!decoded || decoded->length != utf8->size()) {
      utf8 = "\xEF\xBF\xBD";  // U+FFFD: the page leaves the byte undefined
    } else {
      // emplace keeps the first byte seen, so when two bytes decode to the same code point, ToOem
      // writes the lower one.
      reverse_.emplace(decoded->code, static_cast<unsigned char>(b));
    }
    std::memcpy(upper_[b - 0x80].data(), utf8->data(), utf8->size());
    upperLength_[b - 0x80] = static_cast<unsigned char>(utf8->size());
  }
}

void OemCodePage::AppendUtf8(std::string_view oem, std::string& out) const {
  out.reserve(out.size() + oem.size());
  for (const char c : oem) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      out.append(upper_[b - 0x80].data(), upperLength_[b - 0x80]);
    }
  }
}

std::string OemCodePage::ToUtf8(std::string_view oem) const {
  std::string out;
  AppendUtf8(oem, out);
  return out;
}

std::optional<std::string> OemCodePage::ToOem(std::string_view utf8) const {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out.push_back(utf8[i]);
      ++i;
      continue;
    }
    // Any malformed sequence or unmapped character fails the whole text; no partial result is
    // returned.
    const std::optional<sys::Utf8Char> decoded = sys::DecodeUtf8(utf8, i);
    if (!decoded) return std::nullopt;
    const auto found = reverse_.find(decoded->code);
    if (found == reverse_.end()) return std::nullopt;
    out.push_back(static_cast<char>(found->second));
    i += decoded->length;
  }
  return out;
}

const OemCodePage& ProductCodePage() {
  // Built again only when the platform's page changes: once, at the start.
  static std::unique_ptr<OemCodePage> page;
  const unsigned number = sys::GetOEMCP();
  // The number is read on every call, so a change of page replaces the object and destroys the one
  // that earlier callers referred to.
  if (!page || page->Number() != number) page = std::make_unique<OemCodePage>(number);
  return *page;
}

std::string SlashesToBackslashes(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

std::string BackslashesToSlashes(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::optional<std::string> ProductName(std::string_view hostName) {
  std::optional<std::string> oem = ProductCodePage().ToOem(hostName);
  if (oem) std::replace(oem->begin(), oem->end(), '/', '\\');
  return oem;
}

std::string HostName(std::string_view productName) {
  std::string utf8 = ProductCodePage().ToUtf8(productName);
  std::replace(utf8.begin(), utf8.end(), '\\', '/');
  return utf8;
}

std::optional<std::string> ProductText(std::string_view hostText) { return ProductCodePage().ToOem(hostText); }

std::string HostText(std::string_view productText) { return ProductCodePage().ToUtf8(productText); }

bool CopyUtf8Field(char* field, std::size_t fieldSize, std::string_view utf8) {
  // A zero-size field cannot hold even the terminator, so it counts as fitting only an empty text.
  if (fieldSize == 0) return utf8.empty();
  std::size_t length = std::min(utf8.size(), fieldSize - 1);
  // Never end inside a character: step back over continuation bytes.
  if (length < utf8.size()) {
    while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) --length;
  }
  // Example: "aé" (61 C3 A9) into 3 bytes: length starts at 2, utf8[2] is the continuation byte
  // A9, so length drops to 1 and the field gets "a" plus NUL, returning false.
  std::memcpy(field, utf8.data(), length);
  field[length] = '\0';
  return length == utf8.size();
}

std::string_view FieldView(const char* field, std::size_t fieldSize) {
  // Without a terminator in the field, the view spans all fieldSize bytes.
  const void* end = std::memchr(field, '\0', fieldSize);
  return std::string_view(field,
                          end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : fieldSize);
}

}  // namespace f2l
