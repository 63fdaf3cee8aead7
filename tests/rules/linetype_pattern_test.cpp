#include "rules/linetype_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plenvo {
namespace {

// The standard patterns as the linetype files define them (ezdxf's table and the ISO and
// named files), each with the pen a user expects of it.
TEST(LinetypePattern, StandardPatternsGetThePenTheirLookSuggests) {
  const struct {
    std::string name;
    std::vector<double> elements;
    PenStyle style;
  } cases[] = {
      {"CONTINUOUS", {}, PenStyle::Solid},
      {"dashes without gaps", {1.0, 0.5}, PenStyle::Solid},
      {"only gaps", {-1.0}, PenStyle::Solid},
      {"CENTER", {1.25, -0.25, 0.25, -0.25}, PenStyle::DashDot},
      {"CENTER2", {0.625, -0.125, 0.125, -0.125}, PenStyle::DashDot},
      {"PHANTOM", {1.25, -0.25, 0.25, -0.25, 0.25, -0.25}, PenStyle::DashDotDot},
      {"HIDDEN2", {0.125, -0.0625}, PenStyle::Dashed},
      {"DASHEDX2", {1.0, -0.2}, PenStyle::Dashed},
      {"DASHDOT2", {0.5, -0.1, 0.0, -0.1}, PenStyle::DashDot},
      {"DIVIDE2", {0.5, -0.1, 0.0, -0.1, 0.0, -0.1}, PenStyle::DashDotDot},
      {"DOT2", {0.0, -0.1}, PenStyle::Dotted},
      {"BORDER", {0.5, -0.25, 0.5, -0.25, 0.0, -0.25}, PenStyle::DashDot},
      {"ACAD_ISO02W100", {12, -3}, PenStyle::Dashed},
      {"ACAD_ISO03W100", {12, -18}, PenStyle::Dashed},
      {"ACAD_ISO04W100", {24, -3, 0.5, -3}, PenStyle::DashDot},
      {"ACAD_ISO05W100", {24, -3, 0.5, -3, 0.5, -3}, PenStyle::DashDotDot},
      {"ACAD_ISO07W100", {0.5, -3}, PenStyle::Dotted},
      {"ACAD_ISO08W100", {24, -3, 6, -3}, PenStyle::DashDot},
      {"ACAD_ISO12W100", {12, -3, 0.5, -3, 0.5, -3}, PenStyle::DashDotDot},
      {"JIS_08_11", {11, -1.5, 1, -1.5}, PenStyle::DashDot},
      {"JIS_09_08", {8, -0.9, 0.5, -0.9, 0.5, -0.9}, PenStyle::DashDotDot},
      // Read round: the dot before the dash follows the one after it.
      {"dots on both ends", {0.0, -0.2, 1.0, -0.2, 0.0, -0.2}, PenStyle::DashDotDot},
      {"one dot between two dashes", {1.0, -0.2, 0.0, -0.2, 1.0, -0.2}, PenStyle::DashDot},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LinetypePatternStyle(c.elements), c.style);
  }
}

}  // namespace
}  // namespace plenvo
