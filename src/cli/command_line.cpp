/*
 * Parses the arguments into a CommandLine in two passes. HasOutputDir first scans for
 * --output-dir, since that decides whether --svg is a flag or takes a file. ParseCommandLine then
 * walks the arguments, splitting the --name=VALUE, -jN and --name VALUE forms and passing the
 * batch options to ApplyBatchOption. CheckCombinations then rejects what only the full set of
 * arguments reveals. Every problem surfaces as a UsageError with a one-line reason.
 */
#include "cli/command_line.h"

#include <charconv>
#include <filesystem>
#include <stdexcept>

#ifdef _WIN32
#include "platform/win32_base/wide_text.h"
#endif

namespace plenvo {
namespace {

// Widens ASCII text one character per element, so option names compare directly with native path
// strings on either platform.
PathString Native(std::string_view ascii) { return PathString(ascii.begin(), ascii.end()); }

std::string Narrow(const PathString& text) {
#ifdef _WIN32
  return win32::WideToUtf8(text);
#else
  return text;
#endif
}

}  // namespace

const char* const kUsageText =
    "usage: plenvo-convert [--settings FILE] [--preset OrCAD|User1|User2|User3]\n"
    "                      [--encoding NAME] [--reader classic|modern|auto] [--quiet]\n"
    "                      [--output FILE] [--svg FILE] DXF\n"
    "       plenvo-convert [options] --output-dir DIR [--recursive] [-j N] [--svg] DXF|DIR...\n"
    "Converts a DXF drawing to the records the target CAD pastes, on standard output\n"
    "(or in FILE with --output), each line ended by CR LF.\n"
    "  --settings FILE    the settings file (default: plenvo.ini beside the program)\n"
    "  --preset NAME      the preset to convert with (default: OrCAD)\n"
    "  --encoding NAME    the code page of the settings file and of the records' text\n"
    "                     (default: CP932)\n"
    "  --reader MODE      classic (the R12 rules), modern (sections, blocks, handles,\n"
    "                     LWPOLYLINE, MTEXT, ...) or auto (default: the settings file's DXF:\n"
    "                     line, else auto)\n"
    "                     auto: modern for AC1012 (R13) and later drawings, classic for the rest\n"
    "  --quiet            print only failures on standard error, not the summary\n"
    "  --output FILE      write the records to FILE instead of standard output\n"
    "  --svg FILE         also draw the records as an SVG picture in FILE\n"
    "  --output-dir DIR   convert several drawings, each to DIR/<name>.qvd; a directory\n"
    "                     among the inputs stands for its .dxf files\n"
    "  --recursive        with --output-dir: also the .dxf files in subdirectories\n"
    "  -j N, --jobs N     with --output-dir: N drawings at once (default: one per core)\n"
    "  --svg              with --output-dir: a picture DIR/<name>.svg beside each .qvd\n"
    "  --help, --version\n"
    "Exit status: 0 converted, 1 a conversion failed, 2 the arguments are wrong.\n";

std::string PathForMessage(const PathString& path) { return Narrow(path); }

namespace {

// Whether --output-dir is among the options: it decides whether --svg takes a file.
bool HasOutputDir(const std::vector<PathString>& arguments) {
  for (const auto& argument : arguments) {
    // Arguments after -- are inputs, so an input literally named --output-dir does not make the
    // command a batch.
    if (argument == Native("--")) return false;
    if (argument == Native("--output-dir") || argument.starts_with(Native("--output-dir="))) {
      return true;
    }
  }
  return false;
}

unsigned ParseJobs(const PathString& value) {
  const std::string text = Narrow(value);
  unsigned jobs = 0;
  // from_chars for unsigned rejects a sign, and the end check rejects trailing text: "8" passes,
  // while "8x", "", "0" and "2000" fail.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || jobs == 0 ||
      jobs > 1024) {
    throw UsageError("-j needs the number of drawings to convert at once, 1 to 1024, not \"" +
                     text + "\"");
  }
  return jobs;
}

// The options of batch work and the preview (batch: --output-dir is among the arguments).
void ApplyBatchOption(const PathString& name, const PathString& value, bool batch,
                      CommandLine& line) {
  if (name == Native("--output-dir")) {
    // An empty directory, as from --output-dir=, is rejected here instead of later by the file
    // system.
    if (value.empty()) throw UsageError("--output-dir needs a directory");
    line.outputDir = value;
  } else if (name == Native("--jobs")) {
    line.jobs = ParseJobs(value);
  } else if (name == Native("--svg")) {
    // In batch mode a bare --svg was already taken as a flag, so only the --svg=FILE form gets
    // here.
    if (batch) {
      throw UsageError(
          "with --output-dir, --svg takes no file: each picture goes beside its "
          "records as DIR/<name>.svg");
    }
    line.svg = value;
  }
}

// What only the whole command line can tell.
void CheckCombinations(const CommandLine& line) {
  // Help and version return from parsing before this check, so they need no input.
  if (line.inputs.empty()) throw UsageError("no DXF file given");
  if (!line.batch()) {
    if (line.inputs.size() > 1) {
      throw UsageError("several DXF files need --output-dir DIR, where each gets its own .qvd");
    }
    if (line.recursive) throw UsageError("--recursive needs --output-dir DIR");
    return;
  }
  if (line.output) {
    throw UsageError(
        "--output and --output-dir do not go together: with --output-dir each "
        "drawing's records go to DIR/<name>.qvd");
  }
  // In batch mode --svg takes no value, so "--svg pic.svg" leaves pic.svg among the inputs. An
  // .svg input is reported as that mistake.
  for (const auto& input : line.inputs) {
    if (std::filesystem::path(input).extension() == Native(".svg")) {
      throw UsageError("with --output-dir, --svg takes no file (" + Narrow(input) +
                       "): each picture goes beside its records as DIR/<name>.svg");
    }
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<PathString>& arguments) {
  CommandLine line;
  const bool batch = HasOutputDir(arguments);
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const PathString& argument = arguments[i];
    // A lone - is an input, not an option, as is everything after --.
    const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
    if (!isOption) {
      line.inputs.push_back(argument);
      continue;
    }
    if (argument == Native("--")) {
      optionsEnded = true;
      continue;
    }
    if (argument == Native("--help") || argument == Native("-h")) {
      line.action = CommandLine::Action::Help;
      return line;
    }
    if (argument == Native("--quiet")) {
      line.quiet = true;
      continue;
    }
    if (argument == Native("--version")) {
      line.action = CommandLine::Action::Version;
      return line;
    }
    if (argument == Native("--recursive")) {
      line.recursive = true;
      continue;
    }
    // Checked before the value splitting below, so in batch mode a bare --svg takes no value and
    // the next argument stays an input.
    if (batch && argument == Native("--svg")) {
      line.svgBeside = true;
      continue;
    }
    // --name VALUE or --name=VALUE; -j N or -jN
    PathString name = argument;
    std::optional<PathString> value;
    // Any argument starting with -j means --jobs: -j8 carries its value, while a bare -j takes the
    // next argument.
    if (argument.starts_with(Native("-j"))) {
      name = Native("--jobs");
      if (argument.size() > 2) value = argument.substr(2);
    } else if (const auto equals = argument.find('='); equals != PathString::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    // Options without a value (--quiet, --recursive, --help, --version) are handled above. Written
    // with =VALUE, they land here and are rejected as unknown.
    const bool known = name == Native("--settings") || name == Native("--preset") ||
                       name == Native("--encoding") || name == Native("--output") ||
                       name == Native("--output-dir") || name == Native("--jobs") ||
                       name == Native("--svg") || name == Native("--reader");
    if (!known) throw UsageError("unknown option " + Narrow(argument));
    if (!value) {
      if (i + 1 == arguments.size()) throw UsageError(Narrow(name) + " needs a value");
      // The next argument is taken as the value even when it starts with -: --output -x writes to
      // a file named -x.
      value = arguments[++i];
    }
    // A repeated option keeps its last value.
    if (name == Native("--settings")) {
      line.settings = *value;
    } else if (name == Native("--output")) {
      line.output = *value;
    } else if (name == Native("--reader")) {
      // Unknown reader or preset names return nothing and become usage errors that list the
      // choices.
      const auto mode = ReaderModeNamed(Narrow(*value));
      if (!mode) throw UsageError("unknown reader " + Narrow(*value) + " (classic, modern, auto)");
      line.reader = *mode;
    } else if (name == Native("--encoding")) {
      line.encoding = Narrow(*value);
    } else if (name == Native("--preset")) {
      const auto key = PresetKeyNamed(Narrow(*value));
      if (!key)
        throw UsageError("unknown preset " + Narrow(*value) + " (OrCAD, User1, User2, User3)");
      line.preset = *key;
    } else {
      ApplyBatchOption(name, *value, batch, line);
    }
  }
  // Runs only when the whole list was read without Help or Version.
  CheckCombinations(line);
  return line;
}

}  // namespace plenvo
