/*
 * Turns scenario text into typed commands, checking every line before any command runs.
 * ParseScenario walks the text one line at a time: it checks that the line is UTF-8 without NUL,
 * splits it into words with SplitWords (expanding ${NAME} from variables that earlier set lines
 * add), checks that each word fits the OEM code page, then hands the words to ParseCommand, which
 * dispatches on the first word to a per-verb parser that fills one CommandBody alternative. The
 * helpers share one error string: each writes its reason there and returns an empty result, and
 * ParseScenario puts "line N: " in front and stops at the first bad line. EscapedText and
 * Utf8SequenceLength serve both the UTF-8 check and the error texts.
 */
#include "farhost/Scenario.hpp"

#include <charconv>
#include <climits>
#include <cstdint>
#include <functional>

#include "farhost/Events.hpp"
#include "farhost/Native.hpp"
#include "host/FARIntf.hpp"

namespace farhost {

// ---- Words --------------------------------------------------------------------

namespace {

// '\r' counts as a blank, so the carriage return of a CRLF line ends the last word instead of
// joining it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Returns -1 for anything that is not a hex digit; every caller tests for a negative value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends the value of "${NAME}" that starts at text[i]; i ends after '}'.
bool ExpandVariable(std::string_view text, std::size_t& i, const Variables& variables, std::string& word,
                    std::string* error) {
  // The search starts after "${", and the first '}' closes the name, so a name cannot contain '}'.
  // For "a${X}b" with i=1, close is 4 and the name is text.substr(3, 1), "X".
  std::size_t close = text.find('}', i + 2);
  if (close == std::string_view::npos) {
    *error = "unterminated ${";
    return false;
  }
  std::string_view name = text.substr(i + 2, close - i - 2);
  auto found = variables.find(name);
  if (found == variables.end()) {
    *error = "unknown variable ${" + std::string(name) + "}";
    return false;
  }
  // This check covers only the word being built; the total over all words is checked again at the
  // end of SplitWords.
  if (word.size() + found->second.size() > kMaxLineBytes) {
    *error =
        "the line grows past " + std::to_string(kMaxLineBytes) + " bytes when ${" + std::string(name) + "} is put in";
    return false;
  }
  word += found->second;
  i = close + 1;
  return true;
}

}  // namespace

std::optional<std::vector<std::string>> SplitWords(std::string_view line, const Variables& variables,
                                                   std::string* error) {
  // Callers may pass a null error; the reasons then go to this local string and are dropped.
  std::string ignored;
  if (!error) error = &ignored;
  std::vector<std::string> words;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    // '#' is only looked at here, between words, so "a#b" keeps its '#' while "a #b" ends at the
    // comment.
    if (i >= line.size() || line[i] == '#') break;
    std::string word;
    // A word runs until the next unquoted blank, so quoted and unquoted parts join: ab'c d'e gives
    // the one word "abc de".
    while (i < line.size() && !IsBlank(line[i])) {
      char c = line[i];
      if (c == '\'') {
        std::size_t close = line.find('\'', i + 1);
        if (close == std::string_view::npos) {
          *error = "unterminated '";
          return std::nullopt;
        }
        // Single quotes take the text as it is, with no ${ expansion and no escapes.
        word.append(line.substr(i + 1, close - i - 1));
        i = close + 1;
      } else if (c == '"') {
        ++i;
        while (true) {
          if (i >= line.size()) {
            *error = "unterminated \"";
            return std::nullopt;
          }
          if (line[i] == '"') {
            ++i;
            break;
          }
          // Inside double quotes only "${" is special; a backslash stays a backslash, and the next
          // '"' always ends the quote.
          if (line.substr(i, 2) == "${") {
            if (!ExpandVariable(line, i, variables, word, error)) return std::nullopt;
          } else {
            word += line[i++];
          }
        }
      } else if (line.substr(i, 2) == "$'") {
        i += 2;
        while (true) {
          if (i >= line.size()) {
            *error = "unterminated $'";
            return std::nullopt;
          }
          char d = line[i++];
          if (d == '\'') break;
          if (d != '\\') {
            word += d;
            continue;
          }
          // A backslash as the last byte leaves i at the end, so the next pass of the loop reports
          // the unterminated $'.
          if (i >= line.size()) continue;  // reported as unterminated on the next turn
          char e = line[i++];
          switch (e) {
            case 'n':
              word += '\n';
              break;
            case 'r':
              word += '\r';
              break;
            case 't':
              word += '\t';
              break;
            case '\\':
              word += '\\';
              break;
            case '\'':
              word += '\'';
              break;
            case '"':
              word += '"';
              break;
            case 'x': {
              int hi = i < line.size() ? HexDigit(line[i]) : -1;
              int lo = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
              // Only 01 to 7f pass: hi above 7 or both digits zero are refused, so an escape
              // always gives one ASCII byte that is not zero. For \x41, hi is 4 and lo is 1, which
              // gives 65.
              if (hi < 0 || lo < 0 || (hi == 0 && lo == 0) || hi > 7) {
                *error = "bad \\x escape (two hex digits, 01 to 7f; write other characters as themselves)";
                return std::nullopt;
              }
              word += static_cast<char>(hi * 16 + lo);
              // Skips the two digits; i already points past the 'x'.
              i += 2;
              break;
            }
            default:
              *error = std::string("unknown escape \\") + e;
              return std::nullopt;
          }
        }
      } else if (line.substr(i, 2) == "${") {
        // Unquoted ${NAME} expands as well; a '$' that is followed by neither '{' nor '\'' is an
        // ordinary character.
        if (!ExpandVariable(line, i, variables, word, error)) return std::nullopt;
      } else {
        word += c;
        ++i;
      }
    }
    words.push_back(std::move(word));
  }
  // Only the word bytes count here; blanks, quotes and comments do not count toward kMaxLineBytes.
  std::size_t total = 0;
  for (const auto& w : words) total += w.size();
  if (total > kMaxLineBytes) {
    *error = "the line grows past " + std::to_string(kMaxLineBytes) + " bytes when its variables are put in";
    return std::nullopt;
  }
  return words;
}

