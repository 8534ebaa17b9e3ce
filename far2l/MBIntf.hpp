// far2l's "multibyte" (MB) plug-in interface on x86-64 Linux, as the
// adapter uses it: records packed to 2 bytes with 8-byte pointers, UTF-8
// texts, POSIX paths. Written from the interface's description; every
// record's size and the offsets the adapter relies on are asserted below.
// Everything lives in namespace mb so that it can sit beside the classic
// declarations of host/FARIntf.hpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mb {

using DWORD = std::uint32_t;
using DWORD_PTR = std::uint64_t;
using INT_PTR = std::int64_t;
using LONG_PTR = std::int64_t;
using HANDLE = void*;

// ModuleName in PluginStartupInfo and CurDir in PanelInfo are both NM bytes, which the asserts
// check: ModuleName spans offsets 4 to 4100 and CurDir 228 to 4324.
inline constexpr int NM = 4096;  // far2l's path buffer size (PATH_MAX)
// The all-ones pointer, made from -1 through intptr_t, that entry points return when they open
// nothing.
inline HANDLE const kInvalidHandle = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

// ---- Constants ---------------------------------------------------------------

inline constexpr int OPEN_DISKMENU = 0;
// Values of OpenPlugin's OpenFrom; with OPEN_COMMANDLINE the Item argument carries the command
// line text.
inline constexpr int OPEN_PLUGINSMENU = 1;
inline constexpr int OPEN_COMMANDLINE = 4;

// Bits ORed into the OpMode arguments; several can be set at once, so each is tested with &.
inline constexpr int OPM_SILENT = 0x01;
inline constexpr int OPM_FIND = 0x02;
inline constexpr int OPM_VIEW = 0x04;
inline constexpr int OPM_EDIT = 0x08;
inline constexpr int OPM_QUICKVIEW = 0x40;
inline constexpr int OPM_PGDN = 0x80;
inline constexpr int OPM_COMMANDS = 0x100;

// Event numbers that ProcessEvent receives.
inline constexpr int FE_CHANGEVIEWMODE = 0;
inline constexpr int FE_REDRAW = 1;
inline constexpr int FE_IDLE = 2;
inline constexpr int FE_CLOSE = 3;
inline constexpr int FE_BREAK = 4;
inline constexpr int FE_COMMAND = 5;
inline constexpr int FE_GOTFOCUS = 6;
inline constexpr int FE_KILLFOCUS = 7;

// Flags for the Viewer service.
inline constexpr DWORD VF_NONMODAL = 0x1;
inline constexpr DWORD VF_DELETEONCLOSE = 0x2;
inline constexpr DWORD VF_DISABLEHISTORY = 0x8;

// Bits of ProcessKey's ControlState argument.
inline constexpr int PKF_CONTROL = 0x01;
inline constexpr int PKF_ALT = 0x02;
inline constexpr int PKF_SHIFT = 0x04;
inline constexpr int PKF_PREPROCESS = 0x80000;  // ORed into the key, not the state

// Values of FarDialogItem::Type.
inline constexpr int DI_TEXT = 0;
inline constexpr int DI_DOUBLEBOX = 3;
inline constexpr int DI_EDIT = 4;
inline constexpr int DI_PSWEDIT = 5;
inline constexpr int DI_FIXEDIT = 6;
inline constexpr int DI_BUTTON = 7;
inline constexpr int DI_CHECKBOX = 8;
inline constexpr int DI_RADIOBUTTON = 9;
inline constexpr int DI_COMBOBOX = 10;
// DIF_SEPARATOR and DIF_VAREDIT share bit 0x10000, so what the bit means can be told only together
// with the item's Type.
inline constexpr DWORD DIF_CENTERGROUP = 0x4000;
inline constexpr DWORD DIF_SEPARATOR = 0x10000;  // on DI_TEXT; on an edit field it means VAREDIT
inline constexpr DWORD DIF_HISTORY = 0x40000;
inline constexpr DWORD DIF_VAREDIT = 0x10000;  // on an edit line: Data is the Ptr form

