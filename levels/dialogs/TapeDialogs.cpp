/*
 * Builds the tape level's prompts, warnings and menu from lists of message numbers and strings
 * handed to FarMessage, FarDialog or the host's Menu call, and turns the index of the pressed
 * button into a bool or an answer enum for the caller. DelayedDialog serves both destination
 * prompts and the folder-name prompt, while the Show functions only inform and return nothing.
 * ConfirmRequest lists a tape's pending gets, then folders, then puts, each line cut to fit the
 * screen. Answers that open configuration call ConfigureItem(1) before returning.
 */
#include "levels/dialogs/TapeDialogs.hpp"

#include <algorithm>
#include <vector>

#include "library/work/RequestArguments.hpp"

#include "common/ScreenPath.hpp"
#include "config/ConfigU.hpp"
#include "config/DriveLetterRules.hpp"
#include "host/FARLang.hpp"
#include "host/MessageLines.hpp"
#include "lang/Msg.hpp"

namespace {

// The edit line is bound to text and changes only when confirmed.
bool DelayedDialog(const FarValue& title, int label, const char* history, int confirm, std::string& text) {
  // Each row reads as item type, left, top, right, focus, history name, flags and data. The edit
  // row gets &text, so the dialog works on the caller's string. The last two rows share one button
  // row: the confirm button, then Cancel.
  const FarValues dialog = {
      // clang-format off
      DI_DOUBLEBOX, 3, 1, 72, kNoFocus, kOff,    0,            title,
      DI_TEXT,      5, 2, 0,  kNoFocus, kOff,    0,            label,
      DI_EDIT,      5, 3, 70, kFocus,   history, kHistoryEdit, &text,
      DI_TEXT,      5, 4, 0,  kNoFocus, kOff,    kSeparator,   nullptr,
      DI_BUTTON,    0, 5, 0,  kNoFocus, kOff,    kButtonRow,   confirm,
      DI_BUTTON,    0, 5, 0,  kNoFocus, kOff,    kButtonRow,   int{msg::Cancel},
      // clang-format on
  };
  // The dialog's result is passed back unchanged, so a caller's true rests on FarDialog's meaning
  // of success.
  return FarDialog("Delayed", dialog);
}

void RefuseEntry(int reason, const std::string& value, int rule) {
  // The box has a title, the reason, the offending value on a line of its own and the rule, then a
  // single Ok; the trailing 1 is the button count, as in every box below.
  FarMessage(FMSG_WARNING, "Delayed", {int{msg::NotQueuedTitle}, reason, value, rule, int{msg::Ok}}, 1);
}

// A limit's rule, naming the limit.
std::string LimitRule(int rule, std::size_t limit) { return FormatMsg(rule, {std::to_string(limit)}); }

// A menu line that does not fit the entry, or the screen, shows its start
// and its end with "..." between: marked as shortened, never taken for
// another path, and the end of a destination stays in sight.
template <std::size_t N>
void SetMenuText(char (&field)[N], const std::string& text) {
  // The field keeps its last byte for the terminator, and the screen may allow even less. For
  // example, N = 128 with a menu width of 60 gives width 60.
  const std::size_t width = std::min(N - 1, MenuLineWidth());
  if (text.size() <= width) {
    CopyToField(field, text);
    return;
  }
  constexpr std::string_view kMark = "...";
  // Continuing the example, a 100-character text keeps 57 characters around the three-character
  // mark.
  const std::size_t kept = width - kMark.size();
  // Halving rounds down, so an odd character goes to the end: 28 from the start plus 29 from the
  // end plus "..." makes exactly 60.
  const std::size_t head = kept / 2;
  CopyToField(field, text.substr(0, head) + std::string(kMark) + text.substr(text.size() - (kept - head)));
}

// A folder on the tape as the menu shows it: from the tape's root.
std::string TapePath(const std::string& tapeDir) { return ScreenPath("\\" + tapeDir); }

}  // namespace

// Both AskDestination overloads use the same history name, so a destination typed in one is
// offered again in the other.
bool AskDestination(std::string& destination) {
  return DelayedDialog(msg::DelayedGetTitle, msg::DelayedGetLabel, "MURVEK-DestinationPath", msg::DelayedGetButton,
                       destination);
}

