// farhost: the host stand-in. Scripted mode runs a scenario against a
// plug-in module and writes a transcript; docs/farhost.md is the manual.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "farhost/Host.hpp"
#include "farhost/Native.hpp"
#include "farhost/RunRegistry.hpp"
#include "farhost/Runner.hpp"
#include "farhost/Scenario.hpp"
#include "farhost/ScriptedUI.hpp"
#include "farhost/StopCleanup.hpp"
#include "farhost/Transcript.hpp"
#include "platform/System.hpp"

namespace {

// main prints this text whole to stdout only when parsing succeeds with --help or -h among the
// arguments. An error found in the same argument loop still wins, so "farhost --help --bogus"
// fails with "unknown option --bogus".
constexpr const char* kHelp = R"(usage: farhost --script SCENARIO [options] MODULE

Plays the file manager host for a plug-in module (1.52 ANSI interface):
loads MODULE, runs the scenario's host actions and answers, checks its
expectations and writes a transcript of every call. MODULE without a
folder is a file of the current folder. docs/farhost.md is the manual.

options (none takes an empty value):
  --script FILE       the scenario to run (scripted mode; UTF-8 text)
  --lang NAME         language of the messages served by GetMsg (English)
  --registry FILE     the run's HKEY_CURRENT_USER lives in FILE (REGEDIT4);
                      without it: the user's own registry ($MURVEK_REGISTRY,
                      else $XDG_CONFIG_HOME or ~/.config, murvek/user.reg;
                      the real one on Windows)
  --clear-registry    start from an empty registry instead of FILE's content
  --transcript FILE   write the transcript (JSON lines) to FILE; - for stdout.
                      FILE is emptied at the start of every run
  --root-key KEY      the RootKey handed to the plug-in (Software\Far\Plugins)
  --define NAME=VALUE a scenario variable ${NAME}
  --app-data DIR      the user's application data folder of the run (default
                      ${WORK}\AppData, fresh each run)
  --keep-work         keep the scratch folder ${WORK} after the run
  --help              this summary

Before the first line runs: the scenario is read and every line checked,
the module is loaded once, the registry file is read whole (a file with a
line it cannot read is refused and left as it is), MURVEK_OEMCP and
MURVEK_ACP (POSIX: the OEM and ANSI code pages, 866 and 1251 by default,
the ANSI page following the OEM one's language when unset;
single-byte pages only; on Windows the system's) are checked.

scenario commands (one a line, # comments, 'literal' "with ${VAR}" $'\n\t\xHH'):
  load | unload                      load the module (implicit) / close all, unload
  kill                               the host is killed: nothing is closed or
                                     unloaded; no call may follow
  info                               GetPluginInfo
  open disks|plugins|findlist|shortcut|N [ITEM]
                                     OpenPlugin; the new instance becomes current
  openfile PATH [bytes=N]            OpenFilePlugin with the file's first N bytes
                                     (default 131072, at most 16777216)
  cd DIR [opmode=M]                  SetDirectory (M: number or silent|find|view|
  list [opmode=M]                      edit|toplevel|descr); list: GetFindData
  panelinfo                          GetOpenPluginInfo
  key NAME                           ProcessKey (F3, Shift+F3, Ctrl+Z, Alt+F9, ...)
  get NAME... to DEST [move] [opmode=M]   GetFiles, items of the last `list`
  put FOLDER [NAME...] [move] [opmode=M]  PutFiles of real files, FOLDER current
  makedir NAME [opmode=M]            MakeDirectory
  virtual PATH                       GetVirtualFindData (+ FreeVirtualFindData)
  event close|idle|redraw|break|viewmode|N   ProcessEvent
  close [ask]                        ClosePlugin (ask: FE_CLOSE first)
  configure N                        Configure
  use N                              make instance N current
  language NAME                      the host's language from now on
  panel other file PATH|info|tree|qview|plugin N
  panel this|other current NAME|index=N  the current item Control reports
  panel this|other select [NAME...]  the selection (names of the last `list`:
                                     run `list` first for a plug-in panel)
  answer message N|esc               answers for the boxes to come, in order;
  answer menu N|esc                  one left unused fails the run at its line
  answer dialog N|esc|enter [type ITEM TEXT] [toggle ITEM] [radio ITEM]...
  expect [no|count=N] EVENT [FIELD=V|FIELD!=V|FIELD~TEXT]...
                                     check the events since the last call; an
                                     unknown EVENT or FIELD is an error
  registry set|expect PATH TEXT      values under RootKey (PATH: KEY\VALUE)
  registry set-dword PATH N | delete PATH | delete-key PATH | expect-missing PATH
  registry clear                     delete RootKey and all below it
  file write PATH [TEXT] | mkdir PATH | delete PATH
  file expect|expect-contains PATH TEXT | expect-exists PATH | expect-missing PATH
  set NAME VALUE                     a variable for the lines below

variables: ${WORK} scratch folder, ${SCENARIO_DIR}, ${MODULE_DIR} (host form).
A line may grow to 65536 bytes when its variables are put in. Every word
must be UTF-8 text that the OEM code page can hold.

transcript events (one JSON object a line: seq, line, event, [in], fields;
docs/farhost.md lists every field):
  load, language, SetStartupInfo, GetPluginInfo, OpenPlugin, OpenFilePlugin,
  ClosePlugin, GetOpenPluginInfo, SetDirectory, GetFindData, FreeFindData,
  ProcessEvent, ProcessKey, Configure, PutFiles, GetFiles,
  GetVirtualFindData, FreeVirtualFindData, MakeDirectory (exports: arguments,
  records, result; "absent":true when the module lacks one), GetMsg,
  Message, Dialog, Menu, Control, SaveScreen, RestoreScreen, Viewer, Editor,
  CmpName, GetDirList, GetPluginDirList, FreeDirList (services: arguments,
  "answer", result), problem (the plug-in broke a rule), unload.

event numbers (`event NAME|N`): viewmode 0, redraw 1, idle 2, close 3,
break 4. Open-from numbers (`open NAME|N`): disks 0, plugins 1, findlist 2,
shortcut 3.

dialog item numbers: run the scenario with `answer dialog esc` before the
call and read the Dialog event's Items in the transcript (Items.N is item N).

exit: 0 passed, 1 scenario failed (message names the line), 2 usage or
setup error (nothing changed but the transcript, emptied at the start),
3 the plug-in broke the host's rules.
)";

// Filled by ParseOptions. An empty string in script, module, registry, transcript or appData means
// "not given", which is why every option that takes a value refuses an empty one. language and
// rootKey start from the defaults the help text names.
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
  std::string appData;
  bool help = false;
};

