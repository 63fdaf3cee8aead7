// plenvo-convert: the conversion run from the command line, for batch and scripted work.

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_environment.h"
#include "cli/command_line.h"
#include "plenvo/version.h"
#include "settings/presets.h"
#include "text/code_page.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace plenvo {
namespace {

constexpr int kExitConverted = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void PrintError(const std::string& text) { std::fputs(text.c_str(), stderr); }

std::string PassedOverWarning(std::int64_t count) {
  return "plenvo-convert: warning: " + std::to_string(count) +
         (count == 1 ? " entity was" : " entities were") +
         " passed over because the name is not followed directly by group 8 (group 2 for a "
         "layer). Newer DXF writers put a handle (5), a subclass marker (100) or a text style "
         "(7) first: --reader modern reads them (or save the drawing as R12 DXF without "
         "handles).\n";
}

std::string Counted(const char* kind, std::int64_t count) {
  return std::string(kind) + ' ' + std::to_string(count);
}

// After a modern conversion: the records by kind, then what was passed over, one line a reason.
void AddModernSummary(const ConvertOutcome& outcome, std::vector<std::string>& lines) {
  lines.push_back("plenvo-convert: records: " + Counted("Line", outcome.lineRecords) + ", " +
                  Counted("Arc", outcome.arcRecords) + ", " + Counted("Text", outcome.textRecords) +
                  "; " + std::to_string(outcome.replacedCharacters) + " characters written as ?\n");
  for (const auto& line : outcome.passedOver.Lines()) {
    lines.push_back("plenvo-convert: passed over: " + line + "\n");
  }
}

// An empty paste never goes unexplained.
std::string NoRecordsNote(const ConvertOutcome& outcome) {
  std::string why;
  if (outcome.modern && !outcome.passedOver.empty()) {
    why = "every entity of model space was passed over (see above)";
  } else if (outcome.passedOverNames > 0) {
    why = "every LINE, ARC, CIRCLE and TEXT was passed over (see above)";
  } else {
    why = "no LINE, ARC, CIRCLE or TEXT entity in model space";
  }
  return "plenvo-convert: note: no records were written: " + why + "\n";
}

int Convert(const CommandLine& line) {
  std::optional<CodePage> codePage = CodePage::Default();
  if (line.encoding) {
    codePage = CodePage::Named(*line.encoding);
    if (!codePage) {
      PrintError("plenvo-convert: unknown encoding " + *line.encoding + "\n" + kUsageText);
      return kExitUsage;
    }
  }

  // Truncating the drawing or the settings would destroy what the user asked to convert.
  if (line.output) {
    for (const PathString* input : {&line.drawing, line.settings ? &*line.settings : nullptr}) {
      std::error_code error;
      if (input != nullptr && std::filesystem::equivalent(*line.output, *input, error)) {
        PrintError("plenvo-convert: --output " + PathForMessage(*line.output) +
                   " is one of the input files\n" + kUsageText);
        return kExitUsage;
      }
    }
  }

  CliEnvironment environment(line.output);
  std::vector<std::string> warnings;
  const PathString settingsPath = environment.CanonicalPath(
      line.settings ? *line.settings
                    : JoinDirectoryAndName(ExecutableDirectory(),
                                           std::filesystem::path("plenvo.ini").native()));
  const PresetsLoad presets = LoadPresets(settingsPath, *codePage);
  if (!presets.loaded) {
    warnings.push_back("plenvo-convert: warning: cannot read the settings file " +
                       PathForMessage(settingsPath) + " (" + presets.failure +
                       "); every preset is empty: no pens, scale 1000\n");
  }

  const std::filesystem::path drawing(line.drawing);
  ConvertRequest request;
  request.drawing = DrawingLocation{drawing.has_parent_path() ? drawing.parent_path().native()
                                                              : std::filesystem::path(".").native(),
                                    drawing.filename().native()};
  request.preset = SelectedPreset{line.preset, &presets.preset(line.preset)};
  request.reader = line.reader.value_or(presets.readerMode.value_or(ReaderMode::Auto));
  request.recordCodePage = &*codePage;

  RunMembers members;
  const ConvertOutcome outcome = ConvertFile(request, members, environment);
  if (outcome.passedOverNames > 0) warnings.push_back(PassedOverWarning(outcome.passedOverNames));
  if (outcome.succeeded && outcome.modern) AddModernSummary(outcome, warnings);
  if (outcome.succeeded && outcome.records == 0) warnings.push_back(NoRecordsNote(outcome));

  int status = kExitConverted;
  if (!outcome.succeeded) {
    const PathString& subject =
        outcome.subject == FailureSubject::Settings ? settingsPath : line.drawing;
    std::string report = "ConvertErr\n";
    report += PathForMessage(subject);
    if (outcome.stage == FailureStage::Loop) {
      report += ':';
      report += std::to_string(outcome.line);
    }
    report += ": ";
    report += outcome.reason;
    report += '\n';
    PrintError(report);
    status = kExitFailed;
  }
  if (!line.quiet) {
    for (const auto& warning : warnings) PrintError(warning);
  }
  return status;
}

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
      return std::fflush(stdout) == 0 ? kExitConverted : kExitFailed;
    case CommandLine::Action::Version:
      std::fputs("plenvo-convert " PLENVO_VERSION_TEXT "\n", stdout);
      return std::fflush(stdout) == 0 ? kExitConverted : kExitFailed;
    case CommandLine::Action::Convert: break;
  }
  try {
    return Convert(line);
  } catch (const std::exception& error) {
    PrintError(std::string("ConvertErr\n") + PathForMessage(line.drawing) + ": " + error.what() +
               "\n");
    return kExitFailed;
  }
}

}  // namespace
}  // namespace plenvo

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  // Records end in CR LF as bytes; text mode would write CR CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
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
