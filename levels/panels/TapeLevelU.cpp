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
#include "levels/panels/TapeWork.hpp"
#include "config/ConfigU.hpp"

bool TTapeLevel::IsCatalogue(const std::string& name, const unsigned char* data, int dataSize) {
  return Catalogue::Recognised(name, data, dataSize);
}

TTapeLevel::TTapeLevel(TInstance& plugin, std::shared_ptr<Tape> tape) : plugin_(plugin), tape_(std::move(tape)) {}

TTapeLevel::TTapeLevel(TInstance& plugin, const std::string& fileName)
    : TTapeLevel(plugin, std::make_shared<Tape>(fileName)) {}

TTapeLevel::~TTapeLevel() = default;

const Catalogue& TTapeLevel::LoadedCatalogue() {
  if (tape_->Held() == nullptr) {
    tape_->Load();
    FindCurrentDirectory();
  }
  return *tape_->Held();
}

void TTapeLevel::Enter(int opMode) {
  if (tape_->Held() == nullptr) {
    LoadedCatalogue();
    return;
  }
  if (!tape_->FileChanged()) return;
  // The held one stays when the file cannot be read: it keeps the queued
  // work reachable when the file is gone, damaged or offline.
  try {
    tape_->ReadAgain();
  } catch (const ExpectedFault& fault) {
    if ((opMode & OPM_FIND) == 0) ShowFault(fault.what() + std::string("\n") + GetMsg(msg::CatalogueKept));
    return;
  }
  FindCurrentDirectory();
}

void TTapeLevel::Leave() { tape_->GiveBackWhenIdle(); }

bool TTapeLevel::IsCurrent() const { return plugin_.CurrentLevel == this; }

void TTapeLevel::ReleaseWhenIdle() {
  if (!IsCurrent()) Leave();
}

bool TTapeLevel::FindCurrentDirectory() {
  if (!inCatalogue_) return true;
  if (currentDir_.empty()) {
    place_ = tape_->Held()->Root();
    return true;
  }
  if (const std::optional<CatalogueDirectory> found = tape_->Held()->Find(currentDir_)) {
    place_ = *found;
    return true;
  }
  currentDir_.clear();
  place_ = tape_->Held()->Root();
  return false;
}

void TTapeLevel::RereadAfterRequest() {
  // A catalogue given back is read when the tape is entered next.
  if (!tape_->FileChanged()) return;
  try {
    tape_->ReadAgain();
  } catch (const std::exception&) {
    // Shown as at the first reading; the work goes on with what is held.
    ReportException();
    return;
  }
  StandInExistingDirectory();
}

void TTapeLevel::StandInExistingDirectory() {
  // Gone from the tape: the panel shows the tape's root.
  if (!FindCurrentDirectory() && IsCurrent()) plugin_.Path = plugin_.OpenedFromMenu() ? tape_->Name() : std::string();
}

void TTapeLevel::OfferLeftWork() {
  leftWorkOffered_ = true;
  const std::string mine = OemUpperCase(tape_->FileName());
  LeftWork left = TakeLeftJournals([&](const std::string& catalogue) { return OemUpperCase(catalogue) == mine; });
  for (const DamagedJournal& damaged : left.damaged) ShowDamagedJournal(damaged);
  if (left.journals.empty()) return;
  switch (AskAboutLeftWork(left.journals)) {
    case LeftWorkAnswer::Keep:
      for (LeftJournal& journal : left.journals) TakeLeftWork(*tape_, std::move(journal));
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
