#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settings/presets.h"
#include "settings/reader_mode.h"
#include "text/file_paths.h"

namespace plenvo {

// plenvo-convert [--settings FILE] [--preset OrCAD|User1|User2|User3] [--encoding NAME]
//                [--reader classic|modern|auto] [--quiet] [--output FILE] [--svg FILE] DXF
// plenvo-convert [options] --output-dir DIR [--recursive] [-j N] [--svg] DXF|DIR...
struct CommandLine {
  enum class Action { Convert, Help, Version };
  Action action = Action::Convert;
  std::optional<PathString> settings;
  PresetKey preset = PresetKey::OrCAD;
  std::optional<std::string> encoding;
  std::optional<PathString> output;
  std::optional<ReaderMode> reader;  // none: the settings file's DXF: line, or auto
  bool quiet = false;                // only failures on standard error
  std::vector<PathString> inputs;    // drawings, and with --output-dir directories, as given

  // Batch work: each drawing to DIR/<name>.qvd.
  std::optional<PathString> outputDir;
  bool recursive = false;
  std::optional<unsigned> jobs;  // none: as many as the machine has cores
  // The preview: to this file for one drawing; with --output-dir, svgBeside puts each
  // drawing's beside its records.
  std::optional<PathString> svg;
  bool svgBeside = false;

  bool batch() const { return outputDir.has_value(); }
};

// Throws UsageError with a one-line reason when the arguments do not fit.
CommandLine ParseCommandLine(const std::vector<PathString>& arguments);

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

extern const char* const kUsageText;

// A path as text for messages (UTF-8 on Windows, bytes as they are elsewhere).
std::string PathForMessage(const PathString& path);

}  // namespace plenvo
