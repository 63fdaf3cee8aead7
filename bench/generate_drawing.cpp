// Writes a large, realistic drawing for the benchmarks.
//
//   plenvo-generate-drawing SIZE_IN_MB OUTPUT [SEED [LAYOUT]]
//
// LAYOUT r12 (the default): a header, a LAYER table of ten layers and an ENTITIES section of
// LINE (60 %), ARC (12 %), CIRCLE (10 %) and TEXT (18 %) entities, group codes right-aligned,
// lines ended by CR LF, some text in CP932.
// LAYOUT modern: an AC1015 drawing as AutoCAD 2000 writes it (handles, owners, subclass
// markers) with LWPOLYLINE and INSERTs of three blocks among the entities.
// LAYOUT modern-as-r12: the same drawing in R12 layout, for the classic reader: each polyline
// segment a LINE, each INSERT its block's entities moved into place. It is as large as the modern
// drawing would be (SIZE_IN_MB is the modern drawing's size), so both hold the same entities.

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

namespace {

// Pairs collect in a string of about one MiB and go out in one fwrite per flush; size() adds the
// bytes already flushed to those still buffered, so a counting writer (nullptr) measures exactly
// what a file writer would write.
class Writer {
 public:
  // out: nullptr counts the bytes without writing them.
  explicit Writer(std::FILE* out) : out_(out) { buffer_.reserve(1 << 20); }
  // In main each Writer lives inside its branch's block, so this last Flush runs before fclose and
  // no buffered pairs are lost.
  ~Writer() { Flush(); }

  // The group code is padded to three columns: code 8 gives width 1 and start 2, so "  8"; code
  // 330 gives width 3 and start 0, so "330". Every line, code and value, ends in CR LF.
  void Pair(int code, std::string_view value) {
    // Right-aligned in three columns, as R12 writers do.
    char field[8] = {' ', ' ', ' '};
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, code).ptr;
    const auto width = static_cast<std::size_t>(end - digits);
    const std::size_t start = width < 3 ? 3 - width : 0;
    for (std::size_t i = 0; i < width; ++i) field[start + i] = digits[i];
    buffer_.append(field, start + width);
    buffer_.append("\r\n");
    buffer_.append(value);
    buffer_.append("\r\n");
    // Flushing once the buffer reaches one MiB keeps it near that size, plus at most one pair.
    if (buffer_.size() >= (1 << 20)) Flush();
  }
  // Doubles are spelled fixed with six decimals: -123.4567 becomes "-123.456700", 0.0 becomes
  // "0.000000".
  void Pair(int code, double value) {
    char digits[32];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6).ptr;
    Pair(code, std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  // Handles go out as hexadecimal when hex is set; to_chars writes lowercase letters, so the loop
  // raises them, and 0x10a becomes "10A".
  void Pair(int code, std::uint64_t handle, bool hex) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, handle, hex ? 16 : 10).ptr;
    for (char* c = digits; c != end; ++c) *c = static_cast<char>(std::toupper(*c));
    Pair(code, std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  // total_ grows even when out_ is nullptr, which is what lets the counting writer report a size.
  void Flush() {
    total_ += buffer_.size();
    if (out_ != nullptr) std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
    buffer_.clear();
  }
  std::uint64_t size() const { return total_ + buffer_.size(); }

 private:
  std::FILE* out_;
  std::string buffer_;
  std::uint64_t total_ = 0;
};

// Ten names indexed by pick (0 to 9); kLinetypes gives each layer its linetype at the same index.
const char* const kLayers[] = {"0",     "WIRE",  "BUS",   "PARTS", "PINS",
                               "NOTES", "FRAME", "POWER", "GND",   "REF"};
const char* const kLinetypes[] = {"CONTINUOUS", "CONTINUOUS", "DASHED",     "CONTINUOUS",
                                  "DOT",        "CENTER1",    "CONTINUOUS", "PHANTOM1",
                                  "HIDDEN",     "CONTINUOUS"};
// Part names and notes; the Japanese ones in CP932 bytes (抵抗, 電源, 出力, コンデンサ).
const char* const kTexts[] = {"R1",
                              "C12",
                              "VCC",
                              "GND",
                              "U3 74HC04",
                              "\x92\xef\x8d\x52",
                              "\x93\x64\x8c\xb9",
                              "\x8f\x6f\x97\xcd",
                              "\x83\x52\x83\x93\x83\x66\x83\x93\x83\x54",
                              "NET_0042"};

// One drawing of the modern layout, written as AutoCAD 2000 writes it or, entity for entity, in
// R12 layout.
class ModernDrawing {
 public:
  // Both writers receive every entity from the same call and the same random values, so the two
  // drawings hold the same geometry; main passes the file as one of them and a counting writer as
  // the other.
  ModernDrawing(Writer& modern, Writer& r12) : modern_(modern), r12_(r12) {}

