// One copy out of tapes (F5 in a tape or on hits across tapes): the answers
// that hold for all of it, the names queued into its destination (gathered
// once and kept up to date), and how it asks and looks.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

// The answers to "the destination holds an item of this name".
enum class AlreadyThereAnswer { Restore, RestoreAll, Skip, SkipAll, Cancel };

struct GetsSession {
  // Asked for each name the destination holds (the path shown).
  std::function<AlreadyThereAnswer(const std::string& path)> ask;
  // The names (as LocalNameKey gives them) that gets of every tape queue
  // into the folder; asked once per copy.
  std::function<std::unordered_set<std::string>(const std::string& folder)> queuedNamesIn;
  // Whether a real item of the path exists.
  std::function<bool(const std::string& path)> exists;

  std::optional<bool> restoreAll;  // "Restore over all" (true) or "Skip all"
  bool cancelled = false;
  std::optional<std::unordered_set<std::string>> queuedThere;
};
