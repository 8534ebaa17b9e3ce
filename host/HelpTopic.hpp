// Opening a topic of the plug-in's help file on the host's screen. The
// classic host's interface has no such service: there F1 in a panel shows
// the help's contents, which lead to every topic. A host adapter that has
// one hands it over at its start.
#pragma once

// Shows the topic; false when it could not be shown (no service).
using HelpTopicViewer = bool (*)(const char* topic);

void UseHelpTopicViewer(HelpTopicViewer viewer);

// Shows the topic through the viewer handed over; false without one, and
// the host then does what it does with F1.
bool ShowHelpTopic(const char* topic);
