// A tape's work as the panels show it: the rules it is checked by now, the
// outcomes of its operations said in boxes, and the gets it queues into a
// local folder as the host is shown them. Shared by a tape's own panel, the
// list of tapes and the hits, which all queue onto the same Tape.
#pragma once

#include <span>
#include <string>
#include <unordered_set>

#include "host/FARIntf.hpp"
#include "library/Tape.hpp"

class TInstance;

// The rules of the settings and language in use now.
WorkRules CurrentWorkRules();
// Says a journal outcome: journals that could not be removed, and a failed
// write once until a write succeeds again.
void ShowJournalOutcome(Tape& tape, const JournalOutcome& outcome);
// Takes left work over, saying what was refused; false when it stays in its
// journal.
bool TakeLeftWork(Tape& tape, LeftJournal&& left);
// A copy out of tapes into the instance's local folders, asking through the
// host's boxes.
GetsSession NewGetsSession(TInstance& instance);
// Queues gets (see Tape::QueueGets) and says a refusal, names queued before
// and a journal that could not be written; true when anything was queued
// or nothing was refused.
bool QueueGets(Tape& tape, std::span<const PluginPanelItem> items, const std::string& tapeDir,
               const std::string& destination, GetsSession& session);
// The names of an array's items, as LocalNameKey gives them.
std::unordered_set<std::string> ListedNames(const PluginPanelItem* items, int count);
// Adds the gets of the tape queued into the local folder path (ending in
// "\") to the items, one row per name: a name listed (the caller's set,
// kept up to date across tapes) or held by the folder is not added again.
void AddQueuedGets(const Tape& tape, PluginPanelItem** pPanelItem, int* pItemsNumber, const std::string& path,
                   std::unordered_set<std::string>& listed);