bool AskDestination(std::string& destination, std::size_t items, std::size_t tapes) {
  // The counts go into the title, for example 12 items from 3 tapes.
  return DelayedDialog(FormatMsg(msg::DelayedGetHitsTitle, {std::to_string(items), std::to_string(tapes)}),
                       msg::DelayedGetLabel, "MURVEK-DestinationPath", msg::DelayedGetButton, destination);
}

bool AskFolderName(std::string& name) {
  // Folder names keep a history of their own, apart from destinations, and the confirm button is
  // plain Ok.
  return DelayedDialog(msg::DelayedFolderTitle, msg::DelayedFolderLabel, "MURVEK-FolderName", msg::Ok, name);
}

void ShowRefusal(const Refusal& refusal) {
  // Every reason has its own return. OnCD shows no value, and FileSize shows only the limit, not a
  // value.
  switch (refusal.reason) {
    case Refusal::Reason::OnCD:
      FarMessage(FMSG_WARNING, "Delayed", {int{msg::NotQueuedTitle}, int{msg::NotQueuedCD}, int{msg::Ok}}, 1);
      return;
    case Refusal::Reason::Name:
      RefuseEntry(msg::NotQueuedName, refusal.value, msg::NotQueuedNameRule);
      return;
    case Refusal::Reason::LocalFolder:
      // Folder values pass through ScreenPath before display, while a bare name is shown as it is.
      RefuseEntry(msg::NotQueuedFolder, ScreenPath(refusal.value), msg::NotQueuedFolderRule);
      return;
    case Refusal::Reason::TapeFolder:
      // A tape folder breaks the naming rule, so it reuses the name rule's text.
      RefuseEntry(msg::NotQueuedTapeFolder, ScreenPath(refusal.value), msg::NotQueuedNameRule);
      return;
    case Refusal::Reason::LineLength:
      // The limit is formatted into the rule from kRequestLineLimit, so the shown number always
      // matches the checked constant.
      FarMessage(FMSG_WARNING, "Delayed",
                 {int{msg::NotQueuedTitle}, int{msg::NotQueuedLineLength}, refusal.value,
                  LimitRule(msg::NotQueuedLineRule, kRequestLineLimit), int{msg::Ok}},
                 1);
      return;
    case Refusal::Reason::FileSize:
      FarMessage(FMSG_WARNING, "Delayed",
                 {int{msg::NotQueuedTitle}, int{msg::NotQueuedFileSize},
                  LimitRule(msg::NotQueuedFileRule, kRequestFileLimit), int{msg::Ok}},
                 1);
      return;
  }
}

void ShowAlreadyQueued(const std::vector<std::string>& names) {
  // With no names there is nothing to report, and no box opens.
  if (names.empty()) return;
  // Only the first name is listed. Three names, for example, give the first name and a line saying
  // 2 more.
  FarValues lines = {int{msg::AlreadyQueuedTitle}, int{msg::AlreadyQueuedLine}, names.front()};
  // Built in place: a moved-in variant trips GCC's uninitialised-use warning.
  if (names.size() > 1) {
    lines.emplace_back(std::in_place_type<std::string>,
                       FormatMsg(msg::AlreadyQueuedMore, {std::to_string(names.size() - 1)}));
  }
  lines.emplace_back(std::in_place_type<int>, msg::Ok);
  // Flags 0 make this a plain message rather than a warning.
  FarMessage(0, "Delayed", lines, 1);
}

AlreadyThereAnswer AskAlreadyThere(const std::string& path) {
  // The last argument counts all five buttons, so the returned index follows their order from
  // Restore to Cancel.
  const int button = FarMessage(
      FMSG_WARNING, "Delayed",
      {int{msg::AlreadyThereTitle}, int{msg::AlreadyThereLine}, ScreenPath(path), int{msg::AlreadyThereRestore},
       int{msg::AlreadyThereRestoreAll}, int{msg::AlreadyThereSkip}, int{msg::AlreadyThereSkipAll}, int{msg::Cancel}},
      5);
  switch (button) {
    case 0:
      return AlreadyThereAnswer::Restore;
    case 1:
      return AlreadyThereAnswer::RestoreAll;
    case 2:
      return AlreadyThereAnswer::Skip;
    case 3:
      return AlreadyThereAnswer::SkipAll;
    // Index 4 (Cancel), and any other value FarMessage returns, both mean Cancel.
    default:
      return AlreadyThereAnswer::Cancel;
  }
}