// ---- Values -------------------------------------------------------------------

std::optional<long long> ParseInteger(std::string_view text, unsigned long long limit) {
  // The sign and the "0x" prefix are removed by hand because from_chars into an unsigned type
  // accepts neither. "-0x10" becomes base 16, n = 16, result -16; "-", "0x" or "+5" give nothing.
  bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  unsigned long long n = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), n, base);
  // The r.ptr test refuses trailing text such as "12abc". The limit applies to the magnitude, so
  // "-0xFFFFFFFF" passes the default limit. The LLONG_MAX test keeps the cast and the negation
  // defined.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || n > limit ||
      n > static_cast<unsigned long long>(LLONG_MAX))
    return std::nullopt;
  long long v = static_cast<long long>(n);
  return negative ? -v : v;
}

namespace {

std::optional<int> ParseInt(std::string_view text) {
  auto v = ParseInteger(text);
  // ParseInteger's default limit allows up to 0xFFFFFFFF, so this narrows the result to the int32
  // range.
  if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
  return static_cast<int>(*v);
}

}  // namespace

std::optional<int> ParseOpMode(std::string_view text) {
  // A plain number is taken as the whole mode, so "5" is mode 5 whatever bits that sets.
  if (auto n = ParseInt(text)) return n;
  static const std::pair<std::string_view, int> kNames[] = {
      {"silent", OPM_SILENT}, {"find", OPM_FIND},         {"view", OPM_VIEW},
      {"edit", OPM_EDIT},     {"toplevel", OPM_TOPLEVEL}, {"descr", OPM_DESCR},
  };
  int mode = 0;
  // Each '|'-separated part must be a known name: "view|edit" ORs both bits, and "view|" fails on
  // its empty last part. A repeated name ORs the same bit again.
  if (text.empty()) return std::nullopt;
  while (true) {
    std::size_t bar = text.find('|');
    std::string_view part = text.substr(0, bar);
    bool known = false;
    for (const auto& [name, bit] : kNames) {
      if (part == name) {
        mode |= bit;
        known = true;
      }
    }
    if (!known) return std::nullopt;
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  return mode;
}

bool IsAction(const CommandBody& body) {
  // True only for the listed export-call commands; language, use, panel, answer, expect, registry
  // and file lines give false.
  return std::visit(
      [](const auto& c) {
        using T = std::decay_t<decltype(c)>;
        return std::is_same_v<T, LoadCmd> || std::is_same_v<T, UnloadCmd> || std::is_same_v<T, KillCmd> ||
               std::is_same_v<T, PluginInfoCmd> || std::is_same_v<T, OpenCmd> || std::is_same_v<T, OpenFileCmd> ||
               std::is_same_v<T, SetDirectoryCmd> || std::is_same_v<T, UpDirCmd> || std::is_same_v<T, ListCmd> ||
               std::is_same_v<T, PanelInfoCmd> || std::is_same_v<T, KeyCmd> || std::is_same_v<T, GetFilesCmd> ||
               std::is_same_v<T, PutFilesCmd> || std::is_same_v<T, MakeDirectoryCmd> || std::is_same_v<T, VirtualCmd> ||
               std::is_same_v<T, EventCmd> || std::is_same_v<T, CloseCmd> || std::is_same_v<T, ConfigureCmd>;
      },
      body);
}

// ---- Commands -----------------------------------------------------------------

namespace {

// A line's words with helpers that stop at the first fault.
class Args {
 public:
  // The words include the verb at index 0, so argument k is at index k.
  explicit Args(std::vector<std::string> words) : words_(std::move(words)) {}

  std::size_t Size() const { return words_.size(); }
  const std::string& operator[](std::size_t i) const { return words_[i]; }
  const std::vector<std::string>& Words() const { return words_; }

  // Takes trailing "move" and "opmode=M" words off the end.
  bool TakeOptions(bool* move, int* opMode, std::string* error) {
    // The loop always keeps the verb. Options come off the end in any order, and for a repeated
    // opmode= the leftmost one wins because it is read last. A null pointer turns that option off,
    // so the word stays an ordinary argument.
    while (words_.size() > 1) {
      const std::string& last = words_.back();
      if (move && last == "move") {
        *move = true;
      } else if (opMode && last.starts_with("opmode=")) {
        // substr(7) skips "opmode=".
        auto mode = ParseOpMode(std::string_view(last).substr(7));
        if (!mode) {
          *error = "bad op mode '" + last.substr(7) + "'";
          return false;
        }
        *opMode = *mode;
      } else {
        break;
      }
      words_.pop_back();
    }
    return true;
  }

 private:
  std::vector<std::string> words_;
};

using Parsed = std::optional<CommandBody>;

// Bad and Fail set the reason and return the failing value, so a parser can fail in a single
// return statement.
Parsed Bad(std::string* error, std::string why) {
  *error = std::move(why);
  return std::nullopt;
}

bool Fail(std::string* error, std::string why) {
  *error = std::move(why);
  return false;
}

bool Count(const Args& a, std::size_t min, std::size_t max, std::string* error) {
  // n leaves out the verb. SIZE_MAX as max means there is no upper bound; for min 1 and max 2 the
  // message says "1 to 2".
  std::size_t n = a.Size() - 1;
  if (n < min || n > max) {
    std::string want = min == max        ? std::to_string(min)
                       : max == SIZE_MAX ? "at least " + std::to_string(min)
                                         : std::to_string(min) + " to " + std::to_string(max);
    return Fail(error, "'" + a[0] + "' takes " + want + " argument(s), got " + std::to_string(n));
  }
  return true;
}

// Whether a text is written as an integer, whatever its size.
bool LooksLikeInteger(std::string_view text) {
  // Tells a number that is too big apart from a word that is not a number, so Integer can give the
  // right message; "-" and "0x" alone are not numbers.
  if (text.starts_with('-')) text.remove_prefix(1);
  bool hex = text.starts_with("0x") || text.starts_with("0X");
  if (hex) text.remove_prefix(2);
  if (text.empty()) return false;
  for (char c : text)
    if (hex ? HexDigit(c) < 0 : (c < '0' || c > '9')) return false;
  return true;
}

bool Integer(const std::string& word, int* out, std::string* error, const char* what) {
  auto v = ParseInt(word);
  if (!v && LooksLikeInteger(word))
    return Fail(error, std::string(what) + " is out of range: " + word + " (a number from -2147483648 to 2147483647)");
  if (!v) return Fail(error, std::string(what) + " must be a number, not '" + word + "'");
  *out = *v;
  return true;
}

// The four place names map to the OPEN_* constants, and any other word must be a number; the menu
// item stays 0 when it is not given.
Parsed ParseOpen(Args& a, std::string* error) {
  if (!Count(a, 1, 2, error)) return std::nullopt;
  OpenCmd c;
  if (a[1] == "disks")
    c.openFrom = OPEN_DISKMENU;
  else if (a[1] == "plugins")
    c.openFrom = OPEN_PLUGINSMENU;
  else if (a[1] == "findlist")
    c.openFrom = OPEN_FINDLIST;
  else if (a[1] == "shortcut")
    c.openFrom = OPEN_SHORTCUT;
  else if (!Integer(a[1], &c.openFrom, error, "the place opened from"))
    return std::nullopt;
  if (a.Size() == 3 && !Integer(a[2], &c.item, error, "the menu item")) return std::nullopt;
  return c;
}

Parsed ParseOpenFile(Args& a, std::string* error) {
  if (!Count(a, 1, 2, error)) return std::nullopt;
  // With no bytes= word, at most 128 * 1024 = 131072 bytes are handed over.
  OpenFileCmd c{a[1], 128 * 1024};
  if (a.Size() == 3) {
    int n = 0;
    // If the prefix is missing, Integer never runs and error stays empty, so the general message
    // is used; if Integer failed, its more precise message stays.
    if (!a[2].starts_with("bytes=") || !Integer(a[2].substr(6), &n, error, "bytes=")) {
      if (error->empty()) *error = "expected bytes=N after the path";
      return std::nullopt;
    }
    // The accepted range is 0 to kMaxOpenFileBytes, that is 16 * 1024 * 1024 = 16777216.
    if (n < 0 || static_cast<std::size_t>(n) > kMaxOpenFileBytes)
      return Bad(error,
                 "bytes= is out of range: " + a[2].substr(6) + " (0 to " + std::to_string(kMaxOpenFileBytes) + ")");
    c.maxBytes = static_cast<std::size_t>(n);
  }
  return c;
}

Parsed ParseGet(Args& a, std::string* error) {
  GetFilesCmd c;
  if (!a.TakeOptions(&c.move, &c.opMode, error)) return std::nullopt;
  // The last "to" wins, and it must be the second word from the end. For "get a b to D", Size is 5
  // and to is 3, so the names are a and b; "get to to D" has the one name "to".
  std::size_t to = 0;
  for (std::size_t i = 1; i < a.Size(); ++i)
    if (a[i] == "to") to = i;
  if (to == 0 || to + 2 != a.Size()) return Bad(error, "expected: get NAME... to DEST [move] [opmode=M]");
  c.names.assign(a.Words().begin() + 1, a.Words().begin() + static_cast<std::ptrdiff_t>(to));
  c.dest = a[to + 1];
  return c;
}

Parsed ParsePut(Args& a, std::string* error) {
  PutFilesCmd c;
  if (!a.TakeOptions(&c.move, &c.opMode, error)) return std::nullopt;
  // This runs after the options are taken off, so "put move" counts "move" as an option and then
  // fails for lack of a folder.
  if (!Count(a, 1, SIZE_MAX, error)) return std::nullopt;
  c.folder = a[1];
  c.names.assign(a.Words().begin() + 2, a.Words().end());
  return c;
}

Parsed ParseEvent(Args& a, std::string* error) {
  if (!Count(a, 1, 1, error)) return std::nullopt;
  EventCmd c;
  // The event names map to the FE_* constants, and any other word must be a number.
  if (a[1] == "close")
    c.event = FE_CLOSE;
  else if (a[1] == "idle")
    c.event = FE_IDLE;
  else if (a[1] == "redraw")
    c.event = FE_REDRAW;
  else if (a[1] == "break")
    c.event = FE_BREAK;
  else if (a[1] == "viewmode")
    c.event = FE_CHANGEVIEWMODE;
  else if (!Integer(a[1], &c.event, error, "the event"))
    return std::nullopt;
  return c;
}

std::optional<PanelSide> Side(const std::string& word, std::string* error) {
  if (word == "this") return PanelSide::This;
  if (word == "other") return PanelSide::Other;
  *error = "expected 'this' or 'other', not '" + word + "'";
  return std::nullopt;
}

Parsed ParsePanel(Args& a, std::string* error) {
  // At least the side and the setting are needed, so a[1] and a[2] exist below.
  if (!Count(a, 2, SIZE_MAX, error)) return std::nullopt;
  auto side = Side(a[1], error);
  if (!side) return std::nullopt;
  const std::string& what = a[2];
  if (what == "current") {
    if (!Count(a, 3, 3, error)) return std::nullopt;
    PanelCurrentCmd c{*side, a[3], -1};
    // With index=N the name stays the whole word "index=N", and index chooses the entry; without
    // it, index stays -1 and the name chooses.
    if (a[3].starts_with("index=") && (!Integer(a[3].substr(6), &c.index, error, "index=") || c.index < 0)) {
      if (error->empty()) *error = "index= must be 0 or more";
      return std::nullopt;
    }
    return c;
  }
  // The names start at a[3]; a bare "panel this select" gives an empty list.
  if (what == "select") return PanelSelectCmd{*side, {a.Words().begin() + 3, a.Words().end()}};
  // current and select work on either side; the kind settings below are accepted for the other
  // panel only.
  if (*side != PanelSide::Other)
    return Bad(error, "only the other panel can be changed: panel other file|info|tree|qview|plugin");
  PanelKindCmd c{what, "", 0};
  if (what == "file") {
    if (!Count(a, 3, 3, error)) return std::nullopt;
    c.path = a[3];
  } else if (what == "plugin") {
    if (!Count(a, 3, 3, error) || !Integer(a[3], &c.instance, error, "the instance")) return std::nullopt;
  } else if (what == "info" || what == "tree" || what == "qview") {
    if (!Count(a, 2, 2, error)) return std::nullopt;
  } else {
    return Bad(error, "unknown panel setting '" + what + "'");
  }
  return c;
}

Parsed ParseAnswer(Args& a, std::string* error) {
  if (!Count(a, 2, SIZE_MAX, error)) return std::nullopt;
  AnswerCmd c;
  if (a[1] == "message")
    c.kind = AnswerKind::Message;
  else if (a[1] == "menu")
    c.kind = AnswerKind::Menu;
  else if (a[1] == "dialog")
    c.kind = AnswerKind::Dialog;
  else
    return Bad(error, "expected: answer message|menu|dialog ...");
  // enter is a close word only for dialogs; "answer message enter" goes on to Integer and fails as
  // "not a number".
  if (a[2] == "esc")
    c.close = AnswerCmd::Esc;
  else if (a[2] == "enter" && c.kind == AnswerKind::Dialog)
    c.close = AnswerCmd::Enter;
  else if (!Integer(a[2], &c.index, error, "the answer") || c.index < 0) {
    if (error->empty()) *error = "the answer must be 0 or more, or esc";
    return std::nullopt;
  }
  // A message or menu answer is exactly the choice; only a dialog answer may be followed by edits.
  if (c.kind != AnswerKind::Dialog) {
    if (!Count(a, 2, 2, error)) return std::nullopt;
    return c;
  }
  // Each edit takes its own words: type takes an item and a text, toggle and radio take an item.
  // "answer dialog enter type 2 hello toggle 4" gives Type 2 "hello" and then Toggle 4.
  for (std::size_t i = 3; i < a.Size();) {
    DialogEdit edit;
    const std::string& verb = a[i];
    std::size_t need = verb == "type" ? 3 : 2;
    if (verb == "type")
      edit.kind = DialogEdit::Type;
    else if (verb == "toggle")
      edit.kind = DialogEdit::Toggle;
    else if (verb == "radio")
      edit.kind = DialogEdit::Radio;
    else
      return Bad(error, "unknown dialog edit '" + verb + "' (type ITEM TEXT, toggle ITEM, radio ITEM)");
    if (i + need > a.Size()) return Bad(error, "'" + verb + "' is missing its argument(s)");
    if (!Integer(a[i + 1], &edit.item, error, "the dialog item")) return std::nullopt;
    if (edit.kind == DialogEdit::Type) edit.text = a[i + 2];
    c.edits.push_back(std::move(edit));
    i += need;
  }
  return c;
}

std::optional<Condition> ParseCondition(const std::string& word, std::string* error) {
  std::size_t i = 0;
  // The field path is the longest run of these characters, and the operator must follow it
  // directly. "a.b!=x" gives path "a.b", NotEqual, value "x".
  auto isPathChar = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '#' || c == '-';
  };
  while (i < word.size() && isPathChar(word[i])) ++i;
  Condition c;
  c.path = word.substr(0, i);
  std::string_view rest = std::string_view(word).substr(i);
  // "!=" is tested before "=" because the path stops at '!'. Everything after the operator is the
  // value, so "x==y" compares x with "=y", and an empty value is allowed.
  if (rest.starts_with("!=")) {
    c.op = Condition::NotEqual;
    rest.remove_prefix(2);
  } else if (rest.starts_with("=")) {
    c.op = Condition::Equal;
    rest.remove_prefix(1);
  } else if (rest.starts_with("~")) {
    c.op = Condition::Contains;
    rest.remove_prefix(1);
  } else {
    *error = "expected FIELD=VALUE, FIELD!=VALUE or FIELD~TEXT, not '" + word + "'";
    return std::nullopt;
  }
  if (c.path.empty()) {
    *error = "missing field name in '" + word + "'";
    return std::nullopt;
  }
  c.value = std::string(rest);
  return c;
}

Parsed ParseExpect(Args& a, std::string* error) {
  if (!Count(a, 1, SIZE_MAX, error)) return std::nullopt;
  ExpectCmd c;
  std::size_t i = 1;
  // "no" or "count=N" may come before the event name; with neither, the mode stays Next.
  if (a[1] == "no") {
    c.mode = ExpectCmd::None;
    ++i;
  } else if (a[1].starts_with("count=")) {
    c.mode = ExpectCmd::Count;
    if (!Integer(a[1].substr(6), &c.count, error, "count=") || c.count < 0) {
      if (error->empty()) *error = "count= must be 0 or more";
      return std::nullopt;
    }
    ++i;
  }
  if (i >= a.Size()) return Bad(error, "expect needs an event name (or *)");
  c.event = a[i++];
  // The error lists every known event name so that a typing mistake is easy to correct.
  if (c.event != "*" && !IsKnownEvent(c.event)) {
    std::string known;
    for (const auto& name : KnownEvents()) known += (known.empty() ? "" : ", ") + name;
    return Bad(error, "unknown event '" + c.event + "' (the events: " + known + ", or * for any)");
  }
  for (; i < a.Size(); ++i) {
    auto condition = ParseCondition(a[i], error);
    if (!condition) return std::nullopt;
    // The field path is checked against the chosen event here, at parse time, and
    // FieldPathProblem's text is the reason given.
    if (auto problem = FieldPathProblem(c.event, condition->path)) return Bad(error, *problem);
    c.conditions.push_back(std::move(*condition));
  }
  return c;
}

Parsed ParseRegistry(Args& a, std::string* error) {
  // clear takes no further words; every other operation needs a path in a[2], and set and expect
  // also need a text.
  if (!Count(a, 1, 3, error)) return std::nullopt;
  const std::string& op = a[1];
  RegistryCmd c;
  if (op == "clear") {
    c.op = RegistryCmd::Clear;
    if (!Count(a, 1, 1, error)) return std::nullopt;
    return c;
  }
  if (a.Size() < 3) return Bad(error, "registry " + op + " needs a path");
  c.path = a[2];
  if (op == "set" || op == "expect") {
    if (!Count(a, 3, 3, error)) return std::nullopt;
    c.op = op == "set" ? RegistryCmd::Set : RegistryCmd::Expect;
    c.text = a[3];
  } else if (op == "set-dword") {
    if (!Count(a, 3, 3, error)) return std::nullopt;
    // With the default limit and the negative case refused, the value is 0 to 0xFFFFFFFF and fits
    // the 32-bit dword.
    auto v = ParseInteger(a[3]);
    if (!v || *v < 0) return Bad(error, "set-dword needs a number 0 to 0xFFFFFFFF");
    c.op = RegistryCmd::SetDword;
    c.dword = static_cast<unsigned long>(*v);
  } else if (op == "delete" || op == "delete-key" || op == "expect-missing") {
    if (!Count(a, 2, 2, error)) return std::nullopt;
    c.op = op == "delete"       ? RegistryCmd::Delete
           : op == "delete-key" ? RegistryCmd::DeleteKey
                                : RegistryCmd::ExpectMissing;
  } else {
    return Bad(error, "unknown registry command '" + op + "'");
  }
  return c;
}

Parsed ParseFile(Args& a, std::string* error) {
  // write may leave out its text, which then stays empty; the expect operations need it.
  if (!Count(a, 2, 3, error)) return std::nullopt;
  const std::string& op = a[1];
  FileCmd c;
  c.path = a[2];
  if (op == "write") {
    c.op = FileCmd::Write;
    if (a.Size() == 4) c.text = a[3];
  } else if (op == "expect" || op == "expect-contains") {
    if (!Count(a, 3, 3, error)) return std::nullopt;
    c.op = op == "expect" ? FileCmd::Expect : FileCmd::ExpectContains;
    c.text = a[3];
  } else if (op == "mkdir" || op == "delete" || op == "expect-exists" || op == "expect-missing") {
    if (!Count(a, 2, 2, error)) return std::nullopt;
    c.op = op == "mkdir"           ? FileCmd::MakeDir
           : op == "delete"        ? FileCmd::Delete
           : op == "expect-exists" ? FileCmd::ExpectExists
                                   : FileCmd::ExpectMissing;
  } else {
    return Bad(error, "unknown file command '" + op + "'");
  }
  return c;
}

Parsed ParseCommand(Args& a, std::string* error) {
  const std::string& verb = a[0];
  // These verbs take no arguments at all.
  if (verb == "load" || verb == "unload" || verb == "kill" || verb == "info" || verb == "panelinfo" ||
      verb == "updir") {
    if (!Count(a, 0, 0, error)) return std::nullopt;
    if (verb == "kill") return KillCmd{};
    if (verb == "load") return LoadCmd{};
    if (verb == "updir") return UpDirCmd{};
    if (verb == "unload") return UnloadCmd{};
    if (verb == "info") return PluginInfoCmd{};
    return PanelInfoCmd{};
  }
  if (verb == "open") return ParseOpen(a, error);
  if (verb == "openfile") return ParseOpenFile(a, error);
  if (verb == "cd" || verb == "list" || verb == "makedir") {
    int opMode = 0;
    // Only opmode= is an option for these verbs, because move is passed as null; "cd move" changes
    // to a folder named "move".
    if (!a.TakeOptions(nullptr, &opMode, error)) return std::nullopt;
    if (verb == "list") {
      if (!Count(a, 0, 0, error)) return std::nullopt;
      return ListCmd{opMode};
    }
    // An empty name is a real argument of both ("" leads to the top).
    if (!Count(a, 1, 1, error)) return std::nullopt;
    if (verb == "cd") return SetDirectoryCmd{a[1], opMode};
    return MakeDirectoryCmd{a[1], opMode};
  }
  if (verb == "key") {
    if (!Count(a, 1, 1, error)) return std::nullopt;
    // A key word that ParseKey does not know fails here with its name in the message.
    auto press = ParseKey(a[1]);
    if (!press) return Bad(error, "unknown key name '" + a[1] + "'");
    return KeyCmd{*press};
  }
  if (verb == "get") return ParseGet(a, error);
  if (verb == "put") return ParsePut(a, error);
  if (verb == "virtual") {
    if (!Count(a, 1, 1, error)) return std::nullopt;
    return VirtualCmd{a[1]};
  }
  if (verb == "event") return ParseEvent(a, error);
  if (verb == "close") {
    if (!Count(a, 0, 1, error)) return std::nullopt;
    // ask is true exactly when the one allowed extra word, "ask", is present.
    if (a.Size() == 2 && a[1] != "ask") return Bad(error, "expected: close [ask]");
    return CloseCmd{a.Size() == 2};
  }
  if (verb == "configure") {
    ConfigureCmd c;
    if (!Count(a, 1, 1, error) || !Integer(a[1], &c.item, error, "the item number")) return std::nullopt;
    return c;
  }
  if (verb == "language") {
    if (!Count(a, 1, 1, error)) return std::nullopt;
    return LanguageCmd{a[1]};
  }
  if (verb == "use") {
    UseCmd c;
    if (!Count(a, 1, 1, error) || !Integer(a[1], &c.instance, error, "the instance")) return std::nullopt;
    return c;
  }
  if (verb == "panel") return ParsePanel(a, error);
  if (verb == "answer") return ParseAnswer(a, error);
  if (verb == "expect") return ParseExpect(a, error);
  if (verb == "registry") return ParseRegistry(a, error);
  if (verb == "file") return ParseFile(a, error);
  *error = "unknown command '" + verb + "'";
  return std::nullopt;
}

}  // namespace

