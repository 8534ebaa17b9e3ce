// Scenario expectations against transcript events.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "farhost/Json.hpp"
#include "farhost/Scenario.hpp"

namespace farhost {

// Whether one value meets the expected text: null matches "null"; a boolean
// "true" or "false"; a number an equal integer (decimal or 0x hex), or
// "true" for any non-zero and "false" for zero; a string the same text;
// arrays and objects their compact JSON. Contains (~) looks for the text in
// a string (or in the JSON of anything else).
bool ValueMatches(const json::Value& value, Condition::Op op, const std::string& expected);

// Whether an event has the given name ("*" for any) and meets every
// condition. When it does not, why (if given) says which condition failed.
bool EventMatches(const json::Value& event, const ExpectCmd& expect, std::string* why = nullptr);

struct ExpectResult {
  bool passed = false;
  std::vector<std::size_t> matches;  // the events that matched (Next: the first only)
  std::string message;               // why it failed
};

// Checks an expectation against events[from, end): Next passes on the first
// matching event, None when no event matches, Count when exactly count
// events match.
ExpectResult Check(const std::vector<json::Value>& events, std::size_t from, const ExpectCmd& expect);

}  // namespace farhost
