// Every dialog, menu and message box of the tape level: what the user is
// asked and told while work is queued and requests are placed, and the
// description viewer. The level decides; these only ask and show.
#pragma once

#include <string>
#include <vector>

#include "library/work/GetsSession.hpp"
#include "library/work/PendingWork.hpp"
#include "library/work/RequestComposer.hpp"
#include "library/work/WorkAcceptance.hpp"

// The "Delayed" dialog of a get: the destination, changed only when
// confirmed. True when confirmed.
bool AskDestination(std::string& destination);
// The same for a copy from the hits: how many items from how many tapes.
bool AskDestination(std::string& destination, std::size_t items, std::size_t tapes);
// The "Delayed" dialog of a new folder: its name, as AskDestination.
bool AskFolderName(std::string& name);
// Why work is not queued: the reason, the value on a line of its own and
// the rule it breaks.
void ShowRefusal(const Refusal& refusal);
// Tape files cannot be viewed.
void ShowCannotView();
// Work queued already, by the names of its items: nothing of it was added
// again.
void ShowAlreadyQueued(const std::vector<std::string>& names);
// Entries of left work that queuing would refuse are left out: the first
// one is named with why (work queued already is taken once without a word).
void ShowKeptWorkRefused(const std::vector<Refusal>& refused);
// F2 or the close question while a tool still runs with this tape's work.
void ShowToolStillRuns(const std::string& request);
// F5 on hits of CDs: their files are copied from the CD drive.
void ShowCDHits(const std::vector<std::string>& cds);
// A get into a local folder that holds an item of its name already (a file
// or another queued get): the path, and what the user chose.
AlreadyThereAnswer AskAlreadyThere(const std::string& path);
// Keys that do nothing on a tape, and why.
enum class NotOnTape { Edit, Move, Delete };
void ShowNotOnTape(NotOnTape what);
// A move into a tape was queued as a copy.
void ShowQueuedAsCopy();

// The F2 menu of a tape's pending work, opened on its last entry; true when
// the user chose any entry (the whole request is placed).
bool ConfirmRequest(const std::string& tapeName, const PendingWork& work);
// The request folder is missing: true to look again; the user may open the
// request configuration instead.
bool RetryMissingFolder(const std::string& folder);
// A request that cannot be composed: the value and the rule it breaks,
// with no retry (the same work would fail the same way); the user may open
// the request configuration.
void ShowComposingFault(const RequestFault& fault);
// The request file cannot be written: true to write it again.
bool RetryUnwritableFile(const std::string& path);

// Shift+F2: true when the user drops the pending work.
bool ConfirmCancelRequest();
// Closing a panel with pending work.
enum class CloseAnswer { Place, Discard, Stay };
CloseAnswer AskBeforeClose(const std::string& tapeName);

// Ctrl+Z: the viewer of an item's description, or the box that it has none.
void ShowDescriptionViewer(const std::string& name, const std::string& description);
void ShowNoDescription(const std::string& name);
