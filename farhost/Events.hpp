// The transcript's vocabulary: every event kind and the fields each one
// carries, records included, in one list (docs/farhost.md, "The
// transcript", describes the same). Expectations are checked against it
// before a scenario runs, so that a misspelt event or field is an error
// instead of a condition that is always (or never) true.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "farhost/Json.hpp"

namespace farhost {

// Whether events of this kind exist.
bool IsKnownEvent(std::string_view event);

// The event kinds, in the documentation's order.
std::vector<std::string> KnownEvents();

// Why a field path cannot name anything in an event of this kind ("*": any
// kind, checking only the path's first member); nothing when it can.
std::optional<std::string> FieldPathProblem(std::string_view event, std::string_view path);

// Why an event as written does not fit the list (a kind or a field the list
// lacks); nothing when it fits. For the tests that hold the code to the list.
std::optional<std::string> EventProblem(const json::Value& event);

}  // namespace farhost
