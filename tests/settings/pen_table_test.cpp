/*
 * Checks how a preset becomes a pen setup: fields 1 to 8 are style words that fill pen slots 0 to
 * 7, field 9 is a mapping word kept in slot 8, and field 10 is the scale that sets all three
 * scales. BuildPenTable returns a new setup, while ApplySelectedPreset rebuilds into an existing
 * one or leaves it untouched when nothing is selected. PenAt exposes slots 0 to 7 only. Words
 * match whole after trimming ordinary spaces; fewer than eleven fields, or a scale beyond float
 * range, throws Failure.
 */
#include "settings/pen_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "rules/pen_codes.h"

namespace plenvo {
namespace {

// Field 0 is the name; fields 1 to 8 use every style word, with solid twice; field 9 is the colour
// mapping word; field 10 sets scale 1000.
const Preset kEveryStyleWithColorMapping = {"OrCAD", "ワイヤ", "バス",     "実線",
                                            "点線",  "破線",   "１点鎖線", "２点鎖線",
                                            "実線",  "カラー", "1000"};

// Eleven empty fields, then the given field set.
Preset WithField(std::size_t index, const std::string& value) {
  // Indices count from 0, so WithField(10, …) sets the scale and WithField(9, …) sets the mapping
  // word.
  Preset preset(kPresetFieldCount, std::string());
  preset[index] = value;
  return preset;
}

void ExpectScales(const PenSetup& pens, float scale) {
  EXPECT_EQ(pens.scaleX, scale);
  EXPECT_EQ(pens.scaleY, scale);
  EXPECT_EQ(pens.scaleText, scale);
}

TEST(PenTableBuilding, EachStyleWordFillsItsSlotAndTheMappingWordSlot8) {
  const PenSetup pens = BuildPenTable(PresetKey::OrCAD, kEveryStyleWithColorMapping);
  PenTable expected;
  expected[0] = PenCode(PenStyle::Wire);
  expected[1] = PenCode(PenStyle::Bus);
  expected[2] = PenCode(PenStyle::Solid);
  expected[3] = PenCode(PenStyle::Dotted);
  expected[4] = PenCode(PenStyle::Dashed);
  expected[5] = PenCode(PenStyle::DashDot);
  expected[6] = PenCode(PenStyle::DashDotDot);
  expected[7] = PenCode(PenStyle::Solid);
  expected[8] = "Color";
  EXPECT_EQ(pens.table, expected);
  EXPECT_EQ(pens.MappingMode(), "Color");
  ExpectScales(pens, 1000.0f);
  for (int index = 0; index < 8; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(pens.PenAt(index),
              std::optional<std::string_view>(expected[static_cast<std::size_t>(index)]));
  }
}

TEST(PenTableBuilding, StyleNameMustMatchWholeAfterTrimmingSpaces) {
  struct Row {
    std::string field;
    std::optional<PenStyle> style;
  };
  const Row rows[] = {
      {"実線", PenStyle::Solid},
      {"  実線 ", PenStyle::Solid},
      {" １点鎖線", PenStyle::DashDot},
      {"２点鎖線  ", PenStyle::DashDotDot},
      {"実線線", std::nullopt},
      {"実", std::nullopt},
      {"実 線", std::nullopt},
      {"1点鎖線", std::nullopt},  // ASCII digit
      {"2点鎖線", std::nullopt},
      {"ﾜｲﾔ", std::nullopt},  // half-width katakana
      {"ﾊﾞｽ", std::nullopt},
      {"　実線", std::nullopt},  // the ideographic space is not trimmed
      {"\t実線", std::nullopt},
      {"solid", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& row : rows) {
    // The same rule for each of the eight style fields.
    for (std::size_t field = 1; field <= 8; ++field) {
      SCOPED_TRACE("\"" + row.field + "\" in field " + std::to_string(field));
      const PenSetup pens = BuildPenTable(PresetKey::User1, WithField(field, row.field));
      for (int slot = 0; slot < 8; ++slot) {
        const bool filled = row.style && static_cast<std::size_t>(slot) == field - 1;
        EXPECT_EQ(pens.PenAt(slot),
                  filled ? std::optional<std::string_view>(PenCode(*row.style)) : std::nullopt)
            << "slot " << slot;
      }
    }
  }
}

TEST(PenTableBuilding, OnlyTheJapaneseMappingWordsSetTheMode) {
  struct Row {
    std::string field;
    std::string mode;
  };
  const Row rows[] = {
      {"カラー", "Color"},
      {"レイヤ", "Layer"},
      {" レイヤ  ", "Layer"},
      {"Color", ""},
      {"Layer", ""},
      {"カラ", ""},
      {"カラーー", ""},
      {"ｶﾗｰ", ""},  // half-width katakana
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    const PenSetup pens = BuildPenTable(PresetKey::User2, WithField(9, row.field));
    EXPECT_EQ(pens.MappingMode(), row.mode);
    EXPECT_EQ(pens.table[kMappingModeSlot], row.mode);
  }
}

TEST(PenTableBuilding, ScaleIsTheLeadingNumberAsAFloatOrElse1000) {
  struct Row {
    std::string field;
    double scale;
  };
  const Row rows[] = {
      {"1000", 1000.0},
      {"2.5mm", 2.5},
      {" 500", 500.0},
      {"1,000", 1.0},
      {"0.001", static_cast<double>(0.001f)},
      {"25.4", 25.399999618530273},             // the nearest float, not the double
      {"3.4028235e38", 3.4028234663852886e38},  // the largest float
      {"0", 1000.0},
      {"-5", 1000.0},
      {"abc", 1000.0},
      {"", 1000.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    const PenSetup pens = BuildPenTable(PresetKey::OrCAD, WithField(10, row.field));
    EXPECT_EQ(static_cast<double>(pens.scaleX), row.scale);
    EXPECT_EQ(pens.scaleY, pens.scaleX);
    EXPECT_EQ(pens.scaleText, pens.scaleX);
  }
}

TEST(PenTableBuilding, ScaleBeyondSinglePrecisionFails) {
  // The middle one is exactly halfway between the largest float and 2^128: it rounds up.
  for (const char* field :
       {"1e39", "340282356779733661637539395458142568448", "3.4028236e38", "1e400"}) {
    SCOPED_TRACE(field);
    EXPECT_THROW(BuildPenTable(PresetKey::OrCAD, WithField(10, field)), Failure);
  }
}

TEST(PenTableBuilding, FieldsAfterTheScaleAreIgnored) {
  const PenSetup eleven = BuildPenTable(PresetKey::OrCAD, kEveryStyleWithColorMapping);
  Preset longer = kEveryStyleWithColorMapping;
  // A twelfth field and beyond, even a different scale of "5", change neither the table nor the
  // scales.
  longer.insert(longer.end(), {"ワイヤ", "レイヤ", "5", ""});
  const PenSetup more = BuildPenTable(PresetKey::OrCAD, longer);
  EXPECT_EQ(more.table, eleven.table);
  ExpectScales(more, 1000.0f);
}

TEST(PenTableBuilding, PresetWithoutAllElevenFieldsFails) {
  Preset ten = kEveryStyleWithColorMapping;
  ten.pop_back();
  try {
    BuildPenTable(PresetKey::User3, ten);
    ADD_FAILURE() << "ten fields built a table";
  } catch (const Failure& error) {
    // The message names the number of fields received, here 10.
    EXPECT_NE(std::string(error.what()).find("10 fields"), std::string::npos) << error.what();
  }
  EXPECT_THROW(BuildPenTable(PresetKey::OrCAD, Preset{"OrCAD"}), Failure);
  EXPECT_THROW(BuildPenTable(PresetKey::User1, Preset{}), Failure);
}

TEST(PenTableBuilding, ElevenEmptyFieldsBuildNoPensAndTheDefaultScale) {
  // What every preset holds after a failed settings load.
  const PenSetup pens = BuildPenTable(PresetKey::OrCAD, Preset(kPresetFieldCount));
  EXPECT_EQ(pens.table, PenTable{});
  ExpectScales(pens, 1000.0f);
}

TEST(PenTableBuilding, RebuildKeepsNothingOfThePreviousBuild) {
  PenSetup pens;
  // Fills slot 8 with "Color"; the sparse rebuild must clear it along with every other slot that
  // the new preset leaves empty.
  ApplySelectedPreset(SelectedPreset{PresetKey::OrCAD, &kEveryStyleWithColorMapping}, pens);
  ASSERT_EQ(pens.MappingMode(), "Color");

  const Preset sparse = {"User1", "", "破線", "", "", "", "", "", "", "", "25.4"};
  ApplySelectedPreset(SelectedPreset{PresetKey::User1, &sparse}, pens);
  PenTable expected;
  expected[1] = PenCode(PenStyle::Dashed);
  EXPECT_EQ(pens.table, expected);
  ExpectScales(pens, 25.4f);
}

TEST(PenTableBuilding, NoSelectionKeepsTheTableAndScales) {
  PenSetup pens;
  const Preset preset = {"User2", "バス", "", "", "", "", "", "", "点線", "レイヤ", "2.5"};
  ApplySelectedPreset(SelectedPreset{PresetKey::User2, &preset}, pens);
  // No selection keeps both the table and the scales of the previous build.
  ApplySelectedPreset(std::nullopt, pens);
  PenTable expected;
  expected[0] = PenCode(PenStyle::Bus);
  expected[7] = PenCode(PenStyle::Dotted);
  expected[8] = "Layer";
  EXPECT_EQ(pens.table, expected);
  ExpectScales(pens, 2.5f);
}

TEST(PenTableBuilding, OnlySlotsZeroToSevenHoldPens) {
  const PenSetup pens = BuildPenTable(PresetKey::OrCAD, kEveryStyleWithColorMapping);
  // Slots 9 to 15 stay empty even with every field filled.
  for (std::size_t slot = 9; slot < 16; ++slot) EXPECT_EQ(pens.table[slot], "") << slot;
  // Slot 8 holds the mapping word, which is no pen.
  for (const int index : {8, 9, 15, 16, 255, INT_MAX, -1, -16, INT_MIN}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(pens.PenAt(index), std::nullopt);
  }
}

}  // namespace
}  // namespace plenvo
