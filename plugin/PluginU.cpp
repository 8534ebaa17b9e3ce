#include "plugin/PluginU.hpp"

#include <utility>

#include "common/Common.hpp"
#include "config/ConfigU.hpp"
#include "host/FARLang.hpp"
#include "host/Failure.hpp"
#include "lang/Msg.hpp"
#include "levels/panels/RootLevelU.hpp"
#include "levels/panels/TapeLevelU.hpp"
#include "library/Library.hpp"

TLevelMakers ProductLevelMakers() {
  return {
      [](TInstance& instance) -> std::unique_ptr<TTopLevel> { return std::make_unique<TRootLevel>(instance); },
      [](const std::string& fileName, TInstance& instance) -> std::unique_ptr<TLevel> {
        return std::make_unique<TTapeLevel>(instance, fileName);
      },
      &TTapeLevel::IsCatalogue,
  };
}

namespace {
TLevelMakers& MakersInUse() {
  static TLevelMakers makers = ProductLevelMakers();
  return makers;
}
}  // namespace

const TLevelMakers& LevelMakers() { return MakersInUse(); }

void UseLevelMakersForTests(TLevelMakers makers) { MakersInUse() = std::move(makers); }

namespace {

// A new level starts at its root, whatever it is asked for next.
void MakeTapeLevel(std::unique_ptr<TLevel>& slot, const std::string& tapeName, TInstance& instance, int opMode) {
  std::unique_ptr<TLevel> made =
      LevelMakers().TapeLevel(Library(Settings.TapesDirectory).CataloguePath(tapeName), instance);
  made->SetDirectory("", opMode);
  slot = std::move(made);
}

// Marks a directory change under way: one made meanwhile (from a box shown
// on the way) builds its paths in texts of its own, not in the kept ones.
struct ChangeUnderWay {
  explicit ChangeUnderWay(bool& underWay) : flag(underWay), nested(underWay) { flag = true; }
  ~ChangeUnderWay() { flag = nested; }
  ChangeUnderWay(const ChangeUnderWay&) = delete;
  ChangeUnderWay& operator=(const ChangeUnderWay&) = delete;

  bool& flag;
  const bool nested;
};

}  // namespace

TPlugin::TPlugin(const char* fileName) {
  if (fileName != nullptr) {
    fileLevel_ = LevelMakers().TapeLevel(fileName, *this);
    SetCurrentLevel(fileLevel_.get());
  } else {
    RootLevel = LevelMakers().RootLevel(*this);
  }
  SetDirectory("", 0);
}

TPlugin::~TPlugin() {
  CurrentLevel = nullptr;
  RootLevel.reset();
  fileLevel_.reset();
}

void TPlugin::SetCurrentLevel(TLevel* level) {
  if (level == CurrentLevel) return;
  if (CurrentLevel != nullptr) CurrentLevel->Leave();
  CurrentLevel = level;
  if (OpMode == 0) RefreshInfoPanel(PanelHandle());
}

bool TPlugin::SetDirectory(std::string_view dir, int opMode) {
  OpMode = opMode;

  // Items of a CD catalogue carry full paths on the CD drive. An empty
  // CDDrive begins no name: otherwise every path would be cut.
  const std::string& cdDrive = Settings.CDDrive;
  if (!cdDrive.empty() && dir.starts_with(cdDrive)) {
    if (RootLevel) {
      // Without a backslash the name stays whole: it is the last component.
      const std::size_t last = dir.rfind('\\');
      if (last != std::string_view::npos) dir.remove_prefix(last + 1);
    } else {
      std::size_t cut = cdDrive.size();
      if (cut < dir.size() && dir[cut] == '\\') ++cut;
      dir.remove_prefix(cut);
    }
  }
  if (dir == "\\") dir = {};

  // The host's search changes the folder twice at every folder of a tape:
  // the paths are built in texts kept between calls, without allocating.
  const ChangeUnderWay change(changingDirectory_);
  std::string ownPath, ownRest;
  std::string& newPath = change.nested ? ownPath : pathBuffer_;
  newPath.clear();
  if (dir == "..") {
    if (Path.empty()) return false;
    const std::size_t cut = Path.size() >= 2 ? Path.rfind('\\', Path.size() - 2) : std::string::npos;
    if (cut != std::string::npos) newPath.assign(Path, 0, cut);
  } else if (!Path.empty() && !dir.empty() && dir.find('\\') == std::string_view::npos) {
    newPath.append(Path).append(1, '\\').append(dir);
  } else {
    newPath.assign(dir);
  }
  OemUpperCaseInPlace(newPath);

  if (!RootLevel) {
    if (!CurrentLevel->SetDirectory(newPath, opMode)) return false;
    Path.swap(newPath);
    return true;
  }

  if (newPath.empty()) {
    Path.clear();
    SetCurrentLevel(RootLevel.get());
    return true;
  }
  std::string& rest = change.nested ? ownRest : restBuffer_;
  rest.assign(newPath);
  std::string tapeName;
  SplitFirst(rest, tapeName);
  std::unique_ptr<TLevel>* tapeLevel = RootLevel->FindTape(tapeName);
  if (tapeLevel == nullptr) return false;
  if (!*tapeLevel) {
    if (!RootLevel->MakeTapeLevel(tapeName, opMode)) MakeTapeLevel(*tapeLevel, tapeName, *this, opMode);
  } else if (tapeLevel->get() != CurrentLevel) {
    (*tapeLevel)->Enter(opMode);
  }
  // The tape's level becomes current only once it has taken the path, so
  // that a refusal leaves the level and the path as they were.
  if (!(*tapeLevel)->SetDirectory(rest, opMode)) {
    // A tape that stays unshown gives its catalogue back again.
    if (tapeLevel->get() != CurrentLevel) (*tapeLevel)->Leave();
    return false;
  }
  Path.swap(newPath);
  SetCurrentLevel(tapeLevel->get());
  return true;
}

