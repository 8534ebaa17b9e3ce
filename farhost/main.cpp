// farhost: the host stand-in. Scripted mode runs a scenario against a
// plug-in module and writes a transcript; docs/farhost.md is the manual.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "farhost/Host.hpp"
#include "farhost/Native.hpp"
#include "farhost/RunRegistry.hpp"
#include "farhost/Runner.hpp"
#include "farhost/Scenario.hpp"
#include "farhost/ScriptedUI.hpp"
#include "farhost/Transcript.hpp"
#ifdef FARHOST_INTERACTIVE
#include <unistd.h>

#include "farhost/interactive/Interactive.hpp"
#endif

namespace {

constexpr const char* kHelp = R"(usage: farhost --script SCENARIO [options] MODULE
       farhost [--lang L] [--registry FILE] [--left-plugin] [--right DIR] MODULE
               (interactive: two panels on the terminal; F1 lists the keys)

Plays the file manager host for a plug-in module (1.52 ANSI interface):
loads MODULE, runs the scenario's host actions and answers, checks its
expectations and writes a transcript of every call.

options:
  --script FILE       the scenario to run (scripted mode)
  --lang NAME         language of the messages served by GetMsg (English)
  --registry FILE     the run's HKEY_CURRENT_USER lives in FILE (REGEDIT4)
  --clear-registry    start from an empty registry instead of FILE's content
  --transcript FILE   write the transcript (JSON lines) to FILE; - for stdout
  --root-key KEY      the RootKey handed to the plug-in (Software\Far\Plugins)
  --define NAME=VALUE a scenario variable ${NAME}
  --keep-work         keep the scratch folder ${WORK} after the run
  --left-plugin       interactive: open the plug-in in the left panel at start
  --right DIR         interactive: the right panel's folder (the current one)
  --help              this summary

scenario commands (one a line, # comments, 'literal' "with ${VAR}" $'\n\t\xHH'):
  load | unload                      load the module (implicit) / close all, unload
  info                               GetPluginInfo
  open disks|plugins|N [ITEM]        OpenPlugin; the new instance becomes current
  openfile PATH [bytes=N]            OpenFilePlugin with the file's first bytes
  cd DIR [opmode=M]                  SetDirectory (M: number or silent|find|view|
  list [opmode=M]                      edit|toplevel|descr); list: GetFindData
  panelinfo                          GetOpenPluginInfo
  key NAME                           ProcessKey (F3, Shift+F3, Ctrl+Z, Alt+F9, ...)
  get NAME... to DEST [move] [opmode=M]   GetFiles, items of the last listing
  put FOLDER [NAME...] [move] [opmode=M]  PutFiles of real files, FOLDER current
  makedir NAME [opmode=M]            MakeDirectory
  virtual PATH                       GetVirtualFindData (+ FreeVirtualFindData)
  event close|idle|redraw|N          ProcessEvent
  close [ask]                        ClosePlugin (ask: FE_CLOSE first)
  configure N                        Configure
  use N                              make instance N current
  language NAME                      the host's language from now on
  panel other file PATH|info|tree|qview|plugin N
  panel this|other current NAME|index=N  the current item Control reports
  panel this|other select [NAME...]  the selection
  answer message N|esc               answers for the boxes to come, in order
  answer menu N|esc
  answer dialog N|esc|enter [type ITEM TEXT] [toggle ITEM] [radio ITEM]...
  expect [no|count=N] EVENT [FIELD=V|FIELD!=V|FIELD~TEXT]...
                                     check the events since the last call
  registry set|expect PATH TEXT      values under RootKey (PATH: KEY\VALUE)
  registry set-dword PATH N | delete PATH | delete-key PATH | expect-missing PATH
  registry clear                     delete RootKey and all below it
  file write PATH [TEXT] | mkdir PATH | delete PATH
  file expect|expect-contains PATH TEXT | expect-exists PATH | expect-missing PATH
  set NAME VALUE                     a variable for the lines below

variables: ${WORK} scratch folder, ${SCENARIO_DIR}, ${MODULE_DIR} (host form)

transcript events (one JSON object a line: seq, line, event, [in], fields):
  load, SetStartupInfo, the exports by name (arguments, records in full,
  result; "absent":true when the module lacks it), the services Menu,
  Dialog, Message, GetMsg, Control, SaveScreen, RestoreScreen, Viewer,
  Editor, CmpName, GetDirList, GetPluginDirList, FreeDirList (arguments,
  "answer", result), problem (the plug-in broke a rule), unload.

exit: 0 passed, 1 scenario failed (message names the line), 2 usage or
setup error, 3 the plug-in broke the host's rules.
)";

struct Options {
  std::string script;
  std::string module;
  std::string language = "English";
  std::string registry;
  bool clearRegistry = false;
  std::string transcript;
  std::string rootKey = "Software\\Far\\Plugins";
  std::vector<std::pair<std::string, std::string>> defines;
  bool keepWork = false;
  bool help = false;
  bool leftPlugin = false;  // interactive mode
  std::string right;        // interactive mode
};

// Without a scenario farhost runs its panels on the terminal.
bool InteractiveAvailable() {
#ifdef FARHOST_INTERACTIVE
  return isatty(0) && isatty(1);
#else
  return false;
#endif
}

bool ParseOptions(int argc, char** argv, Options& options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        *error = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--script") {
      if (!value(options.script)) return false;
    } else if (arg == "--lang") {
      if (!value(options.language)) return false;
    } else if (arg == "--registry") {
      if (!value(options.registry)) return false;
    } else if (arg == "--clear-registry") {
      options.clearRegistry = true;
    } else if (arg == "--transcript") {
      if (!value(options.transcript)) return false;
    } else if (arg == "--root-key") {
      if (!value(options.rootKey)) return false;
    } else if (arg == "--define") {
      std::string define;
      if (!value(define)) return false;
      std::size_t eq = define.find('=');
      if (eq == std::string::npos || eq == 0) {
        *error = "--define takes NAME=VALUE";
        return false;
      }
      options.defines.emplace_back(define.substr(0, eq), define.substr(eq + 1));
    } else if (arg == "--keep-work") {
      options.keepWork = true;
    } else if (arg == "--left-plugin") {
      options.leftPlugin = true;
    } else if (arg == "--right") {
      if (!value(options.right)) return false;
    } else if (arg.starts_with("-") && arg != "-") {
      *error = "unknown option " + arg;
      return false;
    } else if (options.module.empty()) {
      options.module = arg;
    } else {
      *error = "more than one module given";
      return false;
    }
  }
  if (options.help) return true;
  if (options.script.empty() && !InteractiveAvailable()) {
    *error = "interactive mode needs a terminal (and the native build): give --script SCENARIO";
    return false;
  }
  if (options.module.empty()) {
    *error = "no module given";
    return false;
  }
  if (options.clearRegistry && options.registry.empty()) {
    *error = "--clear-registry needs --registry FILE";
    return false;
  }
  return true;
}

