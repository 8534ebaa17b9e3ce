#include "far2l/Text.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/System.hpp"

namespace f2l {
namespace {

// The code point of a short, valid UTF-8 sequence.
char32_t DecodeOne(std::string_view utf8) {
  const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
  switch (utf8.size()) {
    case 1:
      return u[0];
    case 2:
      return ((u[0] & 0x1Fu) << 6) | (u[1] & 0x3Fu);
    case 3:
      return ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
    default:
      return ((u[0] & 0x07u) << 18) | ((u[1] & 0x3Fu) << 12) | ((u[2] & 0x3Fu) << 6) | (u[3] & 0x3Fu);
  }
}

// The length of the UTF-8 sequence starting at text[i]; 0 when it is not
// a well-formed one (overlong forms, surrogates and cut sequences included).
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  const char32_t code = DecodeOne(text.substr(i, length));
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

OemCodePage::OemCodePage(unsigned number) : number_(number) {
  for (unsigned b = 0x80; b < 0x100; ++b) {
    const char byte = static_cast<char>(b);
    std::optional<std::string> utf8 = sys::CodePageToUtf8(number, std::string_view(&byte, 1));
    if (!utf8 || utf8->empty() || utf8->size() > 4 || SequenceLength(*utf8, 0) != utf8->size()) {
      utf8 = "\xEF\xBF\xBD";  // U+FFFD: the page leaves the byte undefined
    } else {
      reverse_.emplace(DecodeOne(*utf8), static_cast<unsigned char>(b));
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
    const std::size_t length = SequenceLength(utf8, i);
    if (length == 0) return std::nullopt;
    const auto found = reverse_.find(DecodeOne(utf8.substr(i, length)));
    if (found == reverse_.end()) return std::nullopt;
    out.push_back(static_cast<char>(found->second));
    i += length;
  }
  return out;
}

const OemCodePage& ProductCodePage() {
  // Built again only when the platform's page changes: once, at the start.
  static std::unique_ptr<OemCodePage> page;
  const unsigned number = sys::GetOEMCP();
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
  if (fieldSize == 0) return utf8.empty();
  std::size_t length = std::min(utf8.size(), fieldSize - 1);
  // Never end inside a character: step back over continuation bytes.
  if (length < utf8.size()) {
    while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(field, utf8.data(), length);
  field[length] = '\0';
  return length == utf8.size();
}

std::string_view FieldView(const char* field, std::size_t fieldSize) {
  const void* end = std::memchr(field, '\0', fieldSize);
  return std::string_view(field,
                          end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : fieldSize);
}

}  // namespace f2l
