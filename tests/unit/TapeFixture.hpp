// Shared ground of the tape tests: a test host, catalogue files written with
// the catalogue writer, and an instance opened on one of them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/ConfigU.hpp"
#include "levels/panels/TapeLevelU.hpp"
#include "plugin/PluginU.hpp"
#include "tests/support/CatalogueFiles.hpp"
#include "tests/support/ReferenceWalk.hpp"
#include "tests/unit/FakeHost.hpp"
#include "tools/mktdr/TdrWriter.hpp"

// A file entry with the attribute 0x20, a size of 0 unless given, and an optional description.
inline tdr::Entry File(const std::string& path, std::uint32_t size = 0,
                       std::optional<std::string> description = std::nullopt) {
  tdr::Entry entry;
  entry.path = path;
  entry.size = size;
  entry.attr = 0x20;
  entry.description = std::move(description);
  return entry;
}

// A folder entry: isDir is set and the attribute is 0x10.
inline tdr::Entry Dir(const std::string& path, std::optional<std::string> description = std::nullopt) {
  tdr::Entry entry;
  entry.path = path;
  entry.isDir = true;
  entry.attr = 0x10;
  entry.description = std::move(description);
  return entry;
}

inline tdr::Tape TapeOf(std::vector<tdr::Entry> entries) {
  tdr::Tape tape;
  tape.entries = std::move(entries);
  return tape;
}

class TapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Catalogues are saved to and read from the test's own folder, and "E:\\" is the CD drive text
    // that tests cut from paths.
    LoadSettings();
    Settings.TapesDirectory = files.Folder();
    Settings.CDDrive = "E:\\";
    // Format texts with %s places, so tests can compare built strings without the language file.
    host.texts[msg::TapeTitle] = "%s:%s";
    host.texts[msg::TapeFormat] = "Arvid %s";
    host.texts[msg::InfoTapeHeader] = "Tape %s";
    host.texts[msg::InfoCDHeader] = "CD %s";
    host.texts[msg::NoDescriptionLine] = "No description for %s";
    host.texts[msg::DescriptionLine] = "Description of %s";
    host.texts[msg::PendingPutDescription] = "from %s";
    host.texts[msg::TapeQueuedDescription] = "Tape, queued: %s";
    host.texts[msg::DelayedGetHitsTitle] = "Queue %s from %s";
  }
  // The instance is released in TearDown, while the host and the files it uses are still alive.
  void TearDown() override { plugin.reset(); }

  // Opens an instance on the catalogue bytes saved as `name`.
  TTapeLevel& OpenBytes(const std::string& bytes, bool readOnly = true, const std::string& name = "TAPE.TDR") {
    // The previous instance is dropped before a file of the same name is saved again and a new
    // instance opens it.
    plugin.reset();
    plugin = std::make_unique<TPlugin>(files.Save(name, bytes, readOnly).c_str());
    return Level();
  }
  TTapeLevel& Open(const tdr::Tape& tape, bool readOnly = true) { return OpenBytes(tdr::Write(tape), readOnly); }
  // Valid only while the current level is a tape level, such as right after OpenBytes.
  TTapeLevel& Level() { return static_cast<TTapeLevel&>(*plugin->CurrentLevel); }

  // The current listing.
  std::vector<refwalk::ReferenceItem> Items(int opMode = 0) {
    PluginPanelItem* items = nullptr;
    // A count of -1 shows whether GetFindData writes the count. opMode is passed on, so tests can
    // list in other modes.
    int count = -1;
    EXPECT_TRUE(Level().GetFindData(&items, &count, opMode));
    std::vector<refwalk::ReferenceItem> listed = refwalk::ItemsOf(items, count);
    FreePanelItems(items, count);
    return listed;
  }
  std::vector<std::string> Names(int opMode = 0) {
    std::vector<std::string> names;
    for (const auto& item : Items(opMode)) names.push_back(item.fileName);
    return names;
  }

  FakeHost host;
  CatalogueFiles files;
  std::unique_ptr<TPlugin> plugin;
};
