#include "dxf/text_drawing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dxf/mtext_layout.h"
#include "dxf/text_placement.h"
#include "rules/trim_spaces.h"

namespace plenvo {
void DrawText(DrawContext& context, const Entity& entity, const Frame& frame,
              std::string_view layer, bool isAttrib) {
  bool mirror = false;
  if (!context.OwnPlane(entity, mirror)) return;
  const Affine transform = DrawContext::EntityTransform(frame, mirror);
  Primitive text;
  text.kind = PrimitiveKind::Text;
  text.layer = context.LayerName(layer);
  const std::int32_t group72 = IntegerOr(entity, 72, 0);
  const std::int32_t group73 = IntegerOr(entity, isAttrib ? 74 : 73, 0);
  // Aligned and fit run from the first point to the second; middle (72 = 4) is centre and
  // middle at the second point.
  const bool spanned = group72 == 3 || group72 == 5;
  const bool aligned =
      group72 == 1 || group72 == 2 || group72 == 4 || group73 == 1 || group73 == 2 || group73 == 3;
  const int xCode = aligned && !spanned && entity.Find(11) ? 11 : 10;
  const int yCode = aligned && !spanned && entity.Find(21) ? 21 : 20;
  TextPose pose;
  pose.x = NumberOr(entity, xCode, 0);
  pose.y = NumberOr(entity, yCode, 0);
  pose.height = NumberOr(entity, 40, 2.5);
  pose.rotation = NumberOr(entity, 50, 0);
  if (spanned && (entity.Find(11) || entity.Find(21))) {
    const double dx = NumberOr(entity, 11, pose.x) - pose.x;
    const double dy = NumberOr(entity, 21, pose.y) - pose.y;
    if (dx != 0 || dy != 0) pose.rotation = DirectionDegrees(dx, dy);
  }
  CosSinDegrees(pose.rotation, pose.dirX, pose.dirY);
  pose.upX = -pose.dirY;
  pose.upY = pose.dirX;
  const std::int32_t generation = IntegerOr(entity, 71, 0);
  if (generation & 2) {  // backward
    pose.dirX = -pose.dirX;
    pose.dirY = -pose.dirY;
  }
  if (generation & 4) {  // upside down
    pose.upX = -pose.upX;
    pose.upY = -pose.upY;
  }
  if (spanned) {
    pose.horizontal = 0;
    pose.vertical = 0;
  } else {
    pose.horizontal = group72 == 1 || group72 == 4 ? 1 : group72 == 2 ? 2 : 0;
    pose.vertical = group73 == 3 ? 3 : group73 == 1 ? 1 : 0;
    if (group72 == 4 || group73 == 2) MiddleToBottom(pose);
  }
  PlaceText(transform, pose, text);
  const bool moved = text.x1 != NumberOr(entity, xCode, 0) || text.y1 != NumberOr(entity, yCode, 0);
  const bool exact = transform.IsIdentity() && !moved;
  text.lines[0] = exact ? entity.LineOf(xCode) : entity.line;
  text.lines[1] = exact ? entity.LineOf(yCode) : entity.line;
  text.lines[4] = transform.IsIdentity() ? entity.LineOf(40) : entity.line;
  text.computed = !exact;
  const StoredGroup* value = entity.Find(1);
  // TEXT keeps the spaces at its ends: they move its centred or right-aligned words.
  const std::string written =
      context.Text().TextValue(value ? std::string_view(value->value) : std::string_view());
  text.text = written;
  context.Emit(text, entity.kind);
}

void DrawMText(DrawContext& context, const Entity& entity, const Frame& frame,
               std::string_view layer) {
  std::string raw;
  for (const auto& group : entity.groups) {
    if (group.code == 3) raw += group.value;
  }
  if (const StoredGroup* last = entity.Find(1)) raw += last->value;
  const double height = NumberOr(entity, 40, 2.5);
  // Trimmed as a whole, as every other value is.
  const std::vector<MTextParagraph> paragraphs =
      context.Text().MTextParagraphs(TrimSpaces(raw), height);
  const StoredGroup* style = entity.Find(7);
  const double boxWidth = std::max(NumberOr(entity, 41, 0), 0.0);
  const std::vector<LaidLine> lines = LayOutMText(
      paragraphs, boxWidth, context.StyleWidth(style ? std::string_view(style->value) : "STANDARD"),
      context.Text());

  const double x = NumberOr(entity, 10, 0);
  const double y = NumberOr(entity, 20, 0);
  const double spacing = NumberOr(entity, 44, 1);
  double rotation = NumberOr(entity, 50, 0);
  if (entity.Find(11)) {
    // The direction vector, where there is one, decides over the rotation.
    const double dx = NumberOr(entity, 11, 1);
    const double dy = NumberOr(entity, 21, 0);
    if (dx != 0 || dy != 0) rotation = DirectionDegrees(dx, dy);
  }
  const std::int32_t attachment = std::clamp(IntegerOr(entity, 71, 1), 1, 9);
  const int row = (attachment - 1) / 3;  // top, middle, bottom
  const int column = (attachment - 1) % 3;
  double cosine = 1, sine = 0;
  CosSinDegrees(rotation, cosine, sine);
  const Affine& transform = frame.transform;

  // Each line's bottom below the block's top: a line stands its pitch (5/3 of its largest
  // height, times the spacing factor) below the one before, the first its height.
  std::vector<double> bottoms(lines.size());
  double bottom = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    bottom += k == 0 ? lines[k].height : 5.0 / 3.0 * lines[k].height * spacing;
    bottoms[k] = bottom;
  }
  // The block's top above the insertion point: nothing, half the block, the whole block.
  const double blockTop = row == 0 ? 0 : row == 1 ? bottom / 2 : bottom;

