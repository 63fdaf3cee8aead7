#include "dxf/block_expansion.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "dxf/entity_drawing.h"
#include "dxf/text_drawing.h"
#include "records/pass_reasons.h"

namespace plenvo {
namespace {

using namespace pass_reasons;

// Why the block an INSERT, DIMENSION or ACAD_TABLE names is not drawn, or nullopt: it does not
// exist, it stands for another drawing, it is being drawn already, the nesting is too deep, or (at
// the top) its copies would draw too many primitives.
std::optional<std::string_view> Refusal(DrawContext& context, Block* block, const Frame& frame,
                                        std::int64_t copies) {
  if (!block) return kUnknownBlock;
  if (block->External()) return kExternalReference;
  if (block->onChain) return kSelfInsert;
  if (frame.depth >= kMostInsertDepth) return kTooDeep;
  if (!frame.inBlock &&
      SaturatingProduct(copies,
                        std::max<std::int64_t>(1, context.blocks.Cost(*block, frame.depth + 1))) >
          kMostInsertPrimitives)
    return kTooMany;
  return std::nullopt;
}

Block* NamedBlock(DrawContext& context, const Entity& entity) {
  const StoredGroup* nameGroup = entity.Find(2);
  return nameGroup ? context.blocks.Find(nameGroup->value) : nullptr;
}

void DrawBlock(DrawContext& context, Block& block, const Frame& frame) {
  block.onChain = true;
  StoredCursor cursor(block.entities);
  while (const Entity* entity = cursor.Next()) DrawEntity(context, *entity, cursor, frame);
  block.onChain = false;
}

void DrawAttributes(DrawContext& context, EntityCursor& cursor, const Frame& frame) {
  while (const Entity* next = cursor.Next()) {
    if (next->kind == "SEQEND") return;
    if (next->kind != "ATTRIB") {
      cursor.PutBack();
      context.passedOver.Add(kNoSeqend, "INSERT");
      return;
    }
    if ((IntegerOr(*next, 70, 0) & 1) != 0) continue;  // an invisible attribute
    std::string_view layer;
    if (!context.Visible(*next, frame, layer)) continue;
    DrawText(context, *next, frame, layer, true);
  }
}

}  // namespace

void DrawInsert(DrawContext& context, const Entity& entity, EntityCursor& cursor,
                const Frame& frame, std::string_view layer) {
  // The attributes follow the INSERT in the cursor: copy what the block needs first.
  const Entity insert = entity;
  const std::string layerName(layer);
  const bool hasAttributes = IntegerOr(insert, 66, 0) == 1;
  bool mirror = false;
  if (!context.OwnPlane(insert, mirror)) {
    SkipFollowers(insert, cursor);
    return;
  }
  Block* block = NamedBlock(context, insert);
  const std::int32_t columns = std::max(1, IntegerOr(insert, 70, 1));
  const std::int32_t rows = std::max(1, IntegerOr(insert, 71, 1));
  const Affine ownPlane = DrawContext::EntityTransform(frame, mirror);
  if (const auto refusal = Refusal(context, block, frame, SaturatingProduct(columns, rows))) {
    context.passedOver.Add(*refusal, insert.kind);
  } else {
    const double x = NumberOr(insert, 10, 0);
    const double y = NumberOr(insert, 20, 0);
    const double scaleX = NumberOr(insert, 41, 1);
    const double scaleY = NumberOr(insert, 42, 1);
    const double rotation = NumberOr(insert, 50, 0);
    const double columnSpacing = NumberOr(insert, 44, 0);
    const double rowSpacing = NumberOr(insert, 45, 0);
    const Affine turn = Affine::Rotation(rotation);
    const Affine shape =
        Affine::Compose(turn, Affine::Compose(Affine::Scaling(scaleX, scaleY),
                                              Affine::Translation(-block->baseX, -block->baseY)));
    Frame inner = context.properties.BlockFrame(insert, frame, layerName);
    for (std::int32_t row = 0; row < rows; ++row) {
      for (std::int32_t column = 0; column < columns; ++column) {
        // The array steps along the insert's own rotated axes.
        double offsetX = column * columnSpacing;
        double offsetY = row * rowSpacing;
        turn.ApplyVector(offsetX, offsetY);
        inner.transform = Affine::Compose(
            ownPlane, Affine::Compose(Affine::Translation(x + offsetX, y + offsetY), shape));
        DrawBlock(context, *block, inner);
      }
    }
  }
  if (hasAttributes) DrawAttributes(context, cursor, frame);
}

namespace {

// A DIMENSION's or ACAD_TABLE's block, drawn out already, moved by the offset.
void DrawPlacedBlock(DrawContext& context, const Entity& entity, const Frame& frame,
                     std::string_view layer, double offsetX, double offsetY) {
  Block* block = NamedBlock(context, entity);
  if (const auto refusal = Refusal(context, block, frame, 1)) {
    context.passedOver.Add(*refusal, entity.kind);
    return;
  }
  const std::string layerName(layer);
  Frame inner = context.properties.BlockFrame(entity, frame, layerName);
  inner.transform = frame.transform;
  if (offsetX != 0 || offsetY != 0) {
    // The offset is in the entity's plane; the block's own entities carry theirs.
    bool mirror = false;
    if (!context.OwnPlane(entity, mirror)) return;
    inner.transform =
        Affine::Compose(frame.transform, Affine::Translation(mirror ? -offsetX : offsetX, offsetY));
  }
  DrawBlock(context, *block, inner);
}

}  // namespace

void DrawDimension(DrawContext& context, const Entity& entity, const Frame& frame,
                   std::string_view layer) {
  // The block already stands where the dimension is drawn. Group 12 belongs to rotated and
  // aligned dimensions (types 0 and 1): it moves a clone made by baseline or continued
  // dimensioning. Other types hold no such point.
  const bool linear = (IntegerOr(entity, 70, 0) & 7) <= 1;
  DrawPlacedBlock(context, entity, frame, layer, linear ? NumberOr(entity, 12, 0) : 0,
                  linear ? NumberOr(entity, 22, 0) : 0);
}

void DrawTable(DrawContext& context, const Entity& entity, const Frame& frame,
               std::string_view layer) {
  // The table's block holds its lines and texts laid out from the insertion point.
  const Block* block = NamedBlock(context, entity);
  const double baseX = block ? block->baseX : 0;
  const double baseY = block ? block->baseY : 0;
  DrawPlacedBlock(context, entity, frame, layer, NumberOr(entity, 10, 0) - baseX,
                  NumberOr(entity, 20, 0) - baseY);
}

}  // namespace plenvo
