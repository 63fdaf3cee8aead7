/*
 * Converts one drawing on the calling thread. It builds an optional SVG preview, a CliEnvironment
 * writing to the job's output and a ConvertRequest from the shared settings, then runs
 * ConvertFile. The outcome becomes a DrawingResult whose failure and warning texts are ready for
 * standard error. Each call keeps its own environment and preview, so batch workers share only the
 * read-only settings, and any std::exception is caught into the result.
 */
#include "cli/drawing_conversion.h"

#include <exception>
#include <filesystem>
#include <memory>

#include "cli/cli_environment.h"
#include "cli/command_line.h"
#include "preview/svg_preview.h"
#include "records/pass_reasons.h"
#include "run/conversion_run.h"
#include "text/code_page.h"
#include "text/failure.h"

namespace plenvo {
namespace {

// "plenvo-convert: kind: ", with the drawing's name when it is one of several.
std::string Prefix(const char* kind, const PathString* drawing) {
  // With a drawing named this gives "plenvo-convert: warning: a.dxf: "; without one,
  // "plenvo-convert: warning: ".
  return std::string("plenvo-convert: ") + kind + ": " +
         (drawing ? PathForMessage(*drawing) + ": " : "");
}

std::string PassedOverWarning(std::int64_t count, const PathString* drawing) {
  // The count chooses singular or plural: 1 gives "1 entity was passed over ...".
  return Prefix("warning", drawing) + std::to_string(count) +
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
std::string ModernSummary(const ConvertOutcome& outcome, const PathString* drawing) {
  std::string summary = Prefix("records", drawing) + Counted("Line", outcome.lineRecords) + ", " +
                        Counted("Arc", outcome.arcRecords) + ", " +
                        Counted("Text", outcome.textRecords) + "; " +
                        std::to_string(outcome.replacedCharacters) + " characters written as ?\n";
  for (const auto& line : outcome.passedOver.Lines()) {
    summary += Prefix("passed over", drawing) + line + "\n";
  }
  return summary;
}

// Whether an entity was passed over because its scaled values do not fit in the records.
bool OutOfRange(const PassedOver& passedOver) {
  for (const auto& count : passedOver.counts()) {
    // Either of the two range reasons means a scaled value did not fit.
    if (count.reason == pass_reasons::kOutsideRange || count.reason == pass_reasons::kOutOfRange)
      return true;
  }
  return false;
}

// An empty paste never goes unexplained.
std::string NoRecordsNote(const ConvertOutcome& outcome, const PathString* drawing) {
  std::string why;
  // The reasons are tried in order: the modern reader's own list, then the classic reader's count
  // of names, else nothing convertible was present.
  if (outcome.modern && !outcome.passedOver.empty()) {
    why = "every entity of model space was passed over (see above)";
  } else if (outcome.passedOverNames > 0) {
    why = "every LINE, ARC, CIRCLE and TEXT was passed over (see above)";
  } else {
    why = "no LINE, ARC, CIRCLE or TEXT entity in model space";
  }
  // The scale hint is added to whichever reason was chosen.
  if (OutOfRange(outcome.passedOver)) {
    why += "; the scale is likely too large for the drawing: try a preset with a smaller scale";
  }
  return Prefix("note", drawing) + "no records were written: " + why + "\n";
}

std::string FailureReport(const ConvertOutcome& outcome, const DrawingJob& job,
                          const ConversionSettings& settings) {
  // A failure while reading the settings names the settings file; any other failure names the
  // drawing.
  const PathString& subject =
      outcome.subject == FailureSubject::Settings ? settings.path : job.drawing;
  std::string report = "ConvertErr\n";
  report += PathForMessage(subject);
  // Only failures in the conversion loop carry a line number, giving "ConvertErr\nplan.dxf:120:
  // reason\n"; others give "ConvertErr\nplan.dxf: reason\n".
  if (outcome.stage == FailureStage::Loop) {
    report += ':';
    report += std::to_string(outcome.line);
  }
  report += ": ";
  report += outcome.reason;
  report += '\n';
  return report;
}

}  // namespace

DrawingResult ConvertDrawing(const DrawingJob& job, const ConversionSettings& settings) {
  DrawingResult result;
  try {
    const std::filesystem::path drawing(job.drawing);
    std::unique_ptr<SvgPreview> preview;
    std::string previewFailure;
    if (job.preview) {
      try {
        // Each picture decodes with a converter of its own.
        preview = std::make_unique<SvgPreview>(
            *job.preview, PathForMessage(drawing.filename().native()), CodePage::Default());
      } catch (const Failure& error) {
        // A preview that cannot be created leaves preview null. The conversion then runs without
        // one, and the failure is reported below.
        previewFailure = error.what();
      }
    }

    CliEnvironment environment(job.output, preview.get());
    ConvertRequest request;
    // A drawing given without a directory is looked for in ".".
    request.drawing =
        DrawingLocation{drawing.has_parent_path() ? drawing.parent_path().native()
                                                  : std::filesystem::path(".").native(),
                        drawing.filename().native()};
    request.preset = SelectedPreset{settings.preset, &settings.presets->preset(settings.preset)};
    // The command line's reader takes precedence, then the settings file's DXF: line, then Auto.
    request.reader =
        settings.reader.value_or(settings.presets->readerMode.value_or(ReaderMode::Auto));
    request.recordCodePage = settings.recordCodePage;
    RunMembers members;
    const ConvertOutcome outcome = ConvertFile(request, members, environment);

    result.converted = outcome.succeeded;
    result.records = outcome.records;
    result.passedOver = outcome.passedOver.total();
    if (!outcome.succeeded) result.failure = FailureReport(outcome, job, settings);
    const PathString* named = job.nameInWarnings ? &job.drawing : nullptr;
    // Quiet drops warnings and summaries but never the failure report set above.
    if (!settings.quiet) {
      if (outcome.passedOverNames > 0) {
        result.warnings += PassedOverWarning(outcome.passedOverNames, named);
      }
      if (!outcome.keptClassicFor.empty()) {
        result.warnings += Prefix("warning", named) + "the classic rules passed " +
                           outcome.keptClassicFor +
                           " entities over after the records had gone out: --output FILE or "
                           "--reader modern reads them\n";
      }
      if (!outcome.switchedFor.empty()) {
        result.warnings += Prefix("note", named) +
                           "read with the modern reader: the classic rules would lose " +
                           outcome.switchedFor + " entities (--reader classic keeps them)\n";
      }
      if (outcome.succeeded && outcome.modern) result.warnings += ModernSummary(outcome, named);
      // A successful run that wrote no records gets a note saying why.
      if (outcome.succeeded && outcome.records == 0) {
        result.warnings += NoRecordsNote(outcome, named);
      }
    }

    // A run that failed before its output was opened wrote nothing, and so draws nothing.
    if (preview && environment.recordsOpened()) {
      previewFailure = environment.previewFailure();
      if (previewFailure.empty()) {
        try {
          // Finish receives the passed-over count and the failure reason, which is empty when the
          // conversion succeeded.
          preview->Finish({result.passedOver, outcome.succeeded ? "" : outcome.reason});
        } catch (const Failure& error) {
          previewFailure = error.what();
        }
      }
    }
    if (!previewFailure.empty()) {
      // previewFailed makes ok() false, so in a batch a drawing whose picture failed counts among
      // the failed.
      result.previewFailed = true;
      result.warnings += "plenvo-convert: cannot write the preview " +
                         PathForMessage(*job.preview) + ": " + previewFailure + "\n";
    }
  } catch (const std::exception& error) {
    // Whatever escapes the run is reported in the same ConvertErr form, naming the drawing.
    result.converted = false;
    result.failure = "ConvertErr\n" + PathForMessage(job.drawing) + ": " + error.what() + "\n";
  }
  return result;
}

}  // namespace plenvo
