// The transcript: every export call and every service call as one JSON
// object, kept in memory for the scenario's expectations and written as one
// line each to the transcript file as it happens (so a crash keeps what came
// before it). docs/farhost.md documents the events.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "farhost/Json.hpp"

namespace farhost {

class Transcript {
 public:
  Transcript() = default;
  ~Transcript();
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  // Writes every event from now on to the file as well; false when it
  // cannot be created.
  bool OpenFile(const std::string& nativePath);
  // Writes every event from now on to standard output.
  void UseStandardOutput();

  // The scenario line the events that follow belong to (0: none).
  void SetLine(int line) { line_ = line; }

  // Appends an event: its members follow "seq", "line", "event" and, inside
  // another call, "in" (the name of the innermost call in progress).
  // Returns the event's index.
  std::size_t Add(const std::string& event, json::Object fields);

  // A call in progress: events added meanwhile are marked as inside it.
  void Enter(std::string name) { calls_.push_back(std::move(name)); }
  void Leave() { calls_.pop_back(); }

  const std::vector<json::Value>& Events() const { return events_; }

  // Closes the file; false when any event could not be written to it
  // (a full disk), so the run cannot count as passed.
  bool Finish();

 private:
  std::vector<json::Value> events_;
  std::vector<std::string> calls_;
  std::FILE* file_ = nullptr;
  bool ownsFile_ = false;
  bool writeFailed_ = false;
  int line_ = 0;
};

// Marks a call as in progress for the duration of a scope.
class CallScope {
 public:
  CallScope(Transcript& transcript, std::string name) : transcript_(transcript) { transcript_.Enter(std::move(name)); }
  ~CallScope() { transcript_.Leave(); }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  Transcript& transcript_;
};

}  // namespace farhost