// The Menu service's Item parameter stays typed as const FarMenuItem*, so with this flag the array
// passed is FarMenuItemEx records cast to that type.
inline constexpr DWORD FMENU_USEEXT = 0x20;  // the items are FarMenuItemEx
// MIF_ bits go into FarMenuItemEx::Flags; MIF_USETEXTPTR selects the TextPtr member of its union
// instead of the Text array.
inline constexpr DWORD MIF_SELECTED = 0x10000;
inline constexpr DWORD MIF_CHECKED = 0x20000;
inline constexpr DWORD MIF_SEPARATOR = 0x40000;
inline constexpr DWORD MIF_USETEXTPTR = 0x80000000u;

inline constexpr unsigned EF_NOCMDPRINT = 0x10;  // Execute: the command line is not echoed
inline constexpr DWORD FMSG_WARNING = 0x1;

// Command numbers for the Control service.
inline constexpr int FCTL_GETPANELINFO = 1;
inline constexpr int FCTL_GETANOTHERPANELINFO = 2;
inline constexpr int FCTL_SETANOTHERPANELDIR = 7;
inline constexpr int FCTL_GETCMDLINE = 8;
inline constexpr int FCTL_SETCMDLINE = 9;
inline constexpr int FCTL_SETSELECTION = 10;
inline constexpr int FCTL_SETANOTHERSELECTION = 11;
inline constexpr int FCTL_INSERTCMDLINE = 14;
inline constexpr int FCTL_SETPANELDIR = 16;

inline constexpr DWORD OPIF_FINDFOLDERS_CLASSIC = 0x200;  // the classic flag; far2l has none
// Records.cpp clears this bit in both directions, so UserData travels as a plain value and never
// as a pointer.
inline constexpr DWORD PPIF_USERDATA = 0x20000000u;

inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;

// ---- Records -----------------------------------------------------------------

#pragma pack(push, 2)

