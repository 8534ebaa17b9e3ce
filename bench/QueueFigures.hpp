// Queuing gets: one call of many gets with and without the journal, and one
// copy from the hits of many tapes against the same number of gets on one
// tape, for the queue figures.
#pragma once

#include <string>

class FakeHost;

// queue-journal/{with,without}: 10,000 gets onto the library's first tape
// queued in one call, the journal kept in a folder under work and not kept.
// queue-hits/{spread,one-tape}: F5 on 4,000 hits, 10 on each of 400 tapes of
// the library, against F5 on 4,000 hits of one of its tapes.
void RegisterQueue(FakeHost& host, const std::string& library400, const std::string& work);
