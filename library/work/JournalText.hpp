// The text of a tape's journal: its queued work as plain lines, so that it
// outlives the host. A version line, the catalogue file's path, the code
// page of its texts, where the work was handed on (once it was), one line
// per entry (fields separated by tabs; a control byte or '%' in a field is
// "%XX"), and an end line with the number of entries, which tells a whole
// journal from a cut one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "library/work/PendingWork.hpp"

// Where the work went once it was handed on: the request file and when.
struct HandedOn {
  std::string request;  // the request file's path
  std::string at;       // the local time, "2026-12-14 14:02"
};

// What a journal holds.
struct JournalContent {
  std::string catalogue;  // the tape's catalogue file, as the level opened it
  PendingWork work;
  std::optional<HandedOn> handed;  // the work was handed to the tool
};

// The local time as a journal records it: "2026-12-14 14:02".
std::string JournalTimeNow();

// The journal of the work queued for a catalogue; its texts are of the OEM
// code page in use, which it records.
std::string JournalText(const std::string& catalogue, const PendingWork& work,
                        const std::optional<HandedOn>& handed = std::nullopt);

// Reads a journal back, its texts in the OEM code page in use (a journal
// of the first version, which named no page, is taken to be of it);
// nullopt when it is not one, is of another version, is cut, holds a value
// no entry can hold or a text the page in use cannot. problem then receives
// the first fault ("line 3: ...").
std::optional<JournalContent> ParseJournal(std::string_view text, std::string* problem);
