// plenvo-convert: the conversion run from the command line, for batch and scripted work.

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/cli_environment.h"
#include "cli/command_line.h"
#include "cli/drawing_conversion.h"
#include "plenvo/version.h"
#include "settings/presets.h"
#include "text/code_page.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace plenvo {
namespace {

// Exit 0 is a finished conversion or a successful help or version print, 1 is a failed conversion
// or a failed write to stdout, and 2 is a command line that cannot be run, reported with the usage
// text.
constexpr int kExitConverted = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void PrintError(const std::string& text) { std::fputs(text.c_str(), stderr); }

// Equal spellings match at once; otherwise equivalent compares the files on disk, and an error
// there, such as an output that does not exist yet, counts as different.
bool SameFile(const PathString& a, const PathString& b) {
  std::error_code error;
  return a == b || std::filesystem::equivalent(a, b, error);
}

// Truncating an input would destroy what the user asked to convert.
std::optional<std::string> OutputOverInput(const CommandLine& line) {
  // Only the first input is checked, since this runs only outside batch mode; the settings file
  // counts as an input as well.
  std::vector<PathString> inputs = {line.inputs.front()};
  if (line.settings) inputs.push_back(*line.settings);
  for (const auto& input : inputs) {
    // Each output option is tested against each input; an option that was not given is skipped by
    // the test of *output.
    for (const auto& [option, output] :
         {std::pair{"--output", &line.output}, std::pair{"--svg", &line.svg}}) {
      if (*output && SameFile(**output, input)) {
        return std::string(option) + " " + PathForMessage(**output) + " is one of the input files";
      }
    }
  }
  // Both outputs naming one file would write the preview and the converted output into the same
  // place.
  if (line.output && line.svg && SameFile(*line.output, *line.svg)) {
    return "--svg and --output name the same file " + PathForMessage(*line.svg);
  }
  return std::nullopt;
}

int Convert(const CommandLine& line) {
  // The default code page stands unless --encoding names one; an unknown name ends the run with
  // exit 2 before any file is read.
  std::optional<CodePage> codePage = CodePage::Default();
  if (line.encoding) {
    codePage = CodePage::Named(*line.encoding);
    if (!codePage) {
      PrintError("plenvo-convert: unknown encoding " + *line.encoding + "\n" + kUsageText);
      return kExitUsage;
    }
  }
  // Batch runs skip the clash check here.
  if (!line.batch()) {
    if (const auto clash = OutputOverInput(line)) {
      PrintError("plenvo-convert: " + *clash + "\n" + kUsageText);
      return kExitUsage;
    }
  }

  CliEnvironment environment(std::nullopt);
  // Without --settings, plenvo.ini beside the executable is read; either way the path is made
  // canonical before loading.
  const PathString settingsPath = environment.CanonicalPath(
      line.settings ? *line.settings
                    : JoinDirectoryAndName(ExecutableDirectory(),
                                           std::filesystem::path("plenvo.ini").native()));
  const PresetsLoad presets = LoadPresets(settingsPath, *codePage);
  std::string settingsWarning;
  // An unreadable settings file does not stop the run: conversion goes on with empty presets and
  // the warning is printed, unless --quiet clears it.
  if (!presets.loaded) {
    settingsWarning = "plenvo-convert: warning: cannot read the settings file " +
                      PathForMessage(settingsPath) + " (" + presets.failure +
                      "); every preset is empty: no pens, scale 1000\n";
  }
  if (line.quiet) settingsWarning.clear();
  // settings points at presets and codePage, locals of this function, so it must not be kept past
  // this call.
  const ConversionSettings settings{settingsPath, &presets,   line.preset,
                                    line.reader,  &*codePage, line.quiet};
  if (line.batch()) return RunBatch(line, settings, settingsWarning);

  DrawingJob job;
  job.drawing = line.inputs.front();
  job.output = line.output;
  job.preview = line.svg;
  const DrawingResult result = ConvertDrawing(job, settings);
  // The failure comes first, so that its first line is the one a script looks at.
  PrintError(result.failure + settingsWarning + result.warnings);
  // Warnings alone do not change the exit code; only a result that is not ok gives 1.
  return result.ok() ? kExitConverted : kExitFailed;
}

// Parse errors exit 2 with the usage text, and any std::exception that escapes the conversion is
// reported against the first input with exit 1.
int Main(const std::vector<PathString>& arguments) {
  CommandLine line;
  try {
    line = ParseCommandLine(arguments);
  } catch (const UsageError& error) {
    PrintError(std::string("plenvo-convert: ") + error.what() + "\n" + kUsageText);
    return kExitUsage;
  }
  switch (line.action) {
    case CommandLine::Action::Help:
      std::fputs(kUsageText, stdout);
      // A failed flush, such as into a closed pipe, turns help into exit 1.
      return std::fflush(stdout) == 0 ? kExitConverted : kExitFailed;
    case CommandLine::Action::Version:
      std::fputs("plenvo-convert " PLENVO_VERSION_TEXT "\n", stdout);
      return std::fflush(stdout) == 0 ? kExitConverted : kExitFailed;
    case CommandLine::Action::Convert: break;
  }
  try {
    return Convert(line);
  } catch (const std::exception& error) {
    PrintError(std::string("ConvertErr\n") + PathForMessage(line.inputs.front()) + ": " +
               error.what() + "\n");
    return kExitFailed;
  }
}

}  // namespace
}  // namespace plenvo

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  // Records end in CR LF as bytes; text mode would write CR CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  // argv + 1 skips the program's own name.
  std::vector<plenvo::PathString> arguments(argv + 1, argv + argc);
  return plenvo::Main(arguments);
}
#else
int main(int argc, char** argv) {
  // A closed pipe is a failed write (exit 1), not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<plenvo::PathString> arguments(argv + 1, argv + argc);
  return plenvo::Main(arguments);
}
#endif
