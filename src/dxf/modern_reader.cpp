/*
 * Reads a text drawing as code and value group pairs and draws it as primitives for a
 * PrimitiveSink. Read walks the sections: HEADER gives the version and code page used to decode
 * texts, TABLES gives layers with their pens and states, BLOCKS stores each block's entities, and
 * ENTITIES is streamed one entity at a time through StreamCursor into DrawEntity. DrawEntity
 * dispatches on the entity kind; INSERT and DIMENSION draw stored blocks again through a Frame
 * that carries the transform, depth and what the insert hands down, and BlockCost bounds how much
 * they may expand. pair_ is the shared read position: every reader leaves in it the code 0 pair
 * that ended its last entity, for the next reader to start from. Every entity that is not drawn is
 * counted in passedOver_ with a reason.
 */
#include "dxf/modern_reader.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dxf/affine.h"
#include "dxf/curve_flattening.h"
#include "dxf/drawing_failure.h"
#include "dxf/drawing_text.h"
#include "dxf/group_reader.h"
#include "records/pass_reasons.h"
#include "rules/linetype_pens.h"
#include "rules/pen_codes.h"
#include "rules/pen_setup.h"
#include "rules/shown_value.h"
#include "rules/trim_spaces.h"
#include "rules/value_rules.h"
#include "text/line_reader.h"

namespace plenvo {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The arbitrary-axis rule: an extrusion this close to the z axis keeps the drawing plane.
constexpr double kAxisNear = 1.0 / 64.0;
// An entity's groups beyond this many are not kept: no drawable entity needs them, and a
// hostile file must not grow the reader without bound.
constexpr std::size_t kMostEntityGroups = 200'000;
// An LWPOLYLINE in the ENTITIES section keeps this many vertices before it is drawn while it
// is read; only its first and previous vertex are kept from then on.
constexpr std::size_t kMostHeldVertices = 65'536;
// A curve's primitives, for the expansion bound, before it is flattened.
constexpr std::int64_t kCurveCostEstimate = 64;

using namespace pass_reasons;
// The kind an LWPOLYLINE takes once it was drawn, or passed over, while it was read.
constexpr const char* kHandledLwPolyline = "LWPOLYLINE (handled)";

// One group as read: the code, the value text, and the input line used in failure reports and in a
// primitive's line slots.
struct StoredGroup {
  int code = 0;
  std::string value;
  std::int64_t line = 0;
};

// A polyline vertex. A bulge of 0 draws a straight segment; line is the input line of the vertex's
// x group.
struct Vertex {
  double x = 0, y = 0, bulge = 0;
  std::int64_t line = 0;
};

// One entity's own groups, whatever their order: application groups (102 {...}), extended
// data (1001 on) and embedded objects (101 on) left out. An LWPOLYLINE's vertices apart.
struct Entity {
  // Upper-cased on reading, so every kind comparison ignores case. It can also hold the handled
  // marker set after a long LWPOLYLINE was drawn while it was read.
  std::string kind;  // upper-cased
  std::int64_t line = 0;
  std::vector<StoredGroup> groups;
  std::vector<Vertex> vertices;
  bool truncated = false;  // the input ended inside it
  // Set when the group limit was reached; the groups after that are dropped and DrawEntity passes
  // the entity over.
  bool tooLarge = false;

  // A linear scan where the first match wins, so a later duplicate code is never seen here. Codes
  // that repeat, such as spline knots, are read by walking groups instead.
  const StoredGroup* Find(int code) const {
    for (const auto& group : groups) {
      if (group.code == code) return &group;
    }
    return nullptr;
  }
  // Falls back to the entity's own line when the group is absent.
  std::int64_t LineOf(int code) const {
    const StoredGroup* group = Find(code);
    return group ? group->line : line;
  }
};

// A malformed number becomes a DrawingFailure with the group's line, its shown value and its code.
// The only DrawingFailure this reader catches is the one around sink_.Draw in Emit, so this one
// leaves the drawing call.
double NumberOf(const StoredGroup& group) {
  try {
    return StrictNumber(group.value);
  } catch (const ValueRuleError&) {
    throw DrawingFailure(group.line, OfValue(FailureKind::NotANumber, ShownValue(group.value),
                                             std::to_string(group.code)));
  }
}

// The fallback applies only to an absent group; a present but malformed value still throws.
double NumberOr(const Entity& entity, int code, double fallback) {
  const StoredGroup* group = entity.Find(code);
  return group ? NumberOf(*group) : fallback;
}

// The value is parsed first and then rounded with RoundHalfEven; a value that cannot be made into
// a 32-bit integer fails as BeyondRange.
std::int32_t IntegerOf(const StoredGroup& group) {
  const double value = NumberOf(group);
  try {
    return RoundHalfEven(value);
  } catch (const ValueRuleError&) {
    throw DrawingFailure(group.line, OfValue(FailureKind::BeyondRange, ShownValue(group.value),
                                             std::to_string(group.code)));
  }
}

std::int32_t IntegerOr(const Entity& entity, int code, std::int32_t fallback) {
  const StoredGroup* group = entity.Find(code);
  return group ? IntegerOf(*group) : fallback;
}

// Goes through UpperAscii character by character; section names, kinds, block keys and linetype
// names are all compared in this form.
std::string UpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

// std::fmod keeps the sign of its argument, so -30 becomes 330 after the correction.
double NormalDegrees(double degrees) {
  double reduced = std::fmod(degrees, 360.0);
  if (reduced < 0) reduced += 360.0;
  return reduced;
}

// Saturates at one past kMostInsertPrimitives, so a comparison with "> kMostInsertPrimitives"
// still fires without overflowing. A factor of 0 or below gives 0. With b = 1 and a = limit + 5, a
// is above (limit + 1) / 1 + 1, so the result is limit + 1.
std::int64_t SaturatingProduct(std::int64_t a, std::int64_t b) {
  if (a <= 0 || b <= 0) return 0;
  if (a > (kMostInsertPrimitives + 1) / b + 1) return kMostInsertPrimitives + 1;
  return std::min(a * b, kMostInsertPrimitives + 1);
}

// Caps at the same value as SaturatingProduct; BlockCost stops adding once the sum passes the
// limit.
std::int64_t SaturatingSum(std::int64_t a, std::int64_t b) {
  return std::min(a + b, kMostInsertPrimitives + 1);
}

// position is the layer's index in table order, and it is the pen slot used when pens are mapped
// by layer.
struct Layer {
  std::string name;
  int position = 0;
  std::string_view pen;
  bool off = false;
  bool frozen = false;
};

// cost has one slot per depth from 0 to kMostInsertDepth + 1, which covers every depth BlockCost
// is called with, because nested inserts add nothing at kMostInsertDepth and deeper.
struct Block {
  std::string name;
  double baseX = 0, baseY = 0;
  std::vector<Entity> entities;
  // Primitives one copy draws, by the depth it is drawn at; -1: not counted yet.
  std::vector<std::int64_t> cost = std::vector<std::int64_t>(kMostInsertDepth + 2, -1);
  // While it is set, an insert of this block is passed over as a self insert, and the block counts
  // as 0 in costs. This stops cycles.
  bool onChain = false;  // being drawn or counted right now
};

// The frame a block's entities are drawn in: the transform to the drawing and what an INSERT
// passes to its block's layer 0, BYBLOCK colour and BYBLOCK linetype.
struct Frame {
  // An identity transform and inBlock false are the top-level frame that ReadEntities draws with.
  Affine transform;
  bool inBlock = false;
  std::string_view layer;
  std::optional<std::int32_t> colour;
  std::optional<std::string_view> linetypePen;
  int depth = 0;
};

// The entities of a section or a block, one at a time.
class EntityCursor {
 public:
  // PutBack lets a loop that gathers followers (vertices, attributes) hand back the first entity
  // that is not one of its own, so the outer loop draws it.
  virtual ~EntityCursor() = default;
  // The next entity, or nullptr at the end. Valid until the next call.
  virtual const Entity* Next() = 0;
  // The entity Next returned last comes once more.
  virtual void PutBack() = 0;
};

// Walks a block's stored entities by index; the vector must outlive the cursor. PutBack steps back
// one, and does nothing before the first entity.
class StoredCursor final : public EntityCursor {
 public:
  explicit StoredCursor(const std::vector<Entity>& entities) : entities_(entities) {}
  const Entity* Next() override { return next_ < entities_.size() ? &entities_[next_++] : nullptr; }
  void PutBack() override {
    if (next_ > 0) --next_;
  }

 private:
  const std::vector<Entity>& entities_;
  std::size_t next_ = 0;
};

}  // namespace

// Holds all reading and drawing state behind ModernReader.
class ModernReader::Impl {
 public:
  Impl(const PenSetup& pens, const CodePage& records, PrimitiveSink& sink, ProgressHook progress)
      : pens_(pens), records_(records), sink_(sink), progress_(std::move(progress)) {}

