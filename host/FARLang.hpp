// The plug-in's side of the host's services: the kept startup record, message
// texts, message boxes, dialogs and the report of a failure in flight.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/FARIntf.hpp"
#include "host/HostText.hpp"

// The host's startup record as SetStartupInfo handed it over.
extern PluginStartupInfo StartupInfo;

// Keeps a copy of the host's record (at most our record's size, the rest
// zero when the host's is shorter).
void KeepStartupInfo(const PluginStartupInfo& info);

// The host's text of a message number; the host owns it.
const char* GetMsg(int msgId);

// A message pattern filled with its arguments (see FormatText).
std::string FormatMsg(int msgId, std::initializer_list<std::string_view> args);

// One tagged value of a message or dialog description: an integer (a
// message number in a text position), a boolean, a pointer to a caller's
// boolean or string variable (or null), a C string, or an owned string.
using FarValue = std::variant<int, bool, bool*, std::string*, std::nullptr_t, const char*, std::string>;
using FarValues = std::vector<FarValue>;

// Shows a host message box: the first value is the title, the last
// buttonsNumber values the buttons, the ones between the lines. Gives the
// chosen button's index, or -1 for Esc.
int FarMessage(unsigned flags, const char* helpTopic, const FarValues& values, int buttonsNumber);

// A text that does not fit into its host field, and is not taken; limit is
// the most the field takes.
void ShowTooLong(const std::string& text, std::size_t limit);

// Runs a host dialog described by eight values per item (type, X1, Y1, X2,
// focus, state or history, flags, data). True when the user confirmed it
// with the first button; only then are the bound variables updated. A bound
// text longer than its field is shown cut and kept whole unless changed;
// a typed text that fills its field may have been cut and is refused with
// a message, as if the dialog had not been confirmed.
bool FarDialog(const char* helpTopic, const FarValues& values);

// The values of dialog descriptions by their role, for every dialog.
inline constexpr bool kNoFocus = false;
inline constexpr bool kFocus = true;
inline constexpr bool kOff = false;                              // state of an item with none
inline constexpr int kSeparator = DIF_BOXCOLOR | DIF_SEPARATOR;  // a line across the box
inline constexpr int kHistoryEdit = DIF_HISTORY;                 // an edit line with a history
inline constexpr int kButtonRow = DIF_CENTERGROUP;               // buttons centred in one row
inline constexpr int kRadioGroup = DIF_GROUP;                    // the first button of a group

// Shows the failure being handled as a host warning box. Call it only from
// a catch handler. A fault the product foresees (ExpectedFault) is shown
// as ShowFault shows it; anything else as a failure report.
void ReportException();

// Shows a foreseen fault: a warning box titled with the plug-in's name,
// the text wrapped to the screen, and one button.
void ShowFault(const std::string& text);
