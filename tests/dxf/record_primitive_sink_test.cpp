// Primitives become records through the classic value rules: a computed value gives what its
// shortest round-trip text gives through ScaledFloor and ScaledRound.

#include "dxf/record_primitive_sink.h"

#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>

#include "dxf/drawing_failure.h"
#include "rules/pen_setup.h"
#include "rules/value_rules.h"
#include "text/record_file.h"

namespace plenvo {
namespace {

std::string Shortest(double x) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

TEST(ScaledOf, AgreesWithTheRulesOnTheShortestText) {
  // A fixed seed gives the same 200000 values on each run, so a failure can be repeated.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> magnitude(-7, 5);
  std::uniform_int_distribution<int> cents(-100000, 100000);
  const float scales[] = {1000.0f, 1.0f, 25.4f, 0.001f, 3.3f};
  for (int i = 0; i < 200000; ++i) {
    // Half of them near-decimal values as drawings hold them, half anything.
    const double x = i % 2 ? cents(random) / 100.0 + 0.005 * (i % 3)
                           : std::pow(10.0, magnitude(random)) * (i % 4 < 2 ? 1 : -1);
    const float scale = scales[i % 5];
    const std::string text = Shortest(x);
    SCOPED_TRACE(text);
    EXPECT_EQ(ScaledFloorOf(x, scale), ScaledFloor(text, scale));
    EXPECT_EQ(ScaledRoundOf(x, scale), ScaledRound(text, scale));
  }
}

// Runs one primitive through a RecordPrimitiveSink scaled by 1000 on x, y and text, and returns
// the records written.
std::string Draw(const Primitive& primitive) {
  MemoryRecordSink sink;
  RecordWriter writer(sink);
  PenSetup pens;
  pens.scaleX = pens.scaleY = pens.scaleText = 1000.0f;
  RecordPrimitiveSink primitives(writer, pens);
  primitives.Draw(primitive);
  return sink.text();
}

TEST(RecordPrimitiveSink, WritesEachKindAsTheClassicRecords) {
  Primitive line;
  line.kind = PrimitiveKind::Line;
  line.x1 = 1.5;
  line.y1 = -0.0015;
  line.x2 = 3;
  line.y2 = 2.25;
  line.pen = " 1 2 3 4";
  Primitive circle;
  circle.kind = PrimitiveKind::Circle;
  circle.x1 = 1;
  circle.y1 = 2;
  circle.radius = 0.0035;
  Primitive arc = circle;
  arc.kind = PrimitiveKind::Arc;
  arc.radius = 1;
  arc.startAngle = 0.4;
  arc.endAngle = 90.5;
  Primitive fullTurn = arc;
  fullTurn.startAngle = 0;
  fullTurn.endAngle = 359.8;
  Primitive sliver = arc;
  sliver.startAngle = 10.1;
  sliver.endAngle = 10.3;
  Primitive text;
  text.kind = PrimitiveKind::Text;
  text.x1 = 1;
  text.y1 = 2;
  text.height = 0.0035;
  text.rotation = 90;
  text.horizontal = 1;
  text.vertical = 0;
  text.text = "R1";
  struct Case {
    const char* name;
    const Primitive& primitive;
    const char* records;
  };
  // Worked values at scale 1000: y1 -0.0015 is -1.5, written -2, and radius 0.0035 is 3.5, written
  // 4. For the sliver, 10.1 and 10.3 degrees on radius 1 around (1,2) put the ends near (1.9845,
  // 2.1754) and (1.9839, 2.1788), written 1984 2175 and 1983 2178.
  const Case cases[] = {
      {"line", line, "Line 1500 -2 3000 2250 1 2 3 4\r\n"},
      {"circle: radius rounded", circle, "Arc 1000 2000 4 0 0"},
      {"arc: angles rounded", arc, "Arc 1000 2000 1000 0 90"},
      {"nearly a full turn is a circle", fullTurn, "Arc 1000 2000 1000 0 0"},
      {"nearly nothing is its chord", sliver, "Line 1984 2175 1983 2178"},
      {"text: height floored, flags from rotation and alignment", text,
       "Text \"R1\" 1000 2000 3 286\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the start of the output is compared, so a case that gives no \r\n checks just the
    // values it lists.
    EXPECT_TRUE(Draw(c.primitive).starts_with(c.records)) << Draw(c.primitive);
  }
}

TEST(RecordPrimitiveSink, AValueTooLargeOnceScaledFailsOnItsLine) {
  Primitive line;
  line.kind = PrimitiveKind::Line;
  // 3e6 times 1000 is 3e9, above the 2147483647 a signed 32-bit value holds.
  line.x2 = 3e6;
  line.lines[2] = 42;
  try {
    Draw(line);
    ADD_FAILURE() << "no failure";
  } catch (const DrawingFailure& failure) {
    // The failure carries the line stored in lines[2].
    EXPECT_EQ(failure.line(), 42);
  }
}

}  // namespace
}  // namespace plenvo
