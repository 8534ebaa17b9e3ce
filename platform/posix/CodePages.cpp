// OEM and ANSI code pages over iconv, with the reference pair 866/1251
// unless MURVEK_OEMCP / MURVEK_ACP name others or a host chooses the OEM
// page (UseOemCodePage); without MURVEK_ACP the ANSI page follows the OEM
// page's language.
#include <locale.h>
#include <wctype.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include "platform/System.hpp"
#include "platform/posix/CodePages.hpp"
#include "platform/posix/Iconv.hpp"

namespace sys {
namespace {

using ByteTable = std::array<unsigned char, 256>;

unsigned CodePageFromEnvironment(const char* name, unsigned fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  unsigned value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9' || value > 99999) return fallback;
    value = value * 10 + static_cast<unsigned>(*p - '0');
  }
  return value == 0 ? fallback : value;
}

}  // namespace

namespace detail {

bool IsSingleByteCodePage(unsigned codePage) {
  switch (codePage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1361:
    case 20932:
    case 51932:
    case 51936:
    case 51949:
    case 52936:
    case 54936:
    case 65000:
    case 65001:
      return false;
    default:
      return true;
  }
}

}  // namespace detail

namespace {

// Where the target code page lacks a character, Windows writes a look-alike
// (its best-fit table). These are its choices for the characters of each
// page of the reference pair that the other one lacks.
struct BestFit {
  char32_t code;
  unsigned char byte;
};

constexpr BestFit kBestFit1251[] = {
    {0x2219, 0x95}, {0x221A, 0x76}, {0x2500, 0x2D}, {0x2502, 0xA6}, {0x250C, 0x2D}, {0x2510, 0xAC}, {0x2514, 0x4C},
    {0x2518, 0x2D}, {0x251C, 0x2B}, {0x2524, 0x2B}, {0x252C, 0x54}, {0x2534, 0x2B}, {0x253C, 0x2B}, {0x2550, 0x3D},
    {0x2551, 0xA6}, {0x2552, 0x2D}, {0x2553, 0xE3}, {0x2554, 0xE3}, {0x2555, 0xAC}, {0x2556, 0xAC}, {0x2557, 0xAC},
    {0x2558, 0x4C}, {0x2559, 0x4C}, {0x255A, 0x4C}, {0x255B, 0x2D}, {0x255C, 0x2D}, {0x255D, 0x2D}, {0x255E, 0xA6},
    {0x255F, 0xA6}, {0x2560, 0xA6}, {0x2561, 0xA6}, {0x2562, 0xA6}, {0x2563, 0xA6}, {0x2564, 0x54}, {0x2565, 0x54},
    {0x2566, 0x54}, {0x2567, 0xA6}, {0x2568, 0xA6}, {0x2569, 0xA6}, {0x256A, 0x2B}, {0x256B, 0x2B}, {0x256C, 0x2B},
    {0x2580, 0x2D}, {0x2584, 0x2D}, {0x2588, 0x2D}, {0x258C, 0xA6}, {0x2590, 0xA6}, {0x2591, 0x2D}, {0x2592, 0x2D},
    {0x2593, 0x2D}, {0x25A0, 0xA6},
};

constexpr BestFit kBestFit866[] = {
    {0x00A6, 0xB3}, {0x00A7, 0x15}, {0x00A9, 0x63}, {0x00AB, 0x3C}, {0x00AC, 0xBF}, {0x00AD, 0x2D}, {0x00AE, 0x52},
    {0x00B1, 0x2B}, {0x00B5, 0xE7}, {0x00B6, 0x14}, {0x00BB, 0x3E}, {0x2013, 0x2D}, {0x2014, 0x2D}, {0x2018, 0x27},
    {0x2019, 0x27}, {0x201A, 0x27}, {0x201C, 0x22}, {0x201D, 0x22}, {0x201E, 0x22}, {0x2020, 0xC5}, {0x2021, 0xD8},
    {0x2022, 0x07}, {0x2026, 0x3A}, {0x2030, 0x25}, {0x2039, 0x3C}, {0x203A, 0x3E}, {0x2122, 0x54},
};

std::optional<unsigned char> BestFitByte(unsigned codePage, char32_t c) {
  auto find = [c](const auto& table) -> std::optional<unsigned char> {
    for (const BestFit& entry : table) {
      if (entry.code == c) return entry.byte;
    }
    return std::nullopt;
  };
  if (codePage == 1251) return find(kBestFit1251);
  if (codePage == 866) return find(kBestFit866);
  return std::nullopt;
}

// The Unicode character of one byte of a single-byte code page.
std::optional<char32_t> DecodeByte(unsigned char byte, unsigned codePage) {
  const char text[1] = {static_cast<char>(byte)};
  auto wide = detail::ConvertExactly(std::string_view(text, 1), detail::CharsetName(codePage), "UTF-32LE");
  if (!wide || wide->size() != 4) return std::nullopt;
  const auto* u = reinterpret_cast<const unsigned char*>(wide->data());
  return static_cast<char32_t>(u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<char32_t>(u[3]) << 24));
}

