// What the user is asked and told about journals of queued work: left work
// offered back, a damaged journal set aside, a journal that cannot be
// written.
#pragma once

#include <string>
#include <vector>

#include "library/work/WorkJournal.hpp"

// The offer of work hosts left queued, every journal in one box (its tape,
// its number of entries, and where it was handed on): Keep, Drop, or
// neither for now (Esc: it is offered again later). Drop comes first when
// some work was handed to the tool already: carried out twice, a put
// writes the tape twice.
enum class LeftWorkAnswer { Keep, Drop, Later };
LeftWorkAnswer AskAboutLeftWork(const std::vector<LeftJournal>& journals);

void ShowDamagedJournal(const DamagedJournal& damaged);
void ShowUnwritableJournal(const std::string& path);
// Journals whose work is kept elsewhere (or dropped) but whose files stay.
void ShowUnremovedJournals(const std::vector<std::string>& paths);
