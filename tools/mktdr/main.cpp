// mktdr: writes a tape catalogue (.TDR) from a manifest or from a folder tree.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/mktdr/FromFolder.hpp"
#include "tools/mktdr/Manifest.hpp"
#include "tools/mktdr/TdrWriter.hpp"

namespace {

const char kUsage[] =
    "Usage:\n"
    "  mktdr --manifest FILE [options] OUTPUT.TDR   from a manifest ('-' reads standard input)\n"
    "  mktdr --folder DIR [options] OUTPUT.TDR      from a real folder tree\n"
    "  mktdr --help\n"
    "\n"
    "Options:\n"
    "  --cd                    write a CD catalogue: the file stays writable\n"
    "                          (without it the file is made read-only: a tape)\n"
    "  --format N              format code (2 and 4 mean 100 Mb tapes, others 200)\n"
    "  --length SECONDS        recording capacity of the tape\n"
    "  --used SECONDS          recording time already used\n"
    "  --catalogue-length N    header's catalogue length (0: the whole file)\n"
    "These four override the manifest's tape line; the defaults are format 4,\n"
    "length 3600, used 1800, catalogue length 0.\n"
    "\n"
    "From a folder, names are made 8.3 and upper case (clashes get ~N), sizes,\n"
    "dates and read-only/hidden attributes come from the files, and nothing has\n"
    "a description.\n"
    "\n"
    "Manifest: one line per entry, fields separated by blanks; '#' starts a\n"
    "comment line.\n"
    "  tape format=4 length=3600 used=1800 catalogue-length=0\n"
    "  dir  PATH SIZE DATE TIME ATTR [DESCRIPTION]\n"
    "  file PATH SIZE DATE TIME ATTR [DESCRIPTION]\n"
    "PATH joins components with '\\' (DOCS\\README.TXT); each component's name\n"
    "part (before its last '.') has at most 8 bytes, its extension at most 3,\n"
    "written as they are (case and blanks kept). Parent directories without a\n"
    "line of their own are added with zero fields. SIZE, ATTR: decimal or 0xHH.\n"
    "DATE: YYYY-MM-DD or the packed DOS value 0xHHHH; TIME: HH:MM:SS or 0xHHHH.\n"
    "A field in double quotes may hold blanks and the escapes \\\\ \\\" \\xHH;\n"
    "no DESCRIPTION means none, \"\" an empty one. Lines may come in any order.\n"
    "See docs/mktdr.md.\n";

struct Options {
  std::optional<std::string> manifest;
  std::optional<std::string> folder;
  std::optional<std::string> output;
  bool cd = false;
  std::optional<std::uint16_t> format, length, used;
  std::optional<std::uint32_t> catalogueLength;
};

// Exit status 2 marks a bad command line, apart from the status 1 that main returns when reading
// or writing fails.
[[noreturn]] void UsageError(const std::string& message) {
  std::cerr << "mktdr: " << message << "\nTry 'mktdr --help'.\n";
  std::exit(2);
}

// strtoull with base 0 takes decimal, 0x hex and leading-zero octal, so "0x10" gives 16 and "010"
// gives 8. An empty text, trailing characters, a leading '-' (refused even for "-0") and values
// above max all end in a usage error. An out-of-range number comes back as ULLONG_MAX, which is
// above max.
std::uint32_t OptionNumber(const std::string& option, const std::string& text, std::uint32_t max) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (text.empty() || *end != '\0' || text[0] == '-' || value > max) {
    UsageError(option + " needs a number from 0 to " + std::to_string(max) + ", not \"" + text + "\"");
  }
  // The value passed the max check, and max is at most 0xFFFFFFFF, so the narrowing cannot cut it.
  return static_cast<std::uint32_t>(value);
}

Options ReadOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the option's value from the next argument and advances i, so the loop does not read it
    // again. An option given last with no value is a usage error.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) UsageError(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      std::exit(0);
    } else if (arg == "--manifest") {
      options.manifest = value();
    } else if (arg == "--folder") {
      options.folder = value();
    } else if (arg == "--cd") {
      options.cd = true;
    } else if (arg == "--format") {
      options.format = static_cast<std::uint16_t>(OptionNumber(arg, value(), 0xFFFF));
    } else if (arg == "--length") {
      options.length = static_cast<std::uint16_t>(OptionNumber(arg, value(), 0xFFFF));
    } else if (arg == "--used") {
      options.used = static_cast<std::uint16_t>(OptionNumber(arg, value(), 0xFFFF));
    } else if (arg == "--catalogue-length") {
      options.catalogueLength = OptionNumber(arg, value(), 0xFFFFFFFF);
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      UsageError("unknown option " + arg);
    } else if (options.output) {
      UsageError("more than one output file");
    } else {
      options.output = arg;
    }
  }
  // Equal has_value results mean both sources or neither were given. Exactly one is required.
  if (options.manifest.has_value() == options.folder.has_value()) {
    UsageError("give either --manifest or --folder");
  }
  if (!options.output) UsageError("no output file");
  return options;
}

// Starts from Tape's defaults. Only the manifest can change the tape fields here; the folder path
// fills entries alone.
tdr::Tape ReadTape(const Options& options) {
  tdr::Tape tape;
  if (options.manifest) {
    // "-" reads the manifest from standard input and passes "<stdin>" as its name. A file is
    // opened in binary mode, and one that cannot be opened throws. main reports that as status 1.
    if (*options.manifest == "-") {
      tape = tdr::ParseManifest(std::cin, "<stdin>");
    } else {
      std::ifstream in(*options.manifest, std::ios::binary);
      if (!in) throw std::runtime_error(*options.manifest + ": cannot be opened");
      tape = tdr::ParseManifest(in, *options.manifest);
    }
  } else {
    // Folder warnings are printed but do not stop the run.
    std::vector<std::string> warnings;
    tape.entries = tdr::EntriesFromFolder(*options.folder, warnings);
    for (const std::string& warning : warnings) std::cerr << "mktdr: warning: " << warning << "\n";
  }
  // Applied after the manifest is parsed, so each option given on the command line overrides the
  // manifest's tape line for that field alone.
  if (options.format) tape.formatCode = *options.format;
  if (options.length) tape.lengthSeconds = *options.length;
  if (options.used) tape.usedSeconds = *options.used;
  if (options.catalogueLength) tape.catalogueLength = *options.catalogueLength;
  return tape;
}

}  // namespace

int main(int argc, char** argv) {
  // Called outside the try block: its errors leave through UsageError with status 2 and do not
  // reach the catch.
  const Options options = ReadOptions(argc, argv);
  try {
    const tdr::Tape tape = ReadTape(options);
    // Write throws std::invalid_argument for entries the format cannot hold, and SaveFile throws
    // std::runtime_error when the file cannot be written. The catch reports either one with status
    // 1. Without --cd the file is made read-only as a tape catalogue.
    tdr::SaveFile(*options.output, tdr::Write(tape), !options.cd);
  } catch (const std::exception& error) {
    std::cerr << "mktdr: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
