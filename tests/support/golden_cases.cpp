/*
 * Reads the golden case table and turns each case into a test name. LoadGoldenCases reads the
 * table line by line, skips blank lines and lines that start with '#', and cuts each row with
 * SplitTabs. It then requires exactly five fields with a non-empty description. GoldenTestName
 * builds the name from the case name and the description, using IsAsciiAlnum to decide where words
 * start.
 */
#include "support/golden_cases.h"

#include <fstream>
#include <stdexcept>

namespace plenvo::testing {
namespace {

// There is always one more field than there are tabs, so "a\t\tb" gives "a", "", "b" and an empty
// line gives one empty field.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::vector<GoldenCase> LoadGoldenCases(const std::filesystem::path& directory) {
  const std::filesystem::path table = directory / "cases.tsv";
  std::ifstream in(table, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + table.string());
  std::vector<GoldenCase> cases;
  std::string line;
  // number counts every line read, skipped ones included, so the error names the line as it stands
  // in the file.
  for (int number = 1; std::getline(in, line); ++number) {
    // Drops the CR of a CR LF line end, so a table saved either way reads the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() != 5 || fields[4].empty()) {
      throw std::runtime_error(table.string() + ":" + std::to_string(number) +
                               ": want case, preset, converts, settings file, description");
    }
    // Only the exact text "yes" sets a flag; "Yes" or "1" reads as false.
    cases.push_back({fields[0], fields[1], fields[2] == "yes", fields[3] == "yes", fields[4]});
  }
  return cases;
}

void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name << " " << c.description; }

// Each run of other characters starts a new word, and a lowercase letter at a word's start is
// raised: "0042" with "text without group 1" gives "0042_TextWithoutGroup1".
std::string GoldenTestName(const GoldenCase& c) {
  std::string name = c.name + "_";
  bool wordStart = true;
  for (const char ch : c.description) {
    if (!IsAsciiAlnum(ch)) {
      wordStart = true;
      continue;
    }
    name += wordStart && ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    wordStart = false;
  }
  return name;
}

}  // namespace plenvo::testing
