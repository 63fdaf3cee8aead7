// The preview read back with a real XML parser: one element per record, in record order,
// with the coordinates, pens, arc directions and text placement the records say.

#include "preview/svg_preview.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "support/temp_directory.h"
#include "support/xml_document.h"
#include "text/failure.h"

namespace plenvo {
namespace {

namespace fs = std::filesystem;
using testing::ParseXml;
using testing::XmlElement;

struct Picture {
  std::string bytes;
  XmlElement svg;
  std::vector<const XmlElement*> drawn;  // the elements of the records, in document order
};

Picture Draw(const std::vector<std::string>& records, const PreviewFacts& facts = {},
             const std::string& title = "drawing.dxf") {
  testing::TempDirectory dir("plenvo-preview");
  const fs::path path = dir.path() / "drawing.svg";
  SvgPreview preview(path, title, *CodePage::Named("CP932"));
  for (const auto& record : records) preview.AddRecord(record);
  preview.Finish(facts);
  Picture picture;
  picture.bytes = testing::ReadFileBytes(path);
  auto parse = ParseXml(picture.bytes);
  EXPECT_TRUE(parse.ok) << parse.error << "\n" << picture.bytes;
  picture.svg = std::move(parse.root);
  return picture;
}

// The elements that stand for records: the children of the one group.
std::vector<const XmlElement*> Drawn(const XmlElement& svg) {
  std::vector<const XmlElement*> drawn;
  for (const auto* g : svg.Descendants("g")) {
    for (const auto& child : g->children) drawn.push_back(&child);
  }
  return drawn;
}

std::vector<double> Numbers(std::string_view text) {
  std::vector<double> numbers;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == ',' || (c >= 'A' && c <= 'Z') || c == '(' || c == ')') {
      ++i;
      continue;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (error != std::errc()) {
      ++i;
      continue;
    }
    numbers.push_back(value);
    i = static_cast<std::size_t>(end - text.data());
  }
  return numbers;
}

TEST(SvgPreview, OneElementPerRecordWithItsCoordinatesYUp) {
  const auto picture = Draw({
      "Line 1500 2250 3000 2250 8 513 0 0",
      "Arc 1000 2000 500 0 90 8 1 0 0",
      "Arc 500 600 250 0 0 8 1 0 0",
      "Text \"R1\" 1000 2000 1500 8",
      "Line -1 1000 -88 996",
  });
  ASSERT_EQ(picture.svg.name, "svg");
  const auto drawn = Drawn(picture.svg);
  ASSERT_EQ(drawn.size(), 5u) << picture.bytes;

  EXPECT_EQ(drawn[0]->name, "line");
  EXPECT_EQ(drawn[0]->Attribute("x1"), "1500");
  EXPECT_EQ(drawn[0]->Attribute("y1"), "-2250");
  EXPECT_EQ(drawn[0]->Attribute("x2"), "3000");
  EXPECT_EQ(drawn[0]->Attribute("y2"), "-2250");

  EXPECT_EQ(drawn[1]->name, "path");
  EXPECT_EQ(drawn[1]->Attribute("d"), "M1500 -2000 A500 500 0 0 0 1000 -2500");

  EXPECT_EQ(drawn[2]->name, "circle");
  EXPECT_EQ(drawn[2]->Attribute("cx"), "500");
  EXPECT_EQ(drawn[2]->Attribute("cy"), "-600");
  EXPECT_EQ(drawn[2]->Attribute("r"), "250");

  EXPECT_EQ(drawn[3]->name, "text");
  EXPECT_EQ(drawn[3]->Attribute("transform"), "translate(1000 -2000)");
  EXPECT_EQ(drawn[3]->Attribute("font-size"), "1500");
  EXPECT_EQ(drawn[3]->text, "R1");

  EXPECT_EQ(drawn[4]->Attribute("x1"), "-1");
  EXPECT_EQ(drawn[4]->Attribute("y2"), "-996");

  // One colour for the pens, another for the texts.
  const auto groups = picture.svg.Descendants("g");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_NE(groups[0]->Attribute("stroke"), drawn[3]->Attribute("fill"));
  EXPECT_EQ(drawn[3]->Attribute("stroke"), "none");
  EXPECT_EQ(groups[0]->Attribute("fill"), "none");
}

TEST(SvgPreview, EachPenHasItsDashPatternAndWeight) {
  struct Case {
    std::string tail;
    std::string dashes;  // "<none>": solid
    std::string width;   // "<none>": the group's thin pen
  };
  const std::vector<Case> cases = {
      {" 8 0 0 0", "<none>", "0.25%"},                                // wire
      {" 24 2 0 0", "<none>", "0.5%"},                                // bus
      {" 8 1 0 0", "<none>", "<none>"},                               // solid
      {" 8 513 0 0", "0.1%,0.5%", "<none>"},                          // dotted
      {" 8 1025 0 0", "1.2%,0.6%", "<none>"},                         // dashed
      {" 8 1537 0 0", "1.2%,0.45%,0.1%,0.45%", "<none>"},             // dash-dot
      {" 8 2049 0 0", "1.2%,0.45%,0.1%,0.45%,0.1%,0.45%", "<none>"},  // dash-dot-dot
      {"", "<none>", "<none>"},                                       // no pen
  };
  std::vector<std::string> records;
  for (const auto& c : cases) {
    records.push_back("Line 0 0 1000 0" + c.tail);
    records.push_back("Arc 0 0 100 10 80" + c.tail);
  }
  const auto picture = Draw(records);
  const auto drawn = Drawn(picture.svg);
  ASSERT_EQ(drawn.size(), records.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const Case& c = cases[i / 2];
    SCOPED_TRACE(records[i]);
    EXPECT_EQ(drawn[i]->Attribute("stroke-dasharray"), c.dashes);
    EXPECT_EQ(drawn[i]->Attribute("stroke-width"), c.width);
  }
  EXPECT_EQ(picture.svg.Descendants("g")[0]->Attribute("stroke-width"), "0.12%");
}

// The centre and the sweep (counter-clockwise with y up, in degrees) an SVG arc command draws,
// worked out from its end points and flags as SVG renderers do.
struct DrawnArc {
  double cx, cy, startDegrees, sweepDegrees;
};
DrawnArc ArcOfPath(const std::string& d) {
  const auto n = Numbers(d);  // x1 y1 r r rotation large sweep x2 y2
  EXPECT_EQ(n.size(), 9u) << d;
  if (n.size() != 9) return {};
  const double x1 = n[0], y1 = n[1], r = n[2], x2 = n[7], y2 = n[8];
  const bool large = n[5] != 0, positive = n[6] != 0;
  const double hx = (x1 - x2) / 2, hy = (y1 - y2) / 2;
  const double square = std::max(0.0, (r * r - hx * hx - hy * hy) / (hx * hx + hy * hy));
  const double coefficient = (large != positive ? 1 : -1) * std::sqrt(square);
  const double cx = coefficient * hy + (x1 + x2) / 2;
  const double cy = -coefficient * hx + (y1 + y2) / 2;
  const double start = std::atan2(y1 - cy, x1 - cx);
  double sweep = std::atan2(y2 - cy, x2 - cx) - start;
  if (!positive && sweep > 0) sweep -= 2 * std::numbers::pi;
  if (positive && sweep < 0) sweep += 2 * std::numbers::pi;
  // Back to y up: the page's y is the negated drawing y.
  return {cx, -cy, -start * 180 / std::numbers::pi, -sweep * 180 / std::numbers::pi};
}

TEST(SvgPreview, ArcsRunCounterClockwiseFromStartToEndAngle) {
  struct Case {
    std::string record;
    double startDegrees;
    double sweepDegrees;
  };
  const std::vector<Case> cases = {
      {"Arc 1000 2000 500 0 90 8 1 0 0", 0, 90},     {"Arc 1000 2000 500 90 0 8 1 0 0", 90, 270},
      {"Arc 1000 2000 500 350 10 8 1 0 0", -10, 20}, {"Arc 1000 2000 500 -90 90 8 1 0 0", -90, 180},
      {"Arc 1000 2000 500 30 -30 8 1 0 0", 30, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    const auto picture = Draw({c.record});
    const auto drawn = Drawn(picture.svg);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0]->name, "path");
    const DrawnArc arc = ArcOfPath(drawn[0]->Attribute("d"));
    EXPECT_NEAR(arc.cx, 1000, 0.01);
    EXPECT_NEAR(arc.cy, 2000, 0.01);
    EXPECT_NEAR(arc.startDegrees, c.startDegrees, 0.01);
    EXPECT_NEAR(arc.sweepDegrees, c.sweepDegrees, 0.01);
  }
  // A quarter arc from 0 to 90 ends at the top of its circle, above the centre.
  const auto picture = Draw({"Arc 0 0 1000 0 90 8 1 0 0"});
  const auto quarter = Numbers(Drawn(picture.svg).at(0)->Attribute("d"));
  ASSERT_EQ(quarter.size(), 9u);
  EXPECT_EQ(quarter[7], 0);
  EXPECT_EQ(quarter[8], -1000);
}

