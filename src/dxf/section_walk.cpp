/*
 * Reads a DXF drawing section by section through one EntityReader that Read creates, choosing each
 * section by the code 2 name after its SECTION pair. HEADER fills the context's version, code page
 * and dimension-style values. TABLES adds layers, linetypes, dimension styles, block records and
 * styles. BLOCKS collects whole block definitions. ENTITIES streams entities through a
 * StreamCursor into DrawEntity. Each step leaves the reader on its next pair, so every section
 * routine must end with the pair past its ENDSEC for Read's loop to resume correctly.
 */
#include "dxf/section_walk.h"

#include <string>
#include <string_view>

#include "dxf/entity_drawing.h"
#include "dxf/polyline_drawing.h"
#include "records/pass_reasons.h"

namespace plenvo {

using namespace pass_reasons;

// The ENTITIES section as it is read: one entity held at a time, a long LWPOLYLINE drawn while
// it is read.
class SectionWalk::StreamCursor final : public EntityCursor {
 public:
  explicit StreamCursor(SectionWalk& walk) : walk_(walk), longPolyline_(walk.context_) {}

  // After PutBack this returns the held entity once more; otherwise it reads the next one into the
  // reused entity_, so a returned pointer is good only until the next read. Once ended, it keeps
  // returning nullptr.
  const Entity* Next() override {
    if (putBack_) {
      putBack_ = false;
      return ended_ ? nullptr : &entity_;
    }
    if (ended_) return nullptr;
    EntityReader& reader = *walk_.entities_;
    // The pair holds the code 0 that ended the previous entity.
    for (;;) {
      if (reader.atEnd()) {
        ended_ = true;
        return nullptr;
      }
      if (reader.pair().code == 0) break;
      reader.NextPair();  // stray groups before the first entity
    }
    const std::string_view name = reader.pair().value;
    // Stopping on SECTION and EOF as well lets an unterminated section, or the sectionless
    // entities Read sends here, hand the pair back to Read untouched.
    if (name == "ENDSEC" || name == "EOF" || name == "SECTION") {
      ended_ = true;
      return nullptr;
    }
    reader.Read(entity_, &longPolyline_);
    walk_.Progress(entity_.line);
    return &entity_;
  }
  void PutBack() override { putBack_ = true; }

