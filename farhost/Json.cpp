/*
 * Holds JSON values in memory, writes them as compact text, reads text back into them and looks
 * values up by dotted path. Objects keep their members in insertion order in a vector, and Set
 * overwrites a repeated key where it first appeared, which is also how Parse treats duplicate
 * keys. Numbers are integers only: stored as int64 when they fit and as uint64 above INT64_MAX,
 * and compared by their decimal text. Parse reads one whole document, stops at the first failure
 * and reports it with the byte offset it reached. Lookup walks a value by a path such as
 * "Items.-1.Text".
 */
#include "farhost/Json.hpp"

#include <charconv>
#include <cstdio>

namespace json {

// Encodes one code point as 1 to 4 UTF-8 bytes; 0xE9 gives 0xC0|3 = C3 and 0x80|0x29 = A9.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A linear search over members_: a repeated key is replaced in place and keeps its first position,
// so member order follows first insertion.
Object& Object::Set(std::string key, Value value) {
  for (auto& member : members_) {
    if (member.first == key) {
      member.second = std::move(value);
      return *this;
    }
  }
  members_.emplace_back(std::move(key), std::move(value));
  return *this;
}

const Value* Object::Find(std::string_view key) const {
  for (const auto& member : members_)
    if (member.first == key) return &member.second;
  return nullptr;
}

// Compares members in order, so two objects with the same members in different orders are unequal.
bool operator==(const Object& a, const Object& b) { return a.Members() == b.Members(); }

// Returns empty text for anything that is not a number; Write and operator== call it only for
// numbers.
std::string Value::NumberText() const {
  if (auto* s = std::get_if<std::int64_t>(&v_)) return std::to_string(*s);
  if (auto* u = std::get_if<std::uint64_t>(&v_)) return std::to_string(*u);
  return {};
}

// A uint64 above INT64_MAX has no int64 form and gives nullopt.
std::optional<std::int64_t> Value::AsInt() const {
  if (auto* s = std::get_if<std::int64_t>(&v_)) return *s;
  if (auto* u = std::get_if<std::uint64_t>(&v_); u && *u <= static_cast<std::uint64_t>(INT64_MAX))
    return static_cast<std::int64_t>(*u);
  return std::nullopt;
}

const Value* Value::Find(std::string_view key) const {
  auto* object = std::get_if<Object>(&v_);
  return object ? object->Find(key) : nullptr;
}

bool operator==(const Value& a, const Value& b) {
  // Numbers compare by value whichever signedness they were stored with.
  if (a.IsNumber() && b.IsNumber()) return a.NumberText() == b.NumberText();
  return a.v_ == b.v_;
}

// ---- Writing ----------------------------------------------------------------

namespace {

void WriteString(std::string& out, std::string_view s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// Objects are the fallback branch, reached after every other kind has been ruled out.
void Write(std::string& out, const Value& v) {
  if (v.IsNull()) {
    out += "null";
  } else if (v.IsBool()) {
    out += v.AsBool() ? "true" : "false";
  } else if (v.IsNumber()) {
    out += v.NumberText();
  } else if (v.IsString()) {
    WriteString(out, v.AsString());
  } else if (v.IsArray()) {
    out += '[';
    bool first = true;
    for (const auto& e : v.AsArray()) {
      if (!first) out += ',';
      first = false;
      Write(out, e);
    }
    out += ']';
  } else {
    out += '{';
    bool first = true;
    for (const auto& [key, value] : v.AsObject().Members()) {
      if (!first) out += ',';
      first = false;
      WriteString(out, key);
      out += ':';
      Write(out, value);
    }
    out += '}';
  }
}

}  // namespace

std::string Serialize(const Value& value) {
  std::string out;
  Write(out, value);
  return out;
}

// ---- Reading ----------------------------------------------------------------

namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // The whole text must be one value with only blanks after it. On failure the message carries
  // pos_, the offset where reading stopped.
  std::optional<Value> Document(std::string* error) {
    auto v = ReadValue(0);
    SkipBlanks();
    if (v && pos_ != text_.size()) Fail("text after the value");
    if (!error_.empty()) {
      if (error) *error = "offset " + std::to_string(pos_) + ": " + error_;
      return std::nullopt;
    }
    return v;
  }

 private:
  // Arrays and objects nested more than 200 deep are rejected, which bounds the reader's
  // recursion.
  static constexpr int kMaxDepth = 200;

