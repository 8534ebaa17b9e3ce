// Placing a request: the pending work of a tape is composed into a request
// and written to the temporary folder (run at once by the command tool) or
// to the shared request folder (for the tape drive's machine).
#include <string>

#include "common/Common.hpp"
#include "config/ConfigU.hpp"
#include "host/FARLang.hpp"
#include "lang/Msg.hpp"
#include "levels/RequestRun.hpp"
#include "library/work/RequestComposer.hpp"
#include "library/work/RequestFile.hpp"
#include "levels/dialogs/TapeDialogs.hpp"
#include "levels/panels/TapeLevelU.hpp"
#include "levels/panels/TapeWork.hpp"
#include "library/work/JournalText.hpp"
#include "platform/System.hpp"

bool TTapeLevel::PlaceRequest() {
  // A CD takes no request; its files are copied from it.
  if (PendingCount() == 0 || tape_->IsCD()) return false;
  // A second request would carry the same work out again.
  if (ToolRunsInBackground()) {
    ShowToolStillRuns(tape_->BackgroundRequest());
    return false;
  }
  if (!ConfirmRequest(tape_->Name(), tape_->Work())) return false;
  return SubmitRequest();
}

bool TTapeLevel::SubmitRequest() {
  std::string folder = Settings.SituatedLocally ? sys::GetTempPath() : Settings.RequestFolder;
  while (!DirectoryExists(folder)) {
    if (!RetryMissingFolder(folder)) return false;
  }
  AddBackslash(folder);
  const std::string path = FreeRequestName(folder, RequestBaseName(Settings.SituatedLocally));

  // Composed before anything is written: a value no request can carry is
  // no write failure, and writing again would not mend it.
  const WorkRules rules = CurrentWorkRules();
  const ComposedRequest request = ComposeRequest(tape_->Work(), rules.formats, rules.drives, rules.dismount);
  if (request.fault) {
    ShowComposingFault(*request.fault);
    return false;
  }
  RequestWrite write;
  while (!(write = WriteRequestFile(path, request.bytes)).written) {
    if (!RetryUnwritableFile(write.path)) return false;
  }

  // From here the request carries the work: a journal found later says so.
  ShowJournalOutcome(*tape_, tape_->Hand({write.path, JournalTimeNow()}));
  if (!Settings.SituatedLocally) {
    ClearPending();
    return true;
  }
  // The tool records its work in the catalogue, also when it stops early.
  switch (RunRequest(
      &plugin_, write.path, [this] { RereadAfterRequest(); }, [this] { ClearPending(); }, tape_->Name())) {
    case RunEnd::Done:
      return true;
    case RunEnd::InBackground:
      tape_->ToolRunsWith(write.path);
      return false;
    case RunEnd::NotDone:
      break;
  }
  // The tool's word is known: the work is queued as before.
  ShowJournalOutcome(*tape_, tape_->HandedBack());
  return false;
}
