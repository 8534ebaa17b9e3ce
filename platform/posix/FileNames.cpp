#include "platform/posix/FileNames.hpp"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/System.hpp"
#include "platform/posix/CodePages.hpp"
#include "platform/posix/Iconv.hpp"
#include "platform/shared/Text.hpp"

namespace sys::detail {
namespace {

// One single-byte code page against UTF-8, for the bytes whose character
// converts back to the same byte.
struct NameTable {
  std::array<std::string, 256> utf8;  // empty: the byte has no such character
  std::unordered_map<char32_t, unsigned char> bytes;
};

std::unique_ptr<NameTable> MakeTable(unsigned codePage) {
  auto table = std::make_unique<NameTable>();
  const std::string charset = CharsetName(codePage);
  for (unsigned b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    const auto utf8 = ConvertExactly(std::string_view(&byte, 1), charset, "UTF-8");
    if (!utf8 || utf8->empty()) continue;
    const auto decoded = DecodeUtf8(*utf8, 0);
    if (!decoded || decoded->length != utf8->size()) continue;
    const auto back = ConvertExactly(*utf8, "UTF-8", charset);
    if (!back || *back != std::string_view(&byte, 1)) continue;
    table->utf8[b] = *utf8;
    table->bytes.emplace(decoded->code, static_cast<unsigned char>(b));
  }
  return table;
}

// Tables are made once per page and kept for the run: the page may change
// while the process runs (a host that sets it after start), so none is
// chosen before the first name is converted.
const NameTable& TableOf(unsigned codePage) {
  thread_local unsigned lastPage = 0;
  thread_local const NameTable* last = nullptr;
  if (last != nullptr && lastPage == codePage) return *last;
  static std::mutex mutex;
  static std::map<unsigned, std::unique_ptr<NameTable>> tables;
  std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<NameTable>& table = tables[codePage];
  if (!table) table = MakeTable(codePage);
  lastPage = codePage;
  last = table.get();
  return *table;
}

// A multi-byte page goes through iconv whole; the text must come back the
// same way.
std::optional<std::string> ConvertBothWays(std::string_view text, const std::string& from, const std::string& to) {
  auto converted = ConvertExactly(text, from, to);
  if (!converted) return std::nullopt;
  const auto back = ConvertExactly(*converted, to, from);
  if (!back || *back != text) return std::nullopt;
  return converted;
}

}  // namespace

std::optional<std::string> FileSystemName(std::string_view productName) {
  const unsigned codePage = GetOEMCP();
  if (!IsSingleByteCodePage(codePage)) return ConvertBothWays(productName, CharsetName(codePage), "UTF-8");
  const NameTable& table = TableOf(codePage);
  std::string name;
  name.reserve(productName.size() * 2);
  for (const char c : productName) {
    const std::string& utf8 = table.utf8[static_cast<unsigned char>(c)];
    if (utf8.empty()) return std::nullopt;
    name += utf8;
  }
  return name;
}

std::optional<std::string> ProductName(std::string_view fileSystemName) {
  const unsigned codePage = GetOEMCP();
  if (!IsSingleByteCodePage(codePage)) return ConvertBothWays(fileSystemName, "UTF-8", CharsetName(codePage));
  const NameTable& table = TableOf(codePage);
  std::string name;
  name.reserve(fileSystemName.size());
  for (std::size_t i = 0; i < fileSystemName.size();) {
    const auto decoded = DecodeUtf8(fileSystemName, i);
    if (!decoded) return std::nullopt;
    const auto byte = table.bytes.find(decoded->code);
    if (byte == table.bytes.end()) return std::nullopt;
    name += static_cast<char>(byte->second);
    i += decoded->length;
  }
  return name;
}

std::string ProductNameShown(std::string_view fileSystemName) {
  std::string shown;
  for (std::size_t i = 0; i < fileSystemName.size();) {
    const auto decoded = DecodeUtf8(fileSystemName, i);
    const std::size_t length = decoded ? decoded->length : 1;
    const std::optional<std::string> one = decoded ? ProductName(fileSystemName.substr(i, length)) : std::nullopt;
    shown += one ? *one : std::string("?");
    i += length;
  }
  return shown;
}

namespace {

// Each OEM byte as the product upper-cases it (through the ANSI page, as
// OemUpperCase does); a byte whose character the ANSI page lacks is its own.
std::array<unsigned char, 256> UpperTable() {
  std::array<unsigned char, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    const std::string oem(1, static_cast<char>(b));
    std::string ansi = OemToChar(oem);
    table[b] = static_cast<unsigned char>(b);
    if (ansi.size() != 1 || CharToOem(ansi) != oem) continue;
    CharUpperBuff(ansi);
    const std::string upper = CharToOem(ansi);
    if (upper.size() == 1 && OemToChar(upper) == ansi) table[b] = static_cast<unsigned char>(upper[0]);
  }
  return table;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (EqualsIgnoringAsciiCase(a, b)) return true;
  static std::mutex guard;
  static std::map<std::pair<unsigned, unsigned>, std::array<unsigned char, 256>> tables;
  std::array<unsigned char, 256> upper;
  {
    const std::lock_guard<std::mutex> lock(guard);
    const auto key = std::make_pair(GetOEMCP(), GetACP());
    auto at = tables.find(key);
    if (at == tables.end()) at = tables.emplace(key, UpperTable()).first;
    upper = at->second;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper[static_cast<unsigned char>(a[i])] != upper[static_cast<unsigned char>(b[i])]) return false;
  }
  return true;
}

}  // namespace sys::detail
