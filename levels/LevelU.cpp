/*
 * Gives TLevel's default answers to the host's panel calls, and the helpers that allocate and free
 * the item arrays handed to the host. Operations a level does not support are refused (false, or
 * -1 from MakeDirectory), closing is allowed, and Enter and Leave do nothing. Blocks come zeroed
 * from calloc and each text comes from malloc, so FreePanelItems can release everything with free.
 * Log viewing first checks that the files exist and are regular files, then hands them to the
 * host's viewer.
 */
#include "levels/LevelU.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

#include "common/ScreenPath.hpp"
#include "config/ConfigU.hpp"
#include "host/FARLang.hpp"
#include "host/Failure.hpp"
#include "host/HelpTopic.hpp"
#include "lang/Msg.hpp"
#include "platform/System.hpp"

// Refuses every directory change unless a derived level overrides it.
bool TLevel::SetDirectory(const std::string&, int) { return false; }

void TLevel::FreeFindData(PluginPanelItem* panelItem, int itemsNumber) { FreePanelItems(panelItem, itemsNumber); }

// F1 counts only with no modifiers, and Shift+F3 only with Shift alone: Ctrl+Shift+F3 returns
// false, so the host handles that key itself.
bool TLevel::ProcessKey(int key, unsigned controlState) {
  if (key == VK_F1 && controlState == 0) return ShowHelpTopic(HelpTopic());
  if (key != VK_F3 || controlState != PKF_SHIFT) return false;
  ViewLogs(Settings.TapesDirectory);
  return true;
}

const char* TLevel::HelpTopic() const { return "Contents"; }

bool TLevel::PutFiles(PluginPanelItem*, int, int, int) { return false; }

bool TLevel::GetFiles(PluginPanelItem*, int, int, const std::string&, int) { return false; }

bool TLevel::GetVirtualFindData(PluginPanelItem**, int*, const std::string&) { return false; }

void TLevel::FreeVirtualFindData(PluginPanelItem* panelItem, int itemsNumber) {
  FreePanelItems(panelItem, itemsNumber);
}

// -1 means cancelled, so the base reports a cancel rather than a failure.
int TLevel::MakeDirectory(std::string&, int) { return -1; }

bool TLevel::CloseQuery() { return true; }

void TLevel::Enter(int) {}

void TLevel::Leave() {}

bool TLevel::HoldsQueuedWork() const { return false; }

// A count of 0 or less gives null, which FreePanelItems accepts. calloc leaves Description and
// CustomColumnData null, so an unfilled record frees nothing.
PluginPanelItem* AllocPanelItems(int count) {
  if (count <= 0) return nullptr;
  void* block = std::calloc(static_cast<std::size_t>(count), sizeof(PluginPanelItem));
  if (block == nullptr) throw std::bad_alloc();
  return static_cast<PluginPanelItem*>(block);
}

// The terminator is copied as well: "AB" takes 3 bytes.
char* NewPanelText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) throw std::bad_alloc();
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The description is duplicated before dest is touched, so a bad_alloc leaves dest as it was.
// Every other pointer, CustomColumnData included, is shared with source.
void CopyPanelItem(const PluginPanelItem& source, PluginPanelItem& dest) {
  char* description = source.Description != nullptr ? NewPanelText(source.Description) : nullptr;
  std::memcpy(&dest, &source, sizeof(PluginPanelItem));
  dest.Description = description;
}

// Frees CustomColumnNumber strings of each custom column array, so that count must match the
// array.
void FreePanelItems(PluginPanelItem* panelItem, int itemsNumber) {
  if (panelItem == nullptr) return;
  for (int i = 0; i < itemsNumber; ++i) {
    std::free(panelItem[i].Description);
    if (panelItem[i].CustomColumnData == nullptr) continue;
    for (int c = 0; c < panelItem[i].CustomColumnNumber; ++c) std::free(panelItem[i].CustomColumnData[c]);
    std::free(panelItem[i].CustomColumnData);
  }
  std::free(panelItem);
}

void ViewLogs(const std::string& folder) {
  const std::string logs[] = {folder + "\\AVCOMSTR.LOG", folder + "\\Arvid.RPT"};
  // The host's own "cannot open" would name neither the tool nor the folder.
  if (!sys::FileExists(logs[0]) && !sys::FileExists(logs[1])) {
    // Shown only when neither file exists; if just one exists, ViewLog skips the other.
    FarMessage(0, "Logs", {int{msg::PluginsMenuLine}, int{msg::NoLogLine}, ScreenPath(folder), int{msg::Ok}}, 1);
    return;
  }
  for (const std::string& log : logs) ViewLog(log, true);
}

void ViewLog(const std::string& fileName, bool onlyIfExists) {
  if (onlyIfExists && !sys::FileExists(fileName)) return;
  // The viewer would wait on a pipe for good, or read a device without end.
  if (sys::NameExists(fileName) && !sys::IsRegularFile(fileName)) {
    RaiseExpectedFault("Cannot open file " + ScreenPath(fileName) + ": it is not a regular file");
  }
  // The host may provide no viewer; the file is then silently not shown.
  if (StartupInfo.Viewer == nullptr) return;
  StartupInfo.Viewer(fileName.c_str(), nullptr, 0, 0, -1, -1, 0);
}
