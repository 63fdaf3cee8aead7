#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dxf/drawing_frame.h"
#include "dxf/stored_entity.h"
#include "rules/pen_codes.h"

namespace plenvo {

struct PenSetup;

struct Layer {
  std::string name;
  int position = 0;
  int colourSlot = -1;      // the pen table slot its colour picks; -1 without a colour group
  std::int32_t colour = 7;  // what BYLAYER passes on: without the sign that turns the layer off
  std::string linetype;     // upper-cased; empty when the entry names none
  // Its linetype's pen (CONTINUOUS's when it names none) and the pen its lines take; both
  // known once the tables are read.
  std::string_view linetypePen;
  std::string_view pen;
  bool off = false;
  bool frozen = false;
};

// The LAYER and LTYPE tables and what an entity shows through them: whether it is drawn, its
// colour, its linetype's pen and the pen its lines take. BYLAYER takes the layer's (a layer
// missing from the table is colour 7 and CONTINUOUS), BYBLOCK the frame's.
class DrawingProperties {
 public:
  explicit DrawingProperties(const PenSetup& pens) : pens_(pens) {}

  // A LAYER table entry; one without a name is left out.
  void AddLayer(const Entity& entry);
  // An LTYPE table entry: its name and dash pattern (groups 49).
  void AddLinetype(const Entity& entry);
  // Gives the layers their pens once the tables are read, whichever table came first.
  void ResolveLayers();
  // By the exact name first, then by the upper-cased one.
  const Layer* FindLayer(std::string_view name) const;

  // The reason the entity is not drawn, or nullopt; layer: the layer it is drawn on (a block's
  // layer 0 is the frame's), set once paper space and invisibility are ruled out. An INSERT on a
  // layer that is off is drawn: what inherits its layer is hidden through the frame.
  std::optional<std::string_view> Hidden(const Entity& entity, const Frame& frame,
                                         std::string_view& layer) const;
  // The pen the entity's lines take: the layer's, over it the linetype's, over both the pen the
  // mapping word picks.
  std::string_view LinePen(const Entity& entity, const Frame& frame, std::string_view layer) const;
  // The frame an INSERT or DIMENSION on layer gives its block: its layer, resolved colour and
  // resolved linetype pen; the transform is the caller's.
  Frame BlockFrame(const Entity& entity, const Frame& frame, std::string_view layer) const;

 private:
  // The entity's own colour number: nullopt for BYLAYER or none, the frame's for BYBLOCK.
  static std::optional<std::int32_t> Colour(const Entity& entity, const Frame& frame);
  // The pen the entity's own linetype gives: nullopt for BYLAYER, none or an unknown name.
  std::optional<std::string_view> LinetypePen(const Entity& entity, const Frame& frame) const;
  // The pen a linetype name gives: by the pen table's names, else by the LTYPE table's pattern.
  std::optional<std::string_view> NamedLinetypePen(std::string_view upperName) const;

  const PenSetup& pens_;
  std::vector<Layer> layers_;
  std::unordered_map<std::string, std::size_t> layerByName_;
  std::unordered_map<std::string, std::size_t> layerByUpperName_;
  std::unordered_map<std::string, PenStyle> linetypeStyles_;  // by upper-cased name
};

}  // namespace plenvo