  void Read(LineReader& input);
  const PassedOver& passedOver() const { return passedOver_; }
  // Returns 0 before Read has created the group reader.
  std::int64_t lines() const { return groups_ ? groups_->lines() : 0; }
  std::int64_t replacedCharacters() const { return text_ ? text_->replacedCharacters() : 0; }

 private:
  class StreamCursor;
  class PolylineDrawer;

  // Reading.
  bool NextPair();
  // The entity whose name is in pair_, up to the code 0 that ends it (left in pair_). In the
  // ENTITIES section (streamed), a long LWPOLYLINE is drawn as it is read.
  void ReadEntity(std::string_view name, std::int64_t line, Entity& entity, bool streamed);
  void ReadHeader();
  void SkipSection();
  void ReadTables();
  void ReadBlocks();
  void ReadEntities();
  void AddLayer(const Entity& entry);

  // Drawing.
  void DrawEntity(const Entity& entity, EntityCursor& cursor, const Frame& frame);
  void SkipFollowers(const Entity& entity, EntityCursor& cursor);
  bool Visible(const Entity& entity, const Frame& frame, std::string_view& layer);
  const Layer* FindLayer(std::string_view name) const;
  std::string_view LinePen(const Entity& entity, const Frame& frame, std::string_view layer);
  std::optional<std::int32_t> Colour(const Entity& entity, const Frame& frame);
  std::optional<std::string_view> LinetypePen(const Entity& entity, const Frame& frame);
  // The entity's own plane: false when tilted out of the drawing plane; mirror when it looks
  // from below (x negated).
  bool OwnPlane(const Entity& entity, bool& mirror);
  Affine EntityTransform(const Frame& frame, bool mirror) const;

  void DrawLine(const Entity& entity, const Frame& frame, std::string_view layer);
  void DrawCircleOrArc(const Entity& entity, const Frame& frame, std::string_view layer,
                       bool isArc);
  void DrawArcPrimitive(double cx, double cy, double r, double start, double end,
                        const Affine& transform, std::string_view layer, std::int64_t line,
                        const Entity& entity);
  void DrawText(const Entity& entity, const Frame& frame, std::string_view layer, bool isAttrib);
  void DrawMText(const Entity& entity, const Frame& frame, std::string_view layer);
  void DrawLwPolyline(const Entity& entity, const Frame& frame, std::string_view layer);
  void DrawPolyline(const Entity& entity, EntityCursor& cursor, const Frame& frame,
                    std::string_view layer);
  void DrawInsert(const Entity& entity, EntityCursor& cursor, const Frame& frame,
                  std::string_view layer);
  void DrawDimension(const Entity& entity, const Frame& frame, std::string_view layer);
  void DrawBlock(Block& block, const Frame& frame);
  void DrawAttributes(EntityCursor& cursor, const Frame& frame, std::string_view insertLayer);

  Block* FindBlock(std::string_view name);
  std::int64_t BlockCost(Block& block, int depth);
  std::int64_t EntityCost(const Entity& entity, int depth);

  // Draws the primitive; one whose computed values fall outside the records' range is passed
  // over, while the drawing's own values that do are a failure.
  // False when it was passed over.
  bool Emit(Primitive& primitive, std::string_view kind);
  void Progress(std::int64_t line);

  // The decoding of texts follows the HEADER, which comes first when there is one.
  DrawingText& Text();
  // A layer's name as the records' code page writes it.
  std::string_view LayerName(std::string_view raw);
  void DrawEllipse(const Entity& entity, const Frame& frame, std::string_view layer);
  void DrawSpline(const Entity& entity, const Frame& frame, std::string_view layer);
  // A curve's polyline in the entity's coordinates, drawn through the transform as lines.
  void DrawCurve(const FlatCurve& curve, const Affine& transform, const Entity& entity,
                 std::string_view layer, std::string_view pen);
  // One record unit in the entity's coordinates, where the transform scales by up to its
  // largest stretch.
  double Tolerance(const Affine& transform) const;
  // A circular arc (radians) under a transform that does not keep circles: drawn as lines.
  void DrawEllipticalImage(double cx, double cy, double r, double start, double end,
                           const Affine& transform, const Entity& entity, std::string_view layer);

  // The pen table: it gives pen slots for colours and layer positions, the mapping mode, and the
  // scales that Tolerance uses.
  const PenSetup& pens_;
  CodePage records_;
  // Created on first use by Text(), from whatever version and code page the HEADER has given by
  // then.
  std::unique_ptr<DrawingText> text_;
  // Caches decoded layer names. LayerName returns views into this map's values; unordered_map
  // keeps its elements in place when it grows, so those views stay valid.
  std::unordered_map<std::string, std::string> layerNames_;
  PrimitiveSink& sink_;
  ProgressHook progress_;
  PassedOver passedOver_;

  std::unique_ptr<GroupReader> groups_;
  // The current group. After any entity is read it holds the code 0 pair that ended that entity,
  // or an empty pair at the end of input.
  GroupPair pair_;
  bool atEnd_ = false;

  std::string acadVersion_;
  std::string dwgCodePage_;

  std::vector<Layer> layers_;
  // layerByName_ is the exact-name lookup and layerByUpperName_ the fallback that ignores case;
  // for a repeated name, both keep the first layer.
  std::unordered_map<std::string, std::size_t> layerByName_;
  std::unordered_map<std::string, std::size_t> layerByUpperName_;
  // Keyed by the upper-cased name, so block lookups ignore case; for a repeated name, the first
  // block is kept.
  std::unordered_map<std::string, std::unique_ptr<Block>> blocks_;  // by upper-cased name

  // An LWPOLYLINE drawn while it is read (more vertices than are held).
  PolylineDrawer* streamingPolyline_ = nullptr;
  // Set only while ReadEntity calls DrawLwPolyline for a long LWPOLYLINE, so DrawLwPolyline hands
  // back a drawer in streamingPolyline_ instead of drawing.
  Entity* streamingEntity_ = nullptr;
  // A Primitive's text is a view, so the text it points to is kept here until Emit has returned.
  std::string textBuffer_;
  std::int64_t lastProgress_ = 0;
};

// Draws a polyline's segments as its vertices arrive: lines, and arcs where a bulge is set.
class ModernReader::Impl::PolylineDrawer {
 public:
  // The layer name is decoded once, here, and not for each segment.
  PolylineDrawer(Impl& reader, const Entity& entity, const Affine& transform,
                 std::string_view layer, std::string_view pen, bool closed, bool useBulges)
      : reader_(reader),
        entity_(entity),
        transform_(transform),
        layer_(reader.LayerName(layer)),
        pen_(pen),
        closed_(closed),
        useBulges_(useBulges) {}

  // The first vertex is kept for the closing segment; each later vertex draws the segment from the
  // one before it.
  void Add(const Vertex& vertex) {
    if (count_ == 0) {
      first_ = vertex;
    } else {
      Segment(previous_, vertex);
    }
    previous_ = vertex;
    ++count_;
  }
  // A closed polyline with a single vertex draws nothing: it has no segment.
  void Finish() {
    if (closed_ && count_ > 1) Segment(previous_, first_);
  }

 private:
  void Segment(const Vertex& from, const Vertex& to) {
    const double bulge = useBulges_ ? from.bulge : 0.0;
    // Zero or non-finite bulges, and segments whose ends are the same point (where no arc is
    // defined), are drawn as straight lines.
    if (bulge == 0.0 || !std::isfinite(bulge) || (from.x == to.x && from.y == to.y)) {
      Primitive line;
      line.kind = PrimitiveKind::Line;
      line.layer = layer_;
      line.pen = pen_;
      line.x1 = from.x;
      line.y1 = from.y;
      line.x2 = to.x;
      line.y2 = to.y;
      transform_.Apply(line.x1, line.y1);
      transform_.Apply(line.x2, line.y2);
      const bool exact = transform_.IsIdentity();
      // A Vertex stores only its x group's line, so both slots of an end take that line.
      line.lines[0] = line.lines[1] = exact ? from.line : entity_.line;
      line.lines[2] = line.lines[3] = exact ? to.line : entity_.line;
      line.lines[4] = entity_.line;
      line.computed = !exact;
      reader_.Emit(line, entity_.kind);
      return;
    }
    // The bulge is the tangent of a quarter of the included angle; positive turns
    // counter-clockwise from the start vertex to the end vertex.
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double chord = std::hypot(dx, dy);
    // For bulge 1 from (0,0) to (2,0), the offset is 0 and the radius is 2·2/4 = 1, so the centre
    // is (1,0). For bulge 0.5 the offset is 0.375, the centre is (1, 0.75) and the radius is 1.25,
    // which is the distance from (0,0).
    const double offset = (1.0 - bulge * bulge) / (4.0 * bulge);  // centre from the midpoint
    const double cx = (from.x + to.x) / 2.0 - dy * offset;
    const double cy = (from.y + to.y) / 2.0 + dx * offset;
    const double radius = chord * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
    // The bulge 1 example gives start 180 and end 0: counter-clockwise, that passes below the
    // chord.
    double start = DirectionDegrees(from.x - cx, from.y - cy);
    double end = DirectionDegrees(to.x - cx, to.y - cy);
    // Arcs are always stored counter-clockwise from start to end, so a clockwise (negative) bulge
    // is the same arc run from end to start.
    if (bulge < 0) std::swap(start, end);
    // Passing the vertex's line marks the arc as derived, so it is emitted as computed even under
    // an identity transform.
    reader_.DrawArcPrimitive(cx, cy, radius, start, end, transform_, layer_, from.line, entity_);
  }

