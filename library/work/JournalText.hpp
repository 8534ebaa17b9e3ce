// The text of a tape's journal: its queued work as plain lines, so that it
// outlives the host. A version line, the catalogue file's path, one line
// per entry (fields separated by tabs; a control byte or '%' in a field is
// "%XX"), and an end line with the number of entries, which tells a whole
// journal from a cut one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "library/work/PendingWork.hpp"

// What a journal holds.
struct JournalContent {
  std::string catalogue;  // the tape's catalogue file, as the level opened it
  PendingWork work;
};

// The journal of the work queued for a catalogue.
std::string JournalText(const std::string& catalogue, const PendingWork& work);

// Reads a journal back; nullopt when it is not one, is of another version,
// is cut or holds a value no entry can hold. problem then receives the
// first fault ("line 3: ...").
std::optional<JournalContent> ParseJournal(std::string_view text, std::string* problem);
