/*
 * Counts, before anything is drawn, how many primitives one copy of a block would draw, so an
 * insert that would draw too many can be refused. Cost sums EntityCost over the block's entities,
 * and nested inserts recurse into Cost one depth deeper; each result is cached in the block per
 * depth. The onChain flag set while counting makes a block that reaches itself cost nothing more,
 * and products and sums stop at kMostInsertPrimitives + 1, so any value above the limit means too
 * many.
 */
#include "dxf/block_table.h"

#include <algorithm>

namespace plenvo {
namespace {

// A curve's primitives, for the expansion bound, before it is flattened.
constexpr std::int64_t kCurveCostEstimate = 64;

}  // namespace

std::int64_t SaturatingProduct(std::int64_t a, std::int64_t b) {
  if (a <= 0 || b <= 0) return 0;
  // The check comes before multiplying so a * b cannot overflow: with b = 3, any a above 3333334
  // returns the limit plus one at once.
  if (a > (kMostInsertPrimitives + 1) / b + 1) return kMostInsertPrimitives + 1;
  return std::min(a * b, kMostInsertPrimitives + 1);
}

std::int64_t SaturatingSum(std::int64_t a, std::int64_t b) {
  return std::min(a + b, kMostInsertPrimitives + 1);
}

void BlockTable::Add(std::unique_ptr<Block> block) {
  std::string key = UpperCased(block->name);
  blocks_.try_emplace(std::move(key), std::move(block));
}

Block* BlockTable::Find(std::string_view name) {
  const auto found = blocks_.find(UpperCased(name));
  return found == blocks_.end() ? nullptr : found->second.get();
}

std::int64_t BlockTable::EntityCost(const Entity& entity, int depth) {
  const std::string& kind = entity.kind;
  if (kind == "LINE" || kind == "ARC" || kind == "CIRCLE" || kind == "TEXT" || kind == "VERTEX" ||
      kind == "ATTRIB" || kind == "MTEXT" || kind == "ATTDEF")
    return 1;
  if (kind == "SOLID" || kind == "TRACE" || kind == "3DFACE") return 4;
  if (kind == "MLINE") {
    // An edge per element and vertex (each has its group 74), the closing one included.
    return std::count_if(entity.groups.begin(), entity.groups.end(),
                         [](const StoredGroup& group) { return group.code == 74; });
  }
  if (kind == "LWPOLYLINE") return static_cast<std::int64_t>(entity.vertices.size()) + 1;
  if (kind == "ELLIPSE" || kind == "SPLINE") return kCurveCostEstimate;
  if (kind == "INSERT" || kind == "DIMENSION" || kind == "ACAD_TABLE") {
    // Past the depth limit a nested insert counts 0, as drawing refuses it there.
    if (depth >= kMostInsertDepth) return 0;
    const StoredGroup* name = entity.Find(2);
    Block* block = name ? Find(name->value) : nullptr;
    if (!block || block->onChain) return 0;
    std::int64_t copies = 1;
    if (kind == "INSERT") {
      copies = SaturatingProduct(std::max(1, IntegerOr(entity, 70, 1)),
                                 std::max(1, IntegerOr(entity, 71, 1)));
    }
    // Every copy costs its drawing, even of an empty block.
    return SaturatingProduct(copies, std::max<std::int64_t>(1, Cost(*block, depth + 1)));
  }
  return 0;
}

std::int64_t BlockTable::Cost(Block& block, int depth) {
  // A slot of -1 marks a depth not counted yet.
  std::int64_t& known = block.cost[static_cast<std::size_t>(depth)];
  if (known >= 0) return known;
  block.onChain = true;
  std::int64_t sum = 0;
  for (const auto& entity : block.entities) {
    sum = SaturatingSum(sum, EntityCost(entity, depth));
    // Once the sum passes the limit, further entities cannot change the verdict.
    if (sum > kMostInsertPrimitives) break;
  }
  block.onChain = false;
  known = sum;
  return sum;
}

}  // namespace plenvo
