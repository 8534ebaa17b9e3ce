// What the user is asked and told about journals of queued work: left work
// offered back, a damaged journal set aside, a journal that cannot be
// written.
#pragma once

#include <string>

#include "library/work/WorkJournal.hpp"

// The offer of work a host left queued: Keep, Drop, or neither for now
// (Esc: it is offered again later).
enum class LeftWorkAnswer { Keep, Drop, Later };
LeftWorkAnswer AskAboutLeftWork(const std::string& tapeName, int entries);

void ShowDamagedJournal(const DamagedJournal& damaged);
void ShowUnwritableJournal(const std::string& path);