// Walks argv from index 1 and stops at the first problem, writing it through error and returning
// false. Words not starting with '-' become the module: "m.so x.so" fails as "more than one module
// given". The required-option checks run only after the loop.
bool ParseOptions(int argc, char** argv, Options& options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Consumes the next argument by advancing i, so a value may itself begin with '-' (for example
    // "--define -x=1"). A trailing option with nothing after it is refused.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        *error = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      if (out.empty()) {
        *error = arg + " needs a value, not an empty text";
        return false;
      }
      return true;
    };
    // Only records the request. The loop goes on, so later arguments are still checked.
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
      // Splits at the first '=': "A=B=C" gives name "A" and value "B=C", and "A=" gives an empty
      // value. "=x" (eq 0) and "A" (no '=') are refused.
      std::size_t eq = define.find('=');
      if (eq == std::string::npos || eq == 0) {
        *error = "--define takes NAME=VALUE";
        return false;
      }
      // Kept in command-line order. Run assigns them in that order, so a later --define of the
      // same name replaces an earlier one.
      options.defines.emplace_back(define.substr(0, eq), define.substr(eq + 1));
    } else if (arg == "--app-data") {
      if (!value(options.appData)) return false;
    } else if (arg == "--keep-work") {
      options.keepWork = true;
    } else if (arg.starts_with("-") && arg != "-") {
      *error = "unknown option " + arg;
      // A lone "-" does not take this branch and is taken as the module's name.
      return false;
    } else if (options.module.empty()) {
      options.module = arg;
    } else {
      *error = "more than one module given";
      return false;
    }
  }
  // --help skips the required-option checks below, so "farhost --help" alone succeeds.
  if (options.help) return true;
  if (options.script.empty()) {
    // People use a real host: far2l on Linux (see README).
    *error = "no scenario given: give --script SCENARIO";
    return false;
  }
  if (options.module.empty()) {
    *error = "no module given";
    return false;
  }
  // --clear-registry only says how FILE is opened, so without --registry there is nothing for it
  // to act on.
  if (options.clearRegistry && options.registry.empty()) {
    *error = "--clear-registry needs --registry FILE";
    return false;
  }
  return true;
}

// Builds the path from UTF-8 bytes through std::u8string, so the bytes are read as UTF-8 and not
// in the system's narrow encoding. Utf8Of below is the inverse.
std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
  auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A setup fault: the run ends with exit status 2 and this message.
struct SetupError {
  // Thrown by Run and its helpers and caught in main, which prints the message (escaped) and exits
  // with kExitUsage.
  std::string message;
};

