#include "dxf/drawing_properties.h"

#include "records/pass_reasons.h"
#include "rules/linetype_pens.h"
#include "rules/pen_codes.h"
#include "rules/pen_setup.h"
#include "rules/value_rules.h"

namespace plenvo {

using namespace pass_reasons;

void DrawingProperties::AddLayer(const Entity& entry) {
  const StoredGroup* nameGroup = entry.Find(2);
  if (!nameGroup) return;
  Layer layer;
  layer.name = nameGroup->value;
  layer.position = static_cast<int>(layers_.size());
  if (const StoredGroup* linetype = entry.Find(6)) {
    const auto style = LinetypePenStyle(UpperCased(linetype->value));
    layer.pen = PenCode(style ? *style : PenStyle::Solid);
  }
  int colourSlot = -1;  // no colour: no colour pen
  if (const StoredGroup* colourGroup = entry.Find(62)) {
    const double colour = NumberOf(*colourGroup);
    layer.off = colour < 0;
    // As the classic layer rule: colours outside 0 to 7 take slot 0.
    colourSlot = colour >= 0 && colour < 8 ? RoundHalfEven(colour) % 16 : 0;
  }
  if (const auto pen = pens_.MappedPen(colourSlot, layer.position)) layer.pen = *pen;
  layer.frozen = (IntegerOr(entry, 70, 0) & 1) != 0;
  const std::size_t index = layers_.size();
  layerByName_.try_emplace(layer.name, index);
  layerByUpperName_.try_emplace(UpperCased(layer.name), index);
  layers_.push_back(std::move(layer));
}

const Layer* DrawingProperties::FindLayer(std::string_view name) const {
  const std::string key(name);
  if (const auto found = layerByName_.find(key); found != layerByName_.end())
    return &layers_[found->second];
  if (const auto found = layerByUpperName_.find(UpperCased(name)); found != layerByUpperName_.end())
    return &layers_[found->second];
  return nullptr;
}

std::optional<std::string_view> DrawingProperties::Hidden(const Entity& entity, const Frame& frame,
                                                          std::string_view& layer) const {
  if (!frame.inBlock && IntegerOr(entity, 67, 0) == 1) return kPaperSpace;
  if (IntegerOr(entity, 60, 0) == 1) return kInvisible;
  const StoredGroup* layerGroup = entity.Find(8);
  layer = layerGroup ? std::string_view(layerGroup->value) : std::string_view("0");
  if (frame.inBlock && layer == "0") layer = frame.layer;
  if (const Layer* found = FindLayer(layer)) {
    if (found->off) return kLayerOff;
    if (found->frozen) return kLayerFrozen;
  }
  return std::nullopt;
}

std::optional<std::int32_t> DrawingProperties::Colour(const Entity& entity, const Frame& frame) {
  const StoredGroup* group = entity.Find(62);
  if (!group) return std::nullopt;
  const std::int32_t colour = IntegerOf(*group);
  if (colour == 256) return std::nullopt;
  if (colour == 0 && frame.inBlock) return frame.colour;
  return colour;
}

std::optional<std::string_view> DrawingProperties::LinetypePen(const Entity& entity,
                                                               const Frame& frame) {
  const StoredGroup* group = entity.Find(6);
  if (!group) return std::nullopt;
  const std::string name = UpperCased(group->value);
  if (name == "BYBLOCK" && frame.inBlock) return frame.linetypePen;
  if (const auto style = LinetypePenStyle(name)) return PenCode(*style);
  return std::nullopt;
}

std::string_view DrawingProperties::LinePen(const Entity& entity, const Frame& frame,
                                            std::string_view layer) const {
  std::string_view pen;
  const Layer* found = FindLayer(layer);
  if (found) pen = found->pen;
  if (const auto linetype = LinetypePen(entity, frame)) pen = *linetype;
  const std::optional<std::int32_t> colour = Colour(entity, frame);
  // No colour and no layer: no slot, so no mapped pen.
  if (const auto mapped = pens_.MappedPen(colour ? *colour % 16 : -1, found ? found->position : -1))
    pen = *mapped;
  return pen;
}

}  // namespace plenvo