bool TPlugin::ProcessEvent(int event, void* param) {
  if (event == FE_COMMAND) return param != nullptr && RunCommand(static_cast<const char*>(param));
  if (event != FE_CLOSE) return false;
  TLevel* asked = RootLevel ? RootLevel.get() : CurrentLevel;
  return asked != nullptr && !asked->CloseQuery();
}

bool TPlugin::GetVirtualFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, const std::string& path) {
  *pPanelItem = nullptr;
  *pItemsNumber = 0;
  TLevel* level = RootLevel ? RootLevel.get() : CurrentLevel;
  return level != nullptr && level->GetVirtualFindData(pPanelItem, pItemsNumber, path);
}

void TPlugin::GetPluginInfo(PluginInfo& info) {
  // The host reads these after the call: they belong to the library.
  static const char* diskMenuStrings[1];
  static int diskMenuNumbers[1];
  static const char* pluginMenuStrings[2];
  static const char* configStrings[2];

  info.StructSize = sizeof(PluginInfo);
  diskMenuStrings[0] = GetMsg(msg::DisksMenuLine);
  const int digit = static_cast<unsigned char>(Settings.DisksMenuDigit) - '0';
  diskMenuNumbers[0] = digit < 0 ? 0 : digit;
  info.DiskMenuStrings = diskMenuStrings;
  info.DiskMenuNumbers = diskMenuNumbers;
  info.DiskMenuStringsNumber = Settings.AddToDisksMenu ? 1 : 0;
  pluginMenuStrings[kMenuTapes] = GetMsg(msg::PluginsMenuLine);
  pluginMenuStrings[kMenuFind] = GetMsg(msg::FindMenuLine);
  info.PluginMenuStrings = pluginMenuStrings;
  info.PluginMenuStringsNumber = 2;
  configStrings[0] = GetMsg(msg::ConfigGeneralLine);
  configStrings[1] = GetMsg(msg::ConfigRequestLine);
  info.PluginConfigStrings = configStrings;
  info.PluginConfigStringsNumber = 2;
}

void TPlugin::Find(const std::string& text) {
  if (RootLevel && CurrentLevel == RootLevel.get()) RootLevel->FindInTapes(text);
}

void TPlugin::ShowLevel(TLevel* level, const std::string& path) {
  Path = path;
  SetCurrentLevel(level);
}

bool TPlugin::BackToHits() { return RootLevel && RootLevel->BackToHits(Path); }

bool TPlugin::EnterPath(const std::string& path) {
  // A whole path: from the top, not below the path shown now.
  std::string shown = std::move(Path);
  Path.clear();
  if (SetDirectory(path, 0)) return true;
  Path = std::move(shown);
  return false;
}

TLevel* TPlugin::TapeLevelOf(const std::string& tapeName) {
  if (!RootLevel) return nullptr;
  std::unique_ptr<TLevel>* slot = RootLevel->FindTape(tapeName);
  if (slot == nullptr) return nullptr;
  if (!*slot) {
    if (!RootLevel->MakeTapeLevel(OemUpperCase(tapeName), 0)) MakeTapeLevel(*slot, OemUpperCase(tapeName), *this, 0);
    // Not shown: without queued work it holds no catalogue.
    (*slot)->Leave();
  }
  return slot->get();
}

bool TPlugin::RunCommand(std::string_view command) {
  // "murvek:find TEXT", or "find TEXT" after the host took the prefix.
  const auto startsWith = [&command](std::string_view word) {
    if (command.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      char c = command[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != word[i]) return false;
    }
    return true;
  };
  while (!command.empty() && command.front() == ' ') command.remove_prefix(1);
  if (startsWith(kCommandPrefix)) command.remove_prefix(kCommandPrefix.size());
  if (!startsWith(kFindCommand)) return false;
  command.remove_prefix(kFindCommand.size());
  if (!command.empty() && command.front() != ' ') return false;
  if (!RootLevel) return false;
  while (!command.empty() && command.front() == ' ') command.remove_prefix(1);
  RootLevel->FindInTapes(std::string(command));
  return true;
}
