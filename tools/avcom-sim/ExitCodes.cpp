// The texts of the exit codes 1 to 120, as the plug-in shows them (its
// language file's messages 74 to 193).
#include "tools/avcom-sim/ExitCodes.hpp"

namespace avcom {

namespace {

// Holds one text per code, kLastCode in all, with code n at index n − 1; for example, code 39
// reads kTexts[38]. Codes the enum leaves unnamed still get their text here, so the table must
// keep exactly this order and length.
constexpr const char* kTexts[kLastCode] = {
    "No request file named on the command line",            // 1
    "Request file not found",                               // 2
    "Request file cannot be read",                          // 3
    "Request file is too large",                            // 4
    "Request file holds no commands",                       // 5
    "Request line is too long",                             // 6
    "Unknown command in the request",                       // 7
    "Argument missing in a request line",                   // 8
    "Too many arguments in a request line",                 // 9
    "Unclosed argument in a request line",                  // 10
    "Stray text in a request line",                         // 11
    "Control character in a request line",                  // 12
    "Empty name in a request line",                         // 13
    "Invalid name in a request line",                       // 14
    "Invalid tape directory in the request",                // 15
    "Invalid local directory in the request",               // 16
    "Local directory missing in the request",               // 17
    "Command after DISMOUNT in the request",                // 18
    "Invalid option on the command line",                   // 19
    "Arvid configuration not found",                        // 20
    "Arvid configuration is invalid",                       // 21
    "Arvid driver is not loaded",                           // 22
    "Arvid card not found",                                 // 23
    "Arvid card does not respond",                          // 24
    "Tapes folder not found",                               // 25
    "Command tool is already running",                      // 26
    "Not enough memory",                                    // 27
    "Cannot create a temporary file",                       // 28
    "Cannot write the log file",                            // 29
    "Video recorder does not respond",                      // 30
    "No control over the video recorder",                   // 31
    "No tape in the video recorder",                        // 32
    "Tape is write-protected",                              // 33
    "Tape is not formatted for Arvid",                      // 34
    "Recording format of the tape not supported",           // 35
    "Tape label cannot be read",                            // 36
    "Tape has no catalogue in the tapes folder",            // 37
    "Tape does not match its catalogue",                    // 38
    "Tape is full",                                         // 39
    "End of tape reached",                                  // 40
    "Position on the tape not found",                       // 41
    "Read error on the tape",                               // 42
    "Write error on the tape",                              // 43
    "Verification after writing failed",                    // 44
    "Checksum error in data read from the tape",            // 45
    "Video signal lost",                                    // 46
    "Tape was ejected during the request",                  // 47
    "Tape cannot be rewound",                               // 48
    "Tape cannot be dismounted",                            // 49
    "Tape catalogue cannot be read",                        // 50
    "Tape catalogue is damaged",                            // 51
    "Tape catalogue cannot be written",                     // 52
    "Tape catalogue is full",                               // 53
    "Tape catalogue is read-only",                          // 54
    "Tape catalogue is in use by another program",          // 55
    "Catalogue is of a CD, not of a tape",                  // 56
    "Catalogue version not supported",                      // 57
    "Catalogue backup copy cannot be made",                 // 58
    "Catalogue entry lies outside the recorded area",       // 59
    "Directory not found on the tape",                      // 60
    "File not found on the tape",                           // 61
    "Name on the tape is a file, not a directory",          // 62
    "Name on the tape is a directory, not a file",          // 63
    "Target directory not found on the tape",               // 64
    "A file of this name already exists on the tape",       // 65
    "A directory of this name already exists on the tape",  // 66
    "Name is too long for the tape",                        // 67
    "Directories nested too deep for the tape",             // 68
    "Too many entries in a directory on the tape",          // 69
    "File is too large for the tape",                       // 70
    "File on the tape is damaged",                          // 71
    "File on the tape was marked as deleted",               // 72
    "Name holds characters the tape cannot store",          // 73
    "Folder cannot be created on the tape",                 // 74
    "Source directory not found",                           // 75
    "Source file not found",                                // 76
    "Source is a directory, not a file",                    // 77
    "Source is a file, not a directory",                    // 78
    "Source file cannot be opened",                         // 79
    "Read error in the source file",                        // 80
    "Source file is in use by another program",             // 81
    "Source file changed while it was written",             // 82
    "Source directory cannot be listed",                    // 83
    "Access to the source denied",                          // 84
    "Destination directory not found",                      // 85
    "Destination directory cannot be created",              // 86
    "Destination file cannot be created",                   // 87
    "Write error in the destination file",                  // 88
    "Destination disk is full",                             // 89
    "Destination file is read-only",                        // 90
    "Destination file is in use by another program",        // 91
    "Access to the destination denied",                     // 92
    "A file is in the place of a destination directory",    // 93
    "A directory is in the place of a destination file",    // 94
    "Destination path is too long",                         // 95
    "File date and time cannot be set",                     // 96
    "File attributes cannot be set",                        // 97
    "Destination drive is not ready",                       // 98
    "Destination disk is write-protected",                  // 99
    "Network path not found",                               // 100
    "Network connection lost",                              // 101
    "Access to the network share denied",                   // 102
    "Source drive is not ready",                            // 103
    "Drive letter not known on this computer",              // 104
    "Short file name cannot be resolved",                   // 105
    "File name not valid on this computer",                 // 106
    "Too many open files",                                  // 107
    "Disk error on a local disk",                           // 108
    "Operating system error",                               // 109
    "Cancelled by the user",                                // 110
    "Time limit exceeded",                                  // 111
    "Video recorder is busy with another job",              // 112
    "Request file changed while it was read",               // 113
    "Command tool too old for this request",                // 114
    "Arvid driver does not match the command tool",         // 115
    "Not enough room on the tape for the request",          // 116
    "Stopped by the operator at the tape drive",            // 117
    "Internal error of the command tool",                   // 118
    "Fatal error in the Arvid driver",                      // 119
    "Unknown error of the Arvid command tool",              // 120
};

}  // namespace

// Gives one of three kinds of text: a fixed text for kDone, a fixed text for any code outside 1 to
// kLastCode, and otherwise the table entry. It never returns null, so callers can write the result
// to the log directly.
const char* CodeText(int code) {
  // Code 0 has no table entry, because the table starts at code 1.
  if (code == kDone) return "Every command was carried out";
  // Guards the array index. Negative codes, 0 after the check above, and anything above kLastCode,
  // such as 121 or 255, all share this one text rather than reading outside kTexts.
  if (code < 1 || code > kLastCode) return "Exit code forced by the command line";
  // Subtracts one because index 0 holds code 1; code 1 gives kTexts[0] and code 120 gives
  // kTexts[119], the last entry.
  return kTexts[code - 1];
}

}  // namespace avcom
