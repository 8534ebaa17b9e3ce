// Drive letter substitution: local directories named in a request for a
// remote tape drive are translated by the prefix rules of the settings
// (DriveLettersSubstitution0 to 7). In local mode every path passes as it is.
#pragma once

#include <string>

// The translated path; empty when no rule covers it (or a rule maps it to
// nothing).
std::string SubstituteDrive(const std::string& path);

// As SubstituteDrive; an empty result has first been reported to the user,
// who may open the request configuration from the warning.
std::string SubstituteOrWarn(const std::string& path);
