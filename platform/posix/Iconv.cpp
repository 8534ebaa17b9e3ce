#include "platform/posix/Iconv.hpp"

#include <iconv.h>

#include <cerrno>

namespace sys::detail {
namespace {

// An iconv descriptor that closes itself.
class Converter {
 public:
  Converter(const std::string& from, const std::string& to) : cd_(::iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts the text; on a byte it cannot convert, gives up (exact) or
  // puts '?' and goes on with the next byte.
  std::optional<std::string> Run(std::string_view text, bool exact) {
    std::string out;
    out.resize(text.size() * 4 + 16);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    std::size_t used = 0;
    while (inLeft > 0) {
      char* dst = out.data() + used;
      std::size_t outLeft = out.size() - used;
      std::size_t r = ::iconv(cd_, &in, &inLeft, &dst, &outLeft);
      used = out.size() - outLeft;
      if (r != static_cast<std::size_t>(-1)) {
        if (exact && r > 0) return std::nullopt;  // something was approximated
        break;
      }
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      if (exact) return std::nullopt;
      // EILSEQ or EINVAL: replace one source byte and go on.
      if (out.size() - used < 1) out.resize(out.size() * 2);
      out[used++] = '?';
      ++in;
      --inLeft;
    }
    out.resize(used);
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string CharsetName(unsigned codePage) {
  switch (codePage) {
    // clang-format off
    case 65001: return "UTF-8";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 28591: return "ISO-8859-1";
    case 28595: return "ISO-8859-5";
    default: return "CP" + std::to_string(codePage);
      // clang-format on
  }
}

std::string Convert(std::string_view text, const std::string& from, const std::string& to) {
  Converter converter(from, to);
  if (!converter.ok()) return std::string(text);
  return *converter.Run(text, false);
}

std::optional<std::string> ConvertExactly(std::string_view text, const std::string& from, const std::string& to) {
  Converter converter(from, to);
  if (!converter.ok()) return std::nullopt;
  return converter.Run(text, true);
}

}  // namespace sys::detail
