#include "dxf/entity_reader.h"

#include <string>

namespace plenvo {
namespace {

// An entity's groups beyond this many are not kept: no drawable entity needs them, and a
// hostile file must not grow the reader without bound.
constexpr std::size_t kMostEntityGroups = 200'000;
// An LWPOLYLINE read with a sink keeps this many vertices before they go to the sink; only the
// vertex being read is kept from then on.
constexpr std::size_t kMostHeldVertices = 65'536;

}  // namespace

bool EntityReader::NextPair() {
  if (atEnd_) return false;
  if (!groups_.Next(pair_)) {
    atEnd_ = true;
    pair_ = GroupPair{};
    return false;
  }
  return true;
}

void EntityReader::Read(Entity& entity, VertexSink* longPolyline) {
  entity.kind = UpperCased(pair_.value);
  entity.line = pair_.line;
  entity.groups.clear();
  entity.vertices.clear();
  entity.truncated = false;
  entity.tooLarge = false;
  const bool isLwPolyline = entity.kind == "LWPOLYLINE";
  // An MTEXT's text comes in pieces of 250 bytes that may begin or end in a space.
  const bool isMText = entity.kind == "MTEXT";
  // A TEXT's spaces at its ends are part of it: they move its centred or right-aligned words.
  const bool keepsSpaces = entity.kind == "TEXT" || entity.kind == "ATTRIB";
  bool inApplicationGroup = false;
  bool ownGroupsEnded = false;
  // A long LWPOLYLINE's vertices go to the sink, or nowhere when the sink refuses them.
  enum class Vertices { Held, Streamed, Dropped } vertices = Vertices::Held;
  while (NextPair()) {
    const int code = pair_.code;
    if (code == 0) break;
    if (ownGroupsEnded) continue;
    if (code == 1001 || code == 101) {
      ownGroupsEnded = true;
      continue;
    }
    if (code == 102) {
      inApplicationGroup = !pair_.value.empty() && pair_.value.front() == '{';
      continue;
    }
    if (inApplicationGroup) continue;
    if (isLwPolyline && (code == 10 || code == 20 || code == 42)) {
      const StoredGroup group{code, std::string(pair_.value), pair_.line};
      const double value = NumberOf(group);
      if (code != 10) {
        if (!entity.vertices.empty())
          (code == 20 ? entity.vertices.back().y : entity.vertices.back().bulge) = value;
        continue;
      }
      if (longPolyline && vertices == Vertices::Held &&
          entity.vertices.size() == kMostHeldVertices) {
        vertices = longPolyline->Begin(entity) ? Vertices::Streamed : Vertices::Dropped;
      }
      if (vertices != Vertices::Held) {
        // Every vertex held is complete once the next one begins.
        if (vertices == Vertices::Streamed)
          for (const auto& vertex : entity.vertices) longPolyline->Add(vertex);
        entity.vertices.clear();
      }
      entity.vertices.push_back(Vertex{value, 0, 0, pair_.line});
      continue;
    }
    if (isLwPolyline && (code == 40 || code == 41 || code == 91)) continue;  // widths, ids
    if (entity.groups.size() >= kMostEntityGroups) {
      entity.tooLarge = true;
      continue;
    }
    const bool textPiece = (isMText && (code == 1 || code == 3)) || (keepsSpaces && code == 1);
    entity.groups.push_back(
        StoredGroup{code, std::string(textPiece ? pair_.untrimmed : pair_.value), pair_.line});
  }
  if (atEnd_) entity.truncated = true;
  if (vertices != Vertices::Held) {
    if (vertices == Vertices::Streamed) {
      for (const auto& vertex : entity.vertices) longPolyline->Add(vertex);
      longPolyline->Finish(entity);
    }
    entity.vertices.clear();
    entity.kind = kHandledLwPolyline;
  }
}

}  // namespace plenvo
