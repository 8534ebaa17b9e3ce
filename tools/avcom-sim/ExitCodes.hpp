// The exit codes of the command tool stand-in: 0 when every command was
// carried out, else the code of the first fault (docs/request-format.md).
// Only the codes the stand-in can meet itself are named; the others are
// reached with --exit.
#pragma once

namespace avcom {

enum Code : int {
  kDone = 0,
  kNoRequestArgument = 1,
  kRequestMissing = 2,
  kRequestUnreadable = 3,
  kRequestTooLarge = 4,
  kNoCommands = 5,
  kLineTooLong = 6,
  kUnknownCommand = 7,
  kArgumentMissing = 8,
  kTooManyArguments = 9,
  kUnclosedArgument = 10,
  kStrayText = 11,
  kControlCharacter = 12,
  kEmptyName = 13,
  kInvalidName = 14,
  kInvalidTapeDirectory = 15,
  kInvalidLocalDirectory = 16,
  kLocalDirectoryMissing = 17,
  kCommandAfterDismount = 18,
  kInvalidOption = 19,
  kConfigurationMissing = 20,
  kConfigurationInvalid = 21,
  kTapesFolderMissing = 25,
  kLogUnwritable = 29,
  kNoTape = 32,
  kNoCatalogue = 37,
  kTapeFull = 39,
  kTapeWriteError = 43,
  kCatalogueUnreadable = 50,
  kCatalogueDamaged = 51,
  kCatalogueUnwritable = 52,
  kCatalogueFull = 53,
  kCDCatalogue = 56,
  kDirectoryNotOnTape = 60,
  kFileNotOnTape = 61,
  kTapeNameIsFile = 62,
  kTapeNameIsDirectory = 63,
  kTapeDirectoryMissing = 64,
  kFileOnTapeInTheWay = 65,
  kDirectoryOnTapeInTheWay = 66,
  kNameTooLong = 67,
  kFileTooLarge = 70,
  kTapeFileDamaged = 71,
  kFolderNotCreated = 74,
  kSourceDirectoryMissing = 75,
  kSourceFileMissing = 76,
  kSourceIsDirectory = 77,
  kSourceIsFile = 78,
  kSourceUnreadable = 79,
  kSourceNotListed = 83,
  kDestinationMissing = 85,
  kDestinationDirectoryNotCreated = 86,
  kDestinationFileNotCreated = 87,
  kDestinationDiskFull = 89,
  kDestinationReadOnly = 90,
  kDestinationDenied = 92,
  kFileInPlaceOfDirectory = 93,
  kDirectoryInPlaceOfFile = 94,
  kDateNotSet = 96,
  kLastCode = 120,
};

// The text of an exit code for the log: the plug-in's text for 1 to 120.
const char* CodeText(int code);

}  // namespace avcom