// Valid UTF-8 sequences are copied whole. Control bytes below 0x20, 0x7F and each byte of an
// invalid sequence become \xHH with lowercase digits: a tab gives "\x09", and a lone 0xC3 gives
// "\xc3".
std::string EscapedText(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = Utf8SequenceLength(text.substr(i));
    if (c >= 0x20 && c != 0x7F && length > 0) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    out += "\\x";
    out += kDigits[c >> 4];
    out += kDigits[c & 0x0F];
    ++i;
  }
  return out;
}

// For example, E2 82 AC has a lead byte in E0..EF, so length 3, and both following bytes are
// 10xxxxxx, so the result is 3.
std::size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = b(0);
  if (lead < 0x80) return 1;
  std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  // Lead bytes C0, C1 and F5 to FF give 0, and so does a sequence cut off by the end of the text.
  if (length == 0 || text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((b(i) & 0xC0) != 0x80) return 0;
  // No overlong forms, no surrogates, nothing above U+10FFFF.
  if (lead == 0xE0 && b(1) < 0xA0) return 0;
  // These second-byte bounds follow the UTF-8 standard's table of well-formed sequences.
  if (lead == 0xED && b(1) > 0x9F) return 0;
  if (lead == 0xF0 && b(1) < 0x90) return 0;
  if (lead == 0xF4 && b(1) > 0x8F) return 0;
  return length;
}

