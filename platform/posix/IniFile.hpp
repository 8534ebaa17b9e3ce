// HKEY_CURRENT_USER as an INI text, the form far2l keeps its plug-ins'
// settings in: the reader and the writer over the REGEDIT4 model. The
// document holds the file's own bytes (UTF-8); converting to and from the
// caller's code page is the store's work.
#pragma once

#include <string>
#include <string_view>

#include "platform/posix/RegFile.hpp"

namespace sys::detail {

// Reads an INI text: "[Key\Path]" opens a key, "Name=Text" is a string
// value of the key above it (the name without the blanks around it, the
// text everything after the first '=', as it is), values before the first
// key belong to the root. Blank lines, lines starting with ';' or '#' and a
// UTF-8 byte order mark at the start are skipped. A line that is none of
// these (no '=', a '[' without ']', a NUL byte) is left out, and so are the
// values under a key line that cannot be read; problem then tells the first
// ("line N: why") and stays empty otherwise.
RegDocument ParseIniFile(std::string_view text, std::string* problem);

// Writes the document, values of the root first, then every key in the
// document's order that holds values or has no key below it.
std::string FormatIniFile(const RegDocument& document);

// The original text changed to hold the document: comments, blank lines
// and lines it cannot read stay where they are, and so does every value
// line whose text is unchanged; a changed value keeps its name as written;
// the lines of values and keys no longer there go; new values follow their
// key's last value, new keys come at the end. Line breaks follow the text's.
std::string UpdateIniFile(std::string_view original, const RegDocument& document);

// What the text can hold and read back the same: a value name without a
// line break or '=', not starting with '[', ';' or '#', without blanks
// around it; a key path without a line break or NUL; a string value
// (text and at most its terminator) without a line break or NUL inside.
bool IsIniValueName(std::string_view name);
bool IsIniKeyPath(std::string_view path);
bool IsIniString(std::string_view data);

}  // namespace sys::detail