TEST(SvgPreview, TextTurnsByItsQuadrantAndAlignsByItsFlags) {
  struct Case {
    int flags;
    std::string transform;
    std::string anchor;
    std::string dy;
  };
  const std::vector<Case> cases = {
      {8, "translate(100 -200)", "<none>", "-2"},  // left, bottom
      {256 | 8, "translate(100 -200) rotate(-90)", "<none>", "-2"},
      {512 | 6 | 24, "translate(100 -200) rotate(-180)", "middle", "<none>"},  // baseline
      {768 | 2 | 0, "translate(100 -200) rotate(-270)", "end", "8"},           // top
      {16, "translate(100 -200)", "<none>", "3.5"},                            // middle
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    const auto picture = Draw({"Text \"T\" 100 200 10 " + std::to_string(c.flags)});
    const auto drawn = Drawn(picture.svg);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0]->Attribute("transform"), c.transform);
    EXPECT_EQ(drawn[0]->Attribute("text-anchor"), c.anchor);
    EXPECT_EQ(drawn[0]->Attribute("dy"), c.dy);
    EXPECT_EQ(drawn[0]->Attribute("font-size"), "10");
  }
}

TEST(SvgPreview, JapaneseTextWithMarkupCharactersStaysWellFormed) {
  // CP932: 抵抗 R&<"1"> ソ (ソ ends in the byte of a backslash), then a byte that decodes to
  // nothing.
  const std::string bytes = "\x92\xEF\x8D\x52 R&<\"1\"> \x83\x5C\xFF";
  const auto picture =
      Draw({"Text \"" + bytes + "\" 0 0 100 8"}, {}, "図面 & <draft> \"1\" \xFF.dxf");
  const auto drawn = Drawn(picture.svg);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0]->text, "抵抗 R&<\"1\"> ソ\xEF\xBF\xBD");
  const auto titles = picture.svg.Descendants("title");
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0]->text, "図面 & <draft> \"1\" \xEF\xBF\xBD.dxf");
}

