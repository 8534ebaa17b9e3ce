// Drive letter substitution: local directories named in a request for a
// remote tape drive are translated by the prefix rules of the settings
// (DriveLettersSubstitution0 to 7). In local mode every path passes as it is.
#pragma once

#include <string>
#include <vector>

// The rules in force: in local mode none apply and every path passes.
struct DriveRules {
  bool local = false;
  std::vector<std::string> rules;  // "PREFIX=REPLACEMENT" or "PREFIX"; empty ones unused
};

// The rules of the settings.
DriveRules CurrentDriveRules();

// A path through the rules: its translation (empty when no rule covers it,
// or a rule maps it to nothing) and the path as the rules left it, which a
// warning shows (the given one when no rule covered it).
struct Translation {
  std::string result;
  std::string shown;
};
Translation Translate(const std::string& path, const DriveRules& rules);

// The translated path by the rules of the settings; empty when no rule
// covers it (or a rule maps it to nothing).
std::string SubstituteDrive(const std::string& path);

// The warning that a path has no translation (the path as the rules left
// it), from which the user may open the request configuration.
void WarnUntranslated(const std::string& shown);

// As SubstituteDrive; an empty result has first been reported to the user
// by WarnUntranslated.
std::string SubstituteOrWarn(const std::string& path);