void ShowNotOnTape(NotOnTape what) {
  // Any value other than Edit or Move gets the delete line.
  const int line = what == NotOnTape::Edit   ? msg::NotOnTapeEdit
                   : what == NotOnTape::Move ? msg::NotOnTapeMove
                                             : msg::NotOnTapeDelete;
  FarMessage(FMSG_WARNING, "Delayed", {int{msg::NotOnTapeTitle}, line, int{msg::Ok}}, 1);
}

void ShowQueuedAsCopy() {
  FarMessage(0, "Delayed", {int{msg::QueuedAsCopyTitle}, int{msg::QueuedAsCopyLine}, int{msg::Ok}}, 1);
}

void ShowCannotView() {
  FarMessage(FMSG_WARNING, "CantViewFile", {int{msg::CantViewTitle}, int{msg::CantViewLine}, int{msg::Ok}}, 1);
}

bool ConfirmRequest(const std::string& tapeName, const PendingWork& work) {
  const int count = work.Count();
  // With no work, or no menu call from the host, false is returned and no request is placed.
  if (count == 0 || StartupInfo.Menu == nullptr) return false;
  // add writes the entries one after another, so Count() must equal the number of gets, folders
  // and puts listed below.
  std::vector<FarMenuItem> entries(static_cast<std::size_t>(count));
  std::size_t next = 0;
  auto add = [&](const std::string& text) { SetMenuText(entries[next++].Text, text); };
  for (const PendingGet& get : work.Gets()) {
    add(FormatMsg(msg::MenuGet, {TapePath(get.tapeDir), RequestNameOf(get.item), ScreenPath(get.destination)}));
  }
  for (const PendingFolder& folder : work.Folders()) {
    add(FormatMsg(msg::MenuFolder, {TapePath(folder.parent), folder.name}));
  }
  for (const PendingPut& put : work.Puts()) {
    add(FormatMsg(msg::MenuPut, {ScreenPath(put.sourceDir), RequestNameOf(put.item), TapePath(put.tapeDir)}));
  }
  // entries is not empty here because count is not zero, so back() is valid and the cursor starts
  // on the last line.
  entries.back().Selected = 1;

  const std::string title = FormatMsg(msg::PlaceRequestTitle, {tapeName});
  // FMENU_SHOWAMPERSAND shows '&' in paths literally instead of as a hotkey mark.
  const int chosen =
      StartupInfo.Menu(StartupInfo.ModuleNumber, -1, -1, 0, FMENU_SHOWAMPERSAND, title.c_str(),
                       GetMsg(msg::PlaceRequestBottom), "PlaceRequest", nullptr, nullptr, entries.data(), count);
  // Any chosen line counts, and the index itself is never used.
  return chosen >= 0;
}

bool RetryMissingFolder(const std::string& folder) {
  // Retry, Configure and Cancel are indices 0, 1 and 2.
  const int button = FarMessage(FMSG_WARNING, "RequestProblems",
                                {int{msg::RequestProblemsTitle}, int{msg::RequestFolderMissing}, ScreenPath(folder),
                                 int{msg::Retry}, int{msg::RequestConfigure}, int{msg::Cancel}},
                                3);
  // Configure opens the request settings yet still returns false, so the caller does not look for
  // the folder again by itself.
  if (button == 1) ConfigureItem(1);
  return button == 0;
}

void ShowComposingFault(const RequestFault& fault) {
  switch (fault.rule) {
    case RequestRule::Translated:
      // Values that cannot be translated are reported by their own warning.
      WarnUntranslated(fault.value);
      return;
    case RequestRule::LineCharacters: {
      // There are two buttons and no retry: Configure is 0 and Cancel is 1.
      const int button =
          FarMessage(FMSG_WARNING, "RequestProblems",
                     {int{msg::RequestProblemsTitle}, int{msg::RequestUncarriable}, ScreenPath(fault.value),
                      int{msg::RequestUncarriableRule}, int{msg::RequestConfigure}, int{msg::Cancel}},
                     2);
      if (button == 0) ConfigureItem(1);
      return;
    }
    // The queue was checked against these when queued; a rule or a setting
    // changed since can still break them.
    case RequestRule::LineLength: {
      // The value is shown raw here, not through ScreenPath, with the line-length limit as its
      // rule.
      const int button = FarMessage(
          FMSG_WARNING, "RequestProblems",
          {int{msg::RequestProblemsTitle}, int{msg::RequestUncarriable}, fault.value,
           LimitRule(msg::NotQueuedLineRule, kRequestLineLimit), int{msg::RequestConfigure}, int{msg::Cancel}},
          2);
      if (button == 0) ConfigureItem(1);
      return;
    }
    case RequestRule::FileSize:
      // Only Ok is offered, with no configuration button.
      FarMessage(FMSG_WARNING, "RequestProblems",
                 {int{msg::RequestProblemsTitle}, int{msg::RequestTooLarge},
                  LimitRule(msg::NotQueuedFileRule, kRequestFileLimit), int{msg::Ok}},
                 1);
      return;
  }
}

