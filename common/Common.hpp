// Shared path and text helpers. Texts are in the host's OEM code page
// unless a function says otherwise; paths use '\'.
#pragma once

#include <string>
#include <string_view>

#include "platform/Types.hpp"

// Appends "\" unless the last character already is one.
void AddBackslash(std::string& path);

// The short (8.3) name when there is one, else the long name.
const char* ShortNameOf(const char* longName, const char* shortName);

// True when the path names an existing folder.
bool DirectoryExists(const std::string& path);

// Code-page conversions of whole texts, whatever their length.
std::string OemToAnsiText(std::string_view oem);
std::string AnsiToOemText(std::string_view ansi);

// Upper-cases an OEM text through the ANSI code page, national letters too
// (sys::OemUpperBuff: on POSIX a letter whose capital the pages lack stays).
std::string OemUpperCase(std::string oem);
// The same in place.
void OemUpperCaseInPlace(std::string& oem);

// The tape name of a catalogue file: its name without folder and
// extension, upper-cased.
std::string TapeNameOf(std::string_view path);

// The short form of a path, or the path itself when it has none.
std::string ShortPathOf(const std::string& path);

// Moves the first component of path into first: everything before the
// first backslash, which is dropped with it; the whole path when it has none.
void SplitFirst(std::string& path, std::string& first);

// A writable catalogue file is a CD catalogue; a read-only one (or one whose
// attributes cannot be read) a tape catalogue.
bool IsCDCatalogue(DWORD attributes);

// Updates and redraws the other panel when it is an information panel, so it
// shows the current level of the instance whose panel handle is given.
void RefreshInfoPanel(HANDLE panel);

// Updates and redraws this panel (the instance's handle), then the other one.
void RefreshBothPanels(HANDLE panel);
