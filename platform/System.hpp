// The operating-system services Murvek needs, named after the Windows
// operations they stand for and keeping their semantics. The win32 backend
// calls Windows; the posix backend reproduces Windows behaviour over POSIX
// (see docs/platform.md for its rules). Plug-in code includes only this.
//
// Paths always use '\' as separator, as the host does. Texts are bytes in the
// process's ANSI or OEM code page as each function says; file and folder
// names are OEM text (on POSIX converted to and from the file system's
// UTF-8 at every call, see docs/platform.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.hpp"

namespace sys {

// ---- File attributes -------------------------------------------------------

inline constexpr DWORD kInvalidFileAttributes = 0xFFFFFFFFu;
inline constexpr DWORD kAttrReadOnly = 0x01;
inline constexpr DWORD kAttrHidden = 0x02;
inline constexpr DWORD kAttrSystem = 0x04;
inline constexpr DWORD kAttrVolume = 0x08;
inline constexpr DWORD kAttrDirectory = 0x10;
inline constexpr DWORD kAttrArchive = 0x20;

// The attributes of a file or folder, kInvalidFileAttributes when it cannot
// be read (missing, bad path).
DWORD GetFileAttributes(const std::string& path);

// True when the path names an existing file that is not a folder.
bool FileExists(const std::string& path);

// Deletes a file; false when it could not be deleted.
bool DeleteFile(const std::string& path);

// Renames a file, replacing the target when it exists (MoveFileEx with
// MOVEFILE_REPLACE_EXISTING); false on failure.
bool MoveFileReplace(const std::string& from, const std::string& to);

// True when the path names a regular file, links followed: not a folder, a
// device, a pipe or a socket.
bool IsRegularFile(const std::string& path);

// True when something bears the name: a link is never followed, so a link
// whose target is missing exists.
bool NameExists(const std::string& path);

// The outcome of making a new name: made, refused because something bears
// the name already (a link included), or failed otherwise.
enum class NewName { Made, Taken, Failed };

// Creates a new file with the bytes given (CREATE_NEW): never over anything
// that bears the name, never through a link. A file that cannot be written
// whole is removed again.
NewName CreateNewFile(const std::string& path, std::string_view data);

// Renames a file without replacing anything (MoveFileEx without
// MOVEFILE_REPLACE_EXISTING); Taken when something bears the new name.
NewName MoveFileNoReplace(const std::string& from, const std::string& to);

// Creates a folder (one level); false on failure or when it exists.
bool CreateDirectory(const std::string& path);

// Removes an empty folder; false on failure.
bool RemoveDirectory(const std::string& path);

// ---- Holding a file across processes ----------------------------------------

// An exclusive hold on a lock file that ends with its holder: when the
// FileLock goes, and when its process ends however it ends (killed
// included). No two holders hold one file at once, also not two in one
// process. Moves, never copies.
class FileLock {
 public:
  // Makes the file when it is missing and holds it; nullopt when another
  // holder has it or it cannot be made.
  static std::optional<FileLock> TryHold(const std::string& path);

  FileLock(FileLock&&) noexcept;
  FileLock& operator=(FileLock&&) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // Gives the hold up and removes the lock file.
  ~FileLock();

  struct Impl;

