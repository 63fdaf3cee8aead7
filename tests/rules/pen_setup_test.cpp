#include "rules/pen_setup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace plenvo {
namespace {

// The step both readers take before a line's pen is final: the mapping word decides whether the
// colour's slot or the layer position's slot puts its pen over the line's own.
TEST(PenSetup, TheMappingWordPicksTheColoursOrTheLayersSlot) {
  PenSetup pens;
  pens.table[1] = "P1";
  pens.table[3] = "P3";  // slot 2 stays empty
  const struct {
    std::string_view mapping;
    int colourSlot, layerPosition;
    std::optional<std::string_view> pen;
  } cases[] = {
      {kMappingColor, 1, 3, "P1"},
      {kMappingColor, 2, 3, std::nullopt},  // empty slot
      {kMappingColor, -1, 3, std::nullopt},
      {kMappingColor, 9, 1, std::nullopt},
      {kMappingLayer, 1, 3, "P3"},
      {kMappingLayer, 3, 2, std::nullopt},
      {kMappingLayer, 1, -1, std::nullopt},
      {kMappingLayer, 3, 8, std::nullopt},
      {"", 1, 3, std::nullopt},
      {"color", 1, 3, std::nullopt},  // the word exactly
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mapping) + " " + std::to_string(c.colourSlot) + " " +
                 std::to_string(c.layerPosition));
    pens.table[kMappingModeSlot] = std::string(c.mapping);
    EXPECT_EQ(pens.MappedPen(c.colourSlot, c.layerPosition), c.pen);
  }
}

}  // namespace
}  // namespace plenvo