  // Must run before any entity: it writes the header and LAYER table to both drawings, the BLOCKS
  // section to the modern one only, then opens ENTITIES in both.
  void Begin() {
    for (Writer* w : {&modern_, &r12_}) {
      const bool modern = w == &modern_;
      w->Pair(0, "SECTION");
      w->Pair(2, "HEADER");
      w->Pair(9, "$ACADVER");
      // The R12 drawing declares AC1009 so a classic reader takes it as R12.
      w->Pair(1, modern ? "AC1015" : "AC1009");
      w->Pair(9, "$DWGCODEPAGE");
      w->Pair(3, "ANSI_932");
      w->Pair(9, "$HANDSEED");
      w->Pair(5, "FFFFFF");
      w->Pair(0, "ENDSEC");
      w->Pair(0, "SECTION");
      w->Pair(2, "TABLES");
      w->Pair(0, "TABLE");
      w->Pair(2, "LAYER");
      if (modern) {
        w->Pair(5, "2");
        w->Pair(330, "0");
        w->Pair(100, "AcDbSymbolTable");
      }
      w->Pair(70, "10");
      for (int i = 0; i < 10; ++i) {
        w->Pair(0, "LAYER");
        if (modern) {
          // Layer handles run from 0x10 to 0x19 and name the table's handle 2 as owner; entity
          // handles start above 0x100, so they never collide with these.
          w->Pair(5, static_cast<std::uint64_t>(0x10 + i), true);
          w->Pair(330, "2");
          w->Pair(100, "AcDbSymbolTableRecord");
          w->Pair(100, "AcDbLayerTableRecord");
        }
        w->Pair(2, kLayers[i]);
        w->Pair(70, "0");
        w->Pair(62, std::to_string(i % 8));
        w->Pair(6, kLinetypes[i]);
      }
      w->Pair(0, "ENDTAB");
      w->Pair(0, "ENDSEC");
    }
    // The blocks live only in the modern drawing; the R12 one draws their entities in place.
    modern_.Pair(0, "SECTION");
    modern_.Pair(2, "BLOCKS");
    // Block entities are written through Head as well, so they take the first entity handles, from
    // 0x101.
    for (int b = 0; b < kBlocks; ++b) {
      Head(modern_, "BLOCK", "0", "AcDbBlockBegin");
      modern_.Pair(2, kBlockNames[b]);
      modern_.Pair(70, "0");
      modern_.Pair(10, 0.0);
      modern_.Pair(20, 0.0);
      modern_.Pair(30, 0.0);
      for (const auto& part : kBlockParts[b]) PartModern(part);
      Head(modern_, "ENDBLK", "0", "AcDbBlockEnd");
    }
    modern_.Pair(0, "ENDSEC");
    for (Writer* w : {&modern_, &r12_}) {
      w->Pair(0, "SECTION");
      w->Pair(2, "ENTITIES");
    }
  }

  // Closes ENTITIES and ends both files; call it after the last entity.
  void End() {
    for (Writer* w : {&modern_, &r12_}) {
      w->Pair(0, "ENDSEC");
      w->Pair(0, "EOF");
    }
  }

  // The modern copy gets a handle, owner and subclass markers through Head; the R12 copy gets only
  // the kind and layer before the shared coordinates.
  void Line(const char* layer, double x1, double y1, double x2, double y2) {
    Head(modern_, "LINE", layer, "AcDbLine");
    r12_.Pair(0, "LINE");
    r12_.Pair(8, layer);
    for (Writer* w : {&modern_, &r12_}) {
      w->Pair(10, x1);
      w->Pair(20, y1);
      w->Pair(30, "0.0");
      w->Pair(11, x2);
      w->Pair(21, y2);
      w->Pair(31, "0.0");
    }
  }