struct FILETIME {
  // A 64-bit time split into two 32-bit halves, low first; Records.cpp copies it half by half.
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

struct RECT {
  // Sixteen bytes, so PanelInfo's PanelRect, at offset 8, ends at 24, where the asserted
  // PanelItems begins.
  int left, top, right, bottom;
};

// Three FILETIMEs (24 bytes), two 64-bit sizes, two DWORDs and the 255-byte name make 303 bytes;
// pack(2) rounds the record to the asserted 304.
struct FAR_FIND_DATA {
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  // The physical size comes before the logical size here; Records.cpp maps it to the product's
  // PackSize pair.
  std::uint64_t nPhysicalSize;
  std::uint64_t nFileSize;
  DWORD dwFileAttributes;
  // A Unix st_mode value; Records.cpp fills it with a directory or regular-file mode derived from
  // the attributes.
  DWORD dwUnixMode;
  // A UTF-8 name, NUL-terminated inside the field, so it holds at most 254 bytes of text.
  char cFileName[255];
};

// 304 bytes of find data, then UserData, Flags and NumberOfLinks end at 320; four pointers reach
// 352, CustomColumnNumber and CRC32 reach 360, and Reserved brings the total to 376.
struct PluginPanelItem {
  FAR_FIND_DATA FindData;
  DWORD_PTR UserData;
  DWORD Flags;
  DWORD NumberOfLinks;
  char* Description;
  char* Owner;
  char* Group;
  char** CustomColumnData;
  int CustomColumnNumber;
  DWORD CRC32;
  DWORD_PTR Reserved[2];
};

struct FarListItem {
  // 4 bytes of Flags, 128 of Text and 12 reserved give the asserted 144.
  DWORD Flags;
  char Text[128];
  DWORD Reserved[3];
};

struct FarList {
  int ItemsNumber;
  // Under pack(2) this pointer sits at offset 4, not 8, and the record is 12 bytes.
  FarListItem* Items;
};

struct FarDialogItem {
  int Type;
  int X1, Y1, X2, Y2;
  int Focus;
  // Which member of this 8-byte union applies depends on Type and Flags, for example History on an
  // edit line with DIF_HISTORY or ListItems on a combo box.
  union {
    DWORD_PTR Reserved;
    int Selected;
    const char* History;
    const char* Mask;
    FarList* ListItems;
    int ListPos;
    void* VBuf;
  };
  DWORD Flags;
  int DefaultButton;
  union {
    // Notes.cpp quotes this field's size minus 2, 510 bytes, as the limit for a text.
    char Data[512];
    struct {
      // The form used with DIF_VAREDIT: the text lives in the caller's buffer at PtrData, with
      // PtrLength giving its length, instead of inside Data.
      DWORD PtrFlags;
      int PtrLength;
      char* PtrData;
      char PtrTail[1];
    } Ptr;
  };
};

struct FarMenuItem {
  // 128 bytes of text and three ints make 140.
  char Text[128];
  int Selected;
  int Checked;
  int Separator;
};

struct FarMenuItemEx {
  DWORD Flags;
  // TextPtr overlays the first 8 bytes of Text, at offset 4, so writing one changes the other;
  // MIF_USETEXTPTR tells which is meant.
  union {
    char Text[128];
    const char* TextPtr;  // with MIF_USETEXTPTR
  };
  // AccelKey follows the 128-byte union at 132, and UserData ends the 148-byte record at offset
  // 140.
  DWORD AccelKey;
  DWORD Reserved;
  DWORD_PTR UserData;
};

struct InfoPanelLine {
  // Two 80-byte texts and an int make 164; Records.cpp cuts the converted UTF-8 to fit each field.
  char Text[80];
  char Data[80];
  int Separator;
};

struct KeyBarTitles {
  // Seven rows of twelve pointers, 96 bytes per row, 672 in all; Records.cpp fills only the first
  // four rows.
  char* Titles[12];
  char* CtrlTitles[12];
  char* AltTitles[12];
  char* ShiftTitles[12];
  char* CtrlShiftTitles[12];
  char* AltShiftTitles[12];
  char* CtrlAltTitles[12];
};

struct PanelMode {
  // Three pointers and four ints reach offset 40, two more pointers reach 56, and Reserved ends
  // the record at 64.
  char* ColumnTypes;
  char* ColumnWidths;
  // One title per comma-separated column in ColumnTypes; Records.cpp counts the commas to know how
  // many to read.
  char** ColumnTitles;
  int FullScreen;
  int DetailedStatus;
  int AlignExtensions;
  int CaseConversion;
  char* StatusColumnTypes;
  char* StatusColumnWidths;
  DWORD Reserved[2];
};

// Under pack(2) pointers after an int are not padded: DescrFiles sits at 52 and PanelModesArray at
// 64, and the 8-byte long at 104 ends the record at 112.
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
  const char* ShortcutData;
  long Reserved;
};

// DiskMenuNumbers runs parallel to DiskMenuStrings, one number per string, and
// DiskMenuStringsNumber counts both.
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
  const char* CommandPrefix;
  DWORD SysID;
};

struct PanelInfo {
  int PanelType;
  int Plugin;
  RECT PanelRect;
  // The panel's items and, separately, its selected items, each followed by its count.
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
  // NM bytes from offset 228, so SortMode lands at 4324 and the record ends at 4336.
  char CurDir[NM];
  int SortMode;
  DWORD Flags;
  DWORD Reserved;
};

// ---- Services ----------------------------------------------------------------

using FARAPIMENU = int (*)(INT_PTR PluginNumber, int X, int Y, int MaxHeight, DWORD Flags, const char* Title,
                           const char* Bottom, const char* HelpTopic, const int* BreakKeys, int* BreakCode,
                           const FarMenuItem* Item, int ItemsNumber);
using FARAPIDIALOG = int (*)(INT_PTR PluginNumber, int X1, int Y1, int X2, int Y2, const char* HelpTopic,
                             FarDialogItem* Item, int ItemsNumber);