std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
  auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A fresh folder for the run's files: ${WORK}.
std::filesystem::path MakeWorkFolder() {
  std::random_device random;
  std::error_code ec;
  auto base = std::filesystem::temp_directory_path(ec);
  if (ec) base = std::filesystem::current_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto folder = base / ("farhost-" + std::to_string(random() % 100000000));
    if (std::filesystem::create_directory(folder, ec)) return folder;
  }
  return {};
}

int Usage(const std::string& error) {
  std::fprintf(stderr, "farhost: %s\n(farhost --help for a summary)\n", error.c_str());
  return farhost::kExitUsage;
}

#ifdef FARHOST_INTERACTIVE
int RunInteractiveMode(const Options& options) {
  using namespace farhost;
  std::string error;
  std::unique_ptr<RunRegistry> registry;
  if (!options.registry.empty()) {
    registry = RunRegistry::Open(options.registry, options.clearRegistry, &error);
    if (!registry) return Usage(error);
  }
  Transcript transcript;
  if (!options.transcript.empty() && !transcript.OpenFile(options.transcript))
    return Usage("cannot write the transcript " + options.transcript);
  HostConfig config;
  config.modulePath = options.module;
  config.language = options.language;
  config.rootKey = options.rootKey;
  InteractiveOptions interactive;
  interactive.leftPlugin = options.leftPlugin;
  interactive.rightDir = options.right;
  try {
    return RunInteractive(config, transcript, interactive);
  } catch (const HostError& e) {
    return Usage(e.what());
  }
}
#endif

}  // namespace

int main(int argc, char** argv) {
  using namespace farhost;
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, &error)) return Usage(error);
  if (options.help) {
    std::fputs(kHelp, stdout);
    return kExitPassed;
  }
  PrepareProcess();
#ifdef FARHOST_INTERACTIVE
  if (options.script.empty()) return RunInteractiveMode(options);
#endif

  std::ifstream in(PathOf(options.script), std::ios::binary);
  if (!in) return Usage("cannot read the scenario " + options.script);
  std::stringstream text;
  text << in.rdbuf();

  auto work = MakeWorkFolder();
  if (work.empty()) return Usage("cannot make a scratch folder");
  Variables variables;
  variables["WORK"] = HostPathOf(Utf8Of(work));
  variables["SCENARIO_DIR"] = HostPathOf(Utf8Of(std::filesystem::absolute(PathOf(options.script)).parent_path()));
  variables["MODULE_DIR"] = HostPathOf(Utf8Of(std::filesystem::absolute(PathOf(options.module)).parent_path()));
  for (const auto& [name, value] : options.defines) variables[name] = value;

  int exitCode = kExitPassed;
  {
    auto commands = ParseScenario(text.str(), variables, &error);
    if (!commands) {
      std::fprintf(stderr, "farhost: %s: %s\n", options.script.c_str(), error.c_str());
      exitCode = kExitFailed;
    } else {
      std::unique_ptr<RunRegistry> registry;
      if (!options.registry.empty()) {
        registry = RunRegistry::Open(options.registry, options.clearRegistry, &error);
        if (!registry) return Usage(error);
      }
      Transcript transcript;
      if (!options.transcript.empty() && options.transcript != "-" && !transcript.OpenFile(options.transcript))
        return Usage("cannot write the transcript " + options.transcript);
      if (options.transcript == "-") transcript.UseStandardOutput();
      ScriptedUI ui;
      HostConfig config;
      config.modulePath = options.module;
      config.language = options.language;
      config.rootKey = options.rootKey;
      Host host(config, transcript, ui);
      host.SetOtherPanelFile(variables["WORK"]);
      Runner runner(host, ui, transcript);
      RunResult result = runner.Run(*commands);
      exitCode = result.exitCode;
      if (exitCode != kExitPassed)
        std::fprintf(stderr, "farhost: %s: %s\n", options.script.c_str(), result.message.c_str());
    }
  }
  if (!options.keepWork) {
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
  } else {
    std::fprintf(stderr, "farhost: the scratch folder is kept: %s\n", Utf8Of(work).c_str());
  }
  return exitCode;
}
