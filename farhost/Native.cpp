/*
 * Converts texts between the OEM code page and UTF-8, shapes this machine's paths into the host's
 * form, and prepares the process and its arguments. It has two implementations chosen at compile
 * time. On Windows every conversion passes through UTF-16 using the system's converters and the
 * system's code pages. On POSIX, iconv converts directly, using the OEM code page number that the
 * platform layer reports. The two code page environment variables are parsed in shared code; each
 * platform only supplies the judgement of whether a parsed number is acceptable.
 */
#include "farhost/Native.hpp"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#else
#include <iconv.h>

#include <cerrno>
#include <filesystem>

#include "platform/System.hpp"
#include "platform/posix/CodePages.hpp"
#endif

#include <cstdlib>
#include <string>

namespace farhost {

namespace {

// The number a code page variable holds: nothing when unset; 0 when it is
// no number of at most five digits.
std::optional<unsigned> CodePageVariable(const char* name) {
  // Unset gives nothing. Empty text, more than five characters, or any non-digit gives 0; for
  // example "86x" and "123456" both give 0. Five digits at most (up to 99999) keeps value * 10
  // from ever overflowing.
  const char* text = std::getenv(name);
  if (!text) return std::nullopt;
  unsigned value = 0;
  std::string_view digits(text);
  if (digits.empty() || digits.size() > 5) return 0u;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0u;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

// Why the variable's value cannot be used; `accepted` judges a number.
template <class Accept>
std::optional<std::string> CodePageVariableProblem(const char* name, Accept accepted) {
  // A value of 0 covers both non-numbers and a literal "0", and both are reported with the
  // variable's raw text in quotes. Any other number goes to `accepted`, which returns nothing when
  // it is fine.
  auto value = CodePageVariable(name);
  if (!value) return std::nullopt;
  std::string shown = "\"" + std::string(std::getenv(name)) + "\"";
  if (*value == 0) return std::string(name) + "=" + shown + " is not a code page number";
  return accepted(*value);
}

}  // namespace

#ifdef _WIN32

namespace {

// The first call, with no buffer, returns the length needed; the second call fills a buffer of
// that length. Empty text returns early, skipping both calls.
std::wstring Widen(std::string_view text, UINT codePage) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string Narrow(std::wstring_view wide, UINT codePage) {
  if (wide.empty()) return {};
  // The UTF-8 target gets no default character; every other code page writes '?' for a character
  // it lacks.
  const char* fallback = codePage == CP_UTF8 ? nullptr : "?";
  int n = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, fallback, nullptr);
  std::string text(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, fallback, nullptr);
  return text;
}

}  // namespace

std::string OemToUtf8(std::string_view oem) { return Narrow(Widen(oem, CP_OEMCP), CP_UTF8); }

// Converts one character at a time: a high surrogate followed by another unit is taken as a pair
// of two units. WC_NO_BEST_FIT_CHARS stops lookalike substitutions, so a missing character sets
// usedDefault instead of being silently mapped. That character is returned as UTF-8.
std::optional<std::string> FirstCharacterOemLacks(std::string_view utf8) {
  std::wstring wide = Widen(utf8, CP_UTF8);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    std::size_t n = (wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size()) ? 2 : 1;
    char out[8];
    BOOL usedDefault = FALSE;
    int written = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data() + i, static_cast<int>(n), out,
                                      sizeof out, nullptr, &usedDefault);
    if (written <= 0 || usedDefault) return Narrow(std::wstring_view(wide.data() + i, n), CP_UTF8);
    // Together with the loop's ++i, this steps past both units of a surrogate pair.
    i += n - 1;
  }
  return std::nullopt;
}

std::string OemCodePageName() { return std::to_string(GetOEMCP()); }

// Here the variables cannot change the code pages. A variable is reported only when it holds a
// number that differs from the code page the system is actually using.
std::optional<std::string> CodePageSetupProblem() {
  const std::pair<const char*, UINT> variables[] = {{"MURVEK_OEMCP", GetOEMCP()}, {"MURVEK_ACP", GetACP()}};
  for (const auto& [name, system] : variables) {
    auto problem =
        CodePageVariableProblem(name, [name = name, system = system](unsigned value) -> std::optional<std::string> {
          if (value == system) return std::nullopt;
          return std::string(name) + "=" + std::to_string(value) +
                 " has no effect on Windows: the system's code page " + std::to_string(system) + " is used";
        });
    if (problem) return problem;
  }
  return std::nullopt;
}

std::string Utf8ToOem(std::string_view utf8) { return Narrow(Widen(utf8, CP_UTF8), CP_OEMCP); }

// Turns '/' into '\' and resolves relative paths against the current folder. The first
// GetFullPathNameW call returns the size including the terminator; the second returns the length
// without it, and resize drops the terminator. If resolution fails, the converted input is
// returned as it stands.
std::string HostPathOf(std::string_view nativePath) {
  std::wstring wide = Widen(nativePath, CP_UTF8);
  for (auto& c : wide)
    if (c == L'/') c = L'\\';
  DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return Narrow(wide, CP_UTF8);
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  full.resize(n);
  // The size test keeps the separator of a drive root such as "C:\" (three characters) while
  // dropping it from "C:\tmp\out\".
  if (full.size() > 3 && full.back() == L'\\') full.pop_back();
  return Narrow(full, CP_UTF8);
}

std::string ScenarioPath(std::string_view utf8) { return Utf8ToOem(utf8); }

