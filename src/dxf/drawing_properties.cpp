/*
 * Holds the drawing's LAYER and LTYPE tables and answers, for each entity, whether it is drawn and
 * which pen its lines take. AddLayer and AddLinetype fill the tables as entries arrive, and
 * ResolveLayers must run after both tables are read and before LinePen or BlockFrame, because it
 * sets each layer's linetypePen and pen from both tables and the pen setup's mapping. Lookups try
 * the exact layer name first, then the upper-cased one. BlockFrame carries an INSERT's resolved
 * colour and linetype into the frame that BYBLOCK and layer 0 inside its block read.
 */
#include "dxf/drawing_properties.h"

#include <cmath>

#include "records/pass_reasons.h"
#include "rules/linetype_pattern.h"
#include "rules/linetype_pens.h"
#include "rules/pen_setup.h"
#include "rules/value_rules.h"

namespace plenvo {

using namespace pass_reasons;

namespace {

// What a layer missing from the LAYER table is.
constexpr std::int32_t kDefaultColour = 7;

}  // namespace

void DrawingProperties::AddLayer(const Entity& entry) {
  const StoredGroup* nameGroup = entry.Find(2);
  if (!nameGroup) return;
  Layer layer;
  layer.name = nameGroup->value;
  // The layer's index in table order; MappedPen receives it together with the colour slot.
  layer.position = static_cast<int>(layers_.size());
  if (const StoredGroup* linetype = entry.Find(6)) layer.linetype = UpperCased(linetype->value);
  if (const StoredGroup* colourGroup = entry.Find(62)) {
    const double colour = NumberOf(*colourGroup);
    // A negative colour turns the layer off, while its magnitude is still the colour passed on.
    layer.off = colour < 0;
    // As the classic layer rule: colours outside 0 to 7 take slot 0.
    layer.colourSlot = colour >= 0 && colour < 8 ? RoundHalfEven(colour) % 16 : 0;
    // Example: -3 gives colour 3, the layer off and slot 0; 300 falls back to colour 7.
    const double shown = std::fabs(colour);
    layer.colour = shown >= 1 && shown <= 255 ? RoundHalfEven(shown) : kDefaultColour;
  }
  // Bit 1 of flags group 70 marks the layer frozen; a missing group 70 reads as 0, so not frozen.
  layer.frozen = (IntegerOr(entry, 70, 0) & 1) != 0;
  const std::size_t index = layers_.size();
  // try_emplace keeps the first layer of a repeated name; later duplicates are still resolved but
  // never found by name.
  layerByName_.try_emplace(layer.name, index);
  layerByUpperName_.try_emplace(UpperCased(layer.name), index);
  layers_.push_back(std::move(layer));
}

void DrawingProperties::AddLinetype(const Entity& entry) {
  const StoredGroup* nameGroup = entry.Find(2);
  if (!nameGroup) return;
  std::vector<double> elements;
  for (const StoredGroup& group : entry.groups) {
    // Every group 49, in order, forms the dash pattern; an entry with none passes an empty list.
    if (group.code == 49) elements.push_back(NumberOf(group));
  }
  linetypeStyles_.try_emplace(UpperCased(nameGroup->value), LinetypePatternStyle(elements));
}

void DrawingProperties::ResolveLayers() {
  for (Layer& layer : layers_) {
    // NamedLinetypePen checks the pen table's names before the LTYPE patterns.
    const auto named = layer.linetype.empty() ? std::nullopt : NamedLinetypePen(layer.linetype);
    layer.linetypePen = named ? *named : PenCode(PenStyle::Solid);
    // A layer's own linetype, even one not known at all, draws solid; without one, no pen.
    layer.pen = layer.linetype.empty() ? std::string_view() : layer.linetypePen;
    // A mapped pen for the layer's slot and position overrides both; a layer without colour group
    // 62 passes slot -1.
    if (const auto pen = pens_.MappedPen(layer.colourSlot, layer.position)) layer.pen = *pen;
  }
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
  // Paper space is only judged outside blocks, and layer is left untouched by these two early
  // returns.
  if (!frame.inBlock && IntegerOr(entity, 67, 0) == 1) return kPaperSpace;
  if (IntegerOr(entity, 60, 0) == 1) return kInvisible;
  const StoredGroup* layerGroup = entity.Find(8);
  layer = layerGroup ? std::string_view(layerGroup->value) : std::string_view("0");
  // Layer 0 inside a block takes the INSERT's layer, so that layer being frozen or off hides the
  // entity too.
  if (frame.inBlock && layer == "0") layer = frame.layer;
  if (const Layer* found = FindLayer(layer)) {
    if (found->frozen) return kLayerFrozen;
    if (found->off && entity.kind != "INSERT") return kLayerOff;
  }
  return std::nullopt;
}

std::optional<std::int32_t> DrawingProperties::Colour(const Entity& entity, const Frame& frame) {
  const StoredGroup* group = entity.Find(62);
  if (!group) return std::nullopt;
  const std::int32_t colour = IntegerOf(*group);
  // 256 is BYLAYER; 0 is BYBLOCK, which takes the frame's colour (7 outside any block).
  if (colour == 256) return std::nullopt;
  if (colour == 0) return frame.colour;
  return colour;
}

std::optional<std::string_view> DrawingProperties::NamedLinetypePen(
    std::string_view upperName) const {
  if (const auto style = LinetypePenStyle(upperName)) return PenCode(*style);
  if (const auto found = linetypeStyles_.find(std::string(upperName));
      found != linetypeStyles_.end())
    return PenCode(found->second);
  return std::nullopt;
}

std::optional<std::string_view> DrawingProperties::LinetypePen(const Entity& entity,
                                                               const Frame& frame) const {
  const StoredGroup* group = entity.Find(6);
  if (!group) return std::nullopt;
  const std::string name = UpperCased(group->value);
  if (name == "BYBLOCK") return frame.linetypePen;
  if (name == "BYLAYER") return std::nullopt;
  return NamedLinetypePen(name);
}

std::string_view DrawingProperties::LinePen(const Entity& entity, const Frame& frame,
                                            std::string_view layer) const {
  const Layer* found = FindLayer(layer);
  std::string_view pen;
  if (found) {
    pen = found->pen;
  } else {
    // A layer missing from the table is treated as colour 7 with no position.
    const auto mapped = pens_.MappedPen(kDefaultColour, -1);
    pen = mapped ? *mapped : PenCode(PenStyle::Solid);
  }
  if (const auto linetype = LinetypePen(entity, frame)) pen = *linetype;
  const std::optional<std::int32_t> colour = Colour(entity, frame);
  // No colour of its own: the layer's pen stands, whatever the mapping.
  if (const auto mapped = pens_.MappedPen(colour ? *colour % 16 : -1, found ? found->position : -1))
    pen = *mapped;
  return pen;
}

Frame DrawingProperties::BlockFrame(const Entity& entity, const Frame& frame,
                                    std::string_view layer) const {
  const Layer* found = FindLayer(layer);
  Frame inner;
  inner.inBlock = true;
  inner.layer = layer;
  const auto colour = Colour(entity, frame);
  // The entity's own colour wins, then its layer's, then 7 for a layer not in the table.
  inner.colour = colour ? *colour : found ? found->colour : kDefaultColour;
  const auto linetype = LinetypePen(entity, frame);
  inner.linetypePen = linetype ? *linetype : found ? found->linetypePen : PenCode(PenStyle::Solid);
  // depth counts how many block frames enclose the entities drawn in this one.
  inner.depth = frame.depth + 1;
  return inner;
}

}  // namespace plenvo
