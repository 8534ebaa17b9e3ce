/*
 * Decides whether transcript events, as parsed JSON, meet an expectation. Equals and ValueMatches
 * compare one field's value with the expected text. EventMatches applies an expectation's event
 * name and every condition to one event. Check scans the events from a start index and turns the
 * outcome for the expectation's mode into a pass flag, the matching indices and a message.
 */
#include "farhost/Expect.hpp"

#include <climits>

#include "farhost/Scenario.hpp"

namespace farhost {

namespace {

// Compares by type: null and booleans by their spelling, strings as they are, and arrays and
// objects by their serialized form.
bool Equals(const json::Value& value, const std::string& expected) {
  if (value.IsNull()) return expected == "null";
  if (value.IsBool()) return expected == (value.AsBool() ? "true" : "false");
  if (value.IsNumber()) {
    std::string text = value.NumberText();
    // For a number, "true" and "false" stand for nonzero and zero.
    if (expected == "true") return text != "0";
    if (expected == "false") return text == "0";
    // Other expected text must parse as an integer whose decimal form equals the number's text, so
    // 7 matches "7", while a number written as 7.5 matches no integer.
    auto number = ParseInteger(expected, ULLONG_MAX);
    return number && std::to_string(*number) == text;
  }
  if (value.IsString()) return value.AsString() == expected;
  return json::Serialize(value) == expected;
}

std::string Describe(const json::Value& value) {
  std::string text = json::Serialize(value);
  // Long values are cut to 200 characters so that a message stays bounded.
  if (text.size() > 200) text = text.substr(0, 200) + "...";
  return text;
}

std::string Describe(const Condition& c) {
  const char* op = c.op == Condition::Equal ? "=" : c.op == Condition::NotEqual ? "!=" : "~";
  return c.path + op + c.value;
}

}  // namespace

bool ValueMatches(const json::Value& value, Condition::Op op, const std::string& expected) {
  switch (op) {
    case Condition::Equal:
      return Equals(value, expected);
    case Condition::NotEqual:
      return !Equals(value, expected);
    case Condition::Contains: {
      const std::string text = value.IsString() ? value.AsString() : json::Serialize(value);
      return text.find(expected) != std::string::npos;
    }
  }
  return false;
}

bool EventMatches(const json::Value& event, const ExpectCmd& expect, std::string* why) {
  const json::Value* name = event.Find("event");
  if (expect.event != "*" && (!name || !name->IsString() || name->AsString() != expect.event)) {
    if (why) *why = "another event";
    return false;
  }
  for (const auto& c : expect.conditions) {
    auto value = json::Lookup(event, c.path);
    if (!value) {
      // A field that is not there differs from any value.
      if (c.op == Condition::NotEqual) continue;
      if (why) *why = "has no field " + c.path;
      return false;
    }
    if (!ValueMatches(*value, c.op, c.value)) {
      if (why) *why = c.path + " is " + Describe(*value) + ", expected " + Describe(c);
      return false;
    }
  }
  return true;
}

ExpectResult Check(const std::vector<json::Value>& events, std::size_t from, const ExpectCmd& expect) {
  ExpectResult result;
  std::vector<std::size_t> matches;
  std::string nearest;  // why the first event of the right name failed
  for (std::size_t i = from; i < events.size(); ++i) {
    std::string why;
    if (EventMatches(events[i], expect, &why)) {
      matches.push_back(i);
      // Next stops at the first match; None and Count scan to the end.
      if (expect.mode == ExpectCmd::Next) break;
    } else if (nearest.empty() && why != "another event") {
      const json::Value* seq = events[i].Find("seq");
      nearest = "event " + (seq ? seq->NumberText() : "?") + ": " + why;
    }
  }
  std::string what = "event " + expect.event;
  for (const auto& c : expect.conditions) what += " " + Describe(c);
  switch (expect.mode) {
    case ExpectCmd::Next:
      result.passed = !matches.empty();
      if (!result.passed) result.message = "no " + what + (nearest.empty() ? "" : " (nearest: " + nearest + ")");
      break;
    case ExpectCmd::None:
      result.passed = matches.empty();
      // matches is non-empty whenever None fails, so front() exists.
      if (!result.passed) result.message = "unexpected " + what + ": " + Describe(events[matches.front()]);
      break;
    case ExpectCmd::Count:
      result.passed = static_cast<int>(matches.size()) == expect.count;
      if (!result.passed)
        result.message =
            std::to_string(matches.size()) + " times " + what + ", expected " + std::to_string(expect.count);
      break;
  }
  result.matches = std::move(matches);
  return result;
}

}  // namespace farhost
