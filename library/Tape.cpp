/*
 * Keeps one tape's catalogue, queued work and journal in step. The catalogue is read on
 * construction, dropped by GiveBackWhenIdle only while no work is queued, and read again by Load.
 * Keep runs after every change of the work: it reloads the catalogue while work exists and writes
 * the journal. QueueGets checks a whole batch before any question is asked, asks through the
 * session only for names the destination already holds, and queues what was taken in one change.
 */
#include "library/Tape.hpp"

#include <unordered_set>

#include "common/Common.hpp"
#include "host/HostText.hpp"
#include "platform/System.hpp"

// Members are initialised in declaration order, so name_, isCD_ and the catalogue all use
// fileName_. A failed read propagates out of the constructor.
Tape::Tape(std::string catalogueFile)
    : fileName_(std::move(catalogueFile)),
      name_(TapeNameOf(fileName_)),
      isCD_(IsCDCatalogue(sys::GetFileAttributes(fileName_))),
      catalogue_(Catalogue::Read(fileName_)),
      journal_(fileName_, name_) {}

const Catalogue& Tape::Load() {
  if (!catalogue_) catalogue_ = Catalogue::Read(fileName_);
  return *catalogue_;
}

// With no catalogue held this is false, whatever the file did.
bool Tape::FileChanged() const { return catalogue_ && catalogue_->FileChanged(fileName_); }

void Tape::ReadAgain() {
  // Read whole before the old one goes.
  std::shared_ptr<Catalogue> fresh = Catalogue::Read(fileName_);
  catalogue_ = std::move(fresh);
}

void Tape::GiveBackWhenIdle() {
  // Queued work keeps the catalogue held.
  if (work_.Empty()) catalogue_.reset();
}

std::shared_ptr<const Catalogue> Tape::ToSearch() const {
  // Without a held catalogue, one is read for this caller and not kept, so a search does not pin
  // it.
  if (catalogue_) return catalogue_;
  return Catalogue::Read(fileName_);
}

std::optional<Refusal> Tape::FitsInRequest(const PendingWork& added, const WorkRules& rules) const {
  return AcceptInRequest(work_, added, rules.formats, rules.drives, rules.dismount);
}

JournalOutcome Tape::Queue(const PendingWork& added) {
  // Adding nothing leaves the journal unwritten and returns an empty outcome.
  if (added.Empty()) return {};
  work_.Append(added);
  return Keep();
}

GetsOutcome Tape::QueueGets(std::span<const PluginPanelItem> items, const std::string& tapeDir,
                            const std::string& destination, GetsSession& session, const WorkRules& rules) {
  GetsOutcome outcome;
  // Once a session is cancelled, later calls with it queue nothing.
  if (session.cancelled) return outcome;
  if ((outcome.refusal = AcceptGet(items, destination, tapeDir, rules.drives))) return outcome;
  // The names queued already from this folder into this destination, once:
  // a queue may hold thousands of gets.
  std::unordered_set<std::string> queued;
  for (const PendingGet& get : work_.Gets()) {
    // Names here are compared as raw names, but destinations by SameLocalName.
    if (get.tapeDir == tapeDir && SameLocalName(get.destination, destination)) {
      queued.insert(FieldText(get.item.FindData.cFileName));
    }
  }
  PendingWork fresh;
  for (const PluginPanelItem& item : items) {
    // Rows that are not catalogue entries, such as pending puts and folders, are ignored.
    if (!FromCatalogue(item)) continue;
    std::string name = FieldText(item.FindData.cFileName);
    // A name repeated within items also lands in queuedAlready, because the first copy was
    // inserted.
    if (queued.insert(name).second) {
      fresh.AddGet(item, tapeDir, destination);
    } else {
      outcome.queuedAlready.push_back(std::move(name));
    }
  }
  // Refused whole before anything is asked.
  if ((outcome.refusal = FitsInRequest(fresh, rules))) return outcome;

  // A get that would list a second item of a name in its destination asks
  // first: the host's delete, view and edit must only meet real files.
  if (!session.queuedThere) session.queuedThere = session.queuedNamesIn(destination);
  // The session's set is filled once and grows with each name taken, so later calls in the session
  // see earlier ones.
  std::unordered_set<std::string>& there = *session.queuedThere;
  PendingWork taken;
  for (const PendingGet& get : fresh.Gets()) {
    const std::string name = FieldText(get.item.FindData.cFileName);
    const std::string key = LocalNameKey(name);
    bool take = true;
    // Asking happens only for a name listed in the destination or existing there on disk.
    if (there.contains(key) || session.exists(destination + name)) {
      // An empty restoreAll means ask. Once set, it answers every later name: true takes it, false
      // skips it.
      if (!session.restoreAll) {
        switch (session.ask(destination + name)) {
          case AlreadyThereAnswer::Restore:
            break;
          case AlreadyThereAnswer::RestoreAll:
            session.restoreAll = true;
            break;
          case AlreadyThereAnswer::Skip:
            take = false;
            break;
          case AlreadyThereAnswer::SkipAll:
            // The check after the switch then skips this name and every later one. For example,
            // Restore then SkipAll takes the first name and skips the rest.
            session.restoreAll = false;
            break;
          case AlreadyThereAnswer::Cancel:
            // Cancel queues nothing from the batch and clears queuedAlready, so nothing is
            // reported.
            session.cancelled = true;
            outcome.queuedAlready.clear();
            return outcome;
        }
      }
      if (session.restoreAll) take = *session.restoreAll;
    }
    if (take) {
      taken.AddGet(get.item, get.tapeDir, get.destination);
      there.insert(key);
    }
  }
  // Only the gets actually queued are counted, not the ones skipped or already queued.
  outcome.added = taken.Count();
  outcome.journal = Queue(taken);
  return outcome;
}

JournalOutcome Tape::Clear() {
  // Keep then writes the now empty work to the journal.
  work_.Clear();
  return Keep();
}

JournalOutcome Tape::Hand(HandedOn handed) { return journal_.Hand(work_, std::move(handed)); }

JournalOutcome Tape::HandedBack() {
  journal_.HandedBack();
  // The journal is written again with the work still queued.
  return journal_.Keep(work_);
}

TakenWork Tape::TakeLeftWork(LeftJournal&& left, const WorkRules& rules) {
  TakenWork result;
  KeptWork kept = AcceptKeptWork(work_, left.content.work, isCD_, rules.formats, rules.drives, rules.dismount);
  result.refused = std::move(kept.refused);
  for (const Refusal& refusal : result.refused) {
    // A FileSize refusal means the left work does not fit in one request with what is queued, so
    // nothing is taken and it waits in its journal.
    if (refusal.reason == Refusal::Reason::FileSize) return result;
  }
  result.taken = true;
  // The left journal is taken over before the accepted work joins the queue and the journal is
  // written.
  journal_.TakeOver(std::move(left));
  if (!kept.accepted.Empty()) work_.Append(kept.accepted);
  result.journal = Keep();
  return result;
}

bool Tape::JournalFailureIsNew(const JournalOutcome& outcome) {
  if (outcome.Written()) {
    journalFailing_ = false;
    return false;
  }
  const bool news = !journalFailing_;
  journalFailing_ = true;
  return news;
}

JournalOutcome Tape::Keep() {
  // Queued work keeps its catalogue: the tape stays reachable when the file
  // goes.
  if (!work_.Empty() && !catalogue_) {
    try {
      Load();
    } catch (const std::exception&) {
      // Entering the tape says why.
    }
  }
  // The journal is written even when that read failed.
  return journal_.Keep(work_);
}