namespace {

// Why a line's bytes are no scenario text: a NUL or bytes that are not UTF-8.
std::optional<std::string> LineTextProblem(std::string_view line) {
  for (std::size_t i = 0; i < line.size();) {
    // NUL is tested first because it is one valid UTF-8 byte and would pass the next check. The
    // columns are byte positions counted from 1.
    if (line[i] == '\0') return "a NUL byte at column " + std::to_string(i + 1) + ": \"" + EscapedText(line) + "\"";
    std::size_t length = Utf8SequenceLength(line.substr(i));
    if (length == 0)
      return "not UTF-8 at column " + std::to_string(i + 1) + ": \"" + EscapedText(line) +
             "\" (scenarios are UTF-8 texts)";
    i += length;
  }
  return std::nullopt;
}

// Why a word cannot be handed to the plug-in: a character that the OEM code
// page lacks.
std::optional<std::string> WordTextProblem(const std::string& word) {
  if (auto lacking = FirstCharacterOemLacks(word))
    return "the OEM code page " + OemCodePageName() + " has no character \"" + EscapedText(*lacking) + "\" (in \"" +
           EscapedText(word) + "\")";
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<Command>> ParseScenario(std::string_view text, Variables variables, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  std::vector<Command> commands;
  int number = 0;
  // A byte-order mark is skipped only at the very start of the text, not at the start of later
  // lines.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark
  while (!text.empty()) {
    // Lines end at '\n'. A last line without one is still parsed, and a final '\n' adds no empty
    // line because the loop ends when the text is used up.
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    auto fail = [&](const std::string& why) {
      *error = "line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    };
    if (auto problem = LineTextProblem(line)) return fail(*problem);
    std::string why;
    auto words = SplitWords(line, variables, &why);
    if (!words) return fail(why);
    // Blank and comment-only lines still count toward the line number but produce no command.
    if (words->empty()) continue;
    for (const auto& word : *words)
      if (auto problem = WordTextProblem(word)) return fail(*problem);
    // set is recognised after splitting, so its value may use earlier variables and is checked
    // against the OEM code page. variables is a copy taken by value, so the caller's map is left
    // unchanged.
    if ((*words)[0] == "set") {
      if (words->size() != 3) return fail("expected: set NAME VALUE");
      variables[(*words)[1]] = (*words)[2];
      continue;
    }
    Args args(std::move(*words));
    auto body = ParseCommand(args, &why);
    if (!body) return fail(why);
    // The stored text loses its trailing '\r', so messages for CRLF files do not end in a carriage
    // return.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    commands.push_back(Command{number, std::string(line), std::move(*body)});
  }
  return commands;
}

}  // namespace farhost
