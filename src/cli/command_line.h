#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settings/presets.h"
#include "settings/reader_mode.h"
#include "text/file_paths.h"

namespace plenvo {

// plenvo-convert [--settings FILE] [--preset OrCAD|User1|User2|User3] [--encoding NAME]
//                [--reader classic|modern|auto] [--quiet] [--output FILE] DXF
struct CommandLine {
  enum class Action { Convert, Help, Version };
  Action action = Action::Convert;
  std::optional<PathString> settings;
  PresetKey preset = PresetKey::OrCAD;
  std::optional<std::string> encoding;
  std::optional<PathString> output;
  std::optional<ReaderMode> reader;  // none: the settings file's DXF: line, or auto
  bool quiet = false;                // only failures on standard error
  PathString drawing;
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