  Impl& reader_;
  const Entity& entity_;
  Affine transform_;
  std::string_view layer_;
  std::string_view pen_;
  bool closed_;
  bool useBulges_;
  Vertex first_, previous_;
  std::int64_t count_ = 0;
};

// The ENTITIES section as it is read: one entity held at a time.
class ModernReader::Impl::StreamCursor final : public EntityCursor {
 public:
  explicit StreamCursor(Impl& reader) : reader_(reader) {}

  // After PutBack the same held entity comes back, unless the stream has already ended.
  const Entity* Next() override {
    if (putBack_) {
      putBack_ = false;
      return ended_ ? nullptr : &entity_;
    }
    if (ended_) return nullptr;
    // pair_ holds the code 0 that ended the previous entity.
    for (;;) {
      if (reader_.atEnd_) {
        ended_ = true;
        return nullptr;
      }
      if (reader_.pair_.code == 0) break;
      reader_.NextPair();  // stray groups before the first entity
    }
    const std::string_view name = reader_.pair_.value;
    // These names end the stream without being consumed, so ReadEntities or Read deals with them.
    if (name == "ENDSEC" || name == "EOF" || name == "SECTION") {
      ended_ = true;
      return nullptr;
    }
    // A copy, because ReadEntity moves pair_ on while it reads the entity.
    name_.assign(reader_.pair_.value);
    reader_.ReadEntity(name_, reader_.pair_.line, entity_, true);
    reader_.Progress(entity_.line);
    return &entity_;
  }
  void PutBack() override { putBack_ = true; }

 private:
  Impl& reader_;
  Entity entity_;
  std::string name_;
  bool putBack_ = false;
  bool ended_ = false;
};

// At the end, pair_ is reset so a stale code 0 pair cannot match any section or entity name.
bool ModernReader::Impl::NextPair() {
  if (atEnd_) return false;
  if (!groups_->Next(pair_)) {
    atEnd_ = true;
    pair_ = GroupPair{};
    return false;
  }
  return true;
}

// entity is reused from call to call, so every field is reset before reading.
void ModernReader::Impl::ReadEntity(std::string_view name, std::int64_t line, Entity& entity,
                                    bool streamed) {
  entity.kind = UpperCased(name);
  entity.line = line;
  entity.groups.clear();
  entity.vertices.clear();
  entity.truncated = false;
  entity.tooLarge = false;
  const bool isLwPolyline = entity.kind == "LWPOLYLINE";
  // An MTEXT's text comes in pieces of 250 bytes that may begin or end in a space.
  const bool isMText = entity.kind == "MTEXT";
  bool inApplicationGroup = false;
  bool ownGroupsEnded = false;
  // A long LWPOLYLINE is drawn while it is read; one that is not drawn keeps no vertices.
  enum class Vertices { Held, Streamed, Dropped } vertices = Vertices::Held;
  std::unique_ptr<PolylineDrawer> drawer;
  bool extrusionKnown = false;
  while (NextPair()) {
    const int code = pair_.code;
    if (code == 0) break;
    // Everything after the first 1001 or 101 group, up to the code 0 that ends the entity, is
    // skipped.
    if (ownGroupsEnded) continue;
    if (code == 1001 || code == 101) {
      ownGroupsEnded = true;
      continue;
    }
    if (code == 102) {
      // A value that begins with "{" opens an application group; any other 102 value closes it.
      inApplicationGroup = !pair_.value.empty() && pair_.value.front() == '{';
      continue;
    }
    if (inApplicationGroup) continue;
    if (isLwPolyline && (code == 10 || code == 20 || code == 42)) {
      const StoredGroup group{code, std::string(pair_.value), pair_.line};
      const double value = NumberOf(group);
      // A 20 or 42 fills in the vertex that the last 10 began; one that comes before any 10 is
      // dropped.
      if (code != 10) {
        if (!entity.vertices.empty())
          (code == 20 ? entity.vertices.back().y : entity.vertices.back().bulge) = value;
        continue;
      }
      // Checked when the vertex after the last held one begins. extrusionKnown records whether a
      // 230 group had been read, because OwnPlane decided the plane from the groups read so far.
      // If DrawLwPolyline returns no drawer (the polyline is invisible or tilted), the vertices
      // are dropped from then on.
      if (streamed && vertices == Vertices::Held && entity.vertices.size() == kMostHeldVertices) {
        extrusionKnown = entity.Find(230) != nullptr;
        streamingEntity_ = &entity;
        DrawLwPolyline(entity, Frame{}, {});
        streamingEntity_ = nullptr;
        drawer.reset(streamingPolyline_);
        streamingPolyline_ = nullptr;
        vertices = drawer ? Vertices::Streamed : Vertices::Dropped;
      }
      if (vertices != Vertices::Held) {
        // Every vertex held is complete once the next one begins.
        if (drawer)
          for (const auto& vertex : entity.vertices) drawer->Add(vertex);
        // After the switch, at most one vertex is held, so memory stays bounded however long the
        // polyline is.
        entity.vertices.clear();
      }
      entity.vertices.push_back(Vertex{value, 0, 0, pair_.line});
      continue;
    }
    // Widths and ids are not stored, so they do not count toward the group limit.
    if (isLwPolyline && (code == 40 || code == 41 || code == 91)) continue;  // widths, ids
    if (entity.groups.size() >= kMostEntityGroups) {
      entity.tooLarge = true;
      continue;
    }
    const bool textPiece = isMText && (code == 1 || code == 3);
    // MTEXT pieces keep their spaces because a piece may begin or end in a space; every other
    // value is stored trimmed.
    entity.groups.push_back(
        StoredGroup{code, std::string(textPiece ? pair_.untrimmed : pair_.value), pair_.line});
  }
  // Reaching the end of input before a code 0 marks the entity as incomplete, and DrawEntity
  // passes it over.
  if (atEnd_) entity.truncated = true;
  // The last vertex is flushed and the polyline is closed. A negative 230 that arrived only after
  // drawing began is noted as a late extrusion, since the segments already drawn used the plane
  // known then. The handled kind makes DrawEntity skip the entity.
  if (vertices != Vertices::Held) {
    if (drawer) {
      for (const auto& vertex : entity.vertices) drawer->Add(vertex);
      drawer->Finish();
      const StoredGroup* z = entity.Find(230);
      if (!extrusionKnown && z && NumberOf(*z) < 0) passedOver_.Add(kLateExtrusion, entity.kind);
    }
    entity.vertices.clear();
    entity.kind = kHandledLwPolyline;
  }
}

void ModernReader::Impl::Progress(std::int64_t line) {
  if (progress_ && line - lastProgress_ >= 4096) {
    lastProgress_ = line;
    progress_(line);
  }
}

// Loops until the input or EOF ends. Each section reader leaves pair_ on the pair after its
// section.
void ModernReader::Impl::Read(LineReader& input) {
  groups_ = std::make_unique<GroupReader>(input);
  NextPair();
  while (!atEnd_) {
    if (pair_.code != 0 || pair_.value != "SECTION") {
      if (pair_.code == 0 && pair_.value == "EOF") return;
      // A code 0 pair that is neither SECTION nor EOF starts a run of entities outside any
      // section.
      if (pair_.code == 0) {
        // Entities with no section around them, as some small writers leave them.
        ReadEntities();
        continue;
      }
      NextPair();
      continue;
    }
    if (!NextPair()) break;
    // A SECTION not followed by a code 2 name is ignored, and the loop carries on from the pair it
    // reached.
    if (pair_.code != 2) continue;
    const std::string section = UpperCased(pair_.value);
    NextPair();
    if (section == "HEADER") {
      ReadHeader();
    } else if (section == "TABLES") {
      ReadTables();
    } else if (section == "BLOCKS") {
      ReadBlocks();
    } else if (section == "ENTITIES") {
      ReadEntities();
    } else {
      SkipSection();
    }
  }
}

void ModernReader::Impl::SkipSection() {
  while (!atEnd_ && !(pair_.code == 0 && pair_.value == "ENDSEC")) NextPair();
  NextPair();
}

