// A tape of the library as data: its catalogue (read, given back while
// nothing needs it, read again when the file changed; held while work is
// queued, so that the work stays reachable when the file goes), the work
// queued for it and the journal that keeps that work on disk. Its
// operations return refusals and outcomes; whoever shows the tape says them.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/DriveLetterRules.hpp"
#include "host/FARIntf.hpp"
#include "library/catalogue/Catalogue.hpp"
#include "library/work/GetsSession.hpp"
#include "library/work/PendingWork.hpp"
#include "library/work/RequestComposer.hpp"
#include "library/work/WorkAcceptance.hpp"
#include "library/work/WorkJournal.hpp"

// What queued work is checked against: the request lines' patterns, the
// drive letter rules and whether a request ends with a dismount.
struct WorkRules {
  RequestFormats formats;
  DriveRules drives;
  bool dismount = false;
};

// What a call queuing gets did.
struct GetsOutcome {
  std::optional<Refusal> refusal;          // nothing was queued, for this
  std::vector<std::string> queuedAlready;  // names whose get was queued before
  int added = 0;
  JournalOutcome journal;
};

// What taking over a left journal did.
struct TakenWork {
  std::vector<Refusal> refused;  // entries left out, each with why
  bool taken = false;            // false: the work waits in its journal
  JournalOutcome journal;
};

class Tape {
 public:
  // Reads the catalogue; throws the reading's failure.
  explicit Tape(std::string catalogueFile);
  Tape(const Tape&) = delete;
  Tape& operator=(const Tape&) = delete;

  const std::string& FileName() const { return fileName_; }
  const std::string& Name() const { return name_; }
  bool IsCD() const { return isCD_; }

  // ---- The catalogue ----
  // The catalogue held now, or nullptr when it was given back.
  const Catalogue* Held() const { return catalogue_.get(); }
  // The catalogue, read again first when it was given back (throws).
  const Catalogue& Load();
  // Whether a catalogue is held and its file changed since it was read.
  bool FileChanged() const;
  // Reads the file again; the held catalogue stays when that fails (throws).
  void ReadAgain();
  // Gives the catalogue back unless work is queued.
  void GiveBackWhenIdle();
  // What a search reads: the catalogue held, or one read for the caller
  // alone (throws).
  std::shared_ptr<const Catalogue> ToSearch() const;

  // ---- The work ----
  const PendingWork& Work() const { return work_; }
  // Whether a request can carry the work added to the queue.
  std::optional<Refusal> FitsInRequest(const PendingWork& added, const WorkRules& rules) const;
  // Adds the work in one change: the journal is written once.
  JournalOutcome Queue(const PendingWork& added);
  // Gets of the catalogue items among items, from tapeDir ("DOCS\"; empty
  // at the root) into destination (ending in "\"): all checked first, a
  // name the destination holds asked through the session, the work queued
  // in one change.
  GetsOutcome QueueGets(std::span<const PluginPanelItem> items, const std::string& tapeDir,
                        const std::string& destination, GetsSession& session, const WorkRules& rules);
  // Drops the queued work (and its journal).
  JournalOutcome Clear();

  // ---- The journal ----
  // The work went to a request file: the journal says so until the work
  // changes or HandedBack.
  JournalOutcome Hand(HandedOn handed);
  // The tool's word on a handed request is known and the work stays queued.
  JournalOutcome HandedBack();
  // Work a host left behind joins this tape's when it passes the checks of
  // queuing; work too large for one request with what is queued waits in
  // its journal.
  TakenWork TakeLeftWork(LeftJournal&& left, const WorkRules& rules);
  // Whether a failed write is news: the first since the last success.
  bool JournalFailureIsNew(const JournalOutcome& outcome);

  // ---- A tool that runs on ----
  // The request a tool still runs with in the background; empty when none.
  const std::string& BackgroundRequest() const { return backgroundRequest_; }
  void ToolRunsWith(std::string request) { backgroundRequest_ = std::move(request); }

 private:
  // Keeps the catalogue while work is queued, and writes the journal.
  JournalOutcome Keep();

  std::string fileName_;
  std::string name_;
  bool isCD_ = false;
  std::shared_ptr<Catalogue> catalogue_;
  PendingWork work_;
  WorkJournal journal_;
  bool journalFailing_ = false;
  std::string backgroundRequest_;
};
