#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "dxf/stored_entity.h"

namespace plenvo {

// The entities of a section or a block, one at a time.
class EntityCursor {
 public:
  virtual ~EntityCursor() = default;
  // The next entity, or nullptr at the end. Valid until the next call.
  virtual const Entity* Next() = 0;
  // The entity Next returned last comes once more.
  virtual void PutBack() = 0;
};

// A block's entities, held whole.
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

// Hands each VERTEX after a POLYLINE to take, up to its SEQEND; an entity of another kind is
// left for the cursor, and a vertex the file ends inside stops the walk. False when no SEQEND
// closed the vertices.
template <class Take>
bool TakeVertices(EntityCursor& cursor, Take take) {
  while (const Entity* next = cursor.Next()) {
    if (next->kind == "SEQEND") return true;
    if (next->kind != "VERTEX") {
      cursor.PutBack();
      return false;
    }
    if (next->truncated) return false;
    take(*next);
  }
  return false;
}

}  // namespace plenvo
