// Prints what the modern reader draws from one drawing, one primitive a line, so a reader
// written by others (tests/dxf/ezdxf_compare.py) can check it entity by entity:
//
//   plenvo_dxf_primitive_dump DRAWING
//
// Fields are separated by tabs; a layer or a text escapes tab, line breaks and backslash as \t,
// \n, \r and \\. Numbers are shortest round-trip decimals, so a value read from the drawing
// comes out exactly as it was read.
//   LINE    layer computed x1 y1 x2 y2
//   ARC     layer computed cx cy radius start end      (degrees, counter-clockwise)
//   CIRCLE  layer computed cx cy radius
//   TEXT    layer computed x y height rotation h v text
//   PASSED  reason kind count
//   FAILED  line reason                                 (exit status 2)

#include <charconv>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "dxf/drawing_failure.h"
#include "dxf/modern_reader.h"
#include "dxf/primitive.h"
#include "rules/pen_setup.h"
#include "text/code_page.h"
#include "text/line_reader.h"

namespace plenvo {
namespace {

void Put(std::string& out, double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out += '\t';
  out.append(buffer, result.ptr);
}

void PutText(std::string& out, std::string_view text) {
  out += '\t';
  for (const char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
}

class PrintingSink final : public PrimitiveSink {
 public:
  void Draw(const Primitive& p) override {
    line_.clear();
    switch (p.kind) {
      case PrimitiveKind::Line: line_ = "LINE"; break;
      case PrimitiveKind::Arc: line_ = "ARC"; break;
      case PrimitiveKind::Circle: line_ = "CIRCLE"; break;
      case PrimitiveKind::Text: line_ = "TEXT"; break;
    }
    PutText(line_, p.layer);
    line_ += p.computed ? "\t1" : "\t0";
    Put(line_, p.x1);
    Put(line_, p.y1);
    switch (p.kind) {
      case PrimitiveKind::Line:
        Put(line_, p.x2);
        Put(line_, p.y2);
        break;
      case PrimitiveKind::Arc:
        Put(line_, p.radius);
        Put(line_, p.startAngle);
        Put(line_, p.endAngle);
        break;
      case PrimitiveKind::Circle: Put(line_, p.radius); break;
      case PrimitiveKind::Text:
        Put(line_, p.height);
        Put(line_, p.rotation);
        line_ += '\t' + std::to_string(p.horizontal) + '\t' + std::to_string(p.vertical);
        PutText(line_, p.text);
        break;
    }
    line_ += '\n';
    std::fwrite(line_.data(), 1, line_.size(), stdout);
  }

 private:
  std::string line_;
};

int Dump(const char* path) {
  PenSetup pens;
  pens.scaleX = pens.scaleY = pens.scaleText = 1000.0f;
  PrintingSink sink;
  // Texts and layer names in UTF-8, as the other reader gives them.
  const auto utf8 = CodePage::Named("UTF-8");
  if (!utf8) {
    std::fprintf(stderr, "this system cannot convert to UTF-8\n");
    return 1;
  }
  ModernReader reader(pens, *utf8, sink);
  int status = 0;
  try {
    LineReader input(OpenFileBytes(path, FailureSubject::Drawing));
    reader.Read(input);
  } catch (const DrawingFailure& failure) {
    std::printf("FAILED\t%lld\t%s\n", static_cast<long long>(failure.line()), failure.what());
    status = 2;
  } catch (const std::exception& failure) {
    std::printf("FAILED\t0\t%s\n", failure.what());
    status = 2;
  }
  for (const auto& count : reader.passedOver().counts()) {
    std::string line = "PASSED";
    PutText(line, count.reason);
    PutText(line, count.kind);
    line += '\t' + std::to_string(count.count) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return status;
}

}  // namespace
}  // namespace plenvo

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: plenvo_dxf_primitive_dump DRAWING\n");
    return 1;
  }
  return plenvo::Dump(argv[1]);
}
