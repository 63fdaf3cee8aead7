#include "dxf/drawing_context.h"

#include <cmath>

#include "dxf/drawing_failure.h"
#include "records/pass_reasons.h"

namespace plenvo {
namespace {

// The arbitrary-axis rule: an extrusion this close to the z axis keeps the drawing plane.
constexpr double kAxisNear = 1.0 / 64.0;

}  // namespace

using namespace pass_reasons;

DrawingText& DrawContext::Text() {
  if (!text_) text_ = std::make_unique<DrawingText>(acadVersion, dwgCodePage, records_);
  return *text_;
}

std::string_view DrawContext::LayerName(std::string_view raw) {
  const std::string key(raw);
  auto found = layerNames_.find(key);
  if (found == layerNames_.end()) found = layerNames_.emplace(key, Text().Name(raw)).first;
  return found->second;
}

bool DrawContext::Visible(const Entity& entity, const Frame& frame, std::string_view& layer) {
  const auto reason = properties.Hidden(entity, frame, layer);
  if (reason) passedOver.Add(*reason, entity.kind);
  return !reason;
}

bool DrawContext::OwnPlane(const Entity& entity, bool& mirror) {
  mirror = false;
  const double x = NumberOr(entity, 210, 0);
  const double y = NumberOr(entity, 220, 0);
  const double z = NumberOr(entity, 230, 1);
  if (std::fabs(x) >= kAxisNear || std::fabs(y) >= kAxisNear) {
    passedOver.Add(kTilted, entity.kind);
    return false;
  }
  mirror = z < 0;
  return true;
}

Affine DrawContext::EntityTransform(const Frame& frame, bool mirror) {
  return mirror ? Affine::Compose(frame.transform, Affine::Scaling(-1, 1)) : frame.transform;
}

void DrawContext::AddStyle(const Entity& style) {
  const StoredGroup* name = style.Find(2);
  const double width = NumberOr(style, 41, 1);
  // A factor that is no positive number draws nothing wider or narrower.
  if (name) styleWidths_[UpperCased(name->value)] = width > 0 && std::isfinite(width) ? width : 1;
}

double DrawContext::StyleWidth(std::string_view name) const {
  const auto found = styleWidths_.find(UpperCased(name));
  return found == styleWidths_.end() ? 1.0 : found->second;
}

bool DrawContext::Emit(Primitive& primitive, std::string_view kind) {
  try {
    sink_.Draw(primitive);
    return true;
  } catch (const DrawingFailure&) {
    // One entity the scale puts out of range does not spoil the rest of the drawing.
    passedOver.Add(primitive.computed ? kOutOfRange : kOutsideRange, kind);
    return false;
  }
}

}  // namespace plenvo
