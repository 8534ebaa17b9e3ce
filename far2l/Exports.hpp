// The product's own exports, built into the far2l module under Murvek_
// names (the build renames them in plugin/Murvek.cpp's object), and the
// module's far2l exports.
#pragma once

#include "far2l/MBIntf.hpp"
#include "host/FARIntf.hpp"

extern "C" {

// The Murvek_ functions take the unqualified records of host/FARIntf.hpp, while the far2l entry
// points below take their twins from namespace mb; both sets can be declared together because
// MBIntf.hpp keeps its records inside that namespace.
void Murvek_SetStartupInfo(const PluginStartupInfo* Info);
HANDLE Murvek_OpenPlugin(int OpenFrom, int Item);
// The classic OpenFilePlugin has no OpMode argument; far2l's, further down, receives one.
HANDLE Murvek_OpenFilePlugin(char* Name, const unsigned char* Data, int DataSize);
void Murvek_ClosePlugin(HANDLE hPlugin);
void Murvek_GetPluginInfo(PluginInfo* Info);
void Murvek_GetOpenPluginInfo(HANDLE hPlugin, OpenPluginInfo* Info);
int Murvek_SetDirectory(HANDLE hPlugin, const char* Dir, int OpMode);
int Murvek_GetFindData(HANDLE hPlugin, PluginPanelItem** pPanelItem, int* pItemsNumber, int OpMode);
void Murvek_FreeFindData(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber);
int Murvek_ProcessEvent(HANDLE hPlugin, int Event, void* Param);
int Murvek_ProcessKey(HANDLE hPlugin, int Key, unsigned int ControlState);
int Murvek_Configure(int ItemNumber);
int Murvek_PutFiles(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber, int Move, int OpMode);
int Murvek_GetFiles(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber, int Move, char* DestPath, int OpMode);
int Murvek_GetVirtualFindData(HANDLE hPlugin, PluginPanelItem** pPanelItem, int* pItemsNumber, const char* Path);
void Murvek_FreeVirtualFindData(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber);
int Murvek_MakeDirectory(HANDLE hPlugin, char* Name, int OpMode);

// far2l's entry points.
void SetStartupInfo(const mb::PluginStartupInfo* Info);
void GetPluginInfo(mb::PluginInfo* Info);
// Item is a 64-bit INT_PTR here but an int in Murvek_OpenPlugin, so a value handed from one to the
// other must fit in an int.
HANDLE OpenPlugin(int OpenFrom, mb::INT_PTR Item);
HANDLE OpenFilePlugin(char* Name, const unsigned char* Data, int DataSize, int OpMode);
void ClosePlugin(HANDLE hPlugin);
void GetOpenPluginInfo(HANDLE hPlugin, mb::OpenPluginInfo* Info);
// far2l hands each array that GetFindData returns back to FreeFindData with its count;
// GetVirtualFindData and FreeVirtualFindData pair the same way.
int GetFindData(HANDLE hPlugin, mb::PluginPanelItem** pPanelItem, int* pItemsNumber, int OpMode);
void FreeFindData(HANDLE hPlugin, mb::PluginPanelItem* PanelItem, int ItemsNumber);
int SetDirectory(HANDLE hPlugin, const char* Dir, int OpMode);
int GetVirtualFindData(HANDLE hPlugin, mb::PluginPanelItem** pPanelItem, int* pItemsNumber, const char* Path);
void FreeVirtualFindData(HANDLE hPlugin, mb::PluginPanelItem* PanelItem, int ItemsNumber);
int GetFiles(HANDLE hPlugin, mb::PluginPanelItem* PanelItem, int ItemsNumber, int Move, char* DestPath, int OpMode);
int PutFiles(HANDLE hPlugin, mb::PluginPanelItem* PanelItem, int ItemsNumber, int Move, int OpMode);
int MakeDirectory(HANDLE hPlugin, char* Name, int OpMode);
int ProcessKey(HANDLE hPlugin, int Key, unsigned int ControlState);
int ProcessEvent(HANDLE hPlugin, int Event, void* Param);
// ItemNumber selects which of the PluginConfigStrings announced by GetPluginInfo was chosen.
int Configure(int ItemNumber);
}
