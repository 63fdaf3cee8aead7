#pragma once

#include <cstdint>

#include "dxf/group_reader.h"
#include "dxf/stored_entity.h"

namespace plenvo {

class LineReader;

// Takes the vertices of an LWPOLYLINE too long to hold while it is read.
class VertexSink {
 public:
  virtual ~VertexSink() = default;
  // The entity as read so far, its vertices up to the most held: true to take its vertices from
  // now on, false to drop them.
  virtual bool Begin(const Entity& entity) = 0;
  // Each vertex once it is complete, in order, the held ones first.
  virtual void Add(const Vertex& vertex) = 0;
  // The entity read whole (after its last vertex was added).
  virtual void Finish(const Entity& entity) = 0;
};

// A drawing as group pairs, and one entity's groups at a time collected from them.
class EntityReader {
 public:
  explicit EntityReader(LineReader& input) : groups_(input) {}

  // The next pair into pair(); false at the end of the input (pair() then empty).
  bool NextPair();
  const GroupPair& pair() const { return pair_; }
  bool atEnd() const { return atEnd_; }
  // Lines read so far.
  std::int64_t lines() const { return groups_.lines(); }

  // The entity whose name is in pair(), up to the code 0 that ends it (left in pair()). An
  // LWPOLYLINE longer than the vertices held goes to longPolyline where there is one (its kind
  // is then kHandledLwPolyline); without one every vertex is held.
  void Read(Entity& entity, VertexSink* longPolyline);

 private:
  GroupReader groups_;
  GroupPair pair_;
  bool atEnd_ = false;
};

}  // namespace plenvo
