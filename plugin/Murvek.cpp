// The library's seventeen exports: each guards its work and forwards it to
// the plug-in instance or its current level. Any failure below is shown to
// the user and answered with the host's failure value (for the close event:
// the panel stays open).
#include <memory>
#include <string>

#include "config/ConfigU.hpp"
#include "host/FARLang.hpp"
#include "host/Failure.hpp"
#include "levels/LevelU.hpp"
#include "platform/System.hpp"
#include "plugin/PluginU.hpp"

namespace {

// Shows the failure in flight; nothing more can be shown when that fails,
// and the failure value tells the host.
void Report() {
  try {
    ReportException();
  } catch (...) {
  }
}

// quietFaults: a foreseen fault gives the failure value without a box (the
// host's file search goes on past a catalogue it cannot read).
template <class Result, class Work>
Result Guarded(Result failureValue, Work&& work, bool quietFaults = false) {
  try {
    return work();
  } catch (const ExpectedFault&) {
    if (!quietFaults) Report();
  } catch (...) {
    Report();
  }
  return failureValue;
}

template <class Work>
void Guarded(Work&& work) {
  Guarded(0, [&] {
    work();
    return 0;
  });
}

int HostBool(bool value) { return value ? FAR_TRUE : FAR_FALSE; }

TPlugin* InstanceOf(HANDLE hPlugin) {
  if (hPlugin == nullptr || hPlugin == kInvalidHandle) throw std::invalid_argument("No plug-in instance");
  return static_cast<TPlugin*>(hPlugin);
}

TLevel& LevelOf(HANDLE hPlugin) {
  TPlugin* plugin = InstanceOf(hPlugin);
  if (plugin->CurrentLevel == nullptr) throw std::logic_error("The instance has no current level");
  return *plugin->CurrentLevel;
}

std::string TextOf(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

extern "C" {

void WINAPI SetStartupInfo(const PluginStartupInfo* Info) {
  if (Info == nullptr) return;
  KeepStartupInfo(*Info);
  try {
    // Settings are loaded as soon as the host has handed over its record.
    LoadSettings();
  } catch (...) {
    // Loading keeps the defaults it reached; the host must not see a failure.
  }
  // Queued work is kept in the user's application data; a host adapter may
  // name another folder after this.
  const std::string data = sys::ApplicationDataFolder();
  UseJournalFolder(data.empty() ? std::string() : data + "\\Murvek\\Journal");
}

HANDLE WINAPI OpenPlugin(int OpenFrom, int Item) {
  return Guarded(kInvalidHandle, [&] {
    auto plugin = std::make_unique<TPlugin>(nullptr);
    if (!plugin->Opened()) return kInvalidHandle;
    if (OpenFrom == OPEN_PLUGINSMENU && Item == kMenuFind) plugin->Find("");
    return static_cast<HANDLE>(plugin.release());
  });
}

HANDLE WINAPI OpenFilePlugin(char* Name, const unsigned char* Data, int DataSize) {
  return Guarded(kInvalidHandle, [&]() -> HANDLE {
    const std::string name = TextOf(Name);
    if (!LevelMakers().IsCatalogue(name, Data, DataSize)) return kInvalidHandle;
    return new TPlugin(name.c_str());
  });
}

void WINAPI ClosePlugin(HANDLE hPlugin) {
  Guarded([&] { delete InstanceOf(hPlugin); });
}

void WINAPI GetPluginInfo(PluginInfo* Info) {
  Guarded([&] {
    if (Info != nullptr) TPlugin::GetPluginInfo(*Info);
  });
}

void WINAPI GetOpenPluginInfo(HANDLE hPlugin, OpenPluginInfo* Info) {
  Guarded([&] {
    if (Info != nullptr) LevelOf(hPlugin).GetOpenPluginInfo(*Info);
  });
}

int WINAPI SetDirectory(HANDLE hPlugin, const char* Dir, int OpMode) {
  return Guarded(
      FAR_FALSE, [&] { return HostBool(InstanceOf(hPlugin)->SetDirectory(TextOf(Dir), OpMode)); },
      (OpMode & OPM_FIND) != 0);
}

int WINAPI GetFindData(HANDLE hPlugin, PluginPanelItem** pPanelItem, int* pItemsNumber, int OpMode) {
  return Guarded(
      FAR_FALSE, [&] { return HostBool(LevelOf(hPlugin).GetFindData(pPanelItem, pItemsNumber, OpMode)); },
      (OpMode & OPM_FIND) != 0);
}

void WINAPI FreeFindData(HANDLE, PluginPanelItem* PanelItem, int ItemsNumber) {
  Guarded([&] { FreePanelItems(PanelItem, ItemsNumber); });
}

int WINAPI ProcessEvent(HANDLE hPlugin, int Event, void* Param) {
  // A close question that fails keeps the panel open: closing would drop the
  // queued work that nobody was asked about.
  const int failureValue = Event == FE_CLOSE ? FAR_TRUE : FAR_FALSE;
  return Guarded(failureValue, [&] { return HostBool(InstanceOf(hPlugin)->ProcessEvent(Event, Param)); });
}

int WINAPI ProcessKey(HANDLE hPlugin, int Key, unsigned int ControlState) {
  return Guarded(FAR_FALSE, [&] { return HostBool(LevelOf(hPlugin).ProcessKey(Key, ControlState)); });
}

int WINAPI Configure(int ItemNumber) {
  return Guarded(FAR_FALSE, [&] { return HostBool(ConfigureItem(ItemNumber)); });
}

int WINAPI PutFiles(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber, int Move, int OpMode) {
  return Guarded(FAR_FALSE, [&] { return HostBool(LevelOf(hPlugin).PutFiles(PanelItem, ItemsNumber, Move, OpMode)); });
}

int WINAPI GetFiles(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber, int Move, char* DestPath, int OpMode) {
  return Guarded(FAR_FALSE, [&] {
    return HostBool(LevelOf(hPlugin).GetFiles(PanelItem, ItemsNumber, Move, TextOf(DestPath), OpMode));
  });
}

int WINAPI GetVirtualFindData(HANDLE hPlugin, PluginPanelItem** pPanelItem, int* pItemsNumber, const char* Path) {
  return Guarded(FAR_FALSE, [&] {
    return HostBool(InstanceOf(hPlugin)->GetVirtualFindData(pPanelItem, pItemsNumber, TextOf(Path)));
  });
}

void WINAPI FreeVirtualFindData(HANDLE, PluginPanelItem* PanelItem, int ItemsNumber) {
  Guarded([&] { FreePanelItems(PanelItem, ItemsNumber); });
}

int WINAPI MakeDirectory(HANDLE hPlugin, char* Name, int OpMode) {
  return Guarded(-1, [&] {
    std::string name = TextOf(Name);
    const int result = LevelOf(hPlugin).MakeDirectory(name, OpMode);
    // The host's name buffer holds NM bytes.
    if (Name != nullptr && name != Name) CopyToField(Name, NM, name);
    return result;
  });
}

}  // extern "C"