using FARAPIMESSAGE = int (*)(INT_PTR PluginNumber, DWORD Flags, const char* HelpTopic, const char* const* Items,
                              int ItemsNumber, int ButtonsNumber);
using FARAPIGETMSG = const char* (*)(INT_PTR PluginNumber, int MsgId);
using FARAPICONTROL = int (*)(HANDLE hPlugin, int Command, void* Param);
using FARAPISAVESCREEN = HANDLE (*)(int X1, int Y1, int X2, int Y2);
using FARAPIRESTORESCREEN = void (*)(HANDLE hScreen);
using FARAPIGETDIRLIST = int (*)(const char* Dir, PluginPanelItem** pPanelItem, int* pItemsNumber);
using FARAPIGETPLUGINDIRLIST = int (*)(INT_PTR PluginNumber, HANDLE hPlugin, const char* Dir,
                                       PluginPanelItem** pPanelItem, int* pItemsNumber);
using FARAPIFREEDIRLIST = void (*)(const PluginPanelItem* PanelItem);
using FARAPIVIEWER = int (*)(const char* FileName, const char* Title, int X1, int Y1, int X2, int Y2, DWORD Flags);
using FARAPIEDITOR = int (*)(const char* FileName, const char* Title, int X1, int Y1, int X2, int Y2, DWORD Flags,
                             int StartLine, int StartChar);
using FARAPICMPNAME = int (*)(const char* Pattern, const char* String, int SkipPath);
using FARAPIGENERIC = void (*)();  // services the adapter never calls
using FARAPISHOWHELP = int (*)(const char* ModuleName, const char* Topic, DWORD Flags);

using FARSTDEXECUTE = int (*)(const char* CmdStr, unsigned int ExecFlags);

// The standard functions: only the members the adapter calls are typed.
struct FarStandardFunctions {
  int StructSize;
  // Placeholder arrays that hold Execute at its offset: 4 + 80 bytes reach Reserved at 84, 160
  // more reach Strings at 244, and 208 more reach Execute at 452; its 8 bytes and More's 64 end
  // the record at 524.
  FARAPIGENERIC Converters[10];  // atoi … snprintf
  DWORD_PTR Reserved[20];
  FARAPIGENERIC Strings[26];  // Unquote … DeleteBuffer, ProcessName … ConvertNameToReal, GetReparsePointInfo
  FARSTDEXECUTE Execute;
  FARAPIGENERIC More[8];  // ExecuteLibrary … VTLogExport
};

struct PluginStartupInfo {
  int StructSize;
  char ModuleName[NM];
  // Passed as the PluginNumber argument of Menu, Dialog, Message and GetMsg, as Notes.cpp does for
  // Message.
  INT_PTR ModuleNumber;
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
  // Untyped services keep their slots so that FSF stays at 4244 and ViewerControl at 4308.
  FARAPIGENERIC CharTable;
  FARAPIGENERIC Text;
  FARAPIGENERIC EditorControl;
  FarStandardFunctions* FSF;
  FARAPISHOWHELP ShowHelp;
  FARAPIGENERIC AdvControl;
  FARAPIGENERIC InputBox;
  FARAPIGENERIC DialogEx;
  FARAPIGENERIC SendDlgMessage;
  FARAPIGENERIC DefDlgProc;
  DWORD_PTR Reserved;
  FARAPIGENERIC ViewerControl;
};

#pragma pack(pop)

// ---- Layout checks (x86-64) --------------------------------------------------

static_assert(sizeof(void*) == 8, "far2l's MB records are declared for x86-64");
// Because pack(2) caps the alignment at 2, a pointer to a member of these records may be
// misaligned for the member's type.
static_assert(alignof(PluginPanelItem) == 2 && alignof(PluginStartupInfo) == 2);

