#pragma once

#include <string>

#include "cli/command_line.h"
#include "cli/drawing_conversion.h"

namespace plenvo {

// Converts the drawings of a command line with --output-dir: each to DIR/<name>.qvd (and
// DIR/<name>.svg with --svg), several at once, the messages of each drawing printed whole and
// in input order, then a summary. Inputs and outputs that do not fit together (two drawings
// of one name, an output that is an input, no drawing at all) are reported before anything is
// written. Returns the exit status: 0 all converted, 1 any failed, 2 a usage error.
int RunBatch(const CommandLine& line, const ConversionSettings& settings,
             const std::string& settingsWarning);

}  // namespace plenvo
