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
  void Remove();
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

class WorkJournal {
 public:
  WorkJournal(std::string catalogue, std::string tapeName);

  // Writes the work in place of the journal (through a new file renamed over
  // it); empty work removes the journal and its lock. False when it could
  // not be written; Path() names the file then.
  bool Keep(const PendingWork& work);
  // This level takes a left journal over: its file becomes this journal
  // when there is none yet, else it goes (its work is to be added here).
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
};
