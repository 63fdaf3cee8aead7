#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace plenvo::testing {

// One golden conversion: NNNN.dxf converted with a preset of NNNN.ini gives NNNN.expected.
struct GoldenCase {
  std::string name;  // "0042"
  std::string preset;
  bool converts = false;     // false: the run fails after writing the expected records
  bool hasSettings = false;  // false: no NNNN.ini, the run goes on without a pen table
  std::string description;   // the feature the case exercises, in a few words
};

// Names the case in test listings instead of dumping its fields.
void PrintTo(const GoldenCase& c, std::ostream* out);

// The cases of the table cases.tsv in the golden directory. Throws when the table cannot be
// read or a row lacks a field, so a broken table fails the tests instead of thinning them.
std::vector<GoldenCase> LoadGoldenCases(const std::filesystem::path& directory);

// "0042_TextWithoutGroup1AfterAChordArc": the case and its description as a test name
// (letters, digits and the one underscore).
std::string GoldenTestName(const GoldenCase& c);

}  // namespace plenvo::testing