// A change to any record below stops the build here instead of corrupting the data exchanged with
// far2l.
static_assert(sizeof(FAR_FIND_DATA) == 304);
static_assert(offsetof(FAR_FIND_DATA, ftLastWriteTime) == 16);
static_assert(offsetof(FAR_FIND_DATA, nPhysicalSize) == 24);
static_assert(offsetof(FAR_FIND_DATA, nFileSize) == 32);
static_assert(offsetof(FAR_FIND_DATA, dwFileAttributes) == 40);
static_assert(offsetof(FAR_FIND_DATA, dwUnixMode) == 44);
static_assert(offsetof(FAR_FIND_DATA, cFileName) == 48);

static_assert(sizeof(PluginPanelItem) == 376);
static_assert(offsetof(PluginPanelItem, UserData) == 304);
static_assert(offsetof(PluginPanelItem, Flags) == 312);
static_assert(offsetof(PluginPanelItem, NumberOfLinks) == 316);
static_assert(offsetof(PluginPanelItem, Description) == 320);
static_assert(offsetof(PluginPanelItem, Owner) == 328);
static_assert(offsetof(PluginPanelItem, Group) == 336);
static_assert(offsetof(PluginPanelItem, CustomColumnData) == 344);
static_assert(offsetof(PluginPanelItem, CustomColumnNumber) == 352);
static_assert(offsetof(PluginPanelItem, CRC32) == 356);
static_assert(offsetof(PluginPanelItem, Reserved) == 360);

static_assert(sizeof(FarListItem) == 144 && sizeof(FarList) == 12 && offsetof(FarList, Items) == 4);

// Five ints plus Focus fill 24 bytes, the first union 8, Flags and DefaultButton 8, and Data 512,
// giving 552.
static_assert(sizeof(FarDialogItem) == 552);
static_assert(offsetof(FarDialogItem, Focus) == 20);
static_assert(offsetof(FarDialogItem, Selected) == 24);
static_assert(offsetof(FarDialogItem, Flags) == 32);
static_assert(offsetof(FarDialogItem, DefaultButton) == 36);
static_assert(offsetof(FarDialogItem, Data) == 40);
static_assert(offsetof(FarDialogItem, Ptr.PtrLength) == 44);
static_assert(offsetof(FarDialogItem, Ptr.PtrData) == 48);

static_assert(sizeof(FarMenuItem) == 140 && offsetof(FarMenuItem, Selected) == 128 &&
              offsetof(FarMenuItem, Separator) == 136);
static_assert(sizeof(FarMenuItemEx) == 148 && offsetof(FarMenuItemEx, TextPtr) == 4 &&
              offsetof(FarMenuItemEx, AccelKey) == 132 && offsetof(FarMenuItemEx, UserData) == 140);
static_assert(sizeof(InfoPanelLine) == 164 && offsetof(InfoPanelLine, Data) == 80 &&
              offsetof(InfoPanelLine, Separator) == 160);

static_assert(sizeof(KeyBarTitles) == 672);
static_assert(offsetof(KeyBarTitles, CtrlTitles) == 96 && offsetof(KeyBarTitles, ShiftTitles) == 288 &&
              offsetof(KeyBarTitles, CtrlShiftTitles) == 384 && offsetof(KeyBarTitles, CtrlAltTitles) == 576);

static_assert(sizeof(PanelMode) == 64 && offsetof(PanelMode, StatusColumnTypes) == 40);

static_assert(sizeof(OpenPluginInfo) == 112);
static_assert(offsetof(OpenPluginInfo, HostFile) == 8);
static_assert(offsetof(OpenPluginInfo, CurDir) == 16);
static_assert(offsetof(OpenPluginInfo, Format) == 24);
static_assert(offsetof(OpenPluginInfo, PanelTitle) == 32);
static_assert(offsetof(OpenPluginInfo, InfoLines) == 40);
static_assert(offsetof(OpenPluginInfo, InfoLinesNumber) == 48);
static_assert(offsetof(OpenPluginInfo, DescrFiles) == 52);
static_assert(offsetof(OpenPluginInfo, DescrFilesNumber) == 60);
static_assert(offsetof(OpenPluginInfo, PanelModesArray) == 64);
static_assert(offsetof(OpenPluginInfo, StartPanelMode) == 76);
static_assert(offsetof(OpenPluginInfo, StartSortOrder) == 84);
static_assert(offsetof(OpenPluginInfo, KeyBar) == 88);
static_assert(offsetof(OpenPluginInfo, ShortcutData) == 96);
static_assert(offsetof(OpenPluginInfo, Reserved) == 104);