// Remembers the last code 9 name and takes the value that follows for $ACADVER (code 1) and
// $DWGCODEPAGE (code 3).
void ModernReader::Impl::ReadHeader() {
  std::string variable;
  while (!atEnd_ && !(pair_.code == 0 && pair_.value == "ENDSEC")) {
    if (pair_.code == 9) {
      variable.assign(pair_.value);
    } else if (pair_.code == 1 && variable == "$ACADVER") {
      acadVersion_.assign(pair_.value);
    } else if (pair_.code == 3 && variable == "$DWGCODEPAGE") {
      dwgCodePage_.assign(pair_.value);
    }
    NextPair();
  }
  NextPair();
}

// Reads every table record as an entity, including the table wrappers; only complete LAYER records
// are kept.
void ModernReader::Impl::ReadTables() {
  Entity entry;
  std::string name;
  while (!atEnd_) {
    if (pair_.code != 0) {
      NextPair();
      continue;
    }
    if (pair_.value == "ENDSEC") break;
    name.assign(pair_.value);
    ReadEntity(name, pair_.line, entry, false);
    if (entry.kind == "LAYER" && !entry.truncated) AddLayer(entry);
  }
  NextPair();
}

// The layer's pen is set in turn by its linetype's style, then its colour's pen slot when pens are
// mapped by colour, then its position's slot when pens are mapped by layer; the last that applies
// wins.
void ModernReader::Impl::AddLayer(const Entity& entry) {
  const StoredGroup* nameGroup = entry.Find(2);
  if (!nameGroup) return;
  Layer layer;
  layer.name = nameGroup->value;
  layer.position = static_cast<int>(layers_.size());
  if (const StoredGroup* linetype = entry.Find(6)) {
    const auto style = LinetypePenStyle(UpperCased(linetype->value));
    layer.pen = PenCode(style ? *style : PenStyle::Solid);
  }
  if (const StoredGroup* colourGroup = entry.Find(62)) {
    const double colour = NumberOf(*colourGroup);
    // A negative colour marks the layer off, and its entities are passed over in Visible.
    layer.off = colour < 0;
    // As the classic layer rule: colours outside 0 to 7 take slot 0.
    const int slot = colour >= 0 && colour < 8 ? RoundHalfEven(colour) % 16 : 0;
    if (const auto pen = pens_.PenAt(slot); pen && pens_.MappingMode() == kMappingColor) {
      layer.pen = *pen;
    }
  }
  if (const auto pen = pens_.PenAt(layer.position); pen && pens_.MappingMode() == kMappingLayer) {
    layer.pen = *pen;
  }
  layer.frozen = (IntegerOr(entry, 70, 0) & 1) != 0;
  const std::size_t index = layers_.size();
  // A repeated name still gets its own position, but lookups find the first layer with that name.
  layerByName_.try_emplace(layer.name, index);
  layerByUpperName_.try_emplace(UpperCased(layer.name), index);
  layers_.push_back(std::move(layer));
}

// Each BLOCK opens a pending block, and its entities are kept until ENDBLK. Followers (VERTEX,
// SEQEND, ATTRIB) are stored in order too, so a StoredCursor meets them after their owner.
void ModernReader::Impl::ReadBlocks() {
  Entity entity;
  std::string name;
  Block* block = nullptr;
  bool paperSpace = false;
  std::unique_ptr<Block> pending;
  while (!atEnd_) {
    if (pair_.code != 0) {
      NextPair();
      continue;
    }
    if (pair_.value == "ENDSEC") break;
    name.assign(pair_.value);
    ReadEntity(name, pair_.line, entity, false);
    if (entity.kind == "BLOCK") {
      pending = std::make_unique<Block>();
      const StoredGroup* nameGroup = entity.Find(2);
      pending->name = nameGroup ? nameGroup->value : std::string();
      pending->baseX = NumberOr(entity, 10, 0);
      pending->baseY = NumberOr(entity, 20, 0);
      // Paper space blocks are read but never stored. Their entities are counted as paper space,
      // except followers, which belong to an entity already counted.
      paperSpace = UpperCased(pending->name).starts_with("*PAPER_SPACE");
      block = pending.get();
      continue;
    }
    if (entity.kind == "ENDBLK") {
      if (pending) {
        std::string key = UpperCased(pending->name);
        if (!paperSpace) blocks_.try_emplace(std::move(key), std::move(pending));
      }
      pending.reset();
      block = nullptr;
      continue;
    }
    // Entities outside any BLOCK and ENDBLK pair are skipped.
    if (!block) continue;
    if (entity.truncated) {
      passedOver_.Add(kTruncated, entity.kind);
      continue;
    }
    if (paperSpace) {
      if (entity.kind != "VERTEX" && entity.kind != "SEQEND" && entity.kind != "ATTRIB")
        passedOver_.Add(kPaperSpace, entity.kind);
      continue;
    }
    block->entities.push_back(entity);
  }
  // A block still open at ENDSEC or the end of input is dropped and counted as truncated.
  if (pending) passedOver_.Add(kTruncated, "BLOCK");
  NextPair();
}

void ModernReader::Impl::ReadEntities() {
  StreamCursor cursor(*this);
  const Frame top;
  while (const Entity* entity = cursor.Next()) DrawEntity(*entity, cursor, top);
  // ENDSEC is consumed here; a SECTION or EOF that stopped the cursor is left for Read.
  if (pair_.code == 0 && pair_.value == "ENDSEC") NextPair();
}

// The exact name is tried first, then the name ignoring case.
const Layer* ModernReader::Impl::FindLayer(std::string_view name) const {
  const std::string key(name);
  if (const auto found = layerByName_.find(key); found != layerByName_.end())
    return &layers_[found->second];
  if (const auto found = layerByUpperName_.find(UpperCased(name)); found != layerByUpperName_.end())
    return &layers_[found->second];
  return nullptr;
}

// Consumes an owner's followers up to and including SEQEND. The first entity that is not a
// follower is put back and drawn on its own. An INSERT has attributes to skip only when its group
// 66 is 1.
void ModernReader::Impl::SkipFollowers(const Entity& entity, EntityCursor& cursor) {
  const bool polyline = entity.kind == "POLYLINE";
  const bool attributes = entity.kind == "INSERT" && IntegerOr(entity, 66, 0) == 1;
  if (!polyline && !attributes) return;
  while (const Entity* next = cursor.Next()) {
    if (next->kind == "SEQEND") return;
    if (next->kind != (polyline ? "VERTEX" : "ATTRIB")) {
      cursor.PutBack();
      return;
    }
  }
}

bool ModernReader::Impl::Visible(const Entity& entity, const Frame& frame,
                                 std::string_view& layer) {
  // The paper-space flag (67) is checked only at the top level; inside a block it is not checked.
  if (!frame.inBlock && IntegerOr(entity, 67, 0) == 1) {
    passedOver_.Add(kPaperSpace, entity.kind);
    return false;
  }
  if (IntegerOr(entity, 60, 0) == 1) {
    passedOver_.Add(kInvisible, entity.kind);
    return false;
  }
  const StoredGroup* layerGroup = entity.Find(8);
  layer = layerGroup ? std::string_view(layerGroup->value) : std::string_view("0");
  // Inside a block, layer 0 stands for the layer of the entity that inserted the block.
  if (frame.inBlock && layer == "0") layer = frame.layer;
  // A layer missing from the table hides nothing; the entity is drawn.
  if (const Layer* found = FindLayer(layer)) {
    if (found->off) {
      passedOver_.Add(kLayerOff, entity.kind);
      return false;
    }
    if (found->frozen) {
      passedOver_.Add(kLayerFrozen, entity.kind);
      return false;
    }
  }
  return true;
}

// 256 defers to the layer and gives no colour. 0 inside a block takes the inserting entity's
// colour; at the top level, 0 is returned as it is.
std::optional<std::int32_t> ModernReader::Impl::Colour(const Entity& entity, const Frame& frame) {
  const StoredGroup* group = entity.Find(62);
  if (!group) return std::nullopt;
  const std::int32_t colour = IntegerOf(*group);
  if (colour == 256) return std::nullopt;
  if (colour == 0 && frame.inBlock) return frame.colour;
  return colour;
}

// A name with no known pen style gives no pen, and the layer's pen stays.
std::optional<std::string_view> ModernReader::Impl::LinetypePen(const Entity& entity,
                                                                const Frame& frame) {
  const StoredGroup* group = entity.Find(6);
  if (!group) return std::nullopt;
  const std::string name = UpperCased(group->value);
  if (name == "BYBLOCK" && frame.inBlock) return frame.linetypePen;
  if (const auto style = LinetypePenStyle(name)) return PenCode(*style);
  return std::nullopt;
}

