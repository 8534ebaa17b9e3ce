// Reader of the host's language files (.lng): a header line naming the
// language, then one quoted text per line, addressed by position from 0. The rules
// are in docs/language-files.md. Input is untrusted: any byte sequence gives
// either a result or an error naming the line, never undefined behaviour.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lngfile {

struct LanguageFile {
  std::string language;              // first field of ".Language=", e.g. "English"
  std::string description;           // second field, e.g. "Russian (Русский)" in the file's code page
  std::vector<std::string> entries;  // entry i is message number i
};

// Files larger than this are refused by LoadLanguageFile: a real one is a
// few kilobytes, and the host stand-in should not read a stray huge file.
inline constexpr std::size_t kMaxFileSize = 4 * 1024 * 1024;

// Parses the bytes of a language file. On failure returns nothing and, when
// error is given, stores "line N: reason" (N counted from 1) in it.
std::optional<LanguageFile> ParseLanguageFile(std::string_view bytes, std::string* error);

// Reads the file at path (a native path) and parses it; a file that cannot
// be read or is larger than kMaxFileSize is an error as well.
std::optional<LanguageFile> LoadLanguageFile(const std::string& path, std::string* error);

}  // namespace lngfile
