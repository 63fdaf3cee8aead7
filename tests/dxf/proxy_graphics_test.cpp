// The proxy graphics decoder over hand-made records: each shape kind, a pushed matrix, and
// broken data that must stop the decoding without reading past the end.

#include "dxf/proxy_graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dxf/modern_reader.h"
#include "dxf/proxy_drawing.h"
#include "rules/pen_setup.h"
#include "support/dxf_builder.h"
#include "support/modern_reading.h"
#include "text/code_page.h"
#include "text/line_reader.h"

namespace plenvo {
namespace {

using Bytes = std::vector<unsigned char>;

// One record's data, written little-endian.
class Data {
 public:
  // Appends the value low byte first, so 0x01020304 becomes 04 03 02 01; returning *this lets a
  // record be written as one chain of calls.
  Data& Long(std::uint32_t value) {
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<unsigned char>(value >> (8 * k)));
    return *this;
  }
  // memcpy takes the double's IEEE bits without casting pointers; the bits are then written low
  // byte first, the same order Long uses.
  Data& Double(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int k = 0; k < 8; ++k) bytes.push_back(static_cast<unsigned char>(bits >> (8 * k)));
    return *this;
  }
  // Each vertex is three doubles, 24 bytes; z defaults to 0 for the flat points most cases use.
  Data& Vertex(double x, double y, double z = 0) { return Double(x).Double(y).Double(z); }
  // Zero-terminated, padded to 4 bytes.
  Data& String(const std::string& text) {
    // The padding counts the whole buffer, not the string alone. Every Long and Double adds a
    // multiple of 4 bytes, so this lines up with the string: "AB" plus its zero is 3 bytes, and
    // one pad byte makes 4.
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    return *this;
  }
  Data& UnicodeString(const std::u16string& text) {
    for (char16_t c : text) {
      bytes.push_back(static_cast<unsigned char>(c & 0xFF));
      bytes.push_back(static_cast<unsigned char>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    return *this;
  }
  // The record data built so far; Graphics copies it into each record.
  Bytes bytes;
};

// The header and the records, each with its size and type.
Bytes Graphics(const std::vector<std::pair<std::uint32_t, Data>>& records) {
  // Holds the header first, then each record's size, type and data in the order given.
  Data out;
  // 8 bytes for the two header longs, plus each record's 8-byte size and type. One Square polyline
  // is 4 + 4 * 24 = 100 data bytes, a 108-byte record, so the total is 116.
  std::size_t total = 8;
  for (const auto& record : records) total += 8 + record.second.bytes.size();
  // The header: the total byte count, then the number of records.
  out.Long(static_cast<std::uint32_t>(total)).Long(static_cast<std::uint32_t>(records.size()));
  for (const auto& [type, data] : records) {
    // A record's size counts its own 8-byte header, so an empty record such as the pop-matrix one
    // has size 8.
    out.Long(static_cast<std::uint32_t>(8 + data.bytes.size())).Long(type);
    out.bytes.insert(out.bytes.end(), data.bytes.begin(), data.bytes.end());
  }
  return out.bytes;
}

// The record type numbers the records are written with; DecodeProxyGraphics must know each of them
// to give the expected shapes.
constexpr std::uint32_t kCircle = 2, kArc = 4, kArc3P = 5, kPolyline = 6, kPolygon = 7, kShell = 9,
                        kText = 10, kText2 = 11, kColour = 14, kPushMatrix = 29, kPopMatrix = 31,
                        kLwPolyline = 33, kUnicodeText = 36;

// A vertex count of 4, then the corners of a 2 by 2 square counter-clockwise, 100 bytes in all;
// the tests use it as polyline, polygon and the good record before broken ones.
Data Square() { return Data().Long(4).Vertex(0, 0).Vertex(2, 0).Vertex(2, 2).Vertex(0, 2); }

// Nine records give eight shapes, in record order, because the colour record draws nothing.
TEST(ProxyGraphics, EachShapeKindDecodes) {
  const Bytes bytes = Graphics({
      {kColour, Data().Long(1)},  // an attribute: no shape
      {kPolyline, Square()},
      {kPolygon, Square()},
      {kCircle, Data().Vertex(5, 6).Double(2).Vertex(0, 0, 1)},
      // Start direction +y, a quarter turn counter-clockwise seen from above...
      {kArc, Data().Vertex(1, 1).Double(3).Vertex(0, 0, 1).Vertex(0, 1).Double(1.5707963267948966)},
      // ... and seen from below: the same sweep runs clockwise, from 90 down to 0.
      {kArc,
       Data().Vertex(1, 1).Double(3).Vertex(0, 0, -1).Vertex(0, 1).Double(1.5707963267948966)},
      // Through (1,0), (0,1), (-1,0): the upper half of the unit circle.
      {kArc3P, Data().Vertex(1, 0).Vertex(0, 1).Vertex(-1, 0)},
      {kText,
       Data().Vertex(3, 4).Vertex(0, 0, 1).Vertex(0, 1).Double(2.5).Double(1).Double(0).String(
           "AB")},
      {kText2, Data()
                   .Vertex(7, 8)
                   .Vertex(0, 0, 1)
                   .Vertex(1, 0)
                   .String("CD")
                   .Long(2)
                   .Long(1)
                   .Double(1.5)
                   .Double(1)
                   .Double(0)
                   .Double(0)},
  });
  // Every record here is well formed and known, so nothing may be skipped or flagged.
  const ProxyDecodeResult result = DecodeProxyGraphics(bytes);
  EXPECT_FALSE(result.malformed);
  EXPECT_EQ(result.skipped, 0);
  ASSERT_EQ(result.shapes.size(), 8u);
  EXPECT_EQ(result.shapes[0].kind, ProxyShape::Kind::Polyline);
  EXPECT_EQ(result.shapes[0].points.size(), 4u);
  // The polyline and the polygon have the same four points; only the polygon comes out closed.
  EXPECT_FALSE(result.shapes[0].closed);
  EXPECT_TRUE(result.shapes[1].closed);
  EXPECT_EQ(result.shapes[2].kind, ProxyShape::Kind::Circle);
  EXPECT_EQ(result.shapes[2].cx, 5.0);
  EXPECT_EQ(result.shapes[2].radius, 2.0);
  struct ArcCase {
    double start, end;
  };
  // Degrees for shapes 3, 4 and 5. The first arc starts on +y (90) and turns a quarter to 180.
  // With the normal on -z the same sweep is seen mirrored, from 90 down to 0, and is stored as 0
  // to 90. The three points run from 0 through 90 to 180.
  const ArcCase arcs[] = {{90, 180}, {0, 90}, {0, 180}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const ProxyShape& arc = result.shapes[3 + static_cast<std::size_t>(k)];
    ASSERT_EQ(arc.kind, ProxyShape::Kind::Arc);
    EXPECT_NEAR(arc.startAngle, arcs[k].start, 1e-9);
    EXPECT_NEAR(arc.endAngle, arcs[k].end, 1e-9);
  }
  // The circle through (1,0), (0,1) and (-1,0) has its centre at the origin and a radius of 1.
  EXPECT_NEAR(result.shapes[5].radius, 1.0, 1e-12);
  EXPECT_NEAR(result.shapes[5].cy, 0.0, 1e-12);
  const ProxyShape& text = result.shapes[6];
  EXPECT_EQ(text.kind, ProxyShape::Kind::Text);
  EXPECT_EQ(text.text, "AB");
  EXPECT_EQ(text.height, 2.5);
  // The direction vector (0,1) in the record becomes a rotation of 90 degrees.
  EXPECT_EQ(text.rotation, 90.0);
  // The second text record keeps its string right after the direction, before the two longs and
  // the height 1.5; the expected values check that the fields were read in that order.
  EXPECT_EQ(result.shapes[7].text, "CD");
  EXPECT_EQ(result.shapes[7].height, 1.5);
  EXPECT_EQ(result.shapes[7].x, 7.0);
  // Non-ASCII characters and the backslash become escapes the text decoding reads.
  const Bytes unicode = Graphics({{kUnicodeText, Data()
                                                     .Vertex(0, 0)
                                                     .Vertex(0, 0, 1)
                                                     .Vertex(1, 0)
                                                     .Double(1)
                                                     .Double(1)
                                                     .Double(0)
                                                     .UnicodeString(u"x\u00E9\\")}});
  const ProxyDecodeResult decoded = DecodeProxyGraphics(unicode);
  ASSERT_EQ(decoded.shapes.size(), 1u);
  // The é and the backslash each become a \U+ escape. The backslash is escaped too, so the later
  // text decoding cannot take it as the start of an escape of its own.
  EXPECT_EQ(decoded.shapes[0].text, "x\\U+00E9\\U+005C");
}

TEST(ProxyGraphics, APushedMatrixMovesWhatFollowsUntilItIsPopped) {
  // Turned a quarter turn, scaled by 2 and moved by (10, 20); row-major, column vectors.
  Data matrix;
  // Row-major 4 x 4, so x' = -2y + 10 and y' = 2x + 20.
  for (double v :
       {0.0, -2.0, 0.0, 10.0, 2.0, 0.0, 0.0, 20.0, 0.0, 0.0, 2.0, 0.0, 0.0, 0.0, 0.0, 1.0})
    matrix.Double(v);
  const ProxyDecodeResult result = DecodeProxyGraphics(Graphics({
      {kPushMatrix, matrix},
      {kPolyline, Data().Long(2).Vertex(1, 0).Vertex(1, 1)},
      {kCircle, Data().Vertex(0, 0).Double(1).Vertex(0, 0, 1)},
      {kArc, Data().Vertex(0, 0).Double(1).Vertex(0, 0, 1).Vertex(1, 0).Double(1.5707963267948966)},
      {kPopMatrix, Data()},
      {kPolyline, Data().Long(2).Vertex(1, 0).Vertex(1, 1)},
  }));
  ASSERT_EQ(result.shapes.size(), 4u);
  // The point (1,0) goes to x' = 0 + 10 = 10 and y' = 2 + 20 = 22; the point (1,1) goes to (-2 +
  // 10, 22) = (8, 22).
  EXPECT_NEAR(result.shapes[0].points[0].x, 10, 1e-12);
  EXPECT_NEAR(result.shapes[0].points[0].y, 22, 1e-12);
  EXPECT_NEAR(result.shapes[0].points[1].x, 8, 1e-12);
  EXPECT_NEAR(result.shapes[0].points[1].y, 22, 1e-12);
  // The unit circle at the origin becomes radius 2 around (10, 20).
  EXPECT_NEAR(result.shapes[1].radius, 2, 1e-12);
  EXPECT_NEAR(result.shapes[1].cx, 10, 1e-12);
  // A start on +x turned a quarter becomes 90, so the 90-degree sweep ends at 180.
  EXPECT_NEAR(result.shapes[2].startAngle, 90, 1e-9);
  EXPECT_NEAR(result.shapes[2].endAngle, 180, 1e-9);
  // After the pop the same polyline keeps its raw coordinates.
  EXPECT_EQ(result.shapes[3].points[0].x, 1.0);
}

// In the shell, 8 is the number of longs in the face list that follows: 3,0,1,2 and 3,0,2,3, each
// a vertex count and then its indices, which make two triangles over the unit square.
TEST(ProxyGraphics, AShellDrawsItsFacesAndUnknownPartsAreCounted) {
  const ProxyDecodeResult result = DecodeProxyGraphics(Graphics({
      {kShell, Data()
                   .Long(4)
                   .Vertex(0, 0)
                   .Vertex(1, 0)
                   .Vertex(1, 1)
                   .Vertex(0, 1)
                   .Long(8)
                   .Long(3)
                   .Long(0)
                   .Long(1)
                   .Long(2)
                   .Long(3)
                   .Long(0)
                   .Long(2)
                   .Long(3)
                   .Long(0)
                   .Long(0)},  // the traits: none
      {kLwPolyline, Data().Long(0)},
      // Three points on one line and all but on one: no circle through them.
      {kArc3P, Data().Vertex(0, 0).Vertex(1, 1).Vertex(2, 2)},
      {kArc3P, Data().Vertex(0, 0).Vertex(1e300, 1e-300).Vertex(-1e300, 0)},
  }));
  // Only the two shell faces give shapes. The second face's third point is vertex 3, (0,1), hence
  // x 0.
  EXPECT_FALSE(result.malformed);
  ASSERT_EQ(result.shapes.size(), 2u);
  EXPECT_TRUE(result.shapes[0].closed);
  EXPECT_EQ(result.shapes[1].points[2].x, 0.0);
  // Three are counted: the record with no shape form, and the two three-point arcs that have no
  // circle.
  EXPECT_EQ(result.skipped, 3);
}

TEST(ProxyGraphics, BrokenDataStopsTheDecodingAndKeepsWhatCameBefore) {
  const Bytes good = Graphics({{kPolyline, Square()}});
  struct Case {
    const char* name;
    Bytes bytes;
  };
  std::vector<Case> cases;
  {
    // Dropping the last 5 bytes leaves the second record's size pointing past the end of the data.
    Bytes cut = Graphics({{kPolyline, Square()}, {kPolyline, Square()}});
    cut.resize(cut.size() - 5);  // the second record's size runs past the end
    cases.push_back({"record cut short", cut});
  }
  // The vertex count claims 0xFFFFFFFF points but only one vertex follows.
  cases.push_back(
      {"a count far beyond the data",
       Graphics({{kPolyline, Square()}, {kPolyline, Data().Long(0xFFFFFFFFu).Vertex(0, 0)}})});
  // A size of 4 is smaller than the 8-byte size and type header, so the record cannot hold even
  // itself.
  cases.push_back({"a record size below its own header", [&] {
                     Bytes bytes = Graphics({{kPolyline, Square()}});
                     Data bad;
                     bad.Long(4).Long(kPolyline);
                     bytes.insert(bytes.end(), bad.bytes.begin(), bad.bytes.end());
                     return bytes;
                   }()});
  // One vertex, and a face of one index that points to vertex 7.
  cases.push_back({"a shell face naming a vertex it does not have",
                   Graphics({{kPolyline, Square()},
                             {kShell, Data().Long(1).Vertex(0, 0).Long(2).Long(1).Long(7)}})});
  // The last four bytes are all non-zero and the data ends, so the string never finds its
  // terminator.
  cases.push_back(
      {"a string without its end",
       Graphics(
           {{kPolyline, Square()},
            {kText,
             Data().Vertex(0, 0).Vertex(0, 0, 1).Vertex(1, 0).Double(1).Double(1).Double(0).Long(
                 0x41414141)}})});
  cases.push_back(
      {"a NaN coordinate",
       Graphics({{kPolyline, Square()},
                 {kCircle, Data().Vertex(std::nan(""), 0).Double(1).Vertex(0, 0, 1)}})});
  // Every case puts one good square before the broken record; that square must come through, with
  // the result flagged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProxyDecodeResult result = DecodeProxyGraphics(c.bytes);
    EXPECT_TRUE(result.malformed);
    ASSERT_EQ(result.shapes.size(), 1u);
    EXPECT_EQ(result.shapes[0].points.size(), 4u);
  }
  EXPECT_FALSE(DecodeProxyGraphics(good).malformed);
  // Three bytes are too few for the 8-byte header and count as broken; empty data is simply no
  // graphics.
  EXPECT_TRUE(DecodeProxyGraphics(Bytes{1, 2, 3}).malformed);
  EXPECT_FALSE(DecodeProxyGraphics(Bytes{}).malformed);
}

TEST(ProxyGraphics, TheBytesAreTheHexGroupsAfterTheSizeUpToIt) {
  // Builds an ACAD_PROXY_ENTITY whose groups are stored in the order given, as the reader would
  // keep them.
  auto entity = [](std::vector<std::pair<int, std::string>> groups) {
    Entity made;
    made.kind = "ACAD_PROXY_ENTITY";
    for (auto& [code, value] : groups) made.groups.push_back(StoredGroup{code, value, 1});
    return made;
  };
  struct Case {
    const char* name;
    Entity entity;
    Bytes expected;
  };
  // The size limits the bytes taken (two chunks hold 4, size 3 keeps 3), and hex digits in either
  // case are read. After 160 the chunk that follows 93 is not taken. A 92 that is not followed by
  // 310 chunks does not set the size. A bad digit, an odd digit count or no size group each give
  // no bytes.
  const Case cases[] = {
      {"size 92, two chunks", entity({{90, "498"}, {92, "3"}, {310, "0A0b"}, {310, "FF00"}}),
       Bytes{0x0A, 0x0B, 0xFF}},
      {"size 160; the entity data after 93 is not graphics",
       entity({{160, "2"}, {310, "0102"}, {93, "16"}, {310, "0304"}}), Bytes{1, 2}},
      {"a 92 of another meaning before", entity({{92, "0"}, {291, "1"}, {92, "1"}, {310, "07"}}),
       Bytes{7}},
      {"not hexadecimal", entity({{92, "2"}, {310, "0G00"}}), Bytes{}},
      {"an odd digit count", entity({{92, "2"}, {310, "123"}}), Bytes{}},
      {"no size group", entity({{310, "0102"}}), Bytes{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProxyGraphicsBytes(c.entity), c.expected);
  }
}

// The bytes as 310 groups of at most 8 bytes each, after the size group.
std::string ProxyGroups(const Bytes& bytes, int sizeCode = 92) {
  // Writes the size group, then 310 groups of up to 8 bytes as upper-case hex. The 116-byte square
  // polygon gives 14 full groups and one group of 4 bytes.
  static const char* const kDigits = "0123456789ABCDEF";
  std::string groups = std::to_string(sizeCode) + "|" + std::to_string(bytes.size());
  for (std::size_t at = 0; at < bytes.size(); at += 8) {
    groups += "|310|";
    for (std::size_t k = at; k < std::min(bytes.size(), at + 8); ++k) {
      // High nibble first, so 0x0A becomes "0A".
      groups += kDigits[bytes[k] >> 4];
      groups += kDigits[bytes[k] & 15];
    }
  }
  return groups;
}

// Counts every primitive the reader draws, and keeps the string of each text primitive.
class Counter final : public PrimitiveSink {
 public:
  void Draw(const Primitive& p) override {
    ++count;
    if (p.kind == PrimitiveKind::Text) texts.emplace_back(p.text);
  }
  int count = 0;
  std::vector<std::string> texts;
};

TEST(ProxyGraphics, WhichEntitiesAreDrawnThroughThem) {
  // The square polygon's groups; drawn as the proxy graphics, it gives 4 primitives.
  const std::string square = ProxyGroups(Graphics({{kPolygon, Square()}}));
  struct Case {
    const char* name;
    std::string entity;
    int drawn;
    std::vector<std::string> passedOver;
  };
  // LINE draws one primitive by its own rule and ignores the square. The INSERT draws block B's
  // proxy entity. A byte left after the square, or a part with no shape form, still draws the 4
  // and adds a reason.
  const Case cases[] = {
      {"a proxy entity", "0|ACAD_PROXY_ENTITY|8|0|90|498|" + square + "|93|0", 4, {}},
      {"an unknown kind",
       "0|ARC_DIMENSION|8|0|100|AcDbEntity|" + square + "|100|AcDbDimension",
       4,
       {}},
      {"size group 160",
       "0|ARC_DIMENSION|8|0|" + ProxyGroups(Graphics({{kPolygon, Square()}}), 160),
       4,
       {}},
      {"in a block, moved with its insert", "0|INSERT|8|0|2|B|10|5|20|5", 4, {}},
      {"a kind the records have no form for keeps its reason",
       "0|WIPEOUT|8|0|" + square,
       0,
       {"WIPEOUT 1 (no record form)"}},
      {"a kind drawn by its own rule is not drawn twice",
       "0|LINE|8|0|10|0|20|0|11|1|21|0|" + square,
       1,
       {}},
      {"no proxy graphics: no record form",
       "0|ACAD_PROXY_ENTITY|8|0|90|498|93|0",
       0,
       {"ACAD_PROXY_ENTITY 1 (no record form)"}},
      {"on a layer that is off",
       "0|ACAD_PROXY_ENTITY|8|OFF|" + square,
       0,
       {"ACAD_PROXY_ENTITY 1 (on a layer that is off)"}},
      {"broken off after the square",
       "0|ACAD_PROXY_ENTITY|8|0|" + ProxyGroups([] {
         // One byte after the complete record is too short to be another record.
         Bytes bytes = Graphics({{kPolygon, Square()}});
         bytes.push_back(9);
         return bytes;
       }()),
       4,
       {"ACAD_PROXY_ENTITY 1 (proxy graphics broken off)"}},
      {"a part without a line form",
       "0|ACAD_PROXY_ENTITY|8|0|" +
           ProxyGroups(Graphics({{kPolygon, Square()}, {kLwPolyline, Data().Long(0)}})),
       4,
       {"ACAD_PROXY_ENTITY 1 (part of its proxy graphics has no record form)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh drawing: layer "0", layer "OFF" with a negative colour, and block B
    // holding a proxy entity with the square.
    testing::DxfBuilder dxf;
    dxf.Header("AC1015");
    dxf.LayerTable("0|LAYER|2|0|62|7|0|LAYER|2|OFF|62|-7");
    dxf.Section("BLOCKS", "0|BLOCK|2|B|10|0|20|0|0|ACAD_PROXY_ENTITY|8|0|" + square + "|0|ENDBLK");
    Counter counter;
    // ReadModern returns one line for each entity passed over, giving the kind, the count and the
    // reason.
    const std::vector<std::string> passedOver =
        testing::ReadModern(dxf.Section("ENTITIES", c.entity).Eof().Text(), counter);
    EXPECT_EQ(counter.count, c.drawn);
    EXPECT_EQ(passedOver, c.passedOver);
  }
}

TEST(ProxyGraphics, TextsAreDecodedAsTheDrawingsOtherTexts) {
  const std::string groups = ProxyGroups(Graphics({
      {kText, Data().Vertex(0, 0).Vertex(0, 0, 1).Vertex(1, 0).Double(2).Double(1).Double(0).String(
                  "A%%%B")},
      {kUnicodeText,
       Data().Vertex(0, 0).Vertex(0, 0, 1).Vertex(1, 0).Double(2).Double(1).Double(0).UnicodeString(
           u"\u00B0")},
  }));
  testing::DxfBuilder dxf;
  dxf.Header("AC1015");
  const std::string text =
      dxf.Section("ENTITIES", "0|ACAD_PROXY_ENTITY|8|0|" + groups).Eof().Text();
  Counter counter;
  // The two proxy texts must come out through the same text decoding the drawing's own texts use.
  testing::ReadModern(text, counter);
  // The %% codes read; the degree sign in the records' code page (CP932).
  ASSERT_EQ(counter.texts.size(), 2u);
  EXPECT_EQ(counter.texts[0], "A%B");
  EXPECT_EQ(counter.texts[1], "\x81\x8B");
}

}  // namespace
}  // namespace plenvo
