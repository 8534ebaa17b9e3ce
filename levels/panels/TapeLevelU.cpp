// The tape level's catalogue file: reading it, giving it back while the
// tape is not shown and nothing is queued, and reading it again when the
// file changed.
#include "levels/panels/TapeLevelU.hpp"

#include "common/Common.hpp"
#include "host/FARLang.hpp"
#include "host/Failure.hpp"
#include "lang/Msg.hpp"
#include "platform/System.hpp"
#include "levels/Instance.hpp"
#include "levels/dialogs/JournalDialogs.hpp"
#include "levels/dialogs/TapeDialogs.hpp"
#include "config/ConfigU.hpp"
#include "config/DriveLetterRules.hpp"
#include "library/work/WorkAcceptance.hpp"

bool TTapeLevel::IsCatalogue(const std::string& name, const unsigned char* data, int dataSize) {
  return Catalogue::Recognised(name, data, dataSize);
}

TTapeLevel::TTapeLevel(TInstance& plugin, const std::string& fileName)
    : plugin_(plugin),
      fileName_(fileName),
      tapeName_(TapeNameOf(fileName)),
      isCD_(IsCDCatalogue(sys::GetFileAttributes(fileName))),
      catalogue_(Catalogue::Read(fileName)),
      journal_(fileName, tapeName_) {
  work_.OnChange([this] { KeepJournal(); });
}

TTapeLevel::~TTapeLevel() = default;

const Catalogue& TTapeLevel::LoadedCatalogue() {
  if (!catalogue_) {
    catalogue_ = Catalogue::Read(fileName_);
    FindCurrentDirectory();
  }
  return *catalogue_;
}

void TTapeLevel::Enter(int opMode) {
  if (catalogue_ && !catalogue_->FileChanged(fileName_)) return;
  if (!catalogue_) {
    catalogue_ = Catalogue::Read(fileName_);
    FindCurrentDirectory();
    return;
  }
  // Read whole before the old one goes: the held one keeps the queued
  // work reachable when the file is gone, damaged or offline.
  try {
    std::unique_ptr<Catalogue> fresh = Catalogue::Read(fileName_);
    catalogue_ = std::move(fresh);
  } catch (const ExpectedFault& fault) {
    if ((opMode & OPM_FIND) == 0) ShowFault(fault.what() + std::string("\n") + GetMsg(msg::CatalogueKept));
    return;
  }
  FindCurrentDirectory();
}

void TTapeLevel::Leave() {
  if (work_.Empty()) catalogue_.reset();
}

bool TTapeLevel::IsCurrent() const { return plugin_.CurrentLevel == this; }

void TTapeLevel::ReleaseWhenIdle() {
  if (!IsCurrent()) Leave();
}

bool TTapeLevel::FindCurrentDirectory() {
  if (!inCatalogue_) return true;
  if (currentDir_.empty()) {
    place_ = catalogue_->Root();
    return true;
  }
  if (const std::optional<CatalogueDirectory> found = catalogue_->Find(currentDir_)) {
    place_ = *found;
    return true;
  }
  currentDir_.clear();
  place_ = catalogue_->Root();
  return false;
}

void TTapeLevel::RereadAfterRequest() {
  // A catalogue given back is read when the tape is entered next.
  if (!catalogue_ || !catalogue_->FileChanged(fileName_)) return;
  try {
    catalogue_ = Catalogue::Read(fileName_);
  } catch (const std::exception&) {
    // Shown as at the first reading; the work goes on with what is held.
    ReportException();
    return;
  }
  StandInExistingDirectory();
}

void TTapeLevel::StandInExistingDirectory() {
  // Gone from the tape: the panel shows the tape's root.
  if (!FindCurrentDirectory() && IsCurrent()) plugin_.Path = plugin_.OpenedFromMenu() ? tapeName_ : std::string();
}

void TTapeLevel::OfferLeftWork() {
  leftWorkOffered_ = true;
  const std::string mine = OemUpperCase(fileName_);
  LeftWork left = TakeLeftJournals([&](const std::string& catalogue) { return OemUpperCase(catalogue) == mine; });
  for (const DamagedJournal& damaged : left.damaged) ShowDamagedJournal(damaged);
  if (left.journals.empty()) return;
  switch (AskAboutLeftWork(left.journals)) {
    case LeftWorkAnswer::Keep:
      for (LeftJournal& journal : left.journals) TakeLeftWork(std::move(journal));
      break;
    case LeftWorkAnswer::Drop: {
      std::vector<std::string> unremoved;
      for (LeftJournal& journal : left.journals) {
        if (!journal.Remove()) unremoved.push_back(journal.path);
      }
      ShowUnremovedJournals(unremoved);
      break;
    }
    case LeftWorkAnswer::Later:
      break;
  }
}

bool TTapeLevel::TakeLeftWork(LeftJournal&& left) {
  const KeptWork kept =
      AcceptKeptWork(work_, left.content.work, isCD_, RequestPatterns(), CurrentDriveRules(), Settings.AddDismount);
  ShowKeptWorkRefused(kept.refused);
  // Work that does not fit in a request with what is queued waits in its
  // journal.
  for (const Refusal& refusal : kept.refused) {
    if (refusal.reason == Refusal::Reason::FileSize) return false;
  }
  journal_.TakeOver(std::move(left));
  if (!kept.accepted.Empty()) {
    work_.Append(kept.accepted);
  } else {
    ShowJournalOutcome(journal_.Keep(work_));
  }
  return true;
}

void TTapeLevel::KeepJournal() {
  // Queued work keeps its catalogue: the tape stays reachable when the
  // file goes.
  if (!work_.Empty() && !catalogue_) {
    try {
      LoadedCatalogue();
    } catch (const std::exception&) {
      // Entering the tape says why.
    }
  }
  ShowJournalOutcome(journal_.Keep(work_));
}

void TTapeLevel::ShowJournalOutcome(const JournalOutcome& outcome) {
  ShowUnremovedJournals(outcome.unremoved);
  if (outcome.Written()) {
    journalFailing_ = false;
    return;
  }
  if (journalFailing_) return;
  journalFailing_ = true;
  ShowUnwritableJournal(outcome.unwritten);
}
