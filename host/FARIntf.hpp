// The host's plug-in interface (version 1.52, ANSI) as Murvek uses it:
// records laid out as the host lays them out on 32-bit Windows (packed to
// 2 bytes), the constants' values and the service signatures. Written from
// the interface's description; every record's size is asserted on win32.
#pragma once

#include <cstdint>

#include "platform/Types.hpp"

// Sizes cFileName, PanelInfo::CurDir and ModuleName, so changing it changes three asserted record
// sizes below.
inline constexpr int NM = 260;  // the host's path buffer size

// ---- Constants ---------------------------------------------------------------

// Where a plug-in was opened from (OpenPlugin's first argument).
enum OPENPLUGIN_OPENFROM {
  // These values are fixed by the host's interface and arrive as a plain int, so they must not be
  // renumbered.
  OPEN_DISKMENU = 0,
  OPEN_PLUGINSMENU = 1,
  OPEN_FINDLIST = 2,
  OPEN_SHORTCUT = 3,
  OPEN_COMMANDLINE = 4,
  OPEN_EDITOR = 5,
  OPEN_VIEWER = 6,
};

// Message box flags.
enum FARMESSAGEFLAGS : unsigned {
  // Single bits ORed into the Flags argument of the Message service; FarMessage and ShowTooLong
  // pass FMSG_WARNING.
  FMSG_WARNING = 0x01,
  FMSG_ERRORTYPE = 0x02,
  FMSG_KEEPBACKGROUND = 0x04,
  FMSG_DOWN = 0x08,
  FMSG_LEFTALIGN = 0x10,
};

// Menu flags.
enum FARMENUFLAGS : unsigned {
  // Single bits for the Flags argument of the Menu service.
  FMENU_SHOWAMPERSAND = 0x01,
  FMENU_WRAPMODE = 0x02,
  FMENU_AUTOHIGHLIGHT = 0x04,
  FMENU_REVERSEAUTOHIGHLIGHT = 0x08,
};

// Dialog item types.
enum DialogItemTypes {
  // Stored in FarDialogItem::Type; FarDialog makes the first DI_BUTTON the default and the one
  // whose press confirms.
  DI_TEXT = 0,
  DI_VTEXT = 1,
  DI_SINGLEBOX = 2,
  DI_DOUBLEBOX = 3,
  DI_EDIT = 4,
  DI_PSWEDIT = 5,
  DI_FIXEDIT = 6,
  DI_BUTTON = 7,
  DI_CHECKBOX = 8,
  DI_RADIOBUTTON = 9,
};

// Dialog item flags.
enum FarDialogItemFlags : unsigned {
  // The low byte is reserved by DIF_COLORMASK, so the single-bit flags start at 0x100; all go into
  // FarDialogItem::Flags.
  DIF_COLORMASK = 0xFF,
  DIF_SETCOLOR = 0x100,
  DIF_BOXCOLOR = 0x200,
  DIF_GROUP = 0x400,
  DIF_LEFTTEXT = 0x800,
  DIF_MOVESELECT = 0x1000,
  DIF_SHOWAMPERSAND = 0x2000,
  DIF_CENTERGROUP = 0x4000,
  DIF_NOBRACKETS = 0x8000,
  DIF_SEPARATOR = 0x10000,
  DIF_EDITOR = 0x20000,
  DIF_HISTORY = 0x40000,
};

// Control commands.
enum FILE_CONTROL_COMMANDS {
  // Numbered 0 to 15 in order, passed as the Command argument of the Control service.
  FCTL_CLOSEPLUGIN = 0,
  FCTL_GETPANELINFO = 1,
  FCTL_GETANOTHERPANELINFO = 2,
  FCTL_UPDATEPANEL = 3,
  FCTL_UPDATEANOTHERPANEL = 4,
  FCTL_REDRAWPANEL = 5,
  FCTL_REDRAWANOTHERPANEL = 6,
  FCTL_SETANOTHERPANELDIR = 7,
  FCTL_GETCMDLINE = 8,
  FCTL_SETCMDLINE = 9,
  FCTL_SETSELECTION = 10,
  FCTL_SETANOTHERSELECTION = 11,
  FCTL_SETVIEWMODE = 12,
  FCTL_SETANOTHERVIEWMODE = 13,
  FCTL_INSERTCMDLINE = 14,
  FCTL_SETUSERSCREEN = 15,
};

// Panel types in PanelInfo.
enum PANEL_TYPE {
  // Values of PanelInfo::PanelType.
  PTYPE_FILEPANEL = 0,
  PTYPE_TREEPANEL = 1,
  PTYPE_QVIEWPANEL = 2,
  PTYPE_INFOPANEL = 3,
};