// The pen is the layer's, then the entity's linetype, then its colour's slot in colour mapping,
// then the layer's slot in layer mapping; the last that applies wins. With colour mapping, colour
// 18 uses slot 18 % 16 = 2.
std::string_view ModernReader::Impl::LinePen(const Entity& entity, const Frame& frame,
                                             std::string_view layer) {
  std::string_view pen;
  const Layer* found = FindLayer(layer);
  if (found) pen = found->pen;
  if (const auto linetype = LinetypePen(entity, frame)) pen = *linetype;
  if (const auto colour = Colour(entity, frame)) {
    if (const auto slot = pens_.PenAt(*colour % 16); slot && pens_.MappingMode() == kMappingColor)
      pen = *slot;
  }
  if (found) {
    if (const auto slot = pens_.PenAt(found->position);
        slot && pens_.MappingMode() == kMappingLayer)
      pen = *slot;
  }
  return pen;
}

// An extrusion of (0.02, 0, 1) is tilted, since 0.02 is at least 1/64. An extrusion of (0, 0, -1)
// stays in the plane, mirrored. A missing z counts as 1.
bool ModernReader::Impl::OwnPlane(const Entity& entity, bool& mirror) {
  mirror = false;
  const double x = NumberOr(entity, 210, 0);
  const double y = NumberOr(entity, 220, 0);
  const double z = NumberOr(entity, 230, 1);
  if (std::fabs(x) >= kAxisNear || std::fabs(y) >= kAxisNear) {
    passedOver_.Add(kTilted, entity.kind);
    return false;
  }
  mirror = z < 0;
  return true;
}

// The mirror is composed on the inner side, so x is negated in the entity's own coordinates before
// the frame's transform applies.
Affine ModernReader::Impl::EntityTransform(const Frame& frame, bool mirror) const {
  return mirror ? Affine::Compose(frame.transform, Affine::Scaling(-1, 1)) : frame.transform;
}

// A primitive with values taken straight from the file is drawn outside the try, so a sink failure
// on it leaves the drawing call. Only computed values are caught and passed over.
bool ModernReader::Impl::Emit(Primitive& primitive, std::string_view kind) {
  if (!primitive.computed) {
    sink_.Draw(primitive);
    return true;
  }
  try {
    sink_.Draw(primitive);
    return true;
  } catch (const DrawingFailure&) {
    passedOver_.Add(kOutOfRange, kind);
    return false;
  }
}

void ModernReader::Impl::DrawEntity(const Entity& entity, EntityCursor& cursor,
                                    const Frame& frame) {
  // A copy: passing followers over moves the cursor, and a streamed entity with it.
  const std::string kind = entity.kind;
  // SEQEND normally reaches here only when it has no owner; it is ignored.
  if (kind == "SEQEND") return;
  if (kind == kHandledLwPolyline) return;
  if (entity.truncated) {
    passedOver_.Add(kTruncated, kind);
    return;
  }
  // Followers are consumed so they are not reported as orphans as well.
  if (entity.tooLarge) {
    SkipFollowers(entity, cursor);
    passedOver_.Add(kTooLarge, kind);
    return;
  }
  // A VERTEX or ATTRIB that reaches here was not taken by an owner.
  if (kind == "VERTEX" || kind == "ATTRIB") {
    passedOver_.Add(kOrphan, kind);
    return;
  }
  std::string_view layer;
  // An invisible owner still consumes its followers.
  if (!Visible(entity, frame, layer)) {
    SkipFollowers(entity, cursor);
    return;
  }
  if (kind == "LINE") {
    DrawLine(entity, frame, layer);
  } else if (kind == "CIRCLE" || kind == "ARC") {
    DrawCircleOrArc(entity, frame, layer, kind == "ARC");
  } else if (kind == "TEXT") {
    DrawText(entity, frame, layer, false);
  } else if (kind == "MTEXT") {
    DrawMText(entity, frame, layer);
  } else if (kind == "LWPOLYLINE") {
    DrawLwPolyline(entity, frame, layer);
  } else if (kind == "POLYLINE") {
    DrawPolyline(entity, cursor, frame, layer);
  } else if (kind == "INSERT") {
    DrawInsert(entity, cursor, frame, layer);
  } else if (kind == "DIMENSION") {
    DrawDimension(entity, frame, layer);
  } else if (kind == "ATTDEF") {
    // An ATTDEF inside a block draws nothing and is not counted.
    if (!frame.inBlock) passedOver_.Add(kAttributeDefinition, kind);
  } else if (kind == "ELLIPSE") {
    DrawEllipse(entity, frame, layer);
  } else if (kind == "SPLINE") {
    DrawSpline(entity, frame, layer);
  } else {
    passedOver_.Add(kNoRecordForm, kind);
  }
}

// A LINE is not checked through OwnPlane; its ends go through the frame's transform alone.
void ModernReader::Impl::DrawLine(const Entity& entity, const Frame& frame,
                                  std::string_view layer) {
  Primitive line;
  line.kind = PrimitiveKind::Line;
  line.layer = LayerName(layer);
  line.pen = LinePen(entity, frame, layer);
  line.x1 = NumberOr(entity, 10, 0);
  line.y1 = NumberOr(entity, 20, 0);
  line.x2 = NumberOr(entity, 11, 0);
  line.y2 = NumberOr(entity, 21, 0);
  const bool exact = frame.transform.IsIdentity();
  line.lines[0] = exact ? entity.LineOf(10) : entity.line;
  line.lines[1] = exact ? entity.LineOf(20) : entity.line;
  line.lines[2] = exact ? entity.LineOf(11) : entity.line;
  line.lines[3] = exact ? entity.LineOf(21) : entity.line;
  line.lines[4] = entity.line;
  line.computed = !exact;
  frame.transform.Apply(line.x1, line.y1);
  frame.transform.Apply(line.x2, line.y2);
  Emit(line, entity.kind);
}

// The arc test for equal angles comes after the transform test, so it is reached only when the
// transform keeps circles.
void ModernReader::Impl::DrawCircleOrArc(const Entity& entity, const Frame& frame,
                                         std::string_view layer, bool isArc) {
  bool mirror = false;
  if (!OwnPlane(entity, mirror)) return;
  const Affine transform = EntityTransform(frame, mirror);
  const double cx = NumberOr(entity, 10, 0);
  const double cy = NumberOr(entity, 20, 0);
  const double r = NumberOr(entity, 40, 1);
  if (!transform.IsConformal()) {
    double start = 0, end = 2 * kPi;
    if (isArc) {
      start = NumberOr(entity, 50, 0) * kPi / 180;
      end = NumberOr(entity, 51, 0) * kPi / 180;
    }
    DrawEllipticalImage(cx, cy, r, start, end, transform, entity, layer);
    return;
  }
  if (!isArc) {
    Primitive circle;
    circle.kind = PrimitiveKind::Circle;
    circle.layer = LayerName(layer);
    circle.x1 = cx;
    circle.y1 = cy;
    circle.radius = r;
    const bool exact = transform.IsIdentity();
    circle.lines[0] = exact ? entity.LineOf(10) : entity.line;
    circle.lines[1] = exact ? entity.LineOf(20) : entity.line;
    circle.lines[4] = exact ? entity.LineOf(40) : entity.line;
    if (!exact) {
      transform.Apply(circle.x1, circle.y1);
      // For a conformal transform, the square root of |determinant| is its scale: a uniform scale
      // of 3 has determinant 9 and triples the radius.
      circle.radius = r * std::sqrt(std::fabs(transform.Determinant()));
      circle.computed = true;
    }
    Emit(circle, entity.kind);
    return;
  }
  const double start = NumberOr(entity, 50, 0);
  const double end = NumberOr(entity, 51, 0);
  if (start == end) {
    passedOver_.Add(kEmptyArc, entity.kind);
    return;
  }
  DrawArcPrimitive(cx, cy, r, start, end, transform, layer, 0, entity);
}

// An arc in the entity's coordinates, drawn through the transform: a conformal transform
// moves, scales and turns it (a mirror also reverses it); any other passes it over until it
// can be drawn as an ellipse.
void ModernReader::Impl::DrawArcPrimitive(double cx, double cy, double r, double start, double end,
                                          const Affine& transform, std::string_view layer,
                                          std::int64_t line, const Entity& entity) {
  Primitive arc;
  arc.kind = PrimitiveKind::Arc;
  arc.layer = LayerName(layer);
  arc.x1 = cx;
  arc.y1 = cy;
  arc.radius = r;
  arc.startAngle = start;
  arc.endAngle = end;
  // A nonzero line means the values came from a polyline vertex, so the arc counts as computed
  // even under an identity transform.
  const bool exact = transform.IsIdentity() && line == 0;
  arc.lines[0] = exact ? entity.LineOf(10) : (line ? line : entity.line);
  arc.lines[1] = exact ? entity.LineOf(20) : (line ? line : entity.line);
  arc.lines[4] = exact ? entity.LineOf(40) : (line ? line : entity.line);
  arc.computed = !exact;
  if (!transform.IsIdentity()) {
    // Converted from degrees to radians and handed to DrawEllipticalImage, which flattens the
    // image into lines.
    if (!transform.IsConformal()) {
      DrawEllipticalImage(cx, cy, r, start * kPi / 180, end * kPi / 180, transform, entity, layer);
      return;
    }
    transform.Apply(arc.x1, arc.y1);
    arc.radius = r * std::sqrt(std::fabs(transform.Determinant()));
    // The angles turn with the transform's x axis. A reflection also swaps and negates them: with
    // turn 180, an arc from 10 to 80 becomes 100 to 170.
    const double turn = DirectionDegrees(transform.a, transform.b);
    if (transform.Determinant() > 0) {
      arc.startAngle = NormalDegrees(start + turn);
      arc.endAngle = NormalDegrees(end + turn);
    } else {
      arc.startAngle = NormalDegrees(turn - end);
      arc.endAngle = NormalDegrees(turn - start);
    }
  }
  Emit(arc, entity.kind);
}

