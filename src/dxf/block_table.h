#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dxf/stored_entity.h"

namespace plenvo {

// Nested inserts deeper than this are passed over.
inline constexpr int kMostInsertDepth = 16;
// An INSERT that would draw more primitives than this is passed over before any is drawn.
inline constexpr std::int64_t kMostInsertPrimitives = 10'000'000;

struct Block {
  bool External() const { return (flags & (4 | 8)) != 0; }

  std::string name;
  double baseX = 0, baseY = 0;
  std::int32_t flags = 0;  // group 70: 4 an external reference, 8 one overlaid
  std::vector<Entity> entities;
  // Primitives one copy draws, by the depth it is drawn at; -1: not counted yet.
  std::vector<std::int64_t> cost = std::vector<std::int64_t>(kMostInsertDepth + 2, -1);
  bool onChain = false;  // being drawn or counted right now
};

// a * b and a + b, held at kMostInsertPrimitives + 1 once they pass it; a product with a
// factor of 0 or less is 0.
std::int64_t SaturatingProduct(std::int64_t a, std::int64_t b);
std::int64_t SaturatingSum(std::int64_t a, std::int64_t b);

// The BLOCKS section's definitions by upper-cased name, and what drawing them costs.
class BlockTable {
 public:
  // The first definition of a name stays.
  void Add(std::unique_ptr<Block> block);
  Block* Find(std::string_view name);
  // Primitives one copy of the block draws at the depth, counted once per depth; a block on
  // the chain being counted costs nothing more.
  std::int64_t Cost(Block& block, int depth);

 private:
  std::int64_t EntityCost(const Entity& entity, int depth);

  std::unordered_map<std::string, std::unique_ptr<Block>> blocks_;
};

}  // namespace plenvo