  void Circle(const char* layer, double x, double y, double r) {
    Head(modern_, "CIRCLE", layer, "AcDbCircle");
    r12_.Pair(0, "CIRCLE");
    r12_.Pair(8, layer);
    for (Writer* w : {&modern_, &r12_}) {
      w->Pair(10, x);
      w->Pair(20, y);
      w->Pair(30, "0.0");
      w->Pair(40, r);
    }
  }

  void Arc(const char* layer, double x, double y, double r, double start, double end) {
    // A modern ARC is first an AcDbCircle; the AcDbArc marker goes after the radius and before the
    // two angles.
    Head(modern_, "ARC", layer, "AcDbCircle");
    r12_.Pair(0, "ARC");
    r12_.Pair(8, layer);
    for (Writer* w : {&modern_, &r12_}) {
      w->Pair(10, x);
      w->Pair(20, y);
      w->Pair(30, "0.0");
      w->Pair(40, r);
      if (w == &modern_) w->Pair(100, "AcDbArc");
      w->Pair(50, start);
      w->Pair(51, end);
    }
  }

  void Text(const char* layer, double x, double y, const char* text, bool turned) {
    Head(modern_, "TEXT", layer, "AcDbText");
    r12_.Pair(0, "TEXT");
    r12_.Pair(8, layer);
    for (Writer* w : {&modern_, &r12_}) {
      w->Pair(10, x);
      w->Pair(20, y);
      w->Pair(30, "0.0");
      w->Pair(40, "2.5");
      w->Pair(1, text);
      // A turned text gets rotation 90; otherwise code 50 is left out.
      if (turned) w->Pair(50, "90.0");
      if (w == &modern_) w->Pair(100, "AcDbText");
    }
  }

  // An open or closed polyline of straight segments.
  void Polyline(const char* layer, const double* xy, int count, bool closed) {
    // The modern drawing holds one LWPOLYLINE with all its vertices; the R12 drawing holds one
    // LINE per segment.
    Head(modern_, "LWPOLYLINE", layer, "AcDbPolyline");
    modern_.Pair(90, std::to_string(count));
    modern_.Pair(70, closed ? "1" : "0");
    modern_.Pair(43, "0.0");
    for (int i = 0; i < count; ++i) {
      modern_.Pair(10, xy[2 * i]);
      modern_.Pair(20, xy[2 * i + 1]);
    }
    // A closed polyline of 3 vertices gives 3 segments, 0-1, 1-2 and 2-0, the last wrapping
    // through (i + 1) % count; an open one gives 2.
    const int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
      const int j = (i + 1) % count;
      // These R12 LINEs carry no 30 and 31 codes.
      r12_.Pair(0, "LINE");
      r12_.Pair(8, layer);
      r12_.Pair(10, xy[2 * i]);
      r12_.Pair(20, xy[2 * i + 1]);
      r12_.Pair(11, xy[2 * j]);
      r12_.Pair(21, xy[2 * j + 1]);
    }
  }

  // A RESISTOR inserted at (100, 50) gives, in the R12 drawing, a first LINE from (100, 50) to
  // (102.5, 50): both ends of each part are moved by x and y.
  void Insert(const char* layer, int block, double x, double y) {
    Head(modern_, "INSERT", layer, "AcDbBlockReference");
    modern_.Pair(2, kBlockNames[block]);
    modern_.Pair(10, x);
    modern_.Pair(20, y);
    modern_.Pair(30, "0.0");
    for (const auto& part : kBlockParts[block]) {
      // The R12 drawing holds what the INSERT draws: its parts moved, on the INSERT's layer.
      r12_.Pair(0, part.circle ? "CIRCLE" : "LINE");
      r12_.Pair(8, layer);
      r12_.Pair(10, x + part.a);
      r12_.Pair(20, y + part.b);
      if (part.circle) {
        r12_.Pair(40, part.c);
      } else {
        r12_.Pair(11, x + part.c);
        r12_.Pair(21, y + part.d);
      }
    }
  }

  // main stops on this size whichever writer is the file, so a modern-as-r12 drawing ends after
  // the same entities as the modern drawing of the same SIZE.
  std::uint64_t ModernSize() const { return modern_.size(); }