namespace {

// A text's point, height and direction (cosine, sine of its rotation) through a transform.
// Mirrored text is written unmirrored: it reads along the side its up direction keeps.
void TransformText(const Affine& transform, double cosine, double sine, Primitive& text) {
  // The height scales by the transformed length of the unit up vector, so a uniform scale of 2
  // doubles it. Under a reflection, the rotation is the transformed up vector turned a quarter
  // clockwise, so the text still reads forward.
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

void ModernReader::Impl::DrawText(const Entity& entity, const Frame& frame, std::string_view layer,
                                  bool isAttrib) {
  bool mirror = false;
  if (!OwnPlane(entity, mirror)) return;
  const Affine transform = EntityTransform(frame, mirror);
  Primitive text;
  text.kind = PrimitiveKind::Text;
  text.layer = LayerName(layer);
  text.horizontal = IntegerOr(entity, 72, 0);
  // An ATTRIB keeps its vertical justification in 74, while TEXT uses 73.
  text.vertical = IntegerOr(entity, isAttrib ? 74 : 73, 0);
  // For these justifications, the second point (11, 21) places the text when it is present;
  // otherwise the first point does.
  const bool aligned = text.horizontal == 1 || text.horizontal == 2 || text.horizontal == 4 ||
                       text.vertical == 1 || text.vertical == 2 || text.vertical == 3;
  const int xCode = aligned && entity.Find(11) ? 11 : 10;
  const int yCode = aligned && entity.Find(21) ? 21 : 20;
  text.x1 = NumberOr(entity, xCode, 0);
  text.y1 = NumberOr(entity, yCode, 0);
  // A missing height defaults to 2.5.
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
  // A missing value gives empty text, which is still emitted.
  textBuffer_ = Text().TextValue(value ? std::string_view(value->value) : std::string_view());
  text.text = textBuffer_;
  Emit(text, entity.kind);
}

// The 3 pieces are joined in file order, and the 1 group is added last.
void ModernReader::Impl::DrawMText(const Entity& entity, const Frame& frame,
                                   std::string_view layer) {
  std::string raw;
  for (const auto& group : entity.groups) {
    if (group.code == 3) raw += group.value;
  }
  if (const StoredGroup* last = entity.Find(1)) raw += last->value;
  // Trimmed as a whole, as every other value is.
  const std::vector<std::string> lines = Text().MTextLines(TrimSpaces(raw));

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
  // The attachment is clamped to 1 to 9. For example, 5 gives row 1, column 1 (middle centre), and
  // 9 gives row 2, column 2.
  const std::int32_t attachment = std::clamp(IntegerOr(entity, 71, 1), 1, 9);
  const int row = (attachment - 1) / 3;  // top, middle, bottom
  const int column = (attachment - 1) % 3;
  const auto count = static_cast<double>(lines.size());
  const double anchor = row == 0 ? 0.0 : row == 1 ? (count - 1) / 2 : count - 1;
  // Height 3 with spacing 1 gives a pitch of 5.
  const double pitch = 5.0 / 3.0 * height * spacing;
  double cosine = 1, sine = 0;
  CosSinDegrees(rotation, cosine, sine);
  const Affine& transform = frame.transform;

  for (std::size_t k = 0; k < lines.size(); ++k) {
    // An empty line draws nothing but still takes up its pitch.
    if (lines[k].empty()) continue;
    Primitive text;
    text.kind = PrimitiveKind::Text;
    text.layer = LayerName(layer);
    const double below = (static_cast<double>(k) - anchor) * pitch;
    // Down the page is the text's up direction turned round: (sin r, -cos r).
    text.x1 = below == 0 ? x : x + below * sine;
    text.y1 = below == 0 ? y : y - below * cosine;
    text.height = height;
    text.rotation = rotation;
    text.horizontal = column;
    // Maps the top, middle and bottom rows to 3, 2 and 1.
    text.vertical = 3 - row;
    // Only the anchored line, with no transform and no direction vector, keeps the input lines of
    // its own groups.
    const bool exact = below == 0 && transform.IsIdentity() && !entity.Find(11);
    text.lines[0] = exact ? entity.LineOf(10) : entity.line;
    text.lines[1] = exact ? entity.LineOf(20) : entity.line;
    // The height slot always points at the 40 group's line, or at the entity's line when there is
    // none.
    text.lines[4] = entity.LineOf(40);
    text.computed = !exact;
    if (!transform.IsIdentity()) TransformText(transform, cosine, sine, text);
    textBuffer_ = lines[k];
    text.text = textBuffer_;
    Emit(text, entity.kind);
  }
}

// Built once; a HEADER read after the first text is decoded does not change the decoding.
DrawingText& ModernReader::Impl::Text() {
  if (!text_) text_ = std::make_unique<DrawingText>(acadVersion_, dwgCodePage_, records_);
  return *text_;
}

// Decodes each distinct raw name once, then serves it from the cache.
std::string_view ModernReader::Impl::LayerName(std::string_view raw) {
  const std::string key(raw);
  auto found = layerNames_.find(key);
  if (found == layerNames_.end()) found = layerNames_.emplace(key, Text().Name(raw)).first;
  return found->second;
}

// The largest singular value is the square root of (S + √(S² − 4·det²)) / 2, where S is the sum of
// squared entries. Scaling(2,1) gives S = 5 and det = 2, so the stretch is √((5+3)/2) = 2. Without
// a positive pen scale, one unit counts as 1e-3.
double ModernReader::Impl::Tolerance(const Affine& transform) const {
  const float scale = std::max(pens_.scaleX, pens_.scaleY);
  const double unit = scale > 0 ? 1.0 / static_cast<double>(scale) : 1e-3;
  // The largest stretch of the transform: its largest singular value.
  const double sum = transform.a * transform.a + transform.b * transform.b +
                     transform.c * transform.c + transform.d * transform.d;
  const double det = transform.Determinant();
  const double stretch = std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
  return stretch > 0 && std::isfinite(stretch) ? unit / stretch : unit;
}

void ModernReader::Impl::DrawCurve(const FlatCurve& curve, const Affine& transform,
                                   const Entity& entity, std::string_view layer,
                                   std::string_view pen) {
  // An invalid curve is passed over, with the flattener's problem added to the reason. A capped
  // curve is counted and still drawn.
  if (curve.status == FlattenStatus::kInvalid) {
    passedOver_.Add(std::string(kNotACurve) + curve.problem, entity.kind);
    return;
  }
  if (curve.status == FlattenStatus::kCapped) {
    passedOver_.Add(kCapped, entity.kind);
  }
  Primitive line;
  line.kind = PrimitiveKind::Line;
  line.layer = LayerName(layer);
  line.pen = pen;
  line.computed = true;
  // Every point is derived, so all line slots carry the entity's line.
  for (auto& slot : line.lines) slot = entity.line;
  for (std::size_t i = 1; i < curve.points.size(); ++i) {
    line.x1 = curve.points[i - 1].x;
    line.y1 = curve.points[i - 1].y;
    line.x2 = curve.points[i].x;
    line.y2 = curve.points[i].y;
    transform.Apply(line.x1, line.y1);
    transform.Apply(line.x2, line.y2);
    // The rest of a curve that leaves the records' range is not drawn either.
    if (!Emit(line, entity.kind)) return;
  }
}

// Affine2 takes the entries in the order a, c, b, d. When TransformCircularArc gives no arc, the
// entity is passed over as unequal scale. The image is already in drawing coordinates, so it is
// flattened and drawn with identity transforms.
void ModernReader::Impl::DrawEllipticalImage(double cx, double cy, double r, double start,
                                             double end, const Affine& transform,
                                             const Entity& entity, std::string_view layer) {
  const Affine2 map{transform.a, transform.c, transform.b, transform.d, transform.e, transform.f};
  const auto arc = TransformCircularArc({cx, cy}, r, start, end, map);
  if (!arc) {
    passedOver_.Add(kUnequalScale, entity.kind);
    return;
  }
  // Arcs and circles keep the solid pen their records always carry.
  DrawCurve(FlattenEllipticalArc(*arc, Tolerance(Affine{})), Affine{}, entity, layer,
            PenCode(PenStyle::Solid));
}

// A missing major axis defaults to (1,0), a missing ratio to 1, and missing parameters to the full
// 0 to 2π.
void ModernReader::Impl::DrawEllipse(const Entity& entity, const Frame& frame,
                                     std::string_view layer) {
  bool mirror = false;
  if (!OwnPlane(entity, mirror)) return;
  // The points are in the drawing's coordinates; seen from below the minor axis turns the other
  // way, which is the mirror image of the ellipse with x negated.
  const double sign = mirror ? -1.0 : 1.0;
  EllipticalArc arc;
  arc.center = {sign * NumberOr(entity, 10, 0), NumberOr(entity, 20, 0)};
  arc.majorAxis = {sign * NumberOr(entity, 11, 1), NumberOr(entity, 21, 0)};
  arc.ratio = NumberOr(entity, 40, 1);
  arc.startParameter = NumberOr(entity, 41, 0);
  arc.endParameter = NumberOr(entity, 42, 2 * kPi);
  const Affine transform = EntityTransform(frame, mirror);
  DrawCurve(FlattenEllipticalArc(arc, Tolerance(transform)), transform, entity, layer,
            LinePen(entity, frame, layer));
}

// Repeated groups are read in order: each 20, 21, 22 or 23 fills the y of the latest matching x. A
// y that comes before its x is dropped. A missing degree defaults to 3. No OwnPlane check is made
// here.
void ModernReader::Impl::DrawSpline(const Entity& entity, const Frame& frame,
                                    std::string_view layer) {
  SplineCurve spline;
  spline.degree = IntegerOr(entity, 71, 3);
  spline.flags = IntegerOr(entity, 70, 0);
  std::optional<CurvePoint> startTangent, endTangent;
  for (const auto& group : entity.groups) {
    switch (group.code) {
      case 40: spline.knots.push_back(NumberOf(group)); break;
      case 41: spline.weights.push_back(NumberOf(group)); break;
      case 10: spline.controlPoints.push_back({NumberOf(group), 0}); break;
      case 20:
        if (!spline.controlPoints.empty()) spline.controlPoints.back().y = NumberOf(group);
        break;
      case 11: spline.fitPoints.push_back({NumberOf(group), 0}); break;
      case 21:
        if (!spline.fitPoints.empty()) spline.fitPoints.back().y = NumberOf(group);
        break;
      case 12: startTangent = CurvePoint{NumberOf(group), 0}; break;
      case 22:
        if (startTangent) startTangent->y = NumberOf(group);
        break;
      case 13: endTangent = CurvePoint{NumberOf(group), 0}; break;
      case 23:
        if (endTangent) endTangent->y = NumberOf(group);
        break;
      default: break;
    }
  }
  spline.startTangent = startTangent;
  spline.endTangent = endTangent;
  const Affine& transform = frame.transform;
  DrawCurve(FlattenSpline(spline, Tolerance(transform)), transform, entity, layer,
            LinePen(entity, frame, layer));
}

void ModernReader::Impl::DrawLwPolyline(const Entity& entity, const Frame& frame,
                                        std::string_view layer) {
  // During streaming, DrawEntity has not yet seen this entity, and the frame and layer passed in
  // are empty. The visibility check runs here against the top-level frame.
  const bool streaming = streamingEntity_ == &entity;
  std::string_view drawnLayer = layer;
  Frame drawnFrame = frame;
  if (streaming) {
    // Called from the reading of a long LWPOLYLINE: the checks DrawEntity makes, now.
    if (!Visible(entity, frame, drawnLayer)) return;
  }
  bool mirror = false;
  if (!OwnPlane(entity, mirror)) return;
  const Affine transform = EntityTransform(drawnFrame, mirror);
  const bool closed = (IntegerOr(entity, 70, 0) & 1) != 0;
  auto drawer = std::make_unique<PolylineDrawer>(
      *this, entity, transform, drawnLayer, LinePen(entity, drawnFrame, drawnLayer), closed, true);
  if (streaming) {
    // ReadEntity takes ownership of the drawer. Every return above leaves streamingPolyline_ null,
    // and the vertices are then dropped.
    streamingPolyline_ = drawer.release();
    return;
  }
  for (const auto& vertex : entity.vertices) drawer->Add(vertex);
  drawer->Finish();
}

void ModernReader::Impl::DrawPolyline(const Entity& entity, EntityCursor& cursor,
                                      const Frame& frame, std::string_view layer) {
  const std::int32_t flags = IntegerOr(entity, 70, 0);
  // Mesh polylines are passed over here, with their vertices consumed.
  if ((flags & (16 | 64)) != 0) {
    passedOver_.Add(kMesh, entity.kind);
    SkipFollowers(entity, cursor);
    return;
  }
  // A 3D polyline skips the plane check and ignores bulges, so its segments are drawn straight.
  const bool is3d = (flags & 8) != 0;
  bool mirror = false;
  if (!is3d && !OwnPlane(entity, mirror)) {
    SkipFollowers(entity, cursor);
    return;
  }
  // The header's groups, before the cursor moves on to the vertices.
  const Entity header = entity;
  const std::string layerName(layer);
  const Affine transform = EntityTransform(frame, mirror);
  const std::string_view pen = LinePen(header, frame, layerName);
  std::vector<Vertex> vertices;
  bool ended = false;
  while (const Entity* next = cursor.Next()) {
    if (next->kind == "SEQEND") {
      ended = true;
      break;
    }
    if (next->kind != "VERTEX") {
      cursor.PutBack();
      break;
    }
    // A truncated vertex stops the gathering without setting ended, so the polyline is counted as
    // having no SEQEND.
    if (next->truncated) break;
    // Spline frame control points are not on the curve.
    if ((IntegerOr(*next, 70, 0) & 16) != 0) continue;
    Vertex vertex;
    vertex.x = NumberOr(*next, 10, 0);
    vertex.y = NumberOr(*next, 20, 0);
    vertex.bulge = is3d ? 0.0 : NumberOr(*next, 42, 0);
    vertex.line = next->LineOf(10);
    vertices.push_back(vertex);
  }
  // Nothing is drawn without a SEQEND, even when vertices were gathered; the entity that stopped
  // the loop was put back.
  if (!ended) {
    passedOver_.Add(kNoSeqend, header.kind);
    return;
  }
  PolylineDrawer drawer(*this, header, transform, layerName, pen, (flags & 1) != 0, !is3d);
  for (const auto& vertex : vertices) drawer.Add(vertex);
  drawer.Finish();
}

Block* ModernReader::Impl::FindBlock(std::string_view name) {
  const auto found = blocks_.find(UpperCased(name));
  return found == blocks_.end() ? nullptr : found->second.get();
}

// Estimates how many primitives an entity draws. Nested inserts count only within the depth limit
// and not back into a block on the chain.
std::int64_t ModernReader::Impl::EntityCost(const Entity& entity, int depth) {
  const std::string& kind = entity.kind;
  if (kind == "LINE" || kind == "ARC" || kind == "CIRCLE" || kind == "TEXT" || kind == "VERTEX" ||
      kind == "ATTRIB" || kind == "MTEXT")
    return 1;
  // One segment per vertex, plus one for a possible closing segment.
  if (kind == "LWPOLYLINE") return static_cast<std::int64_t>(entity.vertices.size()) + 1;
  if (kind == "ELLIPSE" || kind == "SPLINE") return kCurveCostEstimate;
  if (kind == "INSERT" || kind == "DIMENSION") {
    if (depth >= kMostInsertDepth) return 0;
    const StoredGroup* name = entity.Find(2);
    Block* block = name ? FindBlock(name->value) : nullptr;
    if (!block || block->onChain) return 0;
    std::int64_t copies = 1;
    if (kind == "INSERT") {
      // 3 columns and 2 rows of a block that costs 10 give 60.
      copies = SaturatingProduct(std::max(1, IntegerOr(entity, 70, 1)),
                                 std::max(1, IntegerOr(entity, 71, 1)));
    }
    // Every copy costs its drawing, even of an empty block.
    return SaturatingProduct(copies, std::max<std::int64_t>(1, BlockCost(*block, depth + 1)));
  }
  return 0;
}

// Memoised per depth, since the depth limit changes what nested inserts add. The block is kept on
// the chain while it is summed, so cycles add 0. The sum stops once it passes the limit and stays
// stored above it.
std::int64_t ModernReader::Impl::BlockCost(Block& block, int depth) {
  std::int64_t& known = block.cost[static_cast<std::size_t>(depth)];
  if (known >= 0) return known;
  block.onChain = true;
  std::int64_t sum = 0;
  for (const auto& entity : block.entities) {
    sum = SaturatingSum(sum, EntityCost(entity, depth));
    if (sum > kMostInsertPrimitives) break;
  }
  block.onChain = false;
  known = sum;
  return sum;
}

// Each call walks the block with a fresh cursor. onChain makes a nested insert of the same block a
// self insert while it is drawn.
void ModernReader::Impl::DrawBlock(Block& block, const Frame& frame) {
  block.onChain = true;
  StoredCursor cursor(block.entities);
  while (const Entity* entity = cursor.Next()) DrawEntity(*entity, cursor, frame);
  block.onChain = false;
}

// Attributes are drawn with the insert's outer frame, not the block's transform. A non-ATTRIB
// before SEQEND is put back and counted as a missing SEQEND for the INSERT.
void ModernReader::Impl::DrawAttributes(EntityCursor& cursor, const Frame& frame,
                                        std::string_view insertLayer) {
  const std::string layerName(insertLayer);
  while (const Entity* next = cursor.Next()) {
    if (next->kind == "SEQEND") return;
    if (next->kind != "ATTRIB") {
      cursor.PutBack();
      passedOver_.Add(kNoSeqend, "INSERT");
      return;
    }
    if ((IntegerOr(*next, 70, 0) & 1) != 0) continue;  // an invisible attribute
    std::string_view layer;
    if (!Visible(*next, frame, layer)) continue;
    DrawText(*next, frame, layer, true);
  }
}

void ModernReader::Impl::DrawInsert(const Entity& entity, EntityCursor& cursor, const Frame& frame,
                                    std::string_view layer) {
  // The attributes follow the INSERT in the cursor: copy what the block needs first.
  const Entity insert = entity;
  const std::string layerName(layer);
  const bool hasAttributes = IntegerOr(insert, 66, 0) == 1;
  bool mirror = false;
  if (!OwnPlane(insert, mirror)) {
    SkipFollowers(insert, cursor);
    return;
  }
  const StoredGroup* nameGroup = insert.Find(2);
  Block* block = nameGroup ? FindBlock(nameGroup->value) : nullptr;
  // Column and row counts below 1 become 1.
  const std::int32_t columns = std::max(1, IntegerOr(insert, 70, 1));
  const std::int32_t rows = std::max(1, IntegerOr(insert, 71, 1));
  const Affine ownPlane = EntityTransform(frame, mirror);
  bool drawBlock = true;
  if (!block) {
    passedOver_.Add(kUnknownBlock, insert.kind);
    drawBlock = false;
  } else if (block->onChain) {
    passedOver_.Add(kSelfInsert, insert.kind);
    drawBlock = false;
  } else if (frame.depth >= kMostInsertDepth) {
    passedOver_.Add(kTooDeep, insert.kind);
    drawBlock = false;
  } else if (!frame.inBlock &&
             SaturatingProduct(SaturatingProduct(columns, rows),
                               std::max<std::int64_t>(1, BlockCost(*block, frame.depth + 1))) >
                 kMostInsertPrimitives) {
    passedOver_.Add(kTooMany, insert.kind);
    drawBlock = false;
  }
  if (drawBlock) {
    const double x = NumberOr(insert, 10, 0);
    const double y = NumberOr(insert, 20, 0);
    const double scaleX = NumberOr(insert, 41, 1);
    const double scaleY = NumberOr(insert, 42, 1);
    const double rotation = NumberOr(insert, 50, 0);
    const double columnSpacing = NumberOr(insert, 44, 0);
    const double rowSpacing = NumberOr(insert, 45, 0);
    const Affine turn = Affine::Rotation(rotation);
    // A point is moved by minus the base point, then scaled, then turned. With base (5,0), scale
    // 2, rotation 0 and insert point (10,10), the block point (6,0) becomes (1,0), then (2,0),
    // then (12,10).
    const Affine shape =
        Affine::Compose(turn, Affine::Compose(Affine::Scaling(scaleX, scaleY),
                                              Affine::Translation(-block->baseX, -block->baseY)));
    Frame inner;
    inner.inBlock = true;
    inner.layer = layerName;
    // Resolved against the outer frame, so BYBLOCK colours and linetypes pass down through nested
    // inserts.
    inner.colour = Colour(insert, frame);
    inner.linetypePen = LinetypePen(insert, frame);
    inner.depth = frame.depth + 1;
    for (std::int32_t row = 0; row < rows; ++row) {
      for (std::int32_t column = 0; column < columns; ++column) {
        // The array steps along the insert's own rotated axes.
        double offsetX = column * columnSpacing;
        double offsetY = row * rowSpacing;
        // The spacing steps along the insert's rotated axes, not the drawing's.
        turn.ApplyVector(offsetX, offsetY);
        inner.transform = Affine::Compose(
            ownPlane, Affine::Compose(Affine::Translation(x + offsetX, y + offsetY), shape));
        DrawBlock(*block, inner);
      }
    }
  }
  // Attributes are drawn even when the block was not.
  if (hasAttributes) DrawAttributes(cursor, frame, layerName);
}

// A dimension's block is drawn in the dimension's own frame, with no placement, scale or plane
// check of its own. Its cost is the block's cost alone.
void ModernReader::Impl::DrawDimension(const Entity& entity, const Frame& frame,
                                       std::string_view layer) {
  const StoredGroup* nameGroup = entity.Find(2);
  Block* block = nameGroup ? FindBlock(nameGroup->value) : nullptr;
  if (!block) {
    passedOver_.Add(kUnknownBlock, entity.kind);
    return;
  }
  if (block->onChain) {
    passedOver_.Add(kSelfInsert, entity.kind);
    return;
  }
  if (frame.depth >= kMostInsertDepth) {
    passedOver_.Add(kTooDeep, entity.kind);
    return;
  }
  if (!frame.inBlock && BlockCost(*block, frame.depth + 1) > kMostInsertPrimitives) {
    passedOver_.Add(kTooMany, entity.kind);
    return;
  }
  // The block already stands where the dimension is drawn.
  Frame inner = frame;
  inner.inBlock = true;
  const std::string layerName(layer);
  inner.layer = layerName;
  inner.colour = Colour(entity, frame);
  inner.linetypePen = LinetypePen(entity, frame);
  inner.depth = frame.depth + 1;
  DrawBlock(*block, inner);
}

ModernReader::ModernReader(const PenSetup& pens, const CodePage& records, PrimitiveSink& sink,
                           ProgressHook progress)
    : impl_(std::make_unique<Impl>(pens, records, sink, std::move(progress))) {}

ModernReader::~ModernReader() = default;

void ModernReader::Read(LineReader& input) { impl_->Read(input); }

const PassedOver& ModernReader::passedOver() const { return impl_->passedOver(); }

std::int64_t ModernReader::lines() const { return impl_->lines(); }

std::int64_t ModernReader::replacedCharacters() const { return impl_->replacedCharacters(); }

// After the first line, reads at most 20000 lines, looking for the line after "1" that follows
// $ACADVER. The lines "$ACADVER", "1", "AC1015" give AC1015. ENTITIES or ENDSEC ends the search
// when $ACADVER has not been seen. lines counts every line consumed.
DrawingSignature ReadDrawingSignature(LineReader& input) {
  DrawingSignature signature;
  if (input.AtEnd()) return signature;
  const std::string_view first = input.ReadLine();
  signature.lines = 1;
  // A binary first line ends the scan, with no version.
  if (first.starts_with("AutoCAD Binary DXF")) {
    signature.binary = true;
    return signature;
  }
  // The variable stands near the top of the HEADER; a few thousand lines are plenty.
  constexpr int kMostLines = 20000;
  bool wantValue = false;
  std::string previous(TrimSpaces(first));
  for (int i = 0; i < kMostLines && !input.AtEnd(); ++i) {
    const std::string_view line = TrimSpaces(input.ReadLine());
    ++signature.lines;
    if (wantValue && previous == "1") {
      signature.acadVersion.assign(line);
      return signature;
    }
    if (line == "$ACADVER") wantValue = true;
    if (line == "ENTITIES" || line == "ENDSEC") {
      if (!wantValue) return signature;
    }
    previous = line;
  }
  return signature;
}

// Exactly six characters: "AC" and four digits forming a number of at least 1012. "AC1015" passes,
// while "AC1009" and "AC10a5" do not.
bool IsModernVersion(const std::string& acadVersion) {
  if (acadVersion.size() != 6 || !acadVersion.starts_with("AC")) return false;
  int number = 0;
  for (std::size_t i = 2; i < 6; ++i) {
    if (acadVersion[i] < '0' || acadVersion[i] > '9') return false;
    number = number * 10 + (acadVersion[i] - '0');
  }
  return number >= 1012;
}

}  // namespace plenvo