// ProcessEvent events.
enum PROCESSEVENT_EVENTS {
  // Passed as the Event argument of the ProcessEvent export.
  FE_CHANGEVIEWMODE = 0,
  FE_REDRAW = 1,
  FE_IDLE = 2,
  FE_CLOSE = 3,
  FE_BREAK = 4,
  FE_COMMAND = 5,
};

// OpMode bits of the panel calls.
enum OPERATION_MODES {
  // Bits that combine in the OpMode argument of SetDirectory, GetFindData and the file transfer
  // exports; RecordWalk::Listing hands its opMode on to the item builder.
  OPM_SILENT = 0x01,
  OPM_FIND = 0x02,
  OPM_VIEW = 0x04,
  OPM_EDIT = 0x08,
  OPM_TOPLEVEL = 0x10,
  OPM_DESCR = 0x20,
};

// ProcessKey control state.
enum PROCESSKEY_FLAGS {
  // Bits of the ControlState argument of ProcessKey, combined when several keys are held.
  PKF_CONTROL = 0x01,
  PKF_ALT = 0x02,
  PKF_SHIFT = 0x04,
};

// OpenPluginInfo flags.
enum OPENPLUGININFO_FLAGS : unsigned {
  // Sixteen single bits from 0x0001 to 0x8000, ORed into OpenPluginInfo::Flags.
  OPIF_USEFILTER = 0x0001,
  OPIF_USESORTGROUPS = 0x0002,
  OPIF_USEHIGHLIGHTING = 0x0004,
  OPIF_ADDDOTS = 0x0008,
  OPIF_RAWSELECTION = 0x0010,
  OPIF_REALNAMES = 0x0020,
  OPIF_SHOWNAMESONLY = 0x0040,
  OPIF_SHOWRIGHTALIGNNAMES = 0x0080,
  OPIF_SHOWPRESERVECASE = 0x0100,
  OPIF_FINDFOLDERS = 0x0200,
  OPIF_COMPAREFATTIME = 0x0400,
  OPIF_EXTERNALGET = 0x0800,
  OPIF_EXTERNALPUT = 0x1000,
  OPIF_EXTERNALDELETE = 0x2000,
  OPIF_EXTERNALMKDIR = 0x4000,
  OPIF_USEATTRHIGHLIGHTING = 0x8000,
};

// PluginInfo flags.
enum PLUGIN_FLAGS : unsigned {
  // Bits of PluginInfo::Flags, the record the GetPluginInfo export fills.
  PF_PRELOAD = 0x01,
  PF_DISABLEPANELS = 0x02,
  PF_EDITOR = 0x04,
  PF_VIEWER = 0x08,
  PF_FULLCMDLINE = 0x10,
};

// PluginPanelItem flags.
enum PLUGINPANELITEMFLAGS : DWORD {
  // The top three bits of PluginPanelItem::Flags; the DWORD base keeps 0x80000000 an unsigned
  // value.
  PPIF_PROCESSDESCR = 0x80000000u,
  PPIF_SELECTED = 0x40000000u,
  PPIF_USERDATA = 0x20000000u,
};

// Virtual key codes of the keys Murvek handles.
inline constexpr int VK_RETURN = 0x0D;
// Standard Windows virtual-key codes: 0x21 is Page Up, and F1 to F8 run consecutively from 0x70.
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F2 = 0x71;
inline constexpr int VK_F3 = 0x72;
inline constexpr int VK_F4 = 0x73;
inline constexpr int VK_F6 = 0x75;
inline constexpr int VK_F7 = 0x76;
inline constexpr int VK_F8 = 0x77;

// The host's TRUE and FALSE as exports answer them.
inline constexpr int FAR_TRUE = -1;
inline constexpr int FAR_FALSE = 0;

// ---- Records -----------------------------------------------------------------

#pragma pack(push, 2)

// The find data of a panel item: WIN32_FIND_DATA without its trailing padding.
struct FAR_FIND_DATA {
  // Size on 32-bit Windows: 4 + three 8-byte FILETIMEs + four DWORDs + 260 + 14 = 318; with 2-byte
  // packing nothing pads it to 320, so the next PluginPanelItem field starts at offset 318.
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  char cFileName[NM];
  char cAlternateFileName[14];
};

// 318 + four DWORDs puts Description at 334, not a multiple of 4; Description and five more 4-byte
// fields plus 8 for Reserved reach 366.
struct PluginPanelItem {
  FAR_FIND_DATA FindData;
  DWORD PackSizeHigh;
  DWORD PackSize;
  DWORD Flags;
  DWORD NumberOfLinks;
  char* Description;
  char* Owner;
  char** CustomColumnData;
  int CustomColumnNumber;
  DWORD UserData;
  DWORD CRC32;
  DWORD Reserved[2];
};

