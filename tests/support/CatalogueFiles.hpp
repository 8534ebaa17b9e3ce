// Catalogue files of a test: written with the catalogue writer into a fresh
// temporary folder, removed with it (read-only ones included).
#pragma once

#include <string>

#include "tools/mktdr/TdrWriter.hpp"

class CatalogueFiles {
 public:
  CatalogueFiles();
  ~CatalogueFiles();
  CatalogueFiles(const CatalogueFiles&) = delete;
  CatalogueFiles& operator=(const CatalogueFiles&) = delete;

  // The folder in the plug-in's form ('\' separators), no trailing '\'.
  const std::string& Folder() const { return folder_; }
  // Writes a file into the folder (read-only: a tape; writable: a CD) and
  // gives its path in the plug-in's form.
  std::string Save(const std::string& name, const std::string& bytes, bool readOnly = true);
  std::string Save(const std::string& name, const tdr::Tape& tape, bool readOnly = true) {
    return Save(name, tdr::Write(tape), readOnly);
  }
  // Makes a folder inside (for catalogue-like folder names).
  std::string MakeFolder(const std::string& name);

 private:
  std::string folder_;
};
