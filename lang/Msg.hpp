// Message numbers of the language files MurvekEng.lng and MurvekRus.lng, by
// role, in file order. Entries marked "format" are patterns whose %s
// placeholders take the arguments named beside them, in that order.
#pragma once

namespace msg {

enum Msg : unsigned short {
  // Buttons shared by many boxes and dialogs
  Ok = 0,       // acknowledging button; confirming button of dialogs
  Cancel = 1,   // dismissing button
  Retry = 2,    // retry button
  Unused3 = 3,  // kept only for the numbering

  // Plug-in menus
  DisksMenuLine = 4,
  PluginsMenuLine = 5,  // also the root panel's title
  ConfigGeneralLine = 6,
  ConfigRequestLine = 7,

  // "ConfigurationGeneral" dialog
  GeneralTitle = 8,
  GeneralAddToDisksMenu = 9,
  GeneralDisksMenuDigit = 10,
  GeneralTapesDirectory = 11,
  GeneralCDDrive = 12,
  GeneralDrivePlace = 13,
  GeneralSituatedLocally = 14,
  GeneralSituatedRemotely = 15,

  // "ConfigurationRequestLocal" and "ConfigurationRequestRemote" dialogs
  RequestLocalTitle = 16,
  RequestLocalAVComStr = 17,
  RequestRemoteTitle = 18,
  RequestRemoteFolder = 19,
  RequestRemoteSubstitutions = 20,
  RequestAddDismount = 21,

  // Key bar labels
  KeyPlaceRequest = 22,   // F2 of a tape panel
  KeyCancelRequest = 23,  // Shift+F2 of a tape panel
  KeyViewLogs = 24,       // Shift+F3 everywhere

  // Panel titles, formats and item descriptions
  TapeTitle = 25,        // format: tape name, path inside the tape ("\DIR" or "")
  TapeFormat = 26,       // format: tape name
  TapeDescription = 27,  // a tape catalogue in the root panel
  CDDescription = 28,    // a CD catalogue in the root panel

  // Tape information panel
  InfoTapeHeader = 29,  // format: tape name
  InfoCDHeader = 30,    // format: tape name
  InfoTapeFormat = 31,
  InfoRate = 32,
  InfoUsedTime = 33,
  InfoFreeTime = 34,
  InfoLength = 35,
  InfoUsedSpace = 36,
  InfoFreeSpace = 37,
  InfoTotalSpace = 38,

  // Pending operations
  CantViewTitle = 39,
  CantViewLine = 40,

  // Drive letter substitution
  NoSubstitutionTitle = 41,
  NoSubstitutionLine = 42,
  NoSubstitutionConfigure = 43,

  // Pending operations: the "Delayed" dialogs
  DelayedGetTitle = 44,
  DelayedGetLabel = 45,
  DelayedGetButton = 46,
  DelayedFolderTitle = 47,
  DelayedFolderLabel = 48,

  // Description viewer (Ctrl+Z)
  NoDescriptionTitle = 49,
  NoDescriptionLine = 50,  // format: file name
  DescriptionTitle = 51,
  DescriptionLine = 52,  // format: file name

  // Pending operations: cancel and close questions
  CancelRequestTitle = 53,
  CancelRequestLine = 54,
  CancelRequestDiscard = 55,

  // Request placement: the menu
  PlaceRequestTitle = 56,  // format: tape name
  PlaceRequestBottom = 57,

  // Pending operations: close question
  CloseQueryTitle = 58,
  CloseQueryLine = 59,  // format: tape name
  CloseQueryPlace = 60,
  CloseQueryDiscard = 61,

  // Request placement: problems
  RequestProblemsTitle = 62,
  RequestFolderMissing = 63,
  RequestFileUnwritable = 64,
  RequestConfigure = 65,

  // Command tool run
  StartAVProblemTitle = 66,
  StartAVProblemLine = 67,
  StartAVProblemConfigure = 68,
  AVErrorTitle = 69,
  AVErrorLine = 70,
  AVConsoleTitle = 71,
  AVOkTitle = 72,
  AVOkLine = 73,
  ExitCodeFirst = 74,  // text of exit code 1; exit code c is ExitCodeFirst + c - 1
  ExitCodeLast = 193,  // text of exit code 120, also of 121 to 127

  // Request placement: menu lines and request file lines
  MenuGet = 194,              // format: tape directory from its root ("\DIR\"), name, destination directory
  MenuPut = 195,              // format: source directory, name, tape directory from its root ("\DIR")
  MenuFolder = 196,           // format: parent directory from the tape's root ("\DIR"), folder name
  RequestGetDirectory = 197,  // format: tape directory, name, destination directory
  RequestGetFile = 198,       // format: as RequestGetDirectory
  RequestPutDirectory = 199,  // format: source directory, name, tape directory
  RequestPutFile = 200,       // format: as RequestPutDirectory
  RequestMakeFolder = 201,    // format: parent directory on the tape, folder name
  RequestDismount = 202,      // written verbatim

  // Descriptions of pending work
  PendingGetDescription = 203,  // format: tape name
  PendingPutDescription = 204,  // format: source directory
  PendingFolderDescription = 205,