 private:
  SectionWalk& walk_;
  StreamedLwPolyline longPolyline_;
  Entity entity_;
  bool putBack_ = false;
  bool ended_ = false;
};

void SectionWalk::Progress(std::int64_t line) {
  if (progress_ && line - lastProgress_ >= 4096) {
    lastProgress_ = line;
    progress_(line);
  }
}

void SectionWalk::Read(LineReader& input) {
  entities_ = std::make_unique<EntityReader>(input);
  NextPair();
  while (!AtEnd()) {
    const GroupPair& pair = entities_->pair();
    if (pair.code != 0 || pair.value != "SECTION") {
      // EOF ends the walk even if pairs follow it.
      if (pair.code == 0 && pair.value == "EOF") return;
      if (pair.code == 0) {
        // Entities with no section around them, as some small writers leave them.
        ReadEntities();
        continue;
      }
      NextPair();
      continue;
    }
    if (!NextPair()) break;
    // A pair other than a name is not consumed; the loop looks at it again from the top.
    if (entities_->pair().code != 2) continue;
    // Names are matched upper-cased, so a lower-case "entities" is read as ENTITIES.
    const std::string section = UpperCased(entities_->pair().value);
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

void SectionWalk::SkipSection() {
  while (!AtEnd() && !(entities_->pair().code == 0 && entities_->pair().value == "ENDSEC"))
    NextPair();
  // Steps past ENDSEC, or does nothing useful at the end of input.
  NextPair();
}

void SectionWalk::ReadHeader() {
  std::string variable;
  // A code 9 group sets the variable that the value groups after it belong to, until the next code
  // 9.
  while (!AtEnd() && !(entities_->pair().code == 0 && entities_->pair().value == "ENDSEC")) {
    const GroupPair& pair = entities_->pair();
    if (pair.code == 9) {
      variable.assign(pair.value);
    } else if (pair.code == 1 && variable == "$ACADVER") {
      context_.acadVersion.assign(pair.value);
    } else if (pair.code == 3 && variable == "$DWGCODEPAGE") {
      context_.dwgCodePage.assign(pair.value);
    } else if (pair.code == 40 || pair.code == 70) {
      context_.dimensionStyles.HeaderValue(variable, pair.value);
    }
    NextPair();
  }
  NextPair();
}

// Every code 0 entry reaches take, whatever its kind, so callers filter by kind. The single reused
// Entity is valid only during the call, and ENDSEC is left unread.
void SectionWalk::ReadEntries(const std::function<void(const Entity& entry)>& take) {
  Entity entry;
  while (!AtEnd()) {
    if (entities_->pair().code != 0) {
      NextPair();
      continue;
    }
    if (entities_->pair().value == "ENDSEC") break;
    entities_->Read(entry, nullptr);
    take(entry);
  }
}

void SectionWalk::ReadTables() {
  ReadEntries([this](const Entity& entry) {
    if (entry.truncated) return;
    if (entry.kind == "LAYER") context_.properties.AddLayer(entry);
    if (entry.kind == "LTYPE") context_.properties.AddLinetype(entry);
    if (entry.kind == "DIMSTYLE") context_.dimensionStyles.Add(entry);
    if (entry.kind == "BLOCK_RECORD") context_.dimensionStyles.AddBlockRecord(entry);
    if (entry.kind == "STYLE") context_.AddStyle(entry);
  });
  // Runs once, after every table entry has been added.
  context_.properties.ResolveLayers();
  // Steps past the ENDSEC that ReadEntries left.
  NextPair();
}

void SectionWalk::ReadBlocks() {
  std::unique_ptr<Block> pending;  // the block whose entities are being read
  bool paperSpace = false;
  ReadEntries([&](const Entity& entity) {
    if (entity.kind == "BLOCK") {
      pending = std::make_unique<Block>();
      const StoredGroup* nameGroup = entity.Find(2);
      pending->name = nameGroup ? nameGroup->value : std::string();
      pending->baseX = NumberOr(entity, 10, 0);
      pending->baseY = NumberOr(entity, 20, 0);
      pending->flags = IntegerOr(entity, 70, 0);
      // Paper-space blocks are matched case-insensitively by name prefix. They are never added,
      // and their contents are recorded as passed over.
      paperSpace = UpperCased(pending->name).starts_with("*PAPER_SPACE");
      return;
    }
    if (entity.kind == "ENDBLK") {
      if (pending && !paperSpace) context_.blocks.Add(std::move(pending));
      pending.reset();
      return;
    }
    if (!pending) return;
    if (entity.truncated) {
      context_.passedOver.Add(kTruncated, entity.kind);
      return;
    }
    if (paperSpace) {
      // These kinds follow an entity that has already been counted, so they are not counted again.
      if (entity.kind != "VERTEX" && entity.kind != "SEQEND" && entity.kind != "ATTRIB")
        context_.passedOver.Add(kPaperSpace, entity.kind);
      return;
    }
    pending->entities.push_back(entity);
  });
  // A block still open at ENDSEC or at the end of input counts as one truncated BLOCK.
  if (pending) context_.passedOver.Add(kTruncated, "BLOCK");
  NextPair();
}

// Serves both the ENTITIES section and sectionless entities. The cursor goes to each drawer so it
// can take the entities that follow and put back the first it does not use.
void SectionWalk::ReadEntities() {
  StreamCursor cursor(*this);
  const Frame top;
  while (const Entity* entity = cursor.Next()) DrawEntity(context_, *entity, cursor, top);
  // Only ENDSEC is consumed; SECTION or EOF is left for Read's loop.
  if (entities_->pair().code == 0 && entities_->pair().value == "ENDSEC") NextPair();
}

}  // namespace plenvo
