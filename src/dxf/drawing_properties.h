#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dxf/drawing_frame.h"
#include "dxf/stored_entity.h"

namespace plenvo {

struct PenSetup;

struct Layer {
  std::string name;
  int position = 0;
  std::string_view pen;
  bool off = false;
  bool frozen = false;
};

// The LAYER table and what an entity shows through it: whether it is drawn, its colour, its
// linetype's pen and the pen its lines take.
class DrawingProperties {
 public:
  explicit DrawingProperties(const PenSetup& pens) : pens_(pens) {}

  // A LAYER table entry; one without a name is left out.
  void AddLayer(const Entity& entry);
  // By the exact name first, then by the upper-cased one.
  const Layer* FindLayer(std::string_view name) const;

  // The reason the entity is not drawn, or nullopt; layer: the layer it is drawn on (a block's
  // layer 0 is the frame's), set once paper space and invisibility are ruled out.
  std::optional<std::string_view> Hidden(const Entity& entity, const Frame& frame,
                                         std::string_view& layer) const;
  // The entity's colour number; nullopt for BYLAYER or none (BYBLOCK takes the frame's).
  static std::optional<std::int32_t> Colour(const Entity& entity, const Frame& frame);
  // The pen the entity's linetype names, or nullopt (BYBLOCK takes the frame's).
  static std::optional<std::string_view> LinetypePen(const Entity& entity, const Frame& frame);
  // The pen the entity's lines take: the layer's, over it the linetype's, over both the pen the
  // mapping word picks.
  std::string_view LinePen(const Entity& entity, const Frame& frame, std::string_view layer) const;

 private:
  const PenSetup& pens_;
  std::vector<Layer> layers_;
  std::unordered_map<std::string, std::size_t> layerByName_;
  std::unordered_map<std::string, std::size_t> layerByUpperName_;
};

}  // namespace plenvo