// 4 for Type + 16 for the corners + Focus, the union, Flags and DefaultButton at 4 each + 512 for
// Data = 548; FarDialog sets Focus and DefaultButton to -1 to mark an item.
struct FarDialogItem {
  int Type;
  int X1, Y1, X2, Y2;
  int Focus;
  // One 4-byte slot on 32-bit Windows; which member counts depends on Type, and FarDialog writes
  // Selected for a boolean state or History for a history name.
  union {
    int Selected;
    const char* History;
    const char* Mask;
    struct FarList* ListItems;
    int ListPos;
  };
  unsigned int Flags;
  int DefaultButton;
  // FarDialog takes a returned text of 511 characters or more as possibly cut.
  char Data[512];
};

// 128 + three ints = 140.
struct FarMenuItem {
  char Text[128];
  int Selected;
  int Checked;
  int Separator;
};

// 80 + 80 + 4 = 164.
struct InfoPanelLine {
  char Text[80];
  char Data[80];
  int Separator;
};

// Forty-eight 4-byte pointers, twelve per shift state, = 192.
struct KeyBarTitles {
  char* Titles[12];
  char* CtrlTitles[12];
  char* AltTitles[12];
  char* ShiftTitles[12];
};

struct PanelMode {
  char* ColumnTypes;
  char* ColumnWidths;
  char** ColumnTitles;
  int FullScreen;
  int DetailedStatus;
  int AlignExtensions;
  int CaseConversion;
  char* StatusColumnTypes;
  char* StatusColumnWidths;
  DWORD Reserved[2];
};

// Sixteen 4-byte fields, 64 bytes on 32-bit Windows.
struct OpenPluginInfo {
  int StructSize;
  DWORD Flags;
  const char* HostFile;
  const char* CurDir;
  const char* Format;
  const char* PanelTitle;
  const InfoPanelLine* InfoLines;
  int InfoLinesNumber;
  const char* const* DescrFiles;
  int DescrFilesNumber;
  const PanelMode* PanelModesArray;
  int PanelModesNumber;
  int StartPanelMode;
  int StartSortMode;
  int StartSortOrder;
  const KeyBarTitles* KeyBar;
};

// Nine 4-byte fields, 36 bytes.
struct PluginInfo {
  int StructSize;
  DWORD Flags;
  const char* const* DiskMenuStrings;
  int* DiskMenuNumbers;
  int DiskMenuStringsNumber;
  const char* const* PluginMenuStrings;
  int PluginMenuStringsNumber;
  const char* const* PluginConfigStrings;
  int PluginConfigStringsNumber;
};

// Two ints 8 + RECT 16 + nine 4-byte fields to ViewMode = 60, the three text buffers 80 + 80 + 260
// = 480, and four 4-byte fields = 496.
struct PanelInfo {
  int PanelType;
  int Plugin;
  RECT PanelRect;
  PluginPanelItem* PanelItems;
  int ItemsNumber;
  PluginPanelItem* SelectedItems;
  int SelectedItemsNumber;
  int CurrentItem;
  int TopPanelItem;
  int Visible;
  int Focus;
  int ViewMode;
  char ColumnTypes[80];
  char ColumnWidths[80];
  char CurDir[NM];
  int ShortNames;
  int SortMode;
  DWORD Flags;
  DWORD Reserved;
};

// Where FCTL_REDRAWPANEL puts the cursor and the first item shown.
struct PanelRedrawInfo {
  int CurrentItem;
  int TopPanelItem;
};

// ---- Services ----------------------------------------------------------------

using FARAPIMENU = int(WINAPI*)(int PluginNumber, int X, int Y, int MaxHeight, unsigned int Flags, const char* Title,
                                const char* Bottom, const char* HelpTopic, const int* BreakKeys, int* BreakCode,
                                const FarMenuItem* Item, int ItemsNumber);
using FARAPIDIALOG = int(WINAPI*)(int PluginNumber, int X1, int Y1, int X2, int Y2, const char* HelpTopic,
                                  FarDialogItem* Item, int ItemsNumber);
using FARAPIMESSAGE = int(WINAPI*)(int PluginNumber, unsigned int Flags, const char* HelpTopic,
                                   const char* const* Items, int ItemsNumber, int ButtonsNumber);
using FARAPIGETMSG = const char*(WINAPI*)(int PluginNumber, int MsgId);
using FARAPICONTROL = int(WINAPI*)(HANDLE hPlugin, int Command, void* Param);
using FARAPISAVESCREEN = HANDLE(WINAPI*)(int X1, int Y1, int X2, int Y2);
using FARAPIRESTORESCREEN = void(WINAPI*)(HANDLE hScreen);
using FARAPIGETDIRLIST = int(WINAPI*)(const char* Dir, PluginPanelItem** pPanelItem, int* pItemsNumber);
using FARAPIGETPLUGINDIRLIST = int(WINAPI*)(int PluginNumber, HANDLE hPlugin, const char* Dir,
                                            PluginPanelItem** pPanelItem, int* pItemsNumber);
