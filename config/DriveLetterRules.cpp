#include "config/DriveLetterRules.hpp"

#include <optional>

#include "common/ScreenPath.hpp"
#include "config/ConfigU.hpp"
#include "host/FARLang.hpp"
#include "lang/Msg.hpp"

namespace {

constexpr std::size_t kMaxReplacement = 255;

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The path begins with the prefix, ASCII letters compared without case.
bool BeginsWith(const std::string& path, const std::string& prefix) {
  if (path.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiUpper(path[i]) != AsciiUpper(prefix[i])) return false;
  }
  return true;
}

// The translation by the first rule that covers the path; nullopt when none
// does. A rule "PREFIX=REPLACEMENT" replaces its prefix; a rule without "="
// accepts the paths that begin with it and gives them its own letter case.
std::optional<std::string> ApplyRules(const std::string& path, const std::vector<std::string>& rules) {
  for (const std::string& rule : rules) {
    if (rule.empty()) continue;
    const std::size_t equals = rule.find('=');
    const std::string prefix = equals == std::string::npos ? rule : rule.substr(0, equals);
    const std::string replacement = equals == std::string::npos ? rule : rule.substr(equals + 1, kMaxReplacement);
    if (BeginsWith(path, prefix)) return replacement + path.substr(prefix.size());
  }
  return std::nullopt;
}

}  // namespace

DriveRules CurrentDriveRules() {
  return {Settings.SituatedLocally,
          {Settings.DriveLettersSubstitution.begin(), Settings.DriveLettersSubstitution.end()}};
}

Translation Translate(const std::string& path, const DriveRules& rules) {
  if (rules.local) return {path, path};
  if (std::optional<std::string> translated = ApplyRules(path, rules.rules)) return {*translated, *translated};
  return {std::string(), path};
}

std::string SubstituteDrive(const std::string& path) { return Translate(path, CurrentDriveRules()).result; }

void WarnUntranslated(const std::string& shown) {
  const int button = FarMessage(FMSG_WARNING, "ProblemsWithF5",
                                {int{msg::NoSubstitutionTitle}, int{msg::NoSubstitutionLine}, ScreenPath(shown),
                                 int{msg::Cancel}, int{msg::NoSubstitutionConfigure}},
                                2);
  if (button == 1) ConfigureItem(1);
}

std::string SubstituteOrWarn(const std::string& path) {
  Translation translation = Translate(path, CurrentDriveRules());
  if (translation.result.empty()) WarnUntranslated(translation.shown);
  return translation.result;
}
