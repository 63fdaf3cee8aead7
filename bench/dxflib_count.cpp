// The peer a C++ user would pick for reading DXF: parse the drawing with dxflib and count its
// layers and the four entity kinds Plenvo converts. It parses only and writes nothing.
//
//   plenvo-bench-dxflib DXF

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <cstdio>

namespace {

class Counter final : public DL_CreationAdapter {
 public:
  void addLayer(const DL_LayerData&) override { ++layers; }
  void addLine(const DL_LineData&) override { ++lines; }
  void addArc(const DL_ArcData&) override { ++arcs; }
  void addCircle(const DL_CircleData&) override { ++circles; }
  void addText(const DL_TextData&) override { ++texts; }

  long layers = 0, lines = 0, arcs = 0, circles = 0, texts = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: plenvo-bench-dxflib DXF\n", stderr);
    return 2;
  }
  Counter counter;
  DL_Dxf dxf;
  if (!dxf.in(argv[1], &counter)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::fprintf(stderr, "layers %ld lines %ld arcs %ld circles %ld texts %ld\n", counter.layers,
               counter.lines, counter.arcs, counter.circles, counter.texts);
  return 0;
}