// The run's scratch folder ${WORK}: made fresh, removed when the run ends
// however it ends, unless it is to be kept.
class ScratchFolder {
 public:
  // Tries up to 100 names "farhost-N" with N below 100000000 in the temp folder, or in the current
  // folder if the temp folder cannot be found. Throws SetupError if none can be made.
  explicit ScratchFolder(bool keep) : keep_(keep) {
    std::random_device random;
    std::error_code ec;
    auto base = std::filesystem::temp_directory_path(ec);
    if (ec) base = std::filesystem::current_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      auto folder = base / ("farhost-" + std::to_string(random() % 100000000));
      // create_directory returns true only when it made the folder itself. An existing folder of
      // that name, or an error, moves on to another random name, so no folder is ever shared with
      // another run.
      if (std::filesystem::create_directory(folder, ec)) path_ = folder;
    }
    if (path_.empty()) throw SetupError{"cannot make a scratch folder in " + Utf8Of(base)};
    // A kept folder is never handed to RemoveWhenStopped. Remove pairs this with
    // ForgetWhenStopped.
    if (!keep_) farhost::RemoveWhenStopped(path_);
  }
  // Running Remove from the destructor means a SetupError or any other exception leaving Run still
  // removes the folder, during stack unwinding before main's handler prints.
  ~ScratchFolder() { Remove(); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Can be called more than once: the ScriptedUI giving-up callback and the destructor both call
  // it, and clearing path_ at the end makes the second call return at once. Errors from remove_all
  // are ignored.
  void Remove() {
    if (path_.empty()) return;
    farhost::ForgetWhenStopped();
    if (keep_) {
      std::fprintf(stderr, "farhost: the scratch folder is kept: %s\n", Utf8Of(path_).c_str());
    } else {
      std::error_code ec;
      std::filesystem::remove_all(path_, ec);
    }
    path_.clear();
  }

 private:
  bool keep_;
  std::filesystem::path path_;
};

// The scenario's text: a regular file that can be read.
std::string ReadScenario(const std::string& file) {
  std::error_code ec;
  // status with an error code reports a missing file as not_found instead of throwing. A directory
  // or other non-regular entry gets its own message.
  auto status = std::filesystem::status(PathOf(file), ec);
  if (status.type() == std::filesystem::file_type::not_found)
    throw SetupError{"the scenario " + file + " does not exist"};
  if (status.type() != std::filesystem::file_type::regular)
    throw SetupError{"the scenario " + file + " is not a regular file"};
  std::ifstream in(PathOf(file), std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  // An empty scenario file passes here as empty text. Only a stream that failed to open or went
  // bad is refused.
  if (!in.is_open() || in.bad()) throw SetupError{"the scenario " + file + " cannot be read"};
  return text;
}

// The module as a path of this machine: a name without a folder is one in
// the current folder (never one of the loader's search path). It must load.
std::string CheckModule(const std::string& module) {
  // absolute() joins a bare name such as "m.so" to the current folder, so the loader's search path
  // is never consulted.
  std::error_code ec;
  auto path = std::filesystem::absolute(PathOf(module), ec);
  if (ec) throw SetupError{"bad module name " + module};
  auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found)
    throw SetupError{"the module " + module + " does not exist"};
  if (status.type() != std::filesystem::file_type::regular)
    throw SetupError{"the module " + module + " is not a regular file"};
  std::string native = Utf8Of(path);
  // The plug-in learns its own path in the OEM code page; the layer takes
  // the same text.
  const std::string hostPath = farhost::HostPathOf(native);
  // Refuses a path the OEM code page cannot hold, naming the first character it lacks, because the
  // plug-in is given this path in that page.
  if (auto lacking = farhost::FirstCharacterOemLacks(hostPath))
    throw SetupError{"the module's path " + hostPath + " holds \"" + *lacking + "\", which the OEM code page " +
                     farhost::OemCodePageName() + " lacks"};
  std::string why;
  // A trial load before the run starts, so a library for another system fails as a setup error
  // with the loader's reason. It does not fail later as a scenario failure.
  if (!sys::Library::Load(farhost::ScenarioPath(hostPath), &why))
    throw SetupError{"the module " + module +
                     " cannot be loaded (is it a plug-in library of this system?): " + farhost::EscapedText(why)};
  return native;
}

