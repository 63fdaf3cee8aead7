// Pens and visibility as CAD resolves them: BYBLOCK through every level of inserts, BYLAYER
// through the layer (a missing one is colour 7 and CONTINUOUS), linetypes by name or by their
// pattern, and an INSERT on a layer that is off hiding only what inherits that layer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf/modern_reader.h"
#include "rules/pen_codes.h"
#include "rules/pen_setup.h"
#include "support/dxf_builder.h"
#include "support/modern_reading.h"
#include "text/code_page.h"
#include "text/line_reader.h"

namespace plenvo {
namespace {

struct Drawn {
  std::string layer, pen;
};

class Recorder final : public PrimitiveSink {
 public:
  void Draw(const Primitive& p) override {
    drawn.push_back(Drawn{std::string(p.layer), std::string(p.pen)});
  }
  std::vector<Drawn> drawn;
};

struct Result {
  std::vector<Drawn> drawn;
  std::vector<std::string> passedOver;
};

// Pens "Color" and "Layer" put a pen of their own in slots 1, 3 and 7; "" maps nothing.
PenSetup Pens(std::string_view mapping) {
  PenSetup pens = testing::ThousandFold();
  pens.table[1] = "P1";
  pens.table[3] = "P3";
  pens.table[7] = "P7";
  pens.table[kMappingModeSlot] = std::string(mapping);
  return pens;
}

// An AC1015 drawing: the tables (LTYPE then LAYER, or as given), the blocks, the entities.
std::string Drawing(std::string_view tables, std::string_view blocks, std::string_view entities) {
  testing::DxfBuilder dxf;
  dxf.Header("AC1015").Section("TABLES", tables);
  if (!blocks.empty()) dxf.Section("BLOCKS", blocks);
  return dxf.Section("ENTITIES", entities).Eof().Text();
}

Result Read(const std::string& dxf, const PenSetup& pens) {
  Recorder recorder;
  std::vector<std::string> passedOver =
      testing::ReadModern(dxf, recorder, pens, "CP932", LineReader::kDefaultChunkSize);
  return Result{recorder.drawn, std::move(passedOver)};
}

// Layer RED (colour 1, CONTINUOUS) at position 1, GREEN (colour 3, DASHED) at 2, CTR (colour 7,
// CENTER: a name the pen table does not know) at 3; the LTYPE table after the LAYER table.
const char* const kTables =
    "0|TABLE|2|LAYER|0|LAYER|2|0|62|7|6|CONTINUOUS|0|LAYER|2|RED|62|1|6|CONTINUOUS"
    "|0|LAYER|2|GREEN|62|3|6|DASHED|0|LAYER|2|CTR|62|7|6|CENTER|0|ENDTAB"
    "|0|TABLE|2|LTYPE|0|LTYPE|2|CENTER|73|4|40|2.0|49|1.25|74|0|49|-0.25|74|0|49|0.25|74|0"
    "|49|-0.25|74|0|0|LTYPE|2|MYDOTS|73|2|40|0.2|49|0|74|0|49|-0.2|74|0|0|ENDTAB";

// Block L: one line on layer 0 with colour and linetype BYBLOCK. Block N inserts L with
// BYBLOCK colour and linetype and on layer 0, so L's line takes what N's insert passes on.
const char* const kBlocks =
    "0|BLOCK|2|L|10|0|20|0|0|LINE|8|0|62|0|6|BYBLOCK|11|1|0|ENDBLK"
    "|0|BLOCK|2|N|10|0|20|0|0|INSERT|8|0|2|L|62|0|6|BYBLOCK|0|ENDBLK";

TEST(PenResolution, ByBlockTakesTheInsertsResolvedColourAndLinetypeThroughEveryLevel) {
  struct Case {
    const char* name;
    const char* mapping;
    const char* entities;
    std::string pen;
  };
  const std::vector<Case> cases = {
      {"the insert's own colour", "Color", "0|INSERT|8|GREEN|2|L|62|1", "P1"},
      {"the insert's layer colour", "Color", "0|INSERT|8|RED|2|L|62|256", "P1"},
      {"the insert's layer colour, no group", "Color", "0|INSERT|8|RED|2|L", "P1"},
      {"two levels down", "Color", "0|INSERT|8|RED|2|N", "P1"},
      {"two levels down, explicit colour", "Color", "0|INSERT|8|GREEN|2|N|62|1", "P1"},
      {"the insert's own linetype", "", "0|INSERT|8|RED|2|N|6|DOT",
       std::string(PenCode(PenStyle::Dotted))},
      {"the insert's layer linetype", "", "0|INSERT|8|GREEN|2|N",
       std::string(PenCode(PenStyle::Dashed))},
      {"the insert's linetype by its pattern", "", "0|INSERT|8|RED|2|N|6|MYDOTS",
       std::string(PenCode(PenStyle::Dotted))},
      // At the top, BYBLOCK means colour 7 and CONTINUOUS.
      {"top-level BYBLOCK colour", "Color", "0|LINE|8|GREEN|62|0|11|1", "P7"},
      {"top-level BYBLOCK linetype", "", "0|LINE|8|GREEN|6|BYBLOCK|11|1",
       std::string(PenCode(PenStyle::Solid))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = Read(Drawing(kTables, kBlocks, c.entities), Pens(c.mapping));
    ASSERT_EQ(result.drawn.size(), 1u);
    EXPECT_EQ(result.drawn[0].pen, c.pen);
  }
}

TEST(PenResolution, LinetypesByNameThenByPatternAndMissingLayersAsColour7Continuous) {
  struct Case {
    const char* name;
    const char* mapping;
    const char* line;
    std::string pen;
  };
  const std::vector<Case> cases = {
      {"a layer whose linetype only the LTYPE table knows", "", "0|LINE|8|CTR|11|1",
       std::string(PenCode(PenStyle::DashDot))},
      {"an entity's own linetype by pattern", "", "0|LINE|8|RED|6|center|11|1",
       std::string(PenCode(PenStyle::DashDot))},
      {"a name the pen table knows keeps its pen", "", "0|LINE|8|RED|6|DASHED|11|1",
       std::string(PenCode(PenStyle::Dashed))},
      {"a name nobody knows leaves the layer's", "", "0|LINE|8|GREEN|6|NOWHERE|11|1",
       std::string(PenCode(PenStyle::Dashed))},
      {"a missing layer is CONTINUOUS", "", "0|LINE|8|ELSEWHERE|11|1",
       std::string(PenCode(PenStyle::Solid))},
      {"a missing layer is colour 7", "Color", "0|LINE|8|ELSEWHERE|11|1", "P7"},
      {"a missing layer has no position", "Layer", "0|LINE|8|ELSEWHERE|11|1",
       std::string(PenCode(PenStyle::Solid))},
      {"a layer's position", "Layer", "0|LINE|8|RED|11|1", "P1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = Read(Drawing(kTables, "", c.line), Pens(c.mapping));
    ASSERT_EQ(result.drawn.size(), 1u);
    EXPECT_EQ(result.drawn[0].pen, c.pen);
  }
}

TEST(PenResolution, AnInsertOnALayerThatIsOffHidesOnlyWhatInheritsItsLayer) {
  const char* const tables =
      "0|TABLE|2|LAYER|0|LAYER|2|0|62|7|0|LAYER|2|OFF|62|-1|0|LAYER|2|ICE|62|1|70|1"
      "|0|LAYER|2|OWN|62|2|0|ENDTAB";
  const char* const blocks =
      "0|BLOCK|2|B|10|0|20|0|0|LINE|8|0|11|1|0|LINE|8|OWN|11|2"
      "|0|INSERT|8|0|2|C|0|ENDBLK|0|BLOCK|2|C|10|0|20|0|0|LINE|8|0|11|3|0|LINE|8|OWN|11|4"
      "|0|ENDBLK";
  const char* const attributes =
      "|66|1|0|ATTRIB|8|OFF|1|hidden|40|1|2|A|0|ATTRIB|8|OWN|1|shown|40|1|2|B|0|SEQEND";
  struct Case {
    const char* name;
    std::string entities;
    std::size_t drawn;
    std::vector<std::string> passedOver;
  };
  const std::vector<Case> cases = {
      {"off: the own layers stay, nested ones too",
       std::string("0|INSERT|8|OFF|2|B") + attributes,
       3,
       {"LINE 2, ATTRIB 1 (on a layer that is off)"}},
      {"frozen: all of it",
       std::string("0|INSERT|8|ICE|2|B") + attributes,
       0,
       {"INSERT 1 (on a layer that is frozen)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = Read(Drawing(tables, blocks, c.entities), Pens(""));
    EXPECT_EQ(result.drawn.size(), c.drawn);
    for (const Drawn& d : result.drawn) EXPECT_EQ(d.layer, "OWN");
    EXPECT_EQ(result.passedOver, c.passedOver);
  }
}

}  // namespace
}  // namespace plenvo
