// Whether a request can carry the work that a call would queue: checked when
// the work is queued, so that a placed request is never refused as a whole
// for one bad entry. Each check gives the first refusal, or nothing. All of
// a call or nothing: a refusal leaves the queue as it was.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/DriveLetterRules.hpp"
#include "host/FARIntf.hpp"
#include "library/work/RequestComposer.hpp"

// Why work is not queued; the value is the one refused.
struct Refusal {
  enum class Reason {
    OnCD,         // a CD takes no puts and no new folders
    Name,         // a name the command tool does not take
    LocalFolder,  // a local folder, as stored or as the rules translate it
    TapeFolder,   // a folder on the tape
    LineLength,   // an entry whose request line would be too long; its name
    FileSize,     // the request would be too large with the work
  };
  Reason reason;
  std::string value;
};

// Puts and new folders: none on a CD.
std::optional<Refusal> AcceptChangesTo(bool isCD);

// Gets of the catalogue items among items, from tapeDir to destination
// (ending in "\"); nothing when none is a catalogue item.
std::optional<Refusal> AcceptGet(std::span<const PluginPanelItem> items, const std::string& destination,
                                 const std::string& tapeDir, const DriveRules& rules);

// Puts of the other items from sourceDir (ending in "\") into tapeDir;
// nothing when every one is a catalogue item.
std::optional<Refusal> AcceptPut(std::span<const PluginPanelItem> items, const std::string& sourceDir,
                                 const std::string& tapeDir, const DriveRules& rules);

// A new folder in parent, asked before its name: not on a CD, and only in a
// tape folder the tool takes.
std::optional<Refusal> AcceptFolderIn(const std::string& parent, bool isCD);

// The new folder's name.
std::optional<Refusal> AcceptFolderName(const std::string& name);

// The work added to what is queued, as the request would carry it: no line
// of the added work longer than the tool reads, and the whole request
// (dismount line included) no larger. A queued entry that no longer
// composes (a rule changed since) is left to the placing, which names it.
std::optional<Refusal> AcceptInRequest(const PendingWork& queued, const PendingWork& added,
                                       const RequestFormats& formats, const DriveRules& rules, bool dismount);

// Work a host left behind, checked as queuing checks it before it joins
// what is queued: each entry must pass the checks of its kind, and an entry
// queued already (or twice in the journal) is taken once.
struct KeptWork {
  PendingWork accepted;          // what joins the queue
  std::vector<Refusal> refused;  // the entries left out, each with why
  int repeated = 0;              // entries queued already
};
KeptWork AcceptKeptWork(const PendingWork& queued, const PendingWork& kept, bool isCD, const RequestFormats& formats,
                        const DriveRules& rules, bool dismount);