using FARAPIFREEDIRLIST = void(WINAPI*)(const PluginPanelItem* PanelItem);
using FARAPIVIEWER = int(WINAPI*)(const char* FileName, const char* Title, int X1, int Y1, int X2, int Y2, DWORD Flags);
using FARAPIEDITOR = int(WINAPI*)(const char* FileName, const char* Title, int X1, int Y1, int X2, int Y2, DWORD Flags,
                                  int StartLine, int StartChar);
using FARAPICMPNAME = int(WINAPI*)(const char* Pattern, const char* String, int SkipPath);

// 4 + 260 for ModuleName + ModuleNumber and RootKey + thirteen 4-byte service pointers = 324;
// KeepStartupInfo copies only StructSize bytes of it when the host's table is shorter.
struct PluginStartupInfo {
  int StructSize;
  char ModuleName[NM];
  int ModuleNumber;
  const char* RootKey;
  FARAPIMENU Menu;
  FARAPIDIALOG Dialog;
  FARAPIMESSAGE Message;
  FARAPIGETMSG GetMsg;
  FARAPICONTROL Control;
  FARAPISAVESCREEN SaveScreen;
  FARAPIRESTORESCREEN RestoreScreen;
  FARAPIGETDIRLIST GetDirList;
  FARAPIGETPLUGINDIRLIST GetPluginDirList;
  FARAPIFREEDIRLIST FreeDirList;
  FARAPIVIEWER Viewer;
  FARAPIEDITOR Editor;
  FARAPICMPNAME CmpName;
};

#pragma pack(pop)

#if defined(_WIN32) && !defined(_WIN64)
// Checked only on 32-bit Windows, where pointers and ints are both 4 bytes as these layouts need;
// other targets lay the records out differently.
static_assert(sizeof(FAR_FIND_DATA) == 318);
static_assert(sizeof(PluginPanelItem) == 366);
static_assert(sizeof(FarDialogItem) == 548);
static_assert(sizeof(FarMenuItem) == 140);
static_assert(sizeof(InfoPanelLine) == 164);
static_assert(sizeof(KeyBarTitles) == 192);
static_assert(sizeof(OpenPluginInfo) == 64);
static_assert(sizeof(PluginInfo) == 36);
static_assert(sizeof(PanelInfo) == 496);
static_assert(sizeof(PanelRedrawInfo) == 8);
static_assert(sizeof(PluginStartupInfo) == 324);
#endif

// ---- Exports -----------------------------------------------------------------

// The seventeen exports' signatures, shared by the plug-in and the host
// stand-in that resolves them.
using PFN_SetStartupInfo = void(WINAPI*)(const PluginStartupInfo* Info);
using PFN_OpenPlugin = HANDLE(WINAPI*)(int OpenFrom, int Item);
using PFN_OpenFilePlugin = HANDLE(WINAPI*)(char* Name, const unsigned char* Data, int DataSize);
using PFN_ClosePlugin = void(WINAPI*)(HANDLE hPlugin);
using PFN_GetPluginInfo = void(WINAPI*)(PluginInfo* Info);
using PFN_GetOpenPluginInfo = void(WINAPI*)(HANDLE hPlugin, OpenPluginInfo* Info);
using PFN_SetDirectory = int(WINAPI*)(HANDLE hPlugin, const char* Dir, int OpMode);
using PFN_GetFindData = int(WINAPI*)(HANDLE hPlugin, PluginPanelItem** pPanelItem, int* pItemsNumber, int OpMode);
using PFN_FreeFindData = void(WINAPI*)(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber);
using PFN_ProcessEvent = int(WINAPI*)(HANDLE hPlugin, int Event, void* Param);
using PFN_ProcessKey = int(WINAPI*)(HANDLE hPlugin, int Key, unsigned int ControlState);
using PFN_Configure = int(WINAPI*)(int ItemNumber);
using PFN_PutFiles = int(WINAPI*)(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber, int Move, int OpMode);
using PFN_GetFiles = int(WINAPI*)(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber, int Move, char* DestPath,
                                  int OpMode);
using PFN_GetVirtualFindData = int(WINAPI*)(HANDLE hPlugin, PluginPanelItem** pPanelItem, int* pItemsNumber,
                                            const char* Path);
using PFN_FreeVirtualFindData = void(WINAPI*)(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber);
using PFN_MakeDirectory = int(WINAPI*)(HANDLE hPlugin, char* Name, int OpMode);
