// One entity's groups collected from the group pairs, and a long LWPOLYLINE's vertices handed to
// a vertex sink while it is read.

#include "dxf/entity_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/line_reader.h"

namespace plenvo {
namespace {

// "0|LINE|8|0" -> one group value per line.
std::string Lines(std::string_view pipes) {
  // Each '|' becomes a line break and one more closes the last value, so "0|LINE" gives
  // "0\nLINE\n"; a value cannot itself hold a '|'.
  std::string text(pipes);
  for (char& c : text) {
    if (c == '|') c = '\n';
  }
  return text + "\n";
}

// The codes and values kept, "code=value" each.
std::vector<std::string> Kept(const Entity& entity) {
  // Kept groups come out in the reader's order, and the tests compare whole vectors, so a change
  // of order fails them as surely as a changed value.
  std::vector<std::string> kept;
  for (const auto& group : entity.groups) {
    kept.push_back(std::to_string(group.code) + "=" + group.value);
  }
  return kept;
}

TEST(EntityReader, KeepsAnEntitysOwnGroupsOnly) {
  const struct {
    const char* what;
    const char* written;
    const char* groups;  // after "0|<written>"
    const char* kind;
    std::vector<std::string> kept;
  } cases[] = {
      {"application groups",
       "LINE",
       "102|{ACAD_REACTORS|330|1F|102|}|8|A|62|1",
       "LINE",
       {"8=A", "62=1"}},
      {"extended data to the end", "LINE", "8|A|1001|APP|1000|x|8|B", "LINE", {"8=A"}},
      {"embedded object to the end", "MTEXT", "8|A|101|Embedded Object|70|1", "MTEXT", {"8=A"}},
      {"values trimmed", "LINE", "8|  A  |62|  1  ", "LINE", {"8=A", "62=1"}},
      {"a text's value keeps its spaces",
       "TEXT",
       "8|  A  |1|  x  |7| S ",
       "TEXT",
       {"8=A", "1=  x  ", "7=S"}},
      {"an attribute's too", "ATTRIB", "8|A|1| x ", "ATTRIB", {"8=A", "1= x "}},
      {"MTEXT pieces keep their spaces",
       "MTEXT",
       "8|  A  |3| ab |1| c ",
       "MTEXT",
       {"8=A", "3= ab ", "1= c "}},
      {"kind upper-cased", "line", "8|A", "LINE", {"8=A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dxf = Lines(std::string("0|") + c.written + "|" + c.groups + "|0|EOF");
    LineReader input(MemoryBytes(dxf), 64);
    EntityReader reader(input);
    // Read expects the reader to be standing on the entity's code 0 pair already, so NextPair must
    // run once first.
    ASSERT_TRUE(reader.NextPair());
    Entity entity;
    reader.Read(entity, nullptr);
    EXPECT_EQ(entity.kind, c.kind);
    EXPECT_EQ(entity.line, 2);
    EXPECT_EQ(Kept(entity), c.kept);
    EXPECT_FALSE(entity.truncated);
    EXPECT_EQ(reader.pair().code, 0);  // the code 0 that ends it is left
    EXPECT_EQ(reader.pair().value, "EOF");
  }
}

TEST(EntityReader, LwPolylineVerticesTakeTheirYAndBulgeAndTheEndIsTruncated) {
  const std::string dxf = Lines("0|LWPOLYLINE|8|A|90|2|10|1|20|2|42|0.5|40|9|10|3|20|4|91|7|70|1");
  LineReader input(MemoryBytes(dxf), 64);
  EntityReader reader(input);
  reader.NextPair();
  Entity entity;
  reader.Read(entity, nullptr);
  ASSERT_EQ(entity.vertices.size(), 2u);
  EXPECT_EQ(entity.vertices[0].x, 1);
  EXPECT_EQ(entity.vertices[0].y, 2);
  EXPECT_EQ(entity.vertices[0].bulge, 0.5);
  EXPECT_EQ(entity.vertices[0].line, 8);  // the line of its 10 value
  EXPECT_EQ(entity.vertices[1].x, 3);
  EXPECT_EQ(entity.vertices[1].y, 4);
  EXPECT_EQ(Kept(entity), (std::vector<std::string>{"8=A", "90=2", "70=1"}));
  EXPECT_TRUE(entity.truncated);  // the input ends inside it
  EXPECT_TRUE(reader.atEnd());
}

// Counts Begin and Finish calls and notes how many vertices the entity held at Begin, plus the x
// of each vertex streamed to it. Begin returns take_, which decides between streaming the
// remaining vertices and dropping them.
class RecordingSink final : public VertexSink {
 public:
  explicit RecordingSink(bool take) : take_(take) {}
  bool Begin(const Entity& entity) override {
    ++begun;
    heldAtBegin = entity.vertices.size();
    return take_;
  }
  void Add(const Vertex& vertex) override { added.push_back(vertex.x); }
  void Finish(const Entity& entity) override {
    ++finished;
    groupsAtFinish = entity.groups.size();
  }

  int begun = 0, finished = 0;
  std::size_t heldAtBegin = 0, groupsAtFinish = 0;
  std::vector<double> added;

 private:
  bool take_;
};

TEST(EntityReader, ALongLwPolylineGoesToTheSinkInOrderOrIsDropped) {
  // Three more than the 65536 vertices the entity is expected to hold when Begin is called, so
  // some vertices must arrive after Begin.
  constexpr int kVertices = 65'536 + 3;
  std::string dxf = "0\nLWPOLYLINE\n8\nA\n";
  for (int i = 0; i < kVertices; ++i) dxf += "10\n" + std::to_string(i) + "\n20\n0\n";
  dxf += "62\n1\n0\nLINE\n";
  for (const bool take : {true, false}) {
    SCOPED_TRACE(take ? "taken" : "dropped");
    LineReader input(MemoryBytes(dxf), LineReader::kDefaultChunkSize);
    EntityReader reader(input);
    reader.NextPair();
    RecordingSink sink(take);
    Entity entity;
    reader.Read(entity, &sink);
    EXPECT_EQ(sink.begun, 1);
    EXPECT_EQ(sink.heldAtBegin, 65'536u);
    // Taken or dropped, a streamed polyline leaves the entity with the kHandledLwPolyline kind and
    // no held vertices, and the reader stands on the next entity's code 0.
    EXPECT_EQ(entity.kind, kHandledLwPolyline);
    EXPECT_TRUE(entity.vertices.empty());
    EXPECT_EQ(reader.pair().value, "LINE");
    if (!take) {
      EXPECT_TRUE(sink.added.empty());
      EXPECT_EQ(sink.finished, 0);
      continue;
    }
    ASSERT_EQ(sink.added.size(), static_cast<std::size_t>(kVertices));
    for (int i = 0; i < kVertices; ++i) ASSERT_EQ(sink.added[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(sink.finished, 1);
    EXPECT_EQ(sink.groupsAtFinish, 2u);  // the groups after the vertices too
  }
  // Without a sink (a block's entity) every vertex is held.
  LineReader input(MemoryBytes(dxf), LineReader::kDefaultChunkSize);
  EntityReader reader(input);
  reader.NextPair();
  Entity entity;
  reader.Read(entity, nullptr);
  // With no sink the kind is left as it was read.
  EXPECT_EQ(entity.kind, "LWPOLYLINE");
  EXPECT_EQ(entity.vertices.size(), static_cast<std::size_t>(kVertices));
}

}  // namespace
}  // namespace plenvo
