// Writes a large, realistic R12 drawing for the benchmarks: a header, a LAYER table of ten
// layers and an ENTITIES section of LINE (60 %), ARC (12 %), CIRCLE (10 %) and TEXT (18 %)
// entities, group codes right-aligned, lines ended by CR LF, some text in CP932.
//
//   plenvo-generate-drawing SIZE_IN_MB OUTPUT [SEED]

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

class Writer {
 public:
  explicit Writer(std::FILE* out) : out_(out) { buffer_.reserve(1 << 20); }
  ~Writer() { Flush(); }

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
    if (buffer_.size() >= (1 << 20)) Flush();
  }
  void Pair(int code, double value) {
    char digits[32];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6).ptr;
    Pair(code, std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  void Flush() {
    total_ += buffer_.size();
    std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
    buffer_.clear();
  }
  std::uint64_t size() const { return total_ + buffer_.size(); }

 private:
  std::FILE* out_;
  std::string buffer_;
  std::uint64_t total_ = 0;
};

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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: plenvo-generate-drawing SIZE_IN_MB OUTPUT [SEED]\n", stderr);
    return 2;
  }
  const std::uint64_t target = std::strtoull(argv[1], nullptr, 10) * 1000 * 1000;
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  std::mt19937_64 random(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20261213);
  std::uniform_real_distribution<double> coordinate(-500.0, 500.0);
  std::uniform_real_distribution<double> size(0.5, 25.0);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> pick(0, 9);
  std::uniform_int_distribution<int> angle(0, 359);
  {
    Writer w(out);
    w.Pair(0, "SECTION");
    w.Pair(2, "HEADER");
    w.Pair(9, "$ACADVER");
    w.Pair(1, "AC1009");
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
    while (w.size() < target) {
      const int kind = percent(random);
      const char* layer = kLayers[pick(random)];
      if (kind < 60) {
        w.Pair(0, "LINE");
        w.Pair(8, layer);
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
  if (std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
