/*
 * Draws a MULTILEADER in two steps. Read first walks the entity's groups through a small state
 * machine into a MultiLeader record. Each leader line then becomes an arrowhead plus a straight
 * leader path or a spline, ending at the landing. The content is rebuilt as a made-up MTEXT or
 * INSERT entity, with its numbers written back as group text by Exact, and handed to the usual
 * MTEXT or INSERT drawing. When the groups are not well formed, proxy graphics are tried instead.
 * Text content takes precedence over block content.
 */
#include "dxf/multileader_drawing.h"

#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "dxf/block_expansion.h"
#include "dxf/curve_drawing.h"
#include "dxf/entity_cursor.h"
#include "dxf/leader_drawing.h"
#include "dxf/proxy_drawing.h"
#include "dxf/text_drawing.h"
#include "records/pass_reasons.h"

namespace plenvo {
namespace {

using namespace pass_reasons;

struct Point {
  double x = 0, y = 0;
};

// vertices come from 10/20 pairs; index (group 91) selects a per-line arrowhead from
// MultiLeader::lineArrows.
struct LeaderLine {
  std::vector<Point> vertices;
  int index = 0;
};

// last (10/20) is where the landing starts; the landing's end is last plus dogleg scaled to
// doglegLength.
struct Leader {
  Point last;
  // With no 11/21 groups the landing runs along +x.
  Point dogleg{1, 0};
  double doglegLength = 0;
  bool vertical = false;  // attachment direction 271 = 1
  std::vector<LeaderLine> lines;
};

// What the context data (300 CONTEXT_DATA{ ... 301) and the groups after it hold.
struct MultiLeader {
  // Serves both as the arrowhead size and as the distance by which the leader line is shortened
  // behind a default arrow.
  double arrowSize = 4;
  // In the shown code this scales only textWidth, not the text height.
  double scale = 1;
  // The text content.
  bool hasText = false;
  std::string text;
  double textHeight = 4;
  Point textPoint;
  // Set only by group 13; a 23 seen before any 13 is ignored.
  std::optional<Point> textDirection;
  double textWidth = 0, lineSpacing = 1;
  // Written to the made-up MTEXT as group 71.
  int attachment = 1;
  // The block content.
  bool hasBlock = false;
  std::string blockHandle;
  Point blockPoint;
  Point blockScale{1, 1};
  double blockRotation = 0;  // radians
  std::vector<Leader> leaders;
  // After the context data.
  int leaderType = 1;  // 0 none, 1 straight, 2 spline
  bool dogleg = true;
  std::string arrowHandle;
  // Filled from 94/345 pairs after the context data; lines without an entry use arrowHandle.
  std::map<int, std::string> lineArrows;  // leader line index: arrow block handle
};

// The groups in order through a small state machine: the nesting is told by 300/301,
// 302/303 and 304 LEADER_LINE{ / 305; false when it is not well formed.
bool Read(const Entity& entity, MultiLeader& data) {
  // Transitions: Before to Context at 300, Context to Leader at 302 and back at 303, Leader to
  // Line at 304 LEADER_LINE{ and back at 305, Context to After at 301. Groups before the first 300
  // are ignored, and nothing leaves After.
  enum class At { Before, Context, Leader, Line, After } at = At::Before;
  bool sawContext = false;
  // Holds a 94 index until its 345 handle arrives. It is reset after every 345, so a 345 with no
  // 94 before it is dropped.
  int pendingArrowIndex = -1;
  for (const auto& group : entity.groups) {
    const int code = group.code;
    switch (at) {
      case At::Before:
        if (code == 300) {
          at = At::Context;
          sawContext = true;
        }
        break;
      case At::Context: {
        auto& d = data;
        switch (code) {
          case 301: at = At::After; break;
          case 302:
            d.leaders.emplace_back();
            at = At::Leader;
            break;
          case 40: d.scale = NumberOf(group); break;
          case 41: d.textHeight = NumberOf(group); break;
          case 140: d.arrowSize = NumberOf(group); break;
          case 290: d.hasText = IntegerOf(group) == 1; break;
          // Inside the context, 304 holds the text itself; inside a leader it opens a leader line
          // instead.
          case 304: d.text = group.value; break;
          case 12: d.textPoint.x = NumberOf(group); break;
          case 22: d.textPoint.y = NumberOf(group); break;
          // Group 13 starts a new direction with y 0, so 13/23 must come in that order.
          case 13: d.textDirection = Point{NumberOf(group), 0}; break;
          case 23:
            if (d.textDirection) d.textDirection->y = NumberOf(group);
            break;
          case 43: d.textWidth = NumberOf(group); break;
          case 45: d.lineSpacing = NumberOf(group); break;
          case 171: d.attachment = IntegerOf(group); break;
          case 296: d.hasBlock = IntegerOf(group) == 1; break;
          case 341: d.blockHandle = group.value; break;
          case 15: d.blockPoint.x = NumberOf(group); break;
          case 25: d.blockPoint.y = NumberOf(group); break;
          case 16: d.blockScale.x = NumberOf(group); break;
          case 26: d.blockScale.y = NumberOf(group); break;
          case 46: d.blockRotation = NumberOf(group); break;
          default: break;
        }
        break;
      }
      case At::Leader: {
        // back() is valid here because Leader is entered only right after a 302 has added a
        // leader.
        Leader& leader = data.leaders.back();
        switch (code) {
          case 303: at = At::Context; break;
          case 304:
            // Any other 304 value inside a leader makes the whole entity unreadable.
            if (group.value != "LEADER_LINE{") return false;
            leader.lines.emplace_back();
            at = At::Line;
            break;
          case 10: leader.last.x = NumberOf(group); break;
          case 20: leader.last.y = NumberOf(group); break;
          case 11: leader.dogleg.x = NumberOf(group); break;
          case 21: leader.dogleg.y = NumberOf(group); break;
          case 40: leader.doglegLength = NumberOf(group); break;
          case 271: leader.vertical = IntegerOf(group) == 1; break;
          // Opening or closing a context, or starting a new leader, inside a leader means the
          // nesting is broken.
          case 300:
          case 301:
          case 302: return false;
          default: break;
        }
        break;
      }
      case At::Line: {
        LeaderLine& line = data.leaders.back().lines.back();
        switch (code) {
          case 305: at = At::Leader; break;
          // 10 starts a vertex and the following 20 fills its y; for example 10 1, 20 2, 10 3, 20
          // 4 gives (1,2) and (3,4). A 20 with no vertex yet is ignored.
          case 10: line.vertices.push_back({NumberOf(group), 0}); break;
          case 20:
            if (!line.vertices.empty()) line.vertices.back().y = NumberOf(group);
            break;
          case 91: line.index = IntegerOf(group); break;
          case 300:
          case 301:
          case 302:
          case 303: return false;
          default: break;
        }
        break;
      }
      case At::After:
        switch (code) {
          case 170: data.leaderType = IntegerOf(group); break;
          case 291: data.dogleg = IntegerOf(group) != 0; break;
          case 342: data.arrowHandle = group.value; break;
          case 94: pendingArrowIndex = IntegerOf(group); break;
          case 345:
            if (pendingArrowIndex >= 0) data.lineArrows[pendingArrowIndex] = group.value;
            pendingArrowIndex = -1;
            break;
          default: break;
        }
        break;
    }
  }
  // Well formed only when the context was opened and closed by 301; ending inside a leader or a
  // line fails.
  return sawContext && at == At::After;
}

// The shortest text that reads back as the same double.
std::string Exact(double value) {
  // std::to_chars without a precision gives the shortest round-trip form, so the MTEXT or INSERT
  // reader parses exactly the same double back.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Every made group carries the multileader's own line, so whatever is drawn from it points back to
// that entity.
void AddGroup(Entity& made, const Entity& from, int code, std::string value) {
  made.groups.push_back(StoredGroup{code, std::move(value), from.line});
}

// The entity's own layer, colour and linetype groups, for an entity made from its parts.
Entity MadeFrom(const Entity& entity, const char* kind) {
  // Only the layer, colour and linetype groups that are present are copied, so the made entity
  // resolves its properties as the multileader would.
  Entity made;
  made.kind = kind;
  made.line = entity.line;
  for (int code : {8, 62, 6})
    if (const StoredGroup* group = entity.Find(code)) AddGroup(made, entity, code, group->value);
  return made;
}

void DrawLeaderLine(DrawContext& context, const Entity& entity, const Frame& frame,
                    std::string_view layer, const MultiLeader& data, const Leader& leader,
                    const LeaderLine& line) {
  // The path is the line's vertices followed by the landing points.
  std::vector<LeaderPoint> points;
  for (const Point& vertex : line.vertices) points.push_back({vertex.x, vertex.y});
  // The landing: to the leader's last point, then along the dog-leg to the content.
  double doglegX = 0, doglegY = 0;
  // The dog-leg direction is normalised before scaling. For example, (3,4) with length 10 gives
  // (6,8); a zero direction falls back to +x.
  const double norm = std::hypot(leader.dogleg.x, leader.dogleg.y);
  if (norm > 0) {
    doglegX = leader.dogleg.x / norm * leader.doglegLength;
    doglegY = leader.dogleg.y / norm * leader.doglegLength;
  } else {
    doglegX = leader.doglegLength;
  }
  const bool spline = data.leaderType == 2;
  // With vertical attachment the line ends at the leader's last point and no dog-leg is drawn.
  if (leader.vertical) {
    points.push_back({leader.last.x, leader.last.y});
  } else {
    // With the dog-leg on (and not a spline), the path goes through last and then last plus the
    // dog-leg. Otherwise it runs straight to the landing's end.
    if (data.dogleg && !spline) points.push_back({leader.last.x, leader.last.y});
    points.push_back({leader.last.x + doglegX, leader.last.y + doglegY});
  }
  // A line with no vertices and vertical attachment has only one point, so there is nothing to
  // draw.
  if (points.size() < 2) {
    context.passedOver.Add(kNoLeaderPath, entity.kind);
    return;
  }
  // A per-line arrow handle overrides the multileader's own; an empty handle leaves the block name
  // empty.
  const auto arrow = data.lineArrows.find(line.index);
  const std::string& handle = arrow != data.lineArrows.end() ? arrow->second : data.arrowHandle;
  const std::string block =
      handle.empty() ? std::string() : context.dimensionStyles.BlockRecordName(handle);
  const double size = data.arrowSize;
  // The arrowhead sits at the first point and points along the first segment.
  DrawArrowhead(context, entity, frame, layer, points[0], points[1], size, block);
  // Behind the closed filled arrow the line starts at its base.
  if ((block.empty() || !context.blocks.Find(block)) && size > 0) {
    const double dx = points[1].x - points[0].x, dy = points[1].y - points[0].y;
    const double length = std::hypot(dx, dy);
    if (length > size) {
      points[0].x += dx / length * size;
      points[0].y += dy / length * size;
    }
  }
  const std::string_view pen = context.properties.LinePen(entity, frame, layer);
  // A spline needs more than two points; with exactly two, the straight path below is drawn.
  if (spline && points.size() > 2) {
    SplineCurve curve;
    for (const auto& point : points) curve.fitPoints.push_back({point.x, point.y});
    const std::size_t n = points.size();
    curve.startTangent = CurvePoint{points[1].x - points[0].x, points[1].y - points[0].y};
    // The end tangent follows the dog-leg, except with vertical attachment or a zero dog-leg
    // direction, where it follows the last segment.
    curve.endTangent = leader.vertical || norm == 0 ? CurvePoint{points[n - 1].x - points[n - 2].x,
                                                                 points[n - 1].y - points[n - 2].y}
                                                    : CurvePoint{doglegX, doglegY};
    DrawSplineCurve(context, curve, frame.transform, entity, layer, pen);
    return;
  }
  DrawLeaderPath(context, entity, frame, layer, pen, points);
}

// The text as an MTEXT of its own, drawn as every MTEXT is.
void DrawContentText(DrawContext& context, const Entity& entity, const Frame& frame,
                     std::string_view layer, const MultiLeader& data) {
  // The made entity keeps the kind MULTILEADER rather than MTEXT.
  Entity mtext = MadeFrom(entity, "MULTILEADER");
  AddGroup(mtext, entity, 10, Exact(data.textPoint.x));
  AddGroup(mtext, entity, 20, Exact(data.textPoint.y));
  AddGroup(mtext, entity, 40, Exact(data.textHeight));
  // The box width is multiplied by the overall scale; the text height is passed as read.
  AddGroup(mtext, entity, 41, Exact(data.textWidth * data.scale));
  AddGroup(mtext, entity, 44, Exact(data.lineSpacing));
  AddGroup(mtext, entity, 71, std::to_string(data.attachment));
  if (data.textDirection) {
    AddGroup(mtext, entity, 11, Exact(data.textDirection->x));
    AddGroup(mtext, entity, 21, Exact(data.textDirection->y));
  }
  AddGroup(mtext, entity, 1, data.text);
  DrawMText(context, mtext, frame, layer);
}

void DrawContentBlock(DrawContext& context, const Entity& entity, const Frame& frame,
                      std::string_view layer, const MultiLeader& data) {
  // The content block is named by handle; an unknown handle draws no content and is recorded as
  // passed over.
  const std::string name = context.dimensionStyles.BlockRecordName(data.blockHandle);
  if (name.empty()) {
    context.passedOver.Add(kUnknownBlock, entity.kind);
    return;
  }
  Entity insert = MadeFrom(entity, "INSERT");
  AddGroup(insert, entity, 2, name);
  AddGroup(insert, entity, 10, Exact(data.blockPoint.x));
  AddGroup(insert, entity, 20, Exact(data.blockPoint.y));
  AddGroup(insert, entity, 41, Exact(data.blockScale.x));
  AddGroup(insert, entity, 42, Exact(data.blockScale.y));
  // Group 50 of an INSERT is in degrees, whereas the context data stores radians.
  AddGroup(insert, entity, 50, Exact(data.blockRotation * 180 / 3.14159265358979323846));
  // An empty cursor gives DrawInsert no following entities to read.
  std::vector<Entity> none;
  StoredCursor cursor(none);
  DrawInsert(context, insert, cursor, frame, layer);
}

}  // namespace

void DrawMultiLeader(DrawContext& context, const Entity& entity, const Frame& frame,
                     std::string_view layer) {
  MultiLeader data;
  // If the proxy graphics draw nothing either, the entity is counted as passed over.
  if (!Read(entity, data)) {
    if (!DrawProxyGraphics(context, entity, frame, layer))
      context.passedOver.Add(kNoRecordForm, entity.kind);
    return;
  }
  // Leader type 0 suppresses the leader lines but still draws the content.
  if (data.leaderType != 0) {
    for (const Leader& leader : data.leaders)
      for (const LeaderLine& line : leader.lines)
        DrawLeaderLine(context, entity, frame, layer, data, leader, line);
  }
  if (data.hasText) {
    DrawContentText(context, entity, frame, layer, data);
  } else if (data.hasBlock) {
    DrawContentBlock(context, entity, frame, layer, data);
  }
}

}  // namespace plenvo