 private:
  struct Part {
    bool circle;
    // For a circle, d is unused.
    double a, b, c, d;  // LINE: a,b to c,d; CIRCLE: centre a,b, radius c
  };
  static constexpr int kBlocks = 3;
  static constexpr const char* kBlockNames[kBlocks] = {"RESISTOR", "CAPACITOR", "PIN"};
  // Every block has exactly four parts; the PIN block mixes two lines with two circles.
  static constexpr Part kBlockParts[kBlocks][4] = {
      {{false, 0, 0, 2.5, 0},
       {false, 2.5, -1, 7.5, -1},
       {false, 7.5, 1, 2.5, 1},
       {false, 7.5, 0, 10, 0}},
      {{false, 0, 0, 4.5, 0},
       {false, 4.5, -2, 4.5, 2},
       {false, 5.5, -2, 5.5, 2},
       {false, 5.5, 0, 10, 0}},
      {{false, 0, 0, 5, 0}, {true, 5.5, 0, 0.5, 0}, {false, 6, 0, 8, 0}, {true, 8.25, 0, 0.25, 0}},
  };

  // The handle is raised before it is written, so handles are unique and rise through the file;
  // the owner is always "1F".
  void Head(Writer& w, const char* kind, const char* layer, const char* subclass) {
    w.Pair(0, kind);
    w.Pair(5, ++handle_, true);
    w.Pair(330, "1F");
    w.Pair(100, "AcDbEntity");
    w.Pair(8, layer);
    w.Pair(100, subclass);
  }
  // Block parts are written on layer "0" in block coordinates.
  void PartModern(const Part& part) {
    Head(modern_, part.circle ? "CIRCLE" : "LINE", "0", part.circle ? "AcDbCircle" : "AcDbLine");
    modern_.Pair(10, part.a);
    modern_.Pair(20, part.b);
    modern_.Pair(30, "0.0");
    if (part.circle) {
      modern_.Pair(40, part.c);
    } else {
      modern_.Pair(11, part.c);
      modern_.Pair(21, part.d);
      modern_.Pair(31, "0.0");
    }
  }

