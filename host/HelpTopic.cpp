/*
 * Keeps the viewer a host adapter hands over; without one, every topic gives false.
 */
#include "host/HelpTopic.hpp"

namespace {
HelpTopicViewer helpTopicViewer = nullptr;
}  // namespace

void UseHelpTopicViewer(HelpTopicViewer viewer) { helpTopicViewer = viewer; }

bool ShowHelpTopic(const char* topic) { return helpTopicViewer != nullptr && helpTopicViewer(topic); }
