// Faults of the plug-in's panels found with bad input, played through the
// exports as the host calls them: a close question that fails, paths a tape
// refuses, and catalogue file names that no tape path reaches.
#include <fstream>
#include <string>
#include <vector>

#include "common/Common.hpp"
#include "host/HostText.hpp"
#include "lang/Msg.hpp"
#include "tests/unit/TapeFixture.hpp"

extern "C" {
HANDLE WINAPI OpenPlugin(int OpenFrom, int Item);
HANDLE WINAPI OpenFilePlugin(char* Name, const unsigned char* Data, int DataSize);
void WINAPI ClosePlugin(HANDLE hPlugin);
void WINAPI GetOpenPluginInfo(HANDLE hPlugin, OpenPluginInfo* Info);
int WINAPI SetDirectory(HANDLE hPlugin, const char* Dir, int OpMode);
int WINAPI GetFindData(HANDLE hPlugin, PluginPanelItem** pPanelItem, int* pItemsNumber, int OpMode);
void WINAPI FreeFindData(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber);
int WINAPI ProcessEvent(HANDLE hPlugin, int Event, void* Param);
int WINAPI MakeDirectory(HANDLE hPlugin, char* Name, int OpMode);
}

namespace {

// One case: catalogue files (every one holds the same small tape), then
// steps, each with what it must show:
//   "open"           the menu instance: its tapes
//   "openfile NAME"  an instance on a catalogue file: its root listing
//   "cd DIR"         result|tape:CurDir|listing of the current level
//   "mkdir"          queues the new folder NEW: the export's result
//   "break close"    the close question's line loses its placeholder
//   "close"          the close event: result|titles of the boxes shown
// Results of the host's booleans are 1 (TRUE) or 0 (FALSE).
struct Row {
  const char* label;
  std::vector<std::string> files;
  std::vector<std::pair<std::string, std::string>> steps;
  bool posixOnly = false;
};

const std::vector<Row> kRows = {
    {"a close question that fails keeps a menu panel open",
     {"TAPE1.TDR"},
     {{"open", "TAPE1"},
      {"cd TAPE1", "1|TAPE1:TAPE1|DOCS X TOP.TXT"},
      {"mkdir", "1"},
      {"break close", ""},
      {"close", "1|Application Error"}}},
    {"a close question that fails keeps a file panel open",
     {"TAPE1.TDR"},
     {{"openfile TAPE1.TDR", "DOCS X TOP.TXT"}, {"mkdir", "1"}, {"break close", ""}, {"close", "1|Application Error"}}},
    {"a path refused inside another tape leaves the current tape current",
     {"TAPE1.TDR", "TAPE2.TDR"},
     {{"open", "TAPE1 TAPE2"},
      {"cd TAPE1\\DOCS", "1|TAPE1:TAPE1\\DOCS|README.TXT"},
      {"cd TAPE2\\X", "1|TAPE2:TAPE2\\X|Y.TXT"},
      {"cd TAPE1\\MISSING", "0|TAPE2:TAPE2\\X|Y.TXT"},
      {"cd ..", "1|TAPE2:TAPE2|DOCS X TOP.TXT"},
      {"cd \\", "1|:|TAPE1 TAPE2"},
      {"cd TAPE1", "1|TAPE1:TAPE1|DOCS X TOP.TXT"}}},
    {"a new tape that refuses its first path is not entered, and starts at its root",
     {"TAPE1.TDR", "TAPE2.TDR"},
     {{"open", "TAPE1 TAPE2"},
      {"cd TAPE1\\MISSING", "0|:|TAPE1 TAPE2"},
      {"cd TAPE2\\X", "1|TAPE2:TAPE2\\X|Y.TXT"},
      {"cd TAPE1\\DOCS\\MISSING", "0|TAPE2:TAPE2\\X|Y.TXT"},
      {"cd \\", "1|:|TAPE1 TAPE2"},
      {"cd TAPE1", "1|TAPE1:TAPE1|DOCS X TOP.TXT"}}},
    // POSIX names that TapesDirectory\<tape name>.TDR does not reach: a
    // backslash or a colon (the tape name is what follows it), names equal
    // but for letter case, a Cyrillic lower-case letter (CP866 0xA0, whose
    // capital is 0x80). What is listed opens.
    {"only catalogue files that their tape's path reaches are listed",
     {"GOOD.TDR", "low.tdr", "A:B.TDR", "C\\D.TDR", "tape1.tdr", "Tape1.TDR", "\xA0.tdr", "Mixed.tdr", "MIXED.TDR"},
     {{"open", "GOOD LOW MIXED"},
      {"cd LOW", "1|LOW:LOW|DOCS X TOP.TXT"},
      {"cd MIXED\\X", "1|MIXED:MIXED\\X|Y.TXT"},
      {"cd B\\X", "0|MIXED:MIXED\\X|Y.TXT"},
      {"cd TAPE1\\X", "0|MIXED:MIXED\\X|Y.TXT"},
      {"cd \xA0\\X", "0|MIXED:MIXED\\X|Y.TXT"}},
     true},
};

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

class PanelFaults : public TapeTest {
 protected:
  void TearDown() override {
    if (handle_ != nullptr) ClosePlugin(handle_);
    TapeTest::TearDown();
  }

