// A tape's request composed from its pending work, before anything is
// written: the request file's bytes, or the first value that a request
// cannot carry. Knows nothing of the host: the line patterns and the drive
// letter rules come in as plain values.
#pragma once

#include <optional>
#include <string>

#include "config/DriveLetterRules.hpp"
#include "library/work/PendingWork.hpp"

// The patterns of the request lines (the language file's messages 197 to
// 202); the dismount line is written as it is.
struct RequestFormats {
  std::string getDirectory, getFile, putDirectory, putFile, makeFolder, dismount;
};

// The rule a value of the request breaks.
enum class RequestRule {
  Translated,      // a local directory needs a drive letter rule that covers it
  LineCharacters,  // an argument holds no control byte, "<" or ">"
  LineLength,      // a line is no longer than kRequestLineLimit
  FileSize,        // the file is no larger than kRequestFileLimit
};

struct RequestFault {
  // As the request would name it; a directory without a rule as the rules
  // left it; the name of the entry whose line is too long; empty for a file
  // too large.
  std::string value;
  RequestRule rule;
};

// The file's bytes (each line ending in CR LF) or, when a value breaks a
// rule, the first such value and nothing else.
struct ComposedRequest {
  std::string bytes;
  std::optional<RequestFault> fault;
};

// Gets, then new folders, then puts, each in the order queued, then the
// dismount line when asked for. Local directories go through the rules and
// then into their short form. A pattern that does not fit its arguments
// raises FormatError.
ComposedRequest ComposeRequest(const PendingWork& work, const RequestFormats& formats, const DriveRules& rules,
                               bool dismount);