// After this, ANSI file functions such as GetFileAttributesA in IsRegularFile take OEM names,
// which matches the bytes that ScenarioPath produces.
void PrepareProcess() { SetFileApisToOEM(); }

void UseApplicationDataFolder(const std::string& nativePath) {
  SetEnvironmentVariableW(L"APPDATA", Widen(nativePath, CP_UTF8).c_str());
}

// argc and argv are ignored; the wide command line is read again instead. If it cannot be split,
// the result is empty.
std::vector<std::string> Utf8Arguments(int, char**) {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 0; wide != nullptr && i < count; ++i) args.push_back(Narrow(wide[i], CP_UTF8));
  LocalFree(wide);
  return args;
}

bool IsRegularFile(const std::string& path) {
  // rfind with a start of 0 is a prefix test, so device-namespace paths are refused before their
  // attributes are queried.
  if (path.rfind("\\\\.\\", 0) == 0 || path.rfind("\\\\?\\", 0) == 0) return false;  // devices and pipes
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

#else

namespace {

// The length of the UTF-8 sequence that starts with a byte (1 for a byte
// that cannot start one).
std::size_t Utf8Length(unsigned char lead) {
  // Lead bytes F0..F7 give 4, E0..EF give 3, F8..FF give 1, C0..DF give 2. ASCII and continuation
  // bytes give 1. The result only decides how many bytes to skip past an unreadable sequence.
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Converts whole texts with iconv; a character the target lacks, or bytes
// the source cannot be read as, become the replacement; or, with stopAt,
// the first of them ends the conversion and is kept there.
std::string Convert(std::string_view text, const std::string& from, const std::string& to, std::string_view replacement,
                    std::optional<std::string>* stopAt = nullptr) {
  // If iconv_open fails, the text comes back unconverted. Output passes through a 1024-byte
  // buffer; E2BIG only means that buffer filled up, so the loop simply continues. Any other error
  // skips the offending sequence (a whole UTF-8 sequence when reading UTF-8, otherwise one byte),
  // capped at the input that remains. With stopAt, the bytes converted so far are returned and the
  // offending bytes are stored.
  const bool fromUtf8 = from == "UTF-8";
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::string out;
  char buffer[1024];
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      std::size_t skip = fromUtf8 ? Utf8Length(static_cast<unsigned char>(*in)) : 1;
      skip = skip < inLeft ? skip : inLeft;
      if (stopAt) {
        *stopAt = std::string(in, skip);
        break;
      }
      out += replacement;
      in += skip;
      inLeft -= skip;
      // Calling iconv with no input resets the shift state before conversion resumes after a
      // replacement.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

// For example, code page 866 gives "CP866", the form of charset name that iconv takes.
std::string OemCharset() { return "CP" + std::to_string(sys::GetOEMCP()); }

}  // namespace

// Unmapped OEM bytes become U+FFFD written as UTF-8.
std::string OemToUtf8(std::string_view oem) { return Convert(oem, OemCharset(), "UTF-8", "\xEF\xBF\xBD"); }

// The converted text is thrown away; only the first sequence that stopped the conversion is kept.
// This includes bytes that are not valid UTF-8.
std::optional<std::string> FirstCharacterOemLacks(std::string_view utf8) {
  std::optional<std::string> lacking;
  Convert(utf8, "UTF-8", OemCharset(), "?", &lacking);
  return lacking;
}

std::string OemCodePageName() { return std::to_string(sys::GetOEMCP()); }

// A number is fine only when the platform layer supports it as a code page.
std::optional<std::string> CodePageSetupProblem() {
  for (const char* name : {"MURVEK_OEMCP", "MURVEK_ACP"}) {
    auto problem = CodePageVariableProblem(name, [name](unsigned value) -> std::optional<std::string> {
      if (sys::detail::IsSupportedCodePage(value)) return std::nullopt;
      return std::string(name) + "=" + std::to_string(value) +
             " is no code page farhost supports (single-byte code pages that iconv knows, e.g. 866, 437, 1251)";
    });
    if (problem) return problem;
  }
  return std::nullopt;
}

std::string Utf8ToOem(std::string_view utf8) { return Convert(utf8, "UTF-8", OemCharset(), "?"); }

// If making the path absolute fails, it is kept as given. Otherwise lexically_normal removes "."
// and ".." components, so "/tmp/./out/" becomes "\tmp\out\" and then "\tmp\out". The size test
// keeps the root "\".
std::string HostPathOf(std::string_view nativePath) {
  std::filesystem::path path{std::string(nativePath)};
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  std::string text = (ec ? path : absolute.lexically_normal()).string();
  for (auto& c : text)
    if (c == '/') c = '\\';
  // lexically_normal keeps a trailing separator of a folder; the host does not.
  if (text.size() > 1 && text.back() == '\\') text.pop_back();
  return text;
}

std::string ScenarioPath(std::string_view utf8) { return Utf8ToOem(utf8); }

void PrepareProcess() {}

// The final 1 overwrites any value already in the environment.
void UseApplicationDataFolder(const std::string& nativePath) { ::setenv("XDG_DATA_HOME", nativePath.c_str(), 1); }

// The bytes are taken as they are; they are assumed to be UTF-8 already.
std::vector<std::string> Utf8Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

bool IsRegularFile(const std::string& path) { return sys::IsRegularFile(path); }

#endif

}  // namespace farhost
