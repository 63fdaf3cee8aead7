#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "dxf/drawing_context.h"
#include "dxf/entity_reader.h"

namespace plenvo {

class LineReader;

// Walks a drawing's sections: the HEADER for the text decoding, the LAYER table, the block
// definitions, and the ENTITIES section streamed into the drawers.
class SectionWalk {
 public:
  using ProgressHook = std::function<void(std::int64_t line)>;

  SectionWalk(DrawContext& context, ProgressHook progress)
      : context_(context), progress_(std::move(progress)) {}

  // Throws DrawingFailure and whatever the sink throws.
  void Read(LineReader& input);
  // Lines read so far.
  std::int64_t lines() const { return entities_ ? entities_->lines() : 0; }

 private:
  class StreamCursor;

  bool NextPair() { return entities_->NextPair(); }
  bool AtEnd() const { return entities_->atEnd(); }
  void ReadHeader();
  void SkipSection();
  // Every entry of a TABLES or BLOCKS section, read whole, up to its ENDSEC (left in the pair).
  void ReadEntries(const std::function<void(const Entity& entry)>& take);
  void ReadTables();
  void ReadBlocks();
  void ReadEntities();
  void Progress(std::int64_t line);

  DrawContext& context_;
  ProgressHook progress_;
  std::unique_ptr<EntityReader> entities_;
  std::int64_t lastProgress_ = 0;
};

}  // namespace plenvo
