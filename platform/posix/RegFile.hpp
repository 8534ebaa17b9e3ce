// HKEY_CURRENT_USER as a REGEDIT4 text: the model, the reader and the writer.
#pragma once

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

// Reads a REGEDIT4 text. Anything not understood is skipped, so any bytes
// give a document.
RegDocument ParseRegFile(std::string_view text);

// Writes the document as a REGEDIT4 text, keys in order of their names.
std::string FormatRegFile(const RegDocument& document);

}  // namespace sys::detail
