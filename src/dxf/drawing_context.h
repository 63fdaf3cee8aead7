#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dxf/block_table.h"
#include "dxf/dimension_styles.h"
#include "dxf/drawing_frame.h"
#include "dxf/drawing_properties.h"
#include "dxf/drawing_text.h"
#include "dxf/primitive.h"
#include "dxf/stored_entity.h"
#include "records/passed_over.h"
#include "text/code_page.h"

namespace plenvo {

struct PenSetup;

// What every drawer shares: the pens, the sink, the entities passed over, the drawing's layers
// and blocks, and its text decoding.
class DrawContext {
 public:
  DrawContext(const PenSetup& penSetup, const CodePage& records, PrimitiveSink& sink)
      : pens(penSetup), properties(penSetup), records_(records), sink_(sink) {}

  const PenSetup& pens;
  PassedOver passedOver;
  DrawingProperties properties;
  BlockTable blocks;
  DimensionStyles dimensionStyles;
  // From the HEADER: what the texts are decoded by.
  std::string acadVersion;
  std::string dwgCodePage;

  // The text styles' width factors (group 41), by upper-cased name.
  void AddStyle(const Entity& style);
  double StyleWidth(std::string_view name) const;

  // The decoding of texts follows the HEADER, which comes first when there is one.
  DrawingText& Text();
  // A layer's name as the records' code page writes it.
  std::string_view LayerName(std::string_view raw);
  std::int64_t replacedCharacters() const { return text_ ? text_->replacedCharacters() : 0; }

  // False, the reason counted, when the entity is not drawn; layer: the layer it is drawn on.
  bool Visible(const Entity& entity, const Frame& frame, std::string_view& layer);
  // The entity's own plane: false (counted) when tilted out of the drawing plane; mirror when
  // it looks from below (x negated).
  bool OwnPlane(const Entity& entity, bool& mirror);
  static Affine EntityTransform(const Frame& frame, bool mirror);

  // Draws the primitive; one whose values fall outside the records' range once scaled is passed
  // over, with a reason that says whether the drawing's own values or computed ones do.
  // False when it was passed over.
  bool Emit(Primitive& primitive, std::string_view kind);

 private:
  CodePage records_;
  PrimitiveSink& sink_;
  std::unique_ptr<DrawingText> text_;
  std::unordered_map<std::string, std::string> layerNames_;
  std::unordered_map<std::string, double> styleWidths_;
};

}  // namespace plenvo
