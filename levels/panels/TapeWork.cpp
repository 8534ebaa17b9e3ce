/*
 * Connects a tape's queued work to the panels and the host. It builds the current rules from
 * messages and settings, turns outcomes of tape operations into boxes, and shows queued gets
 * beside the real files of a local folder. QueueGets and TakeLeftWork leave the checking to Tape
 * and then report what happened. NewGetsSession wires the session's question to the host's boxes,
 * and its occupied names to the instance's virtual listing of a folder. AddQueuedGets grows the
 * host's array in place and shares the set of listed names with its caller across tapes.
 */
#include "levels/panels/TapeWork.hpp"

#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "common/Common.hpp"
#include "config/ConfigU.hpp"
#include "host/FARLang.hpp"
#include "lang/Msg.hpp"
#include "levels/Instance.hpp"
#include "levels/LevelU.hpp"
#include "levels/dialogs/JournalDialogs.hpp"
#include "levels/dialogs/TapeDialogs.hpp"
#include "platform/System.hpp"

namespace {

// Makes room for more items at the end of an array handed to the host; the
// new records are zero.
void GrowPanelItems(PluginPanelItem** items, int count, int more) {
  // The array grows to count plus more records. realloc keeps the first count records, and the new
  // tail is zeroed.
  const std::size_t size = static_cast<std::size_t>(count + more) * sizeof(PluginPanelItem);
  void* grown = std::realloc(*items, size);
  // When realloc fails, *items is left as it was and still owns the old array.
  if (grown == nullptr) throw std::bad_alloc();
  *items = static_cast<PluginPanelItem*>(grown);
  std::memset(*items + count, 0, static_cast<std::size_t>(more) * sizeof(PluginPanelItem));
}

}  // namespace

WorkRules CurrentWorkRules() {
  // The request line texts come from the language in use, so the rules follow a change of
  // language.
  return {{GetMsg(msg::RequestGetDirectory), GetMsg(msg::RequestGetFile), GetMsg(msg::RequestPutDirectory),
           GetMsg(msg::RequestPutFile), GetMsg(msg::RequestMakeFolder), GetMsg(msg::RequestDismount)},
          CurrentDriveRules(),
          Settings.AddDismount};
}

void ShowJournalOutcome(Tape& tape, const JournalOutcome& outcome) {
  ShowUnremovedJournals(outcome.unremoved);
  // Unremoved journals are said every time, but an unwritable journal only on the first failure
  // after a success.
  if (tape.JournalFailureIsNew(outcome)) ShowUnwritableJournal(outcome.unwritten);
}

bool TakeLeftWork(Tape& tape, LeftJournal&& left) {
  const TakenWork taken = tape.TakeLeftWork(std::move(left), CurrentWorkRules());
  ShowKeptWorkRefused(taken.refused);
  // The journal is written only when the work was taken.
  if (taken.taken) ShowJournalOutcome(tape, taken.journal);
  return taken.taken;
}

GetsSession NewGetsSession(TInstance& instance) {
  GetsSession session;
  session.ask = AskAlreadyThere;
  session.exists = sys::NameExists;
  // The lambda keeps a reference to instance, so the session must not outlive it. A failed listing
  // counts as no names.
  session.queuedNamesIn = [&instance](const std::string& folder) {
    PluginPanelItem* items = nullptr;
    int count = 0;
    if (!instance.GetVirtualFindData(&items, &count, folder)) return std::unordered_set<std::string>();
    std::unordered_set<std::string> names = ListedNames(items, count);
    FreePanelItems(items, count);
    return names;
  };
  return session;
}

bool QueueGets(Tape& tape, std::span<const PluginPanelItem> items, const std::string& tapeDir,
               const std::string& destination, GetsSession& session) {
  const GetsOutcome outcome = tape.QueueGets(items, tapeDir, destination, session, CurrentWorkRules());
  if (outcome.refusal) {
    ShowRefusal(*outcome.refusal);
    return false;
  }
  // After a cancel, neither the journal outcome nor the already queued names are said.
  if (session.cancelled) return false;
  ShowJournalOutcome(tape, outcome.journal);
  ShowAlreadyQueued(outcome.queuedAlready);
  return true;
}

std::unordered_set<std::string> ListedNames(const PluginPanelItem* items, int count) {
  std::unordered_set<std::string> names;
  // Names are keyed by LocalNameKey, so lookups follow the same local name rules as the gets.
  for (int i = 0; i < count; ++i) names.insert(LocalNameKey(FieldText(items[i].FindData.cFileName)));
  return names;
}

void AddQueuedGets(const Tape& tape, PluginPanelItem** pPanelItem, int* pItemsNumber, const std::string& path,
                   std::unordered_set<std::string>& listed) {
  std::vector<const PendingGet*> matching;
  // One row per name: a real item of the name, or a get of it listed
  // before (of this tape or another), shows it already.
  for (const PendingGet& get : tape.Work().Gets()) {
    if (!SameLocalName(get.destination, path)) continue;
    const std::string name = FieldText(get.item.FindData.cFileName);
    // The name is inserted even when the file exists, so a later tape does not add a row for it
    // either.
    if (!listed.insert(LocalNameKey(name)).second || sys::NameExists(path + name)) continue;
    matching.push_back(&get);
  }
  if (matching.empty()) return;

  const std::string description = FormatMsg(msg::PendingGetDescription, {tape.Name()});
  // The array grows once for all matching rows before any is filled.
  GrowPanelItems(pPanelItem, *pItemsNumber, static_cast<int>(matching.size()));
  for (const PendingGet* get : matching) {
    // Each row is written at the current count, which is bumped per row, so the count always
    // covers the filled rows.
    PluginPanelItem& item = (*pPanelItem)[*pItemsNumber];
    item = get->item;
    item.Description = NewPanelText(description);
    ++*pItemsNumber;
  }
}
