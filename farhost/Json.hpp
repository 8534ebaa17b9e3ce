// The JSON values of farhost's transcript: a small value type that keeps the
// order of object members (events read in the order they are written), a
// compact one-line writer, a reader (for tests and tools that read
// transcripts back) and the field paths that scenario expectations use.
//
// Numbers are integers only: the transcript never holds fractions.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace json {

class Value;
using Array = std::vector<Value>;
using Member = std::pair<std::string, Value>;

// An object whose members stay in insertion order.
class Object {
 public:
  // Adds a member, or replaces the value of an existing one in place.
  Object& Set(std::string key, Value value);
  const Value* Find(std::string_view key) const;
  const std::vector<Member>& Members() const { return members_; }
  bool Empty() const { return members_.empty(); }
  std::size_t Size() const { return members_.size(); }

 private:
  std::vector<Member> members_;
};

class Value {
 public:
  Value() : v_(nullptr) {}
  Value(std::nullptr_t) : v_(nullptr) {}
  Value(bool b) : v_(b) {}
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) Value(T n) {
    if constexpr (std::is_signed_v<T>)
      v_ = static_cast<std::int64_t>(n);
    else
      v_ = static_cast<std::uint64_t>(n);
  }
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Object o) : v_(std::move(o)) {}

  bool IsNull() const { return std::holds_alternative<std::nullptr_t>(v_); }
  bool IsBool() const { return std::holds_alternative<bool>(v_); }
  bool IsNumber() const {
    return std::holds_alternative<std::int64_t>(v_) || std::holds_alternative<std::uint64_t>(v_);
  }
  bool IsString() const { return std::holds_alternative<std::string>(v_); }
  bool IsArray() const { return std::holds_alternative<Array>(v_); }
  bool IsObject() const { return std::holds_alternative<Object>(v_); }

  bool AsBool() const { return std::get<bool>(v_); }
  const std::string& AsString() const { return std::get<std::string>(v_); }
  const Array& AsArray() const { return std::get<Array>(v_); }
  Array& AsArray() { return std::get<Array>(v_); }
  const Object& AsObject() const { return std::get<Object>(v_); }
  Object& AsObject() { return std::get<Object>(v_); }
  // A number as its decimal text ("-1", "18446744073709551615").
  std::string NumberText() const;
  // A number that fits a signed 64-bit integer.
  std::optional<std::int64_t> AsInt() const;

  // Member of an object; null when this is not an object or has no such key.
  const Value* Find(std::string_view key) const;

  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, std::string, Array, Object> v_;
};

bool operator==(const Object& a, const Object& b);

// Appends a code point as UTF-8.
void AppendUtf8(std::string& out, std::uint32_t cp);

// One line of compact JSON; texts are written as given (UTF-8), with '"',
// '\' and control characters escaped.
std::string Serialize(const Value& value);

// Reads one JSON text. On failure returns nothing and describes the fault
// (with its byte offset) in error when given.
std::optional<Value> Parse(std::string_view text, std::string* error = nullptr);

// The value a field path names inside a value: components separated by '.',
// object keys or array indices (negative ones count from the end); a last
// component '#' gives the number of elements of an array or object or the
// length of a string. Nothing when the path leads nowhere.
std::optional<Value> Lookup(const Value& root, std::string_view path);

}  // namespace json
