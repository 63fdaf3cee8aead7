#include "cli/command_line.h"

#include <stdexcept>

#ifdef _WIN32
#include "platform/win32/wide_text.h"
#endif

namespace plenvo {
namespace {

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
    "                      [--encoding NAME] [--output FILE] DXF\n"
    "Converts a DXF drawing to the records the target CAD pastes, on standard output\n"
    "(or in FILE with --output), each line ended by CR LF.\n"
    "  --settings FILE  the settings file (default: plenvo.ini beside the program)\n"
    "  --preset NAME    the preset to convert with (default: OrCAD)\n"
    "  --encoding NAME  the code page of the settings file (default: CP932)\n"
    "  --output FILE    write the records to FILE instead of standard output\n"
    "  --help, --version\n"
    "Exit status: 0 converted, 1 the conversion failed, 2 the arguments are wrong.\n";

std::string PathForMessage(const PathString& path) { return Narrow(path); }

CommandLine ParseCommandLine(const std::vector<PathString>& arguments) {
  CommandLine line;
  bool haveDrawing = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const PathString& argument = arguments[i];
    const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
    if (!isOption) {
      if (haveDrawing) throw UsageError("only one DXF file can be converted at a time");
      line.drawing = argument;
      haveDrawing = true;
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
    if (argument == Native("--version")) {
      line.action = CommandLine::Action::Version;
      return line;
    }
    // --name VALUE or --name=VALUE
    PathString name = argument;
    std::optional<PathString> value;
    if (const auto equals = argument.find('='); equals != PathString::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    const bool known = name == Native("--settings") || name == Native("--preset") ||
                       name == Native("--encoding") || name == Native("--output");
    if (!known) throw UsageError("unknown option " + Narrow(argument));
    if (!value) {
      if (i + 1 == arguments.size()) throw UsageError(Narrow(name) + " needs a value");
      value = arguments[++i];
    }
    if (name == Native("--settings")) {
      line.settings = *value;
    } else if (name == Native("--output")) {
      line.output = *value;
    } else if (name == Native("--encoding")) {
      line.encoding = Narrow(*value);
    } else {
      const auto key = PresetKeyNamed(Narrow(*value));
      if (!key)
        throw UsageError("unknown preset " + Narrow(*value) + " (OrCAD, User1, User2, User3)");
      line.preset = *key;
    }
  }
  if (!haveDrawing) throw UsageError("no DXF file given");
  return line;
}

}  // namespace plenvo
