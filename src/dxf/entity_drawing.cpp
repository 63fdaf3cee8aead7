/*
 * Draws one entity by handing it to the routine for its kind, after sorting out entities that
 * cannot or should not be drawn and counting why in context.passedOver. An entity that owns
 * followers (a POLYLINE's VERTEXes, an INSERT whose group 66 is 1) takes them in its own routine
 * when drawn. When it is not drawn, SkipFollowers passes over them, so the cursor stops at the
 * next entity that stands alone. A kind that has no routine of its own is tried as proxy graphics
 * and is otherwise counted as kNoRecordForm.
 */
#include "dxf/entity_drawing.h"

#include <string>

#include "dxf/block_expansion.h"
#include "dxf/curve_drawing.h"
#include "dxf/leader_drawing.h"
#include "dxf/line_arc_drawing.h"
#include "dxf/mesh_drawing.h"
#include "dxf/mline_drawing.h"
#include "dxf/multileader_drawing.h"
#include "dxf/outline_drawing.h"
#include "dxf/polyline_drawing.h"
#include "dxf/proxy_drawing.h"
#include "dxf/text_drawing.h"
#include "records/pass_reasons.h"

namespace plenvo {

using namespace pass_reasons;

// Moves past the followers up to and including their SEQEND. A follower of the wrong kind is put
// back so the caller reads it next, and the end of the cursor ends the walk without a SEQEND. An
// INSERT whose 66 is absent or not 1 has nothing to pass over.
void SkipFollowers(const Entity& entity, EntityCursor& cursor) {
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

void DrawEntity(DrawContext& context, const Entity& entity, EntityCursor& cursor,
                const Frame& frame) {
  // A copy: passing followers over moves the cursor, and a streamed entity with it.
  const std::string kind = entity.kind;
  // A SEQEND that arrives here is one no owner took, so it is dropped without being counted. A
  // kHandledLwPolyline already sent its vertices to the reader's sink.
  if (kind == "SEQEND") return;
  if (kind == kHandledLwPolyline) return;
  // A truncated entity's followers are not passed over, because the input ended inside it.
  if (entity.truncated) {
    context.passedOver.Add(kTruncated, kind);
    return;
  }
  if (entity.tooLarge) {
    // The followers go too, so they are not counted again as orphans.
    SkipFollowers(entity, cursor);
    context.passedOver.Add(kTooLarge, kind);
    return;
  }
  // Owners take their VERTEXes and ATTRIBs, so one seen on its own here has no owner.
  if (kind == "VERTEX" || kind == "ATTRIB") {
    context.passedOver.Add(kOrphan, kind);
    return;
  }
  std::string_view layer;
  // Visible fills in layer for the drawing routines below.
  if (!context.Visible(entity, frame, layer)) {
    SkipFollowers(entity, cursor);
    return;
  }
  if (kind == "LINE") {
    DrawLine(context, entity, frame, layer);
  } else if (kind == "CIRCLE" || kind == "ARC") {
    DrawCircleOrArc(context, entity, frame, layer, kind == "ARC");
  } else if (kind == "TEXT") {
    DrawText(context, entity, frame, layer, false);
  } else if (kind == "MTEXT") {
    DrawMText(context, entity, frame, layer);
  } else if (kind == "LWPOLYLINE") {
    DrawLwPolyline(context, entity, frame, layer);
  } else if (kind == "POLYLINE") {
    DrawPolyline(context, entity, cursor, frame, layer);
  } else if (kind == "INSERT") {
    DrawInsert(context, entity, cursor, frame, layer);
  } else if (kind == "DIMENSION") {
    DrawDimension(context, entity, frame, layer);
  } else if (kind == "ACAD_TABLE") {
    DrawTable(context, entity, frame, layer);
  } else if (kind == "SOLID" || kind == "TRACE") {
    DrawSolidOutline(context, entity, frame, layer);
  } else if (kind == "3DFACE") {
    DrawFaceOutline(context, entity, frame, layer);
  } else if (kind == "MLINE") {
    DrawMLine(context, entity, frame, layer);
  } else if (kind == "ATTDEF") {
    if (!frame.inBlock) {
      context.passedOver.Add(kAttributeDefinition, kind);
    } else if ((IntegerOr(entity, 70, 0) & 3) == 2) {
      // A constant attribute shows its value in every copy (no ATTRIB stands for it); the
      // others show through the insert's ATTRIBs.
      const StoredGroup* value = entity.Find(1);
      // An empty or missing value draws nothing.
      if (value && !value->value.empty()) DrawText(context, entity, frame, layer, true);
    }
  } else if (kind == "ELLIPSE") {
    DrawEllipse(context, entity, frame, layer);
  } else if (kind == "SPLINE") {
    DrawSpline(context, entity, frame, layer);
  } else if (kind == "LEADER") {
    DrawLeader(context, entity, frame, layer);
  } else if (kind == "MULTILEADER" || kind == "MLEADER") {
    DrawMultiLeader(context, entity, frame, layer);
  } else if (ShownByProxyGraphics(kind) && DrawProxyGraphics(context, entity, frame, layer)) {
    // An entity this reader does not draw itself, shown as CAD shows it without its program.
  } else {
    context.passedOver.Add(kNoRecordForm, kind);
  }
}

}  // namespace plenvo