 private:
  explicit FileLock(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// ---- Reading and writing whole files ---------------------------------------

// Reads a whole file while other processes may read and write it (share
// read and write). nullopt when it cannot be opened or read, and for
// anything that is not a regular file (a pipe or a device is never read:
// it could block or never end).
std::optional<std::string> ReadSharedFile(const std::string& path);

// Called while a file is read, after each part, with all that was read so
// far: a reader can work on each part while it is still in the cache.
using ReadProgress = std::function<void(std::string_view readSoFar)>;

// Reads at most maxBytes from the start of a file, shared like ReadSharedFile.
std::optional<std::string> ReadSharedFilePrefix(const std::string& path, std::size_t maxBytes,
                                                const ReadProgress& progress = {});

// The size of a file in bytes; nullopt when it cannot be opened.
std::optional<std::uint64_t> GetFileSize(const std::string& path);

// What a file looks like from outside: its size and last-write time. A file
// written since it was looked at has another stamp.
struct FileStamp {
  std::uint64_t size = 0;
  std::uint64_t lastWrite = 0;  // FileTimeValue of the last-write time
  bool operator==(const FileStamp&) const = default;
};

// The stamp of a file (not a folder); nullopt when it cannot be looked at.
std::optional<FileStamp> GetFileStamp(const std::string& path);

// Creates a file or replaces its content (CREATE_ALWAYS) with the bytes
// given; false when it cannot be created or written.
bool WriteNewFile(const std::string& path, std::string_view data);

// ---- Folders ----------------------------------------------------------------

// The temporary folder with a trailing backslash; empty when unknown or
// (POSIX) when the OEM code page cannot name it.
std::string GetTempPath();

// The process's current folder (no trailing backslash except at a root);
// empty when it cannot be read or (POSIX) named in the OEM code page.
std::string GetCurrentDirectory();
bool SetCurrentDirectory(const std::string& path);

// The short (8.3) form of an existing path; empty when the system has none
// or cannot convert it. Callers keep the long path then.
std::string GetShortPathName(const std::string& path);

// The path as the system's own calls and other programs take it: on POSIX
// the file system's name (UTF-8, '/'), each component found as this layer
// finds it; on Windows the path itself. nullopt when it can name nothing
// there (on POSIX a drive-letter path, or a byte the OEM code page leaves
// without a character).
std::optional<std::string> NativePathName(const std::string& path);

// ---- Wildcard search -------------------------------------------------------

// One entry found by a wildcard search (WIN32_FIND_DATA's content).
struct FindRecord {
  DWORD attributes = 0;
  FILETIME creationTime{};
  FILETIME lastAccessTime{};
  FILETIME lastWriteTime{};
  std::uint64_t size = 0;
  std::string name;
  std::string alternateName;  // 8.3 name; empty when the name is 8.3 already or none exists
};

// Finds the entries of one folder that match the pattern's last component
// ('*' and '?', ignoring ASCII case), in the system's order. The attribute
// mask works as the Delphi FindFirst one: an entry is skipped when it has
// any of hidden, system, volume or directory that the mask lacks. "." and
// ".." are never returned. A missing folder gives an empty list. On POSIX
// an entry whose name the OEM code page cannot hold is skipped: no path of
// the product could name it; unnamed, when given, receives such names that
// match the pattern, each letter the page lacks shown as '?'.
std::vector<FindRecord> FindFiles(const std::string& pattern, DWORD attributeMask,
                                  std::vector<std::string>* unnamed = nullptr);

// Whether the file system takes two names that differ only in letter case
// for the same entry: Windows does, POSIX does not.
bool FileNamesIgnoreCase();

// The name, as a folder search lists it, of the entry that opening this
// path reaches; nullopt when it reaches none, or (POSIX) when the OEM code
// page cannot hold its name. On POSIX some listed names are
// reached by no path built from them: a name holding a backslash, or a name
// that others equal ignoring case (letters of the OEM code page).
std::optional<std::string> GetEntryName(const std::string& path);

// ---- Code pages ------------------------------------------------------------

// OEM to ANSI (OemToCharA) and back (CharToOemA), whole texts of any length.
std::string OemToChar(std::string_view oem);
std::string CharToOem(std::string_view ansi);

// Upper-cases an ANSI text in place with the ANSI code page's letters
// (CharUpperBuffA), national letters included.
void CharUpperBuff(std::string& ansi);

// Upper-cases an OEM text in place as OemToChar, CharUpperBuff and
// CharToOem in turn do. On POSIX a byte whose character that road loses
// (the ANSI page lacks it and has no look-alike for it, or the OEM page
// lacks its capital) stays as it is, never '?'.
void OemUpperBuff(std::string& oem);

// The code pages in use (866 and 1251 in the reference setup). On POSIX
// the ANSI page is MURVEK_ACP when set, else the one Windows pairs with
// the OEM page's language (866: 1251; 437 and 850: 1252).
unsigned GetOEMCP();
unsigned GetACP();

// Whether UseOemCodePage would take this page: on POSIX a single-byte page
// that iconv knows; on Windows only the system's own OEM page.
bool CanUseOemCodePage(unsigned page);

// A text of a single-byte code page (an OEM one) in UTF-8, for a host that
// speaks UTF-8 and keeps tables of its own; nullopt when the page is
// unknown or leaves a byte of the text undefined.
std::optional<std::string> CodePageToUtf8(unsigned codePage, std::string_view text);
// A text of one single-byte code page in another; nullopt when a byte is
// undefined in the first or its character missing in the second.
std::optional<std::string> ConvertCodePage(unsigned from, unsigned to, std::string_view text);
// An OEM text as this system's text files hold it: unchanged on Windows,
// UTF-8 on POSIX (a byte the code page leaves undefined written as U+FFFD,
// the replacement character).
std::string OemToTextFile(std::string_view oem);

// The character of the UTF-8 sequence that starts at text[at], and the
// sequence's length; nullopt where the bytes are no well-formed UTF-8: a
// stray or cut sequence, an overlong form, a surrogate, past U+10FFFF.
// Names and texts taken from a UTF-8 system pass through it, so that no
// two byte sequences stand for one character.
struct Utf8Char {
  char32_t code = 0;
  std::size_t length = 0;
};
std::optional<Utf8Char> DecodeUtf8(std::string_view text, std::size_t at);

// Makes GetOEMCP report this page from now on (POSIX), for a host that
// keeps the page as a setting of its own; false, and nothing changes, when
// CanUseOemCodePage refuses it. Every conversion asks for the page when it
// runs: set it before the first text or name is converted.
bool UseOemCodePage(unsigned page);

// ---- Time ------------------------------------------------------------------

// DosDateTimeToFileTime: false for a date or time the system rejects.
bool DosDateTimeToFileTime(WORD dosDate, WORD dosTime, FILETIME& out);

// The current time as a file time (UTC).
FILETIME GetSystemTimeAsFileTime();

// ---- Machine ---------------------------------------------------------------

// The computer's name as reported into a buffer of bufferSize bytes (the
// terminator included); nullopt when the system does not report it.
std::optional<std::string> GetComputerName(std::size_t bufferSize);

// The user's folder for the data of applications, no trailing backslash:
// Windows' %APPDATA%; on POSIX $XDG_DATA_HOME, else ~/.local/share. Empty
// when unknown or (POSIX) when the OEM code page cannot name it.
std::string ApplicationDataFolder();

// The user's home folder, no trailing backslash: on POSIX $HOME; empty on
// Windows (a leading "~" names no folder there), when unknown or (POSIX)
// when the OEM code page cannot name it.
std::string HomeFolder();

// An environment variable; nullopt when unset.
std::optional<std::string> GetEnvironmentVariable(const std::string& name);

// ---- Registry (HKEY_CURRENT_USER) ------------------------------------------

inline constexpr DWORD kRegString = 1;        // REG_SZ
inline constexpr DWORD kRegExpandString = 2;  // REG_EXPAND_SZ
inline constexpr DWORD kRegBinary = 3;        // REG_BINARY
inline constexpr DWORD kRegDword = 4;         // REG_DWORD

struct RegValue {
  DWORD type = 0;
  std::string data;  // raw bytes as stored (a string's terminator included)
};

// An open key under HKEY_CURRENT_USER. Paths are relative to it, '\'
// separated; a leading '\' is allowed. Moves, never copies; closes itself.
class RegistryKey {
 public:
  // RegCreateKeyEx with all access: opens or creates. nullopt on failure.
  static std::optional<RegistryKey> Create(const std::string& path);
  // RegOpenKeyEx: all access first, read-only when that is refused.
  // nullopt when the key is missing or cannot be opened.
  static std::optional<RegistryKey> Open(const std::string& path);

  RegistryKey(RegistryKey&&) noexcept;
  RegistryKey& operator=(RegistryKey&&) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey();

  // RegQueryValueEx: type and data of a named value; nullopt when missing.
  std::optional<RegValue> QueryValue(const std::string& name) const;
  // RegSetValueEx with REG_SZ: data is the text and its terminator.
  bool SetString(const std::string& name, const std::string& value);
  // RegSetValueEx with any type and raw data.
  bool SetValue(const std::string& name, DWORD type, std::string_view data);
  bool DeleteValue(const std::string& name);
  // Names of the values, in no defined order.
  std::vector<std::string> ValueNames() const;

  void Close();

  struct Impl;

 private:
  explicit RegistryKey(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Deletes a key and everything below it; true when it is gone afterwards.
bool DeleteRegistryTree(const std::string& path);

// ---- Where POSIX keeps HKEY_CURRENT_USER -------------------------------------
// On Windows the registry is the system's: these change nothing there
// (UseSettingsFile answers false, TakeOverRegistryKey NothingToTake,
// SettingsFileProblem, SettingsFilePath and WhySettingsCannotBeSaved are
// empty).

// The forms of the file: a REGEDIT4 export (the default, see
// docs/platform.md), or an INI file of "[Key\Path]" and "Name=Text" lines in
// UTF-8 that holds strings only.
enum class SettingsForm { Regedit4, Ini };

// From now on HKEY_CURRENT_USER lives in this file, in this form. The path
// is the system's own absolute name (on POSIX '/' and the bytes the file
// system has), not a host path; an empty one means no file at all (reads
// find nothing, changes fail). False, and nothing changes, for a relative
// path. In the INI form the values named in pathValues (ignoring ASCII
// case) are paths: written with the system's '/' and read back with '\',
// so the file reads as the system's own.
bool UseSettingsFile(const std::string& path, SettingsForm form, const std::vector<std::string>& pathValues = {});

// Back to the default file.
void UseDefaultSettingsFile();

// Why the file in use cannot be changed: a line that cannot be read
// ("line 4: ..."; the rest of the file is read, and every change fails so
// that nothing in it is lost), a REGEDIT4 file without its header, a file
// that cannot be read at all. Empty when it can.
std::string SettingsFileProblem();

// The file in use as the product names paths ('\\', its code page); empty
// when there is none.
std::string SettingsFilePath();

// Why a change to the settings cannot be saved: the file is a folder or
// no regular file, holds a line that cannot be read (the problem above),
// is read-only, or its folder cannot be written. Empty when none of these
// is known.
std::string WhySettingsCannotBeSaved();

// The outcome of taking an older file's values over.
enum class TakeOver { Taken, NothingToTake, Failed };

// When the file in use does not exist yet, makes it in one change with
// the string values of fromKey in an older REGEDIT4 file, under toKey; the
// older file is only read. NothingToTake when the file in use exists or
// the older one lacks the key; Failed when the older file cannot be read
// whole or the new one cannot be written.
TakeOver TakeOverRegistryKey(const std::string& regeditFile, const std::string& fromKey, const std::string& toKey);

// ---- Console ---------------------------------------------------------------

struct ConsoleInfo {
  int width = 0;  // screen buffer size, not only the visible window
  int height = 0;
  WORD attributes = 0;
};

// The standard output console's screen buffer; nullopt when standard output
// is not a console.
std::optional<ConsoleInfo> GetConsoleScreenBufferInfo();

// POSIX: GetConsoleScreenBufferInfo answers with this from now on (an empty
// one: back to the terminal's size), for a host that draws its own screen
// (far2l), which its plug-ins' standard output need not reach. Windows:
// nothing changes, the console answers itself.
void UseScreenInfo(std::function<std::optional<ConsoleInfo>()> ask);

bool SetConsoleCursorPosition(int x, int y);
// Fills count cells from (x, y) on with a character or an attribute.
bool FillConsoleOutputCharacter(char ch, DWORD count, int x, int y);
bool FillConsoleOutputAttribute(WORD attributes, DWORD count, int x, int y);
// The console title (at most maxBytes - 1 bytes); empty when none.
std::string GetConsoleTitle(std::size_t maxBytes);
bool SetConsoleTitle(const std::string& title);
// Whether the user pressed Esc since the last look: the key events waiting
// in the console's input are read up to the first Esc. On POSIX the host
// owns the terminal's input: the answer is the host's check given to
// UseEscapeCheck, false without one.
bool EscapePressed();

// POSIX: EscapePressed asks this check from now on (an empty one: back to
// false), for a host that keeps a console input the plug-in may read
// (far2l). Windows: nothing changes, the plug-in reads its console itself.
void UseEscapeCheck(std::function<bool()> check);

// ---- Processes -------------------------------------------------------------

// A started child process. Start never goes through a shell: the command
// line is split by the Windows rules and the program is found like any path.
class Process {
 public:
  // CreateProcess with no separate program name, no inherited handles,
  // sharing this console, in the given working folder (empty: ours).
  // nullopt when the program cannot be started. The arguments, when given,
  // follow the command line and reach the child exactly as they are (on
  // Windows each is quoted so that the child's splitting gives it back).
  static std::optional<Process> Start(const std::string& commandLine, const std::string& workingDirectory,
                                      const std::vector<std::string>& arguments = {});

  Process(Process&&) noexcept;
  Process& operator=(Process&&) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  // Waits without a time limit and gives the 32-bit exit code (a POSIX child
  // killed by signal n gives 128 + n).
  DWORD Wait();

  // After Wait: the signal that ended a POSIX child; never on Windows.
  std::optional<int> Signal() const;

  struct Impl;

 private:
  explicit Process(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Splits a command line by the Windows rules (CommandLineToArgvW's quotes
// and backslashes).
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The program a process start takes from a command line, as written there:
// the quoted text when the line begins with a quote; else, as CreateProcess
// does, the shortest prefix ending before a blank (or the whole line) that
// names a program file; the first word when none does.
std::string ProgramOfCommandLine(std::string_view commandLine);

// The program file a process start of this command line runs, as the
// system's own calls name it (see NativePathName; on POSIX an absolute
// path): the program of ProgramOfCommandLine, a path of its own or a bare
// name searched as the system searches it (POSIX: along PATH; Windows:
// SearchPath with ".exe"). nullopt when no program file is there.
std::optional<std::string> FindProgram(std::string_view commandLine);

// ---- Modules ---------------------------------------------------------------

// The full file name of the module (executable or library) that holds the
// given code or data address; empty when unknown or (POSIX) when the OEM
// code page cannot name it.
std::string ModuleFileNameOf(const void* address);

// A loaded library (LoadLibrary / dlopen); unloaded when destroyed.
class Library {
 public:
  // nullopt when it cannot be loaded; error then receives the reason.
  static std::optional<Library> Load(const std::string& path, std::string* error = nullptr);

  Library(Library&&) noexcept;
  Library& operator=(Library&&) noexcept;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library();

  // GetProcAddress by undecorated name; null when absent.
  void* Symbol(const char* name) const;

 private:
  explicit Library(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;
};

}  // namespace sys