TEST(SvgPreview, ViewBoxFitsTheDrawingWithAMargin) {
  // 1000 wide, 500 high; the margin is 2 % of the longer side on every side.
  const auto picture = Draw({"Line 0 0 1000 0 8 1 0 0", "Line 0 500 0 0"});
  EXPECT_EQ(picture.svg.Attribute("viewBox"), "-20 -520 1040 540");
  EXPECT_EQ(picture.svg.Attribute("width"), "1000");
  EXPECT_EQ(picture.svg.Attribute("height"), "519");
  // An arc widens the box only where it runs: this one passes the top of its circle.
  const auto arc = Draw({"Arc 0 0 100 45 135 8 1 0 0"});
  const auto box = Numbers(arc.svg.Attribute("viewBox"));
  ASSERT_EQ(box.size(), 4u);
  EXPECT_NEAR(-box[1], 100 + 0.02 * 141.42, 0.01);             // top: y 100 plus the margin
  EXPECT_NEAR(box[1] + box[3], -70.71 + 0.02 * 141.42, 0.01);  // bottom: the ends at y 70.7
  // Nothing drawn is still a picture.
  const auto empty = Draw({});
  EXPECT_EQ(empty.svg.Attribute("viewBox"), "-1 -1 2 2");
  EXPECT_TRUE(Drawn(empty.svg).empty());
}

TEST(SvgPreview, DescriptionCountsRecordsAndSaysWhatIsMissing) {
  PreviewFacts facts;
  facts.passedOver = 3;
  facts.failure = "value \"abc\" of group 10 is not a number";
  const auto picture = Draw({"Line 0 0 1 1", "Arc 0 0 5 0 0 8 1 0 0", "Arc 0 0 5 0 90 8 1 0 0",
                             "Text \"a\" 0 0 1 8", "garbage", ""},
                            facts);
  const auto desc = picture.svg.Descendants("desc");
  ASSERT_EQ(desc.size(), 1u);
  EXPECT_EQ(desc[0]->text,
            "Records: 1 Line, 2 Arc (1 full circle), 1 Text. Entities passed over: 3. Lines "
            "that are not a record, not drawn: 2. The conversion failed (value \"abc\" of group "
            "10 is not a number); the picture shows the records written before the failure.");
  EXPECT_EQ(Drawn(picture.svg).size(), 4u);
}

TEST(SvgPreview, LeavesNoScratchFileBehind) {
  testing::TempDirectory dir("plenvo-preview");
  const fs::path path = dir.path() / "a.svg";
  {
    SvgPreview preview(path, "a", CodePage::Default());
    preview.AddRecord("Line 0 0 1 1");
    EXPECT_TRUE(fs::exists(dir.path() / "a.svg.part"));
  }
  EXPECT_FALSE(fs::exists(path)) << "no picture without Finish";
  EXPECT_TRUE(fs::is_empty(dir.path()));
  {
    SvgPreview preview(path, "a", CodePage::Default());
    preview.AddRecord("Line 0 0 1 1");
    preview.Finish({});
  }
  EXPECT_TRUE(fs::exists(path));
  EXPECT_FALSE(fs::exists(dir.path() / "a.svg.part"));
  EXPECT_THROW(SvgPreview(dir.path() / "missing" / "a.svg", "a", CodePage::Default()), Failure);
}

TEST(SvgPreview, ManyRecordsAreStreamedNotHeld) {
  // Past the flush size several times over; the picture holds every element in order.
  std::vector<std::string> records;
  for (int i = 0; i < 20000; ++i) records.push_back("Line " + std::to_string(i) + " 0 0 0");
  const auto picture = Draw(records);
  const auto drawn = Drawn(picture.svg);
  ASSERT_EQ(drawn.size(), records.size());
  EXPECT_EQ(drawn.back()->Attribute("x1"), "19999");
}

}  // namespace
}  // namespace plenvo