  Writer& modern_;
  Writer& r12_;
  // Starts at 0x100 so the first handle written is 0x101, above the layer handles.
  std::uint64_t handle_ = 0x100;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs(
        "usage: plenvo-generate-drawing SIZE_IN_MB OUTPUT [SEED [r12|modern|modern-as-r12]]\n",
        stderr);
    return 2;
  }
  const std::string layout = argc > 4 ? argv[4] : "r12";
  if (layout != "r12" && layout != "modern" && layout != "modern-as-r12") {
    std::fprintf(stderr, "unknown layout %s: r12, modern or modern-as-r12\n", layout.c_str());
    return 2;
  }
  // SIZE_IN_MB counts decimal megabytes: 5 gives 5,000,000 bytes. A SIZE with no digits gives 0,
  // and the drawing then holds no entities.
  const std::uint64_t target = std::strtoull(argv[1], nullptr, 10) * 1000 * 1000;
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  // With the same seed and standard library the same drawing comes out.
  std::mt19937_64 random(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20261213);
  std::uniform_real_distribution<double> coordinate(-500.0, 500.0);
  std::uniform_real_distribution<double> size(0.5, 25.0);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> pick(0, 9);
  std::uniform_int_distribution<int> angle(0, 359);
  if (layout != "r12") {
    Writer file(out);
    Writer counted(nullptr);
    const bool modern = layout == "modern";
    // For "modern" the file writes the modern drawing and the R12 copy is only counted; for
    // "modern-as-r12" it is the other way round.
    ModernDrawing drawing(modern ? file : counted, modern ? counted : file);
    drawing.Begin();
    std::uniform_int_distribution<int> vertices(3, 8);
    std::uniform_real_distribution<double> step(-20.0, 20.0);
    std::uniform_int_distribution<int> block(0, 2);
    double xy[16];
    while (drawing.ModernSize() < target) {
      // kind picks the entity: below 45 LINE (45 %), 45 to 54 ARC (10 %), 55 to 62 CIRCLE (8 %),
      // 63 to 77 TEXT (15 %), 78 to 94 LWPOLYLINE (17 %), 95 to 99 INSERT (5 %).
      const int kind = percent(random);
      const char* layer = kLayers[pick(random)];
      if (kind < 45) {
        const double x1 = coordinate(random), y1 = coordinate(random);
        drawing.Line(layer, x1, y1, coordinate(random), coordinate(random));
      } else if (kind < 55) {
        const double x = coordinate(random), y = coordinate(random), r = size(random);
        const double start = angle(random);
        drawing.Arc(layer, x, y, r, start, static_cast<double>(angle(random)));
      } else if (kind < 63) {
        const double x = coordinate(random), y = coordinate(random);
        drawing.Circle(layer, x, y, size(random));
      } else if (kind < 78) {
        const double x = coordinate(random), y = coordinate(random);
        // pick below 2 turns 20 % of texts.
        drawing.Text(layer, x, y, kTexts[pick(random)], pick(random) < 2);
      } else if (kind < 95) {
        // From 3 to 8 vertices, each within 20 units of the one before on both axes; xy holds 16
        // values, room for 8 vertices.
        const int count = vertices(random);
        xy[0] = coordinate(random);
        xy[1] = coordinate(random);
        for (int i = 1; i < count; ++i) {
          xy[2 * i] = xy[2 * i - 2] + step(random);
          xy[2 * i + 1] = xy[2 * i - 1] + step(random);
        }
        // pick below 3 closes 30 % of the polylines.
        drawing.Polyline(layer, xy, count, pick(random) < 3);
      } else {
        const int which = block(random);
        const double x = coordinate(random);
        drawing.Insert(layer, which, x, coordinate(random));
      }
    }
    drawing.End();
  } else {
    Writer w(out);
    w.Pair(0, "SECTION");
    w.Pair(2, "HEADER");
    w.Pair(9, "$ACADVER");
    w.Pair(1, "AC1009");
    // The extents match the coordinate range of -500 to 500.
    w.Pair(9, "$EXTMIN");
    w.Pair(10, -500.0);
    w.Pair(20, -500.0);
    w.Pair(9, "$EXTMAX");
    w.Pair(10, 500.0);
    w.Pair(20, 500.0);
    w.Pair(0, "ENDSEC");
    w.Pair(0, "SECTION");
    w.Pair(2, "TABLES");
    w.Pair(0, "TABLE");
    w.Pair(2, "LAYER");
    w.Pair(70, "10");
    for (int i = 0; i < 10; ++i) {
      w.Pair(0, "LAYER");
      w.Pair(2, kLayers[i]);
      w.Pair(70, "0");
      w.Pair(62, std::to_string(i % 8));
      w.Pair(6, kLinetypes[i]);
    }
    w.Pair(0, "ENDTAB");
    w.Pair(0, "ENDSEC");
    w.Pair(0, "SECTION");
    w.Pair(2, "ENTITIES");
    // Stops once the written bytes reach the target, so the file ends at most one entity plus the
    // closing pairs past it.
    while (w.size() < target) {
      const int kind = percent(random);
      const char* layer = kLayers[pick(random)];
      if (kind < 60) {
        w.Pair(0, "LINE");
        w.Pair(8, layer);
        // 30 % of lines carry their own colour, 0 to 9.
        if (pick(random) < 3) w.Pair(62, std::to_string(pick(random)));
        w.Pair(10, coordinate(random));
        w.Pair(20, coordinate(random));
        w.Pair(30, "0.0");
        w.Pair(11, coordinate(random));
        w.Pair(21, coordinate(random));
        w.Pair(31, "0.0");
      } else if (kind < 72) {
        w.Pair(0, "ARC");
        w.Pair(8, layer);
        w.Pair(10, coordinate(random));
        w.Pair(20, coordinate(random));
        w.Pair(30, "0.0");
        w.Pair(40, size(random));
        w.Pair(50, static_cast<double>(angle(random)));
        w.Pair(51, static_cast<double>(angle(random)));
      } else if (kind < 82) {
        w.Pair(0, "CIRCLE");
        w.Pair(8, layer);
        w.Pair(10, coordinate(random));
        w.Pair(20, coordinate(random));
        w.Pair(30, "0.0");
        w.Pair(40, size(random));
      } else {
        w.Pair(0, "TEXT");
        w.Pair(8, layer);
        w.Pair(10, coordinate(random));
        w.Pair(20, coordinate(random));
        w.Pair(30, "0.0");
        w.Pair(40, "2.5");
        w.Pair(1, kTexts[pick(random)]);
        if (pick(random) < 2) w.Pair(50, "90.0");
        // 20 % of texts carry alignment 1 with a second alignment point in 11 and 21.
        if (pick(random) < 2) {
          w.Pair(72, "1");
          w.Pair(11, coordinate(random));
          w.Pair(21, coordinate(random));
        }
      }
    }
    w.Pair(0, "ENDSEC");
    w.Pair(0, "EOF");
  }
  // The writers have already flushed in their destructors; fclose can still fail on a write that
  // was held back, and that is reported.
  if (std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