// Returns an exit code, or throws SetupError for faults found before the scenario runs. The
// transcript is opened first, then code pages, scenario, module and registry are checked, and only
// then is the scratch folder made. A fault up to that point leaves nothing on disk to clean up.
int Run(const Options& options) {
  using namespace farhost;
  PrepareProcess();

  // An old transcript never looks current: it is emptied before anything
  // else can fail.
  Transcript transcript;
  // "-" sends the transcript to stdout. With no --transcript at all, the Transcript is left as
  // constructed.
  if (options.transcript == "-")
    transcript.UseStandardOutput();
  else if (!options.transcript.empty() && !transcript.OpenFile(options.transcript))
    throw SetupError{"cannot write the transcript " + options.transcript};

  // Everything is checked before anything changes.
  if (auto problem = CodePageSetupProblem()) throw SetupError{*problem};
  std::string text = ReadScenario(options.script);
  std::string module = CheckModule(options.module);
  std::unique_ptr<RunRegistry> registry;
  std::string error;
  if (!options.registry.empty()) {
    registry = RunRegistry::Open(options.registry, options.clearRegistry, &error);
    if (!registry) throw SetupError{error};
  }

  // Made after every check has passed. From here on, any early return or exception removes it
  // through the destructor unless --keep-work is given.
  ScratchFolder work(options.keepWork);
  Variables variables;
  variables["WORK"] = HostPathOf(Utf8Of(work.Path()));
  // The plug-in keeps its data in the user's profile: a fresh one for each
  // run unless the run names one, so that no run sees what another left.
  UseApplicationDataFolder(options.appData.empty() ? Utf8Of(work.Path() / "AppData")
                                                   : Utf8Of(std::filesystem::absolute(PathOf(options.appData))));
  // SCENARIO_DIR and MODULE_DIR are absolute, so they do not depend on how the paths were typed.
  // Both are given in host form, as WORK is.
  variables["SCENARIO_DIR"] = HostPathOf(Utf8Of(std::filesystem::absolute(PathOf(options.script)).parent_path()));
  variables["MODULE_DIR"] = HostPathOf(Utf8Of(PathOf(module).parent_path()));
  // Assigned after the built-in variables, so "--define WORK=X" replaces ${WORK} for the scenario.
  // It also sets the other panel's file below, but the real scratch folder and the default AppData
  // still come from work.Path().
  for (const auto& [name, value] : options.defines) variables[name] = value;

  auto commands = ParseScenario(text, variables, &error);
  if (!commands) {
    std::fprintf(stderr, "farhost: %s: %s\n", options.script.c_str(), EscapedText(error).c_str());
    // A scenario that does not parse counts as a failed scenario (kExitFailed), not a setup error.
    // The registry has not been touched yet, since Begin runs only after parsing succeeds.
    return kExitFailed;
  }
  if (registry && !registry->Begin(&error)) throw SetupError{error};

  ScriptedUI ui;
  // If the UI gives up, the scratch folder is removed at that moment. The later destructor call
  // then does nothing.
  ui.OnGivingUp([&work] { work.Remove(); });
  HostConfig config;
  config.modulePath = module;
  config.language = options.language;
  config.rootKey = options.rootKey;
  RunResult result;
  {
    // Host and Runner live in this inner block, so both are destroyed before the registry is saved
    // and the transcript finished.
    Host host(config, transcript, ui);
    host.SetOtherPanelFile(variables["WORK"]);
    Runner runner(host, ui, transcript);
    result = runner.Run(*commands);
  }
  // A failed registry save overrides the scenario's result with kExitUsage.
  if (registry && !registry->Save(&error)) {
    std::fprintf(stderr, "farhost: %s\n", error.c_str());
    return kExitUsage;
  }
  if (result.exitCode != kExitPassed)
    std::fprintf(stderr, "farhost: %s: %s\n", options.script.c_str(), EscapedText(result.message).c_str());
  // A transcript that cannot be finished changes the exit code only for a run that passed. A
  // failed run keeps its own code.
  if (!transcript.Finish()) {
    std::fprintf(stderr, "farhost: cannot write the transcript %s\n", options.transcript.c_str());
    if (result.exitCode == kExitPassed) return kExitUsage;
  }
  return result.exitCode;
}

// Prints the error, escaped, with a hint to use --help, and returns kExitUsage.
int Usage(const std::string& error) {
  std::fprintf(stderr, "farhost: %s\n(farhost --help for a summary)\n", farhost::EscapedText(error).c_str());
  return farhost::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace farhost;
  // Paths and definitions on the command line are UTF-8, as in scenarios.
  std::vector<std::string> args = Utf8Arguments(argc, argv);
  // The pointers point into args' buffers, which live until main returns. The trailing nullptr
  // mirrors argv, but the count passed excludes it.
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  Options options;
  std::string error;
  if (!ParseOptions(static_cast<int>(args.size()), pointers.data(), options, &error)) return Usage(error);
  if (options.help) {
    std::fputs(kHelp, stdout);
    return kExitPassed;
  }
  // Whatever ends the run early, the scratch folder goes with the stack.
  try {
    // Every exception caught below ends in kExitUsage. By the time a handler runs, unwinding has
    // already removed the scratch folder.
    return Run(options);
  } catch (const SetupError& setup) {
    std::fprintf(stderr, "farhost: %s\n", EscapedText(setup.message).c_str());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "farhost: out of memory; the run stops\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "farhost: the run stops: %s\n", EscapedText(e.what()).c_str());
  }
  return kExitUsage;
}