// The byte of a Unicode character in a single-byte code page, if it has one.
std::optional<unsigned char> EncodeChar(char32_t c, unsigned codePage) {
  const char wide[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                        static_cast<char>((c >> 16) & 0xFF), static_cast<char>((c >> 24) & 0xFF)};
  auto text = detail::ConvertExactly(std::string_view(wide, 4), "UTF-32LE", detail::CharsetName(codePage));
  if (!text || text->size() != 1) return std::nullopt;
  return static_cast<unsigned char>((*text)[0]);
}

ByteTable IdentityTable() {
  ByteTable table;
  for (unsigned b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(b);
  return table;
}

// Every byte of one single-byte code page in another: the same character,
// else Windows' look-alike, else '?'. Unchanged when iconv knows neither.
ByteTable TranslationTable(unsigned from, unsigned to) {
  if (!DecodeByte('A', from) || !EncodeChar(U'A', to)) return IdentityTable();
  ByteTable table;
  for (unsigned b = 0; b < 256; ++b) {
    table[b] = '?';
    if (auto c = DecodeByte(static_cast<unsigned char>(b), from)) {
      if (auto byte = EncodeChar(*c, to)) {
        table[b] = *byte;
      } else if (auto fit = BestFitByte(to, *c)) {
        table[b] = *fit;
      }
    }
  }
  return table;
}

// Unicode upper case independent of the process's locale.
char32_t UnicodeUpper(char32_t c) {
  static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  const wint_t upper = utf8 != static_cast<locale_t>(nullptr) ? ::towupper_l(c, utf8) : ::towupper(c);
  return static_cast<char32_t>(upper);
}

// Each byte upper-cased when its capital letter exists in the same code
// page, else kept.
ByteTable UpperTable(unsigned codePage) {
  ByteTable table = IdentityTable();
  for (unsigned b = 0; b < 256; ++b) {
    auto c = DecodeByte(static_cast<unsigned char>(b), codePage);
    if (!c) continue;
    const char32_t upper = UnicodeUpper(*c);
    if (upper == *c) continue;
    if (auto byte = EncodeChar(upper, codePage)) table[b] = *byte;
  }
  return table;
}

// Tables are built once per code page pair; (cp, 0) holds cp's upper case.
// Map nodes never move, so the references stay valid for the whole run.
const ByteTable& SharedTable(unsigned from, unsigned to) {
  static std::mutex mutex;
  static std::map<std::pair<unsigned, unsigned>, ByteTable> tables;
  std::lock_guard<std::mutex> lock(mutex);
  auto [it, made] = tables.try_emplace({from, to});
  if (made) it->second = to == 0 ? UpperTable(from) : TranslationTable(from, to);
  return it->second;
}

// The few pairs a thread uses, remembered without the lock: an upper-casing
// of OEM text takes three of them at every call.
const ByteTable& CachedTable(unsigned from, unsigned to) {
  struct Recent {
    unsigned from = 0, to = 0;
    const ByteTable* table = nullptr;
  };
  thread_local std::array<Recent, 4> recent;
  thread_local std::size_t next = 0;
  for (const Recent& entry : recent) {
    if (entry.table != nullptr && entry.from == from && entry.to == to) return *entry.table;
  }
  const ByteTable& table = SharedTable(from, to);
  recent[next] = {from, to, &table};
  next = (next + 1) % recent.size();
  return table;
}

std::string ConvertText(std::string_view text, unsigned from, unsigned to) {
  if (from == to) return std::string(text);
  if (!detail::IsSingleByteCodePage(from) || !detail::IsSingleByteCodePage(to)) {
    return detail::Convert(text, detail::CharsetName(from), detail::CharsetName(to));
  }
  const ByteTable& table = CachedTable(from, to);
  std::string out(text);
  for (char& c : out) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
  return out;
}

}  // namespace

namespace detail {

bool IsSupportedCodePage(unsigned codePage) {
  return codePage != 0 && detail::IsSingleByteCodePage(codePage) && DecodeByte('A', codePage) == U'A' &&
         EncodeChar(U'A', codePage);
}

}  // namespace detail

// The page a host chose (0: none), else the environment's, read once: it
// does not change during a run, and every name comparison asks for it.
namespace {
std::atomic<unsigned> chosenOemCodePage{0};
}  // namespace