  // Work refused when it is queued: the title, why, the value on a line of
  // its own, the rule it breaks
  NotQueuedTitle = 206,
  NotQueuedName = 207,
  NotQueuedFolder = 208,
  NotQueuedTapeFolder = 209,
  NotQueuedNameRule = 210,
  NotQueuedFolderRule = 211,
  NotQueuedCD = 212,

  // "TapesFolder" box: the folder of the catalogues is missing; its path
  // follows the first line
  TapesFolderMissingLine = 213,
  TapesFolderMissingHint = 214,
  TapesFolderMissingConfigure = 215,

  // "RequestProblems" box: a value that no request can carry (a directory
  // that a drive letter rule changed after the work was queued) on a line
  // of its own after the first, then the rule it breaks
  RequestUncarriable = 216,
  RequestUncarriableRule = 217,

  // How a run of the command tool ended when it did not give its own
  // word: stopped, crashed (the code formatted in), or still running in the
  // background with its request file (the path on a line of its own)
  AVStoppedLine = 218,
  AVAbnormalLine = 219,
  AVWorkKept = 220,
  AVBackgroundTitle = 221,
  AVBackgroundLine = 222,
  AVBackgroundRequest = 223,

  // Expected faults: a tape with queued work whose catalogue cannot be
  // read again, after the reason
  CatalogueKept = 224,

  // Queuing: work queued already or already in its destination ("Already
  // there" asks whether to restore over it), the limits of a request, texts
  // too long for their field, keys that do nothing on a tape
  AlreadyQueuedTitle = 225,
  AlreadyQueuedLine = 226,
  AlreadyQueuedMore = 227,  // format: how many more
  AlreadyThereTitle = 228,
  AlreadyThereLine = 229,
  AlreadyThereRestore = 230,
  AlreadyThereRestoreAll = 231,
  AlreadyThereSkip = 232,
  AlreadyThereSkipAll = 233,
  NotQueuedLineLength = 234,
  NotQueuedLineRule = 235,  // format: the limit in bytes
  NotQueuedFileSize = 236,
  NotQueuedFileRule = 237,  // format: the limit in bytes
  TooLongTitle = 238,
  TooLongLine = 239,
  TooLongRule = 240,  // format: the limit in bytes
  NotOnTapeTitle = 241,
  NotOnTapeEdit = 242,
  NotOnTapeMove = 243,
  NotOnTapeDelete = 244,
  QueuedAsCopyTitle = 245,
  QueuedAsCopyLine = 246,
  RequestTooLarge = 247,

  // Work left queued by a host that ended without asking: the offer to
  // keep it (tape name, entry count), a damaged journal set aside, a journal
  // that cannot be written
  LeftWorkTitle = 248,
  LeftWorkLine = 249,
  LeftWorkWhy = 250,
  LeftWorkKeep = 251,
  LeftWorkDrop = 252,
  JournalDamaged = 253,
  JournalUnwritable = 254,

  // Finding in the tapes: the plug-in menu line and key, the "Find" dialog,
  // its progress box, the "Found" panel's titles, the unread catalogues, the
  // list of hits written as a file
  FindMenuLine = 255,
  KeyFind = 256,
  FindText = 257,
  FindInNames = 258,
  FindInFolders = 259,
  FindInDescriptions = 260,
  FindMatchCase = 261,
  FindSizeRange = 262,
  FindDateRange = 263,
  FindSelectedOnly = 264,
  FindButton = 265,
  FindBadValue = 266,
  SearchProgressTape = 267,
  SearchProgressHits = 268,
  FoundTitle = 269,
  FoundIncomplete = 270,
  FoundUnreadable = 271,
  KeySaveList = 272,
  ListWritten = 273,
  ListNotWritten = 274,

  // The catalogues the list of tapes leaves out; left journals offered in
  // one box, work handed to the tool; a tool still running in the
  // background; hits on a CD; a journal that cannot be removed
  CataloguesNotListed = 275,
  LeftWorkEntry = 276,
  LeftWorkHanded = 277,
  ToolStillRuns = 278,
  ToolStillRunsNothing = 279,
  CDHitsTitle = 280,
  CDHitsLine = 281,
  JournalNotRemoved = 282,

  // Shift+F3 without a log; a folder setting that does not exist; the about
  // box (F8) and its key; the title at a tape's root
  NoLogLine = 283,
  FolderMissingLine = 284,
  FolderMissingHint = 285,
  AboutTitle = 286,
  AboutNotice = 287,
  AboutMail = 288,
  AboutBugs = 289,
  AboutRequests = 290,
  KeyAbout = 291,
  TapeRootTitle = 292,
  QueueProgressTape = 293,  // format: tape name, its number, tapes
  LeftWorkUnknown = 294,
  // The search: ё as е, a query of too many words; the column names of
  // the list of hits (F6)
  FindYoAsYe = 295,
  FindTooManyWords = 296,  // format: number of words, the most taken
  HitsColumnTape = 297,
  HitsColumnFolder = 298,
  HitsColumnName = 299,
  HitsColumnSize = 300,
  HitsColumnDate = 301,
  HitsColumnDescription = 302,
  TapeQueuedDescription = 303,  // format: number of queued entries
  DelayedGetHitsTitle = 304,    // format: number of items, number of tapes
};

inline constexpr int kCount = 305;

// Exit codes with a text of their own; 121 to 127 share the last one.
inline constexpr int kLastOwnExitCode = 120;

}  // namespace msg