  // Every file holds the same tape; a name with a backslash is written by
  // the native call, since the plug-in's paths take it for a separator.
  void SaveCatalogue(CatalogueFiles& folder, const std::string& name) {
    if (name.find('\\') == std::string::npos) {
      folder.Save(name, tape_);
      return;
    }
    std::string native = folder.Folder();
    for (char& c : native) {
      if (c == '\\') c = '/';
    }
    std::ofstream(native + "/" + name, std::ios::binary) << tape_;
  }

  std::string Listing() {
    PluginPanelItem* items = nullptr;
    int count = 0;
    if (GetFindData(handle_, &items, &count, 0) == FAR_FALSE) return "(no listing)";
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.emplace_back(items[i].FindData.cFileName);
    FreeFindData(handle_, items, count);
    return Joined(names);
  }

  // Which tape (by its catalogue's tape name; none at the top) and which
  // folder of it the panel shows.
  std::string Where() {
    OpenPluginInfo info{};
    GetOpenPluginInfo(handle_, &info);
    const std::string tape = info.HostFile != nullptr ? TapeNameOf(info.HostFile) : "";
    return tape + ":" + (info.CurDir != nullptr ? info.CurDir : "(null)");
  }

  std::string Step(const std::string& step) {
    const std::size_t shown = host.messages.size();
    const std::string argument = step.substr(step.find(' ') + 1);
    if (step == "open") {
      handle_ = OpenPlugin(OPEN_DISKMENU, 0);
      return Listing();
    }
    if (step.starts_with("openfile ")) {
      std::string path = Settings.TapesDirectory + "\\" + argument;
      handle_ = OpenFilePlugin(path.data(), reinterpret_cast<const unsigned char*>(tape_.data()),
                               static_cast<int>(tape_.size()));
      return handle_ == kInvalidHandle ? "(refused)" : Listing();
    }
    if (step.starts_with("cd ")) {
      const bool result = SetDirectory(handle_, argument.c_str(), 0) != FAR_FALSE;
      return std::to_string(result) + "|" + Where() + "|" + Listing();
    }
    if (step == "mkdir") {
      host.dialogAnswers.push_back([](FarDialogItem* items, int) {
        CopyToField(items[2].Data, "NEW");
        return 4;
      });
      char name[NM] = "";
      return std::to_string(MakeDirectory(handle_, name, 0));
    }
    if (step == "break close") {
      host.texts[msg::CloseQueryLine] = "Queued work is waiting";
      return "";
    }
    if (step == "close") {
      const bool result = ProcessEvent(handle_, FE_CLOSE, nullptr) != FAR_FALSE;
      std::vector<std::string> titles;
      for (std::size_t i = shown; i < host.messages.size(); ++i) titles.push_back(host.messages[i].items.at(0));
      return std::to_string(result) + "|" + Joined(titles);
    }
    throw std::invalid_argument("unknown step " + step);
  }

  HANDLE handle_ = nullptr;
  const std::string tape_ = tdr::Write(TapeOf({File("DOCS\\README.TXT"), File("X\\Y.TXT"), File("TOP.TXT")}));
};

}  // namespace

TEST_F(PanelFaults, EachCaseShowsWhatItMust) {
  for (const Row& row : kRows) {
#ifdef _WIN32
    if (row.posixOnly) continue;
#endif
    SCOPED_TRACE(row.label);
    CatalogueFiles folder;
    for (const std::string& name : row.files) SaveCatalogue(folder, name);
    Settings.TapesDirectory = folder.Folder();
    host.texts.erase(msg::CloseQueryLine);
    for (const auto& [step, shown] : row.steps) EXPECT_EQ(Step(step), shown) << "at " << step;
    if (handle_ != nullptr && handle_ != kInvalidHandle) ClosePlugin(handle_);
    handle_ = nullptr;
  }
}
