// Scenario files: one command a line, '#' comments, shell-like words.
// docs/farhost.md describes every command; this unit turns the text into
// typed commands, checking every line before anything runs.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "farhost/Keys.hpp"

namespace farhost {

using Variables = std::map<std::string, std::string, std::less<>>;

// Splits one line into words. Blanks separate words; '...' is literal;
// "..." is literal but for ${NAME}; $'...' takes the escapes \n \r \t \\ \'
// \" \xHH; unquoted text is literal but for ${NAME}. A backslash is an
// ordinary character everywhere else (paths are Windows-like). An unquoted
// '#' at the start of a word begins a comment. Nothing, with a reason in
// error, on an unterminated quote, a bad escape or an unknown variable.
std::optional<std::vector<std::string>> SplitWords(std::string_view line, const Variables& variables,
                                                   std::string* error);

// ---- Commands -----------------------------------------------------------------

// Export calls.
struct LoadCmd {};
struct UnloadCmd {};
struct KillCmd {};
struct PluginInfoCmd {};
struct OpenCmd {
  int openFrom = 0;
  int item = 0;
};
struct OpenFileCmd {
  std::string path;  // host form
  std::size_t maxBytes = 0;
};
struct SetDirectoryCmd {
  std::string dir;
  int opMode = 0;
};
// The host's Enter on "..": up one folder, or out of the plug-in where its
// CurDir is empty.
struct UpDirCmd {};
struct ListCmd {
  int opMode = 0;
};
struct PanelInfoCmd {};
struct KeyCmd {
  KeyPress press;
};
struct GetFilesCmd {
  std::vector<std::string> names;
  std::string dest;
  bool move = false;
  int opMode = 0;
};
struct PutFilesCmd {
  std::string folder;              // host form
  std::vector<std::string> names;  // empty: every entry of the folder
  bool move = false;
  int opMode = 0;
};
struct MakeDirectoryCmd {
  std::string name;
  int opMode = 0;
};
struct VirtualCmd {
  std::string path;
};
struct EventCmd {
  int event = 0;
};
struct CloseCmd {
  bool ask = false;  // send the close event first; a TRUE answer keeps the panel
};
struct ConfigureCmd {
  int item = 0;
};

// Host state.
struct LanguageCmd {  // the host's language: GetMsg serves that language file from now on
  std::string name;
};
struct UseCmd {
  int instance = 0;
};
enum class PanelSide { This, Other };
struct PanelKindCmd {  // panel other file PATH | info | tree | qview | plugin N
  std::string kind;
  std::string path;
  int instance = 0;
};
struct PanelCurrentCmd {
  PanelSide side = PanelSide::This;
  std::string name;  // by name, or
  int index = -1;    // by position (index=N) when index >= 0
};
struct PanelSelectCmd {
  PanelSide side = PanelSide::This;
  std::vector<std::string> names;  // empty: clear the selection
};

// Answers for the boxes, dialogs and menus to come.
enum class AnswerKind { Message, Menu, Dialog };
struct DialogEdit {
  enum Kind { Type, Toggle, Radio } kind = Type;
  int item = 0;
  std::string text;  // for Type
};
struct AnswerCmd {
  AnswerKind kind = AnswerKind::Message;
  enum Close { Index, Esc, Enter } close = Index;
  int index = 0;
  std::vector<DialogEdit> edits;
};

// Expectations.
struct Condition {
  std::string path;
  enum Op { Equal, NotEqual, Contains } op = Equal;
  std::string value;
};
struct ExpectCmd {
  enum Mode { Next, None, Count } mode = Next;
  int count = 0;
  std::string event;  // "*" for any
  std::vector<Condition> conditions;
};

// Registry (paths relative to the host's RootKey; the last component names
// the value) and files (host-form paths).
struct RegistryCmd {
  enum Op { Set, SetDword, Delete, DeleteKey, Clear, Expect, ExpectMissing } op = Set;
  std::string path;
  std::string text;
  unsigned long dword = 0;
};
struct FileCmd {
  enum Op { Write, MakeDir, Delete, Expect, ExpectContains, ExpectExists, ExpectMissing } op = Write;
  std::string path;
  std::string text;
};

using CommandBody = std::variant<LoadCmd, UnloadCmd, KillCmd, PluginInfoCmd, OpenCmd, OpenFileCmd, SetDirectoryCmd,
                                 UpDirCmd, ListCmd, PanelInfoCmd, KeyCmd, GetFilesCmd, PutFilesCmd, MakeDirectoryCmd,
                                 VirtualCmd, EventCmd, CloseCmd, ConfigureCmd, LanguageCmd, UseCmd, PanelKindCmd,
                                 PanelCurrentCmd, PanelSelectCmd, AnswerCmd, ExpectCmd, RegistryCmd, FileCmd>;

struct Command {
  int line = 0;
  std::string text;  // the line as written, for messages
  CommandBody body;
};

// True for the commands that call the plug-in (the export calls): each one
// starts a new step of the transcript for the expectations that follow.
bool IsAction(const CommandBody& body);

// Parses a whole scenario: UTF-8 (a byte-order mark at the start is
// skipped), no NUL, every word a text the OEM code page can hold. `set NAME
// VALUE` lines define variables for the lines after them and produce no
// command. On the first bad line returns
// nothing and sets error to "line N: reason".
std::optional<std::vector<Command>> ParseScenario(std::string_view text, Variables variables, std::string* error);

// The longest a scenario line may grow to when its variables are put in.
inline constexpr std::size_t kMaxLineBytes = 65536;
// The most bytes `openfile PATH bytes=N` hands over.
inline constexpr std::size_t kMaxOpenFileBytes = 16 * 1024 * 1024;

// A text for a message: control bytes and bytes that are not UTF-8 as \xHH.
std::string EscapedText(std::string_view text);

// The length of the valid UTF-8 sequence at the start of text; 0 when
// there is none.
std::size_t Utf8SequenceLength(std::string_view text);

// An integer text: decimal or 0x hexadecimal, with an optional '-', whose
// magnitude is at most `limit`.
std::optional<long long> ParseInteger(std::string_view text, unsigned long long limit = 0xFFFFFFFFull);

// Op mode words: a number, or names among silent, find, view, edit,
// toplevel, descr joined by '|'.
std::optional<int> ParseOpMode(std::string_view text);

}  // namespace farhost
