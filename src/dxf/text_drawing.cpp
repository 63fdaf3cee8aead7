#include "dxf/text_drawing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "rules/trim_spaces.h"

namespace plenvo {
namespace {

// A text's point, height and direction (cosine, sine of its rotation) through a transform.
// Mirrored text is written unmirrored: it reads along the side its up direction keeps.
void TransformText(const Affine& transform, double cosine, double sine, Primitive& text) {
  transform.Apply(text.x1, text.y1);
  double upX = -sine, upY = cosine;
  transform.ApplyVector(upX, upY);
  text.height *= std::hypot(upX, upY);
  if (transform.Determinant() > 0) {
    double dirX = cosine, dirY = sine;
    transform.ApplyVector(dirX, dirY);
    text.rotation = DirectionDegrees(dirX, dirY);
  } else {
    text.rotation = DirectionDegrees(upY, -upX);
  }
}

}  // namespace

void DrawText(DrawContext& context, const Entity& entity, const Frame& frame,
              std::string_view layer, bool isAttrib) {
  bool mirror = false;
  if (!context.OwnPlane(entity, mirror)) return;
  const Affine transform = DrawContext::EntityTransform(frame, mirror);
  Primitive text;
  text.kind = PrimitiveKind::Text;
  text.layer = context.LayerName(layer);
  text.horizontal = IntegerOr(entity, 72, 0);
  text.vertical = IntegerOr(entity, isAttrib ? 74 : 73, 0);
  const bool aligned = text.horizontal == 1 || text.horizontal == 2 || text.horizontal == 4 ||
                       text.vertical == 1 || text.vertical == 2 || text.vertical == 3;
  const int xCode = aligned && entity.Find(11) ? 11 : 10;
  const int yCode = aligned && entity.Find(21) ? 21 : 20;
  text.x1 = NumberOr(entity, xCode, 0);
  text.y1 = NumberOr(entity, yCode, 0);
  text.height = NumberOr(entity, 40, 2.5);
  text.rotation = NumberOr(entity, 50, 0);
  const bool exact = transform.IsIdentity();
  text.lines[0] = exact ? entity.LineOf(xCode) : entity.line;
  text.lines[1] = exact ? entity.LineOf(yCode) : entity.line;
  text.lines[4] = exact ? entity.LineOf(40) : entity.line;
  text.computed = !exact;
  if (!exact) {
    double cosine = 1, sine = 0;
    CosSinDegrees(text.rotation, cosine, sine);
    TransformText(transform, cosine, sine, text);
  }
  const StoredGroup* value = entity.Find(1);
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
  // Trimmed as a whole, as every other value is.
  const std::vector<std::string> lines = context.Text().MTextLines(TrimSpaces(raw));

  const double x = NumberOr(entity, 10, 0);
  const double y = NumberOr(entity, 20, 0);
  const double height = NumberOr(entity, 40, 2.5);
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
  const auto count = static_cast<double>(lines.size());
  const double anchor = row == 0 ? 0.0 : row == 1 ? (count - 1) / 2 : count - 1;
  const double pitch = 5.0 / 3.0 * height * spacing;
  double cosine = 1, sine = 0;
  CosSinDegrees(rotation, cosine, sine);
  const Affine& transform = frame.transform;

  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].empty()) continue;
    Primitive text;
    text.kind = PrimitiveKind::Text;
    text.layer = context.LayerName(layer);
    const double below = (static_cast<double>(k) - anchor) * pitch;
    // Down the page is the text's up direction turned round: (sin r, -cos r).
    text.x1 = below == 0 ? x : x + below * sine;
    text.y1 = below == 0 ? y : y - below * cosine;
    text.height = height;
    text.rotation = rotation;
    text.horizontal = column;
    text.vertical = 3 - row;
    const bool exact = below == 0 && transform.IsIdentity() && !entity.Find(11);
    text.lines[0] = exact ? entity.LineOf(10) : entity.line;
    text.lines[1] = exact ? entity.LineOf(20) : entity.line;
    text.lines[4] = entity.LineOf(40);
    text.computed = !exact;
    if (!transform.IsIdentity()) TransformText(transform, cosine, sine, text);
    text.text = lines[k];
    context.Emit(text, entity.kind);
  }
}

}  // namespace plenvo
