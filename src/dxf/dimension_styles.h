#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dxf/stored_entity.h"

namespace plenvo {

// What a leader takes from the DIMSTYLE table and the HEADER: each value the named style's
// where it gives one, else the header's variable, else CAD's default.
class DimensionStyles {
 public:
  // A DIMSTYLE table entry.
  void Add(const Entity& entry);
  // A BLOCK_RECORD table entry: the handle a style's DIMLDRBLK names it by.
  void AddBlockRecord(const Entity& entry);
  // A HEADER value under its variable; only those of the values below are kept.
  void HeaderValue(std::string_view variable, std::string_view value);

  // The arrowhead size: DIMASZ x DIMSCALE (case of the name does not matter).
  double ArrowSize(std::string_view style) const;
  // DIMSCALE, 1 where it is 0 (fitted to a layout: 1 in model space).
  double Scale(std::string_view style) const;
  double Gap(std::string_view style) const;      // DIMGAP
  bool TextAbove(std::string_view style) const;  // DIMTAD other than 0
  // The block the style names as its leader arrow (DIMLDRBLK), or empty for the closed filled
  // arrow.
  std::string ArrowBlock(std::string_view style) const;
  // The name of the block record with the handle, or empty.
  std::string BlockRecordName(std::string_view handle) const;

 private:
  enum Value { kScale, kArrowSize, kGap, kTextPlace, kValues };
  struct Style {
    std::optional<double> values[kValues];
    std::string arrowHandle;
  };
  double Get(std::string_view style, Value value) const;

  std::unordered_map<std::string, Style> styles_;
  std::unordered_map<std::string, std::string> blockRecords_;  // upper-cased handle: name
  // $DIMSCALE, $DIMASZ, $DIMGAP, $DIMTAD; CAD's defaults until the header gives them.
  double header_[kValues] = {1, 0.18, 0.09, 0};
};

}  // namespace plenvo