  void Fail(const char* why) {
    // Keeps only the first failure, so a later message cannot hide the cause.
    if (error_.empty()) error_ = why;
  }
  void SkipBlanks() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }
  bool Eat(char c) {
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Skips no blanks and does not check the next character: in "nullx" it reads null, and Document
  // then fails with "text after the value".
  bool Word(std::string_view w) {
    if (text_.substr(pos_, w.size()) == w) {
      pos_ += w.size();
      return true;
    }
    return false;
  }

  std::optional<Value> ReadValue(int depth) {
    if (depth > kMaxDepth) {
      Fail("nested too deeply");
      return std::nullopt;
    }
    SkipBlanks();
    if (pos_ >= text_.size()) {
      Fail("unexpected end");
      return std::nullopt;
    }
    char c = text_[pos_];
    if (c == '{') return ReadObject(depth);
    if (c == '[') return ReadArray(depth);
    if (c == '"') {
      auto s = ReadString();
      if (!s) return std::nullopt;
      return Value(std::move(*s));
    }
    if (Word("null")) return Value(nullptr);
    if (Word("true")) return Value(true);
    if (Word("false")) return Value(false);
    if (c == '-' || (c >= '0' && c <= '9')) return ReadNumber();
    Fail("unexpected character");
    return std::nullopt;
  }

  // "-" alone or a negative number below INT64_MIN fails from_chars and is a bad number.
  // 18446744073709551615 exceeds INT64_MAX and is kept as a uint64.
  std::optional<Value> ReadNumber() {
    std::size_t start = pos_;
    if (text_[pos_] == '-') ++pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    if (pos_ < text_.size() && (text_[pos_] == '.' || text_[pos_] == 'e' || text_[pos_] == 'E')) {
      Fail("only integers are supported");
      return std::nullopt;
    }
    std::string_view digits = text_.substr(start, pos_ - start);
    const char* first = digits.data();
    const char* last = first + digits.size();
    if (digits.starts_with('-')) {
      std::int64_t n = 0;
      auto r = std::from_chars(first, last, n);
      if (r.ec != std::errc() || r.ptr != last) {
        Fail("bad number");
        return std::nullopt;
      }
      return Value(n);
    }
    std::uint64_t n = 0;
    auto r = std::from_chars(first, last, n);
    if (r.ec != std::errc() || r.ptr != last) {
      Fail("bad number");
      return std::nullopt;
    }
    if (n <= static_cast<std::uint64_t>(INT64_MAX)) return Value(static_cast<std::int64_t>(n));
    return Value(n);
  }

  // Moves pos_ forward by up to four characters and gives nullopt on a non-hex digit or when fewer
  // than four remain.
  std::optional<std::uint32_t> Hex4() {
    if (pos_ + 4 > text_.size()) return std::nullopt;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<std::uint32_t>(c - 'A' + 10);
      else
        return std::nullopt;
    }
    return v;
  }

  std::optional<std::string> ReadString() {
    ++pos_;  // the opening quote
    std::string out;
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == '"') return out;
      // Raw control bytes must be escaped; every other byte is copied as is, with no UTF-8 check.
      if (static_cast<unsigned char>(c) < 0x20) {
        Fail("control character in a string");
        return std::nullopt;
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash at the very end leaves the loop and is reported as an unterminated string.
      if (pos_ >= text_.size()) break;
      char e = text_[pos_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          auto cp = Hex4();
          if (!cp) {
            Fail("bad \\u escape");
            return std::nullopt;
          }
          if (*cp >= 0xD800 && *cp < 0xDC00 && Word("\\u")) {
            auto low = Hex4();
            if (!low || *low < 0xDC00 || *low >= 0xE000) {
              Fail("bad surrogate pair");
              return std::nullopt;
            }
            *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
          }
          AppendUtf8(out, *cp);
          break;
        }
        default:
          Fail("bad escape");
          return std::nullopt;
      }
    }
    Fail("unterminated string");
    return std::nullopt;
  }

  std::optional<Value> ReadArray(int depth) {
    ++pos_;
    Array array;
    // The empty array is handled before the loop, so "[1,]" still fails with an unexpected
    // character where a value should be.
    if (Eat(']')) return Value(std::move(array));
    do {
      auto v = ReadValue(depth + 1);
      if (!v) return std::nullopt;
      array.push_back(std::move(*v));
    } while (Eat(','));
    if (!Eat(']')) {
      Fail("expected ',' or ']'");
      return std::nullopt;
    }
    return Value(std::move(array));
  }

  std::optional<Value> ReadObject(int depth) {
    ++pos_;
    Object object;
    if (Eat('}')) return Value(std::move(object));
    do {
      SkipBlanks();
      if (pos_ >= text_.size() || text_[pos_] != '"') {
        Fail("expected a member name");
        return std::nullopt;
      }
      auto key = ReadString();
      if (!key) return std::nullopt;
      if (!Eat(':')) {
        Fail("expected ':'");
        return std::nullopt;
      }
      auto v = ReadValue(depth + 1);
      if (!v) return std::nullopt;
      // Goes through Set, so a repeated key keeps its last value at its first position.
      object.Set(std::move(*key), std::move(*v));
    } while (Eat(','));
    if (!Eat('}')) {
      Fail("expected ',' or '}'");
      return std::nullopt;
    }
    return Value(std::move(object));
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace

std::optional<Value> Parse(std::string_view text, std::string* error) { return Reader(text).Document(error); }

// ---- Field paths --------------------------------------------------------------

std::optional<Value> Lookup(const Value& root, std::string_view path) {
  // Each dot-separated part selects an object member by key or an array element by integer, where
  // a negative index counts from the end. A final "#" gives the size of an array, object or
  // string. With {"Items":[a,b,c]}, "Items.-1" gives c and "Items.#" gives 3. A key containing a
  // dot cannot be reached.
  const Value* at = &root;
  while (true) {
    std::size_t dot = path.find('.');
    std::string_view part = path.substr(0, dot);
    bool last = dot == std::string_view::npos;
    if (part == "#" && last) {
      if (at->IsArray()) return Value(at->AsArray().size());
      if (at->IsObject()) return Value(at->AsObject().Size());
      if (at->IsString()) return Value(at->AsString().size());
      return std::nullopt;
    }
    if (at->IsObject()) {
      at = at->Find(part);
      if (!at) return std::nullopt;
    } else if (at->IsArray()) {
      long long index = 0;
      auto r = std::from_chars(part.data(), part.data() + part.size(), index);
      if (part.empty() || r.ec != std::errc() || r.ptr != part.data() + part.size()) return std::nullopt;
      const auto& array = at->AsArray();
      long long size = static_cast<long long>(array.size());
      if (index < 0) index += size;
      if (index < 0 || index >= size) return std::nullopt;
      at = &array[static_cast<std::size_t>(index)];
    } else {
      return std::nullopt;
    }
    // The value found is returned as a copy, not a reference into root.
    if (last) return *at;
    path.remove_prefix(dot + 1);
  }
}

}  // namespace json
