#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "settings/presets.h"
#include "settings/reader_mode.h"
#include "text/file_paths.h"

namespace plenvo {

class CodePage;

// What every drawing of one command shares: the settings, read once, and the options.
struct ConversionSettings {
  PathString path;  // the settings file, as failures name it
  const PresetsLoad* presets = nullptr;
  PresetKey preset = PresetKey::OrCAD;
  std::optional<ReaderMode> reader;          // none: the settings file's DXF: line, or auto
  const CodePage* recordCodePage = nullptr;  // the records' texts; shared, safe across threads
  bool quiet = false;                        // warnings, summaries and notes left out
};

struct DrawingJob {
  PathString drawing;
  std::optional<PathString> output;   // none: standard output
  std::optional<PathString> preview;  // the SVG picture, when one is wanted
  bool nameInWarnings = false;        // one of several drawings: warnings say which
};

struct DrawingResult {
  bool converted = false;      // every record was written
  bool previewFailed = false;  // a picture was wanted and could not be written
  std::int64_t records = 0;
  std::int64_t passedOver = 0;  // by either reader
  std::string failure;   // "ConvertErr", then "FILE[:LINE]: reason", each line ended; or empty
  std::string warnings;  // lines for standard error after the failure
  bool ok() const { return converted && !previewFailed; }
};

// One drawing's conversion with the command line's environment. Safe to call on several
// threads at once: each call has its own run, files and preview. Never throws; whatever goes
// wrong is in the result.
DrawingResult ConvertDrawing(const DrawingJob& job, const ConversionSettings& settings);

}  // namespace plenvo