bool RetryUnwritableFile(const std::string& path) {
  // Retry is 0 and Cancel is 1, so only Retry returns true.
  const int button = FarMessage(FMSG_WARNING, "RequestProblems",
                                {int{msg::RequestProblemsTitle}, int{msg::RequestFileUnwritable}, ScreenPath(path),
                                 int{msg::Retry}, int{msg::Cancel}},
                                2);
  return button == 0;
}

bool ConfirmCancelRequest() {
  // This is a plain message, not a warning, and only Discard at index 0 drops the work.
  const int button = FarMessage(
      0, "CancelRequest",
      {int{msg::CancelRequestTitle}, int{msg::CancelRequestLine}, int{msg::CancelRequestDiscard}, int{msg::Cancel}}, 2);
  return button == 0;
}

CloseAnswer AskBeforeClose(const std::string& tapeName) {
  // The tape's name is formatted into the question. Place, Discard and Cancel are 0, 1 and 2.
  const int button = FarMessage(FMSG_WARNING, "CloseQuery",
                                {int{msg::CloseQueryTitle}, FormatMsg(msg::CloseQueryLine, {tapeName}),
                                 int{msg::CloseQueryPlace}, int{msg::CloseQueryDiscard}, int{msg::Cancel}},
                                3);
  switch (button) {
    case 0:
      return CloseAnswer::Place;
    case 1:
      return CloseAnswer::Discard;
    // Cancel, or any other value, keeps the panel open.
    default:
      return CloseAnswer::Stay;
  }
}

void ShowDescriptionViewer(const std::string& name, const std::string& description) {
  // The item's name heads the viewer, on the line above the description.
  const std::string titleLine = FormatMsg(msg::DescriptionLine, {name});
  // The viewer shows the description; what is typed into it is dropped.
  // clang-format off
  const FarValues dialog = {
      DI_DOUBLEBOX, 3, 1, 72, false, false, 0,                             int{msg::DescriptionTitle},
      DI_TEXT,      5, 2, 0,  false, false, 0,                             titleLine,
      DI_EDIT,      5, 3, 70, true,  false, 0,                             description,
      DI_TEXT,      5, 4, 0,  false, false, kSeparator,                    nullptr,
      DI_BUTTON,    0, 5, 0,  false, false, kButtonRow,                    int{msg::Cancel},
  };
  // clang-format on
  FarDialog("CtrlZ", dialog);
}

void ShowNoDescription(const std::string& name) {
  FarMessage(FMSG_WARNING, "CtrlZProblem",
             {int{msg::NoDescriptionTitle}, FormatMsg(msg::NoDescriptionLine, {name}), int{msg::Ok}}, 1);
}

void ShowKeptWorkRefused(const std::vector<Refusal>& refused) {
  // Only the first refusal is named, and any later ones are passed over.
  if (!refused.empty()) ShowRefusal(refused.front());
}

void ShowToolStillRuns(const std::string& request) {
  // The request's path goes into the message line through ScreenPath.
  FarMessage(FMSG_WARNING, "AVError",
             {int{msg::AVBackgroundTitle}, FormatMsg(msg::ToolStillRuns, {ScreenPath(request)}),
              int{msg::ToolStillRunsNothing}, int{msg::Ok}},
             1);
}

void ShowCDHits(const std::vector<std::string>& cds) {
  FarValues box{int{msg::CDHitsTitle}, int{msg::CDHitsLine}};
  // Each CD's line is its name, ": " and the configured CD drive, so every listed CD points to the
  // same drive.
  std::string drive = Settings.CDDrive;
  for (const std::string& cd : cds) box.emplace_back(cd + ": " + ScreenPath(drive));
  box.emplace_back(int{msg::Ok});
  FarMessage(FMSG_WARNING, "FoundFiles", box, 1);
}
