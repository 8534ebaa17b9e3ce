/*
 * Runs the parsed scenario commands in order against the host, the answer queue and the
 * transcript, stopping at the first failed line. Action marks where each call's events begin
 * (step_, cursor_), and Expect searches from those marks and flags the problem events it matched
 * in expectedProblem_. After a failure, or at the end, whatever is still open is torn down. A run
 * that passed can still end with kExitProblems when the transcript holds a problem event that no
 * expectation matched. Once a kill line has run (killed_), later action lines are refused.
 */
#include "farhost/Runner.hpp"

#include <cstring>
#include <variant>

#include "farhost/Expect.hpp"
#include "farhost/Native.hpp"
#include "platform/System.hpp"

namespace farhost {

namespace {

// A failed line: the run stops with its message.
struct Failure {
  // Already carries its place, "line N: " or "at the end: ", because Fail builds it.
  std::string message;
};

[[noreturn]] void Fail(int line, const std::string& why) {
  throw Failure{(line > 0 ? "line " + std::to_string(line) + ": " : std::string("at the end: ")) + why};
}

// Joins several lambdas into one visitor for std::visit; the deduction guide below lets it be
// built from a plain list of lambdas.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// An event counts as a problem only when its "event" field exists, is a string and equals
// "problem".
bool IsProblem(const json::Value& event) {
  const json::Value* name = event.Find("event");
  return name && name->IsString() && name->AsString() == "problem";
}

}  // namespace

// A failed line gives kExitFailed with its message. Otherwise the first problem event that no
// expectation matched gives kExitProblems.
RunResult Runner::Run(const std::vector<Command>& commands) {
  RunResult result;
  try {
    for (const auto& command : commands) {
      // Only non-action lines, such as expectations, may follow a kill.
      if (killed_ && IsAction(command.body)) Fail(command.line, "no call after kill: the host is gone");
      Execute(command);
      // Set after Execute, so the kill line itself still runs.
      killed_ = killed_ || std::holds_alternative<KillCmd>(command.body);
    }
    // A killed host closes nothing.
    if (!killed_) Teardown();
    // An answer that nothing asked for means the scenario is not what it
    // seems: it fails at the answer's line.
    if (ui_.HasAnswers())
      Fail(ui_.FirstAnswerLine(), "the answer was never used: no call after it showed a box, dialog or menu");
  } catch (const Failure& failure) {
    // Set before teardown, so a teardown failure cannot replace the first message.
    result = {kExitFailed, failure.message};
    // What is open is still closed, as the host does; its failures no longer count.
    try {
      // Answers still queued are dropped before the module is unloaded.
      ui_.DropAnswers();
      Teardown();
    } catch (const Failure&) {
    }
    return result;
  }
  const auto& events = transcript_.Events();
  // Expect sizes the flags only to the events that existed when it ran, so later events are added
  // here as not expected; with 5 events and 3 flags, events 3 and 4 get false.
  expectedProblem_.resize(events.size(), false);
  for (std::size_t i = 0; i < events.size(); ++i) {
    // Only the first unmatched problem is reported; the loop stops there.
    if (IsProblem(events[i]) && !expectedProblem_[i]) {
      const json::Value* line = events[i].Find("line");
      const json::Value* text = events[i].Find("text");
      // A missing line field shows as "?", and so does a missing or non-string text.
      result = {kExitProblems, "line " + (line ? line->NumberText() : "?") + ": the plug-in broke the host's rules: " +
                                   (text && text->IsString() ? text->AsString() : "?")};
      break;
    }
  }
  return result;
}

void Runner::Teardown() {
  transcript_.SetLine(0);
  if (host_.Loaded()) host_.Unload();
  // A failure the UI recorded while unloading fails the run at its end.
  std::string failure = ui_.TakeFailure();
  if (!failure.empty()) Fail(0, failure);
}

void Runner::Execute(const Command& command) {
  // Every event this command causes is tagged with its scenario line.
  transcript_.SetLine(command.line);
  try {
    // Action also checks for UI failures and unused answers; the other commands change the setup
    // or check results.
    if (IsAction(command.body)) {
      Action(command);
      return;
    }
    std::visit(Overloaded{
                   [&](const AnswerCmd& c) { ui_.Queue(command.line, c); },
                   [&](const ExpectCmd& c) { Expect(command, c); },
                   [&](const UseCmd& c) { host_.Use(c.instance); },
                   [&](const LanguageCmd& c) { host_.SetLanguage(c.name); },
                   [&](const PanelKindCmd& c) {
                     // Any kind other than file, plugin, info or tree is taken as QuickView.
                     if (c.kind == "file")
                       host_.SetOtherPanelFile(c.path);
                     else if (c.kind == "plugin")
                       host_.SetOtherPanelKind(Panel::Kind::Plugin, c.instance);
                     else if (c.kind == "info")
                       host_.SetOtherPanelKind(Panel::Kind::Info);
                     else if (c.kind == "tree")
                       host_.SetOtherPanelKind(Panel::Kind::Tree);
                     else
                       host_.SetOtherPanelKind(Panel::Kind::QuickView);
                   },
                   [&](const PanelCurrentCmd& c) { host_.SetCurrentItem(c.side == PanelSide::This, c.name, c.index); },
                   [&](const PanelSelectCmd& c) { host_.SetSelection(c.side == PanelSide::This, c.names); },
                   [&](const RegistryCmd& c) { Registry(c); },
                   [&](const FileCmd& c) { File(c); },
                   [&](const auto&) {},
               },
               command.body);
  } catch (const HostError& error) {
    // A HostError from any command becomes a Failure at that command's line.
    Fail(command.line, error.what());
  }
}

void Runner::Action(const Command& command) {
  // Both marks start at the first event this call will add, so the expectations that follow see
  // only its events.
  step_ = cursor_ = transcript_.Events().size();
  // Load and unload lines are not preceded by the automatic load.
  bool loadCommand = std::holds_alternative<LoadCmd>(command.body) || std::holds_alternative<UnloadCmd>(command.body);
  // The module is loaded by the first call that needs it, so that registry
  // lines before it prepare the settings it reads at start.
  if (!host_.Loaded() && !loadCommand) host_.Load();
  std::visit(Overloaded{
                 [&](const LoadCmd&) { host_.Load(); },
                 [&](const UnloadCmd&) { host_.Unload(); },
                 [&](const KillCmd&) { host_.Kill(); },
                 [&](const PluginInfoCmd&) { host_.GetPluginInfo(); },
                 [&](const OpenCmd& c) { host_.OpenPlugin(c.openFrom, c.item); },
                 [&](const OpenFileCmd& c) { host_.OpenFilePlugin(c.path, c.maxBytes); },
                 [&](const SetDirectoryCmd& c) { host_.SetDirectory(c.dir, c.opMode); },
                 [&](const UpDirCmd&) { host_.UpDir(); },
                 [&](const ListCmd& c) { host_.List(c.opMode); },
                 [&](const PanelInfoCmd&) { host_.GetOpenPluginInfo(); },
                 [&](const KeyCmd& c) { host_.ProcessKey(c.press.key, c.press.controlState); },
                 [&](const GetFilesCmd& c) { host_.GetFiles(c.names, c.dest, c.move, c.opMode); },
                 [&](const PutFilesCmd& c) { host_.PutFiles(c.folder, c.names, c.move, c.opMode); },
                 [&](const MakeDirectoryCmd& c) { host_.MakeDirectory(c.name, c.opMode); },
                 [&](const VirtualCmd& c) { host_.GetVirtualFindData(c.path); },
                 [&](const EventCmd& c) { host_.ProcessEvent(c.event); },
                 [&](const CloseCmd& c) { host_.Close(c.ask); },
                 [&](const ConfigureCmd& c) { host_.Configure(c.item); },
                 [&](const auto&) {},
             },
             command.body);
  // A UI failure fails this line; a queued answer the call did not use fails at the answer's own
  // line.
  std::string failure = ui_.TakeFailure();
  if (!failure.empty()) Fail(command.line, failure);
  if (ui_.HasAnswers())
    Fail(ui_.FirstAnswerLine(), "the answer was not used by the call of line " + std::to_string(command.line));
}

void Runner::Expect(const Command& command, const ExpectCmd& expect) {
  const auto& events = transcript_.Events();
  // "no" and "count=" judge the whole step; a plain expectation looks on from
  // the event the previous one matched, so that their order is checked too.
  ExpectResult result = Check(events, expect.mode == ExpectCmd::Next ? cursor_ : step_, expect);
  if (!result.passed) Fail(command.line, "expectation failed: " + result.message);
  // Resized again because the transcript may have grown since the last expectation.
  expectedProblem_.resize(events.size(), false);
  for (std::size_t i : result.matches) expectedProblem_[i] = true;
  // The next expectation looks from this event on: it may check the same
  // event further, or a later one.
  if (expect.mode == ExpectCmd::Next) cursor_ = result.matches.front();
}

void Runner::Registry(const RegistryCmd& c) {
  // Clear uses the root key itself, with no relative part.
  std::string path = host_.RootKey();
  std::string valueName;
  if (c.op != RegistryCmd::Clear) {
    // Names are stored as the plug-in's texts are: in the OEM code page.
    std::string relative = Utf8ToOem(c.path);
    std::size_t cut = relative.rfind('\\');
    bool wholeKey = c.op == RegistryCmd::DeleteKey;
    // With "Sub\Key\Name", Set gives key "Sub\Key" and value "Name"; "Name" alone gives the root
    // key and value "Name"; DeleteKey takes the whole path as the key.
    std::string keyPart = wholeKey ? relative : (cut == std::string::npos ? "" : relative.substr(0, cut));
    valueName = wholeKey ? "" : relative.substr(cut == std::string::npos ? 0 : cut + 1);
    if (!keyPart.empty()) path += "\\" + keyPart;
  }
  auto fail = [&](const std::string& why) { throw HostError("registry " + c.path + ": " + why); };
  switch (c.op) {
    case RegistryCmd::Clear:
    case RegistryCmd::DeleteKey:
      if (!sys::DeleteRegistryTree(path)) fail("cannot delete the key");
      return;
    case RegistryCmd::Set:
    case RegistryCmd::SetDword: {
      auto key = sys::RegistryKey::Create(path);
      if (!key) fail("cannot create the key");
      bool done = false;
      if (c.op == RegistryCmd::Set) {
        done = key->SetString(valueName, Utf8ToOem(c.text));
      } else {
        char bytes[4];
        // Little-endian, as a DWORD value is stored: 0x01020304 becomes the bytes 04 03 02 01.
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((c.dword >> (8 * i)) & 0xFF);
        done = key->SetValue(valueName, sys::kRegDword, std::string_view(bytes, 4));
      }
      if (!done) fail("cannot set the value");
      return;
    }
    case RegistryCmd::Delete: {
      auto key = sys::RegistryKey::Open(path);
      if (!key || !key->DeleteValue(valueName)) fail("cannot delete the value");
      return;
    }
    case RegistryCmd::Expect:
    case RegistryCmd::ExpectMissing: {
      auto key = sys::RegistryKey::Open(path);
      // A missing key is treated like a missing value.
      auto value = key ? key->QueryValue(valueName) : std::nullopt;
      if (c.op == RegistryCmd::ExpectMissing) {
        if (value) fail("the value exists");
        return;
      }
      if (!value) fail("no such value");
      std::string text;
      if (value->type == sys::kRegString || value->type == sys::kRegExpandString) {
        // Cut at the first zero byte, so the terminator and anything after it are ignored.
        text = OemToUtf8(value->data.substr(0, std::strlen(value->data.c_str())));
      } else if (value->type == sys::kRegDword && value->data.size() == 4) {
        unsigned long n = 0;
        // Rebuilt from the little-endian bytes: 04 03 02 01 gives 0x01020304, compared as
        // "16909060".
        for (int i = 3; i >= 0; --i)
          n = (n << 8) | static_cast<unsigned char>(value->data[static_cast<std::size_t>(i)]);
        text = std::to_string(n);
      } else {
        // Any other type, or a DWORD whose data is not 4 bytes long, fails.
        fail("a value of type " + std::to_string(value->type));
      }
      if (text != c.text) fail("is \"" + text + "\", expected \"" + c.text + "\"");
      return;
    }
  }
}

void Runner::File(const FileCmd& c) {
  std::string path = ScenarioPath(c.path);
  auto fail = [&](const std::string& why) { throw HostError("file " + c.path + ": " + why); };
  // Read once before the operation, so exists describes the state before it.
  DWORD attributes = sys::GetFileAttributes(path);
  bool exists = attributes != sys::kInvalidFileAttributes;
  switch (c.op) {
    case FileCmd::Write:
      if (!sys::WriteNewFile(path, Utf8ToOem(c.text))) fail("cannot write it");
      return;
    case FileCmd::MakeDir:
      // Also passes when creation fails but a folder is already there.
      if (!sys::CreateDirectory(path) &&
          !(attributes != sys::kInvalidFileAttributes && (attributes & sys::kAttrDirectory)))
        fail("cannot make the folder");
      return;
    case FileCmd::Delete:
      if (!exists) fail("there is nothing to delete");
      // A folder is removed as a folder, anything else as a file.
      if (!((attributes & sys::kAttrDirectory) ? sys::RemoveDirectory(path) : sys::DeleteFile(path)))
        fail("cannot delete it");
      return;
    case FileCmd::ExpectExists:
      if (!exists) fail("does not exist");
      return;
    case FileCmd::ExpectMissing:
      if (exists) fail("exists");
      return;
    case FileCmd::Expect:
    case FileCmd::ExpectContains: {
      auto content = sys::ReadSharedFile(path);
      if (!content) fail("cannot be read");
      // Compared in UTF-8 after conversion from OEM: Expect needs the whole content to match,
      // ExpectContains only a part of it.
      std::string text = OemToUtf8(*content);
      if (c.op == FileCmd::Expect && text != c.text) fail("holds \"" + text + "\", expected \"" + c.text + "\"");
      if (c.op == FileCmd::ExpectContains && text.find(c.text) == std::string::npos)
        fail("does not contain \"" + c.text + "\"");
      return;
    }
  }
}

}  // namespace farhost