static_assert(sizeof(PluginInfo) == 64);
static_assert(offsetof(PluginInfo, DiskMenuStrings) == 8);
static_assert(offsetof(PluginInfo, DiskMenuNumbers) == 16);
static_assert(offsetof(PluginInfo, DiskMenuStringsNumber) == 24);
static_assert(offsetof(PluginInfo, PluginMenuStrings) == 28);
static_assert(offsetof(PluginInfo, PluginMenuStringsNumber) == 36);
static_assert(offsetof(PluginInfo, PluginConfigStrings) == 40);
static_assert(offsetof(PluginInfo, PluginConfigStringsNumber) == 48);
static_assert(offsetof(PluginInfo, CommandPrefix) == 52);
static_assert(offsetof(PluginInfo, SysID) == 60);

// 24 bytes reach the end of PanelRect, pointers and ints follow unpadded, the two 80-byte column
// fields start at 68, and CurDir at 228.
static_assert(sizeof(PanelInfo) == 4336);
static_assert(offsetof(PanelInfo, PanelItems) == 24);
static_assert(offsetof(PanelInfo, ItemsNumber) == 32);
static_assert(offsetof(PanelInfo, SelectedItems) == 36);
static_assert(offsetof(PanelInfo, SelectedItemsNumber) == 44);
static_assert(offsetof(PanelInfo, CurrentItem) == 48);
static_assert(offsetof(PanelInfo, Focus) == 60);
static_assert(offsetof(PanelInfo, ColumnTypes) == 68);
static_assert(offsetof(PanelInfo, CurDir) == 228);
static_assert(offsetof(PanelInfo, SortMode) == 4324);
static_assert(offsetof(PanelInfo, Flags) == 4328);

static_assert(sizeof(FarStandardFunctions) == 524);
static_assert(offsetof(FarStandardFunctions, Reserved) == 84);
static_assert(offsetof(FarStandardFunctions, Strings) == 244);
static_assert(offsetof(FarStandardFunctions, Execute) == 452);

// 4 bytes, the 4096-byte ModuleName, ModuleNumber and RootKey reach Menu at 4116; sixteen 8-byte
// service slots later comes FSF at 4244.
static_assert(sizeof(PluginStartupInfo) == 4316);
static_assert(offsetof(PluginStartupInfo, ModuleName) == 4);
static_assert(offsetof(PluginStartupInfo, ModuleNumber) == 4100);
static_assert(offsetof(PluginStartupInfo, RootKey) == 4108);
static_assert(offsetof(PluginStartupInfo, Menu) == 4116);
static_assert(offsetof(PluginStartupInfo, Dialog) == 4124);
static_assert(offsetof(PluginStartupInfo, Message) == 4132);
static_assert(offsetof(PluginStartupInfo, GetMsg) == 4140);
static_assert(offsetof(PluginStartupInfo, Control) == 4148);
static_assert(offsetof(PluginStartupInfo, SaveScreen) == 4156);
static_assert(offsetof(PluginStartupInfo, RestoreScreen) == 4164);
static_assert(offsetof(PluginStartupInfo, Viewer) == 4196);
static_assert(offsetof(PluginStartupInfo, Editor) == 4204);
static_assert(offsetof(PluginStartupInfo, CmpName) == 4212);
static_assert(offsetof(PluginStartupInfo, FSF) == 4244);
static_assert(offsetof(PluginStartupInfo, Reserved) == 4300);
static_assert(offsetof(PluginStartupInfo, ViewerControl) == 4308);

}  // namespace mb