unsigned GetOEMCP() {
  if (const unsigned chosen = chosenOemCodePage.load(std::memory_order_relaxed); chosen != 0) return chosen;
  static const unsigned codePage = CodePageFromEnvironment("MURVEK_OEMCP", 866);
  return codePage;
}

bool CanUseOemCodePage(unsigned page) { return detail::IsSupportedCodePage(page); }

bool UseOemCodePage(unsigned page) {
  if (!CanUseOemCodePage(page)) return false;
  chosenOemCodePage.store(page, std::memory_order_relaxed);
  return true;
}

namespace {

// The ANSI page Windows pairs with an OEM page of the same language. A page
// of no such pair is its own: its texts are upper-cased with its own letters.
unsigned AnsiPageOf(unsigned oemPage) {
  switch (oemPage) {
    case 437:
    case 850:
    case 858:
    case 860:
    case 861:
    case 863:
    case 865:
      return 1252;
    case 852:
      return 1250;
    case 855:
    case 866:
      return 1251;
    case 737:
    case 869:
      return 1253;
    case 857:
      return 1254;
    case 862:
      return 1255;
    case 720:
    case 864:
      return 1256;
    case 775:
      return 1257;
    default:
      return oemPage;
  }
}

}  // namespace

unsigned GetACP() {
  // Read once; without it the page follows the OEM page, which a host may
  // choose after the start.
  static const unsigned fromEnvironment = CodePageFromEnvironment("MURVEK_ACP", 0);
  return fromEnvironment != 0 ? fromEnvironment : AnsiPageOf(GetOEMCP());
}

std::optional<std::string> CodePageToUtf8(unsigned codePage, std::string_view text) {
  return detail::ConvertExactly(text, detail::CharsetName(codePage), "UTF-8");
}

std::optional<std::string> ConvertCodePage(unsigned from, unsigned to, std::string_view text) {
  if (from == to) return std::string(text);
  return detail::ConvertExactly(text, detail::CharsetName(from), detail::CharsetName(to));
}

std::string OemToChar(std::string_view oem) { return ConvertText(oem, GetOEMCP(), GetACP()); }

std::string CharToOem(std::string_view ansi) { return ConvertText(ansi, GetACP(), GetOEMCP()); }

void CharUpperBuff(std::string& ansi) {
  const unsigned codePage = GetACP();
  if (!detail::IsSingleByteCodePage(codePage)) return;  // no byte table for a multi-byte page
  const ByteTable& table = CachedTable(codePage, 0);
  for (char& c : ansi) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
}

namespace {

// Each OEM byte as OemToChar, CharUpperBuff and CharToOem turn it, save a
// byte whose character that road loses: it stays itself.
ByteTable OemUpperTable() {
  ByteTable table = IdentityTable();
  for (unsigned b = 0; b < 256; ++b) {
    std::string ansi = OemToChar(std::string(1, static_cast<char>(b)));
    CharUpperBuff(ansi);
    const std::string upper = CharToOem(ansi);
    if (upper.size() == 1 && (upper[0] != '?' || b == '?')) table[b] = static_cast<unsigned char>(upper[0]);
  }
  return table;
}

// One table per pair of pages in use, built at its first use.
const ByteTable& SharedOemUpperTable(unsigned oem, unsigned ansi) {
  static std::mutex mutex;
  static std::map<std::pair<unsigned, unsigned>, ByteTable> tables;
  std::lock_guard<std::mutex> lock(mutex);
  auto [it, made] = tables.try_emplace({oem, ansi});
  if (made) it->second = OemUpperTable();
  return it->second;
}

}  // namespace

void OemUpperBuff(std::string& oem) {
  const unsigned oemPage = GetOEMCP(), ansiPage = GetACP();
  thread_local unsigned lastOem = 0, lastAnsi = 0;
  thread_local const ByteTable* last = nullptr;
  if (last == nullptr || lastOem != oemPage || lastAnsi != ansiPage) {
    last = &SharedOemUpperTable(oemPage, ansiPage);
    lastOem = oemPage;
    lastAnsi = ansiPage;
  }
  for (char& c : oem) c = static_cast<char>((*last)[static_cast<unsigned char>(c)]);
}

}  // namespace sys

namespace sys {

std::string OemToTextFile(std::string_view oem) {
  const unsigned page = GetOEMCP();
  if (std::optional<std::string> whole = CodePageToUtf8(page, oem)) return *whole;
  // A byte the page leaves undefined is marked where it stands; the rest
  // stays readable. One byte at a time: a single-byte page's bytes are its
  // characters.
  std::string utf8;
  utf8.reserve(oem.size() * 2);
  for (const char c : oem) utf8 += CodePageToUtf8(page, std::string_view(&c, 1)).value_or("\xEF\xBF\xBD");
  return utf8;
}

}  // namespace sys