  for (std::size_t k = 0; k < lines.size(); ++k) {
    const LaidLine& line = lines[k];
    const bool whole = line.pieces.size() == 1;
    // A paragraph's own alignment (\pxq) puts it at another edge of the box.
    const int edge = line.alignment >= 0 ? line.alignment : column;
    const double shift = (edge - column) * boxWidth / 2;
    // One piece keeps the line's alignment; pieces of several heights stand left-aligned one
    // after the other, from where the line starts.
    const double start = shift + (whole || edge == 0 ? 0
                                  : edge == 1        ? -line.advance / 2
                                                     : -line.advance);
    for (const LaidPiece& piece : line.pieces) {
      if (piece.text.find_first_not_of(' ') == std::string::npos) continue;
      const bool top = whole && row == 0;
      const double along = whole ? shift : start + piece.offset;
      const double up = blockTop - (top ? bottoms[k] - line.height : bottoms[k]);
      Primitive text;
      text.kind = PrimitiveKind::Text;
      text.layer = context.LayerName(layer);
      TextPose pose;
      pose.x = x + along * cosine - up * sine;
      pose.y = y + along * sine + up * cosine;
      if (along == 0 && up == 0) {
        pose.x = x;
        pose.y = y;
      }
      pose.height = piece.height;
      pose.rotation = rotation;
      pose.dirX = cosine;
      pose.dirY = sine;
      pose.upX = -sine;
      pose.upY = cosine;
      pose.horizontal = whole ? edge : 0;
      pose.vertical = top ? 3 : 1;
      PlaceText(transform, pose, text);
      const bool exact = along == 0 && up == 0 && transform.IsIdentity() && !entity.Find(11);
      text.lines[0] = exact ? entity.LineOf(10) : entity.line;
      text.lines[1] = exact ? entity.LineOf(20) : entity.line;
      text.lines[4] = piece.height == height ? entity.LineOf(40) : entity.line;
      text.computed = !exact || piece.height != height;
      text.text = piece.text;
      context.Emit(text, entity.kind);
    }
  }
}

}  // namespace plenvo
