// A tape level's journal: its queued work kept in a file of the journal
// folder as the work changes, so that a host that ends without asking (a
// crash, a kill) loses none of it. Each journal is held by one level
// through a lock file that ends with its process; a journal that nobody
// holds was left behind, and the next level of its tape takes it over.
//
// Files of the folder: "<tape>.<n>.jnl" (n from 1: every level of one tape
// has its own), its lock "<tape>.<n>.lck", a journal being written
// "<tape>.<n>.new", and a damaged one set aside "<tape>.<n>[.m].bad". The
// folder is the settings' JournalFolder(), made when the first journal is
// written.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/work/JournalText.hpp"
#include "platform/System.hpp"

// A journal that no running level held, held now by the one that found it.
// Let go, it stays in the folder for a later level to find.
struct LeftJournal {
  std::string path;  // its ".jnl" file
  sys::FileLock lock;
  JournalContent content;

  // Removes the file: its work is dropped, or kept by another journal.
  // False when it stays.
  bool Remove();
};

// A journal that could not be read: moved aside, never deleted.
struct DamagedJournal {
  std::string keptAs;  // the name it has now
  std::string problem;
};

struct LeftWork {
  std::vector<LeftJournal> journals;  // in the order of their files' names
  std::vector<DamagedJournal> damaged;
};

// Takes hold of every journal of the folder that no running level holds and
// whose catalogue `wanted` accepts; damaged ones are set aside whatever
// their tape.
LeftWork TakeLeftJournals(const std::function<bool(const std::string& catalogue)>& wanted);

// What keeping a journal came to: a file that could not be written (the
// journal's, or its folder when none could be claimed) and left journals
// whose work this one holds now but whose files could not be removed.
struct JournalOutcome {
  std::string unwritten;
  std::vector<std::string> unremoved;
  bool Written() const { return unwritten.empty(); }
};

class WorkJournal {
 public:
  WorkJournal(std::string catalogue, std::string tapeName);

  // Writes the work in place of the journal (through a new file renamed over
  // it; a failed write leaves no part of it behind); empty work removes the
  // journal and its lock. Left journals taken over are removed once their
  // work is written here.
  JournalOutcome Keep(const PendingWork& work);
  // The work is handed on to a request file: written so, until the work
  // changes or HandedBack says the outcome is known.
  JournalOutcome Hand(const PendingWork& work, HandedOn handed);
  void HandedBack() { handed_.reset(); }
  // This level takes a left journal over: its file becomes this journal
  // when there is none yet, else it goes once the merged work is written.
  void TakeOver(LeftJournal&& left);
  // The journal's file; empty while none is held.
  const std::string& Path() const { return path_; }

 private:
  // Holds the first free number of the tape: no holder and no left journal.
  bool Claim();

  std::string catalogue_;
  std::string tapeName_;
  std::string path_;
  std::optional<sys::FileLock> lock_;
  std::optional<HandedOn> handed_;
  std::vector<LeftJournal> merged_;  // taken over; removed after the next write
};
