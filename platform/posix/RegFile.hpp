// HKEY_CURRENT_USER as a REGEDIT4 text: the model, the reader and the writer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.hpp"

namespace sys::detail {

struct RegEntry {
  std::string name;  // "" is the key's default value ("@")
  DWORD type = 0;
  std::string data;
};

struct RegKeyNode {
  std::string path;  // below HKEY_CURRENT_USER, '\' separated; "" is the root
  std::vector<RegEntry> values;
};

// Every key with all its ancestors; names compared ignoring ASCII case.
class RegDocument {
 public:
  RegDocument();  // holds the root key
  // The key, or null when it does not exist.
  RegKeyNode* Find(std::string_view path);
  // The key, made with its missing ancestors when needed.
  RegKeyNode& Ensure(std::string_view path);
  // Removes the key and everything below it; false when it did not exist.
  bool RemoveTree(std::string_view path);
  const std::vector<RegKeyNode>& keys() const { return keys_; }

 private:
  std::vector<RegKeyNode> keys_;
};

// A key path in canonical form: empty components dropped. Empty when the
// path names the root.
std::string CanonicalKeyPath(std::string_view path);

RegEntry* FindValue(RegKeyNode& key, std::string_view name);

// Reads a REGEDIT4 text: the header line "REGEDIT4", then keys of
// HKEY_CURRENT_USER with their values, blank lines and ';' comments. Names
// and data are kept as the bytes they are. An empty text is an empty
// document. Anything else (another hive, a deletion entry, a line that
// cannot be read) refuses the whole text: nothing, with "line N: why" in
// error, so that a file is never rewritten without what it held.
std::optional<RegDocument> ParseRegFile(std::string_view text, std::string* error);

// The same, but a line that cannot be read is left out (a key line with
// the values under it) and the first such is told in problem ("line N:
// why"; empty when there is none). Only a text without the header is
// still refused whole: it is no registry file at all.
std::optional<RegDocument> ParseRegFileSkipping(std::string_view text, std::string* problem);

// Writes the document as a REGEDIT4 text, keys in order of their names.
std::string FormatRegFile(const RegDocument& document);

}  // namespace sys::detail
