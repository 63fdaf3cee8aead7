#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "text/code_page.h"

namespace plenvo {

// How many records of each kind the picture shows.
struct PreviewCounts {
  std::int64_t lines = 0;
  std::int64_t arcs = 0;     // full circles included
  std::int64_t circles = 0;  // Arc records whose angles close the circle
  std::int64_t texts = 0;
  std::int64_t unreadable = 0;  // lines that are not a Line, Arc or Text record
};

// What only the conversion knows, for the picture's description.
struct PreviewFacts {
  std::int64_t passedOver = 0;  // entities the reader passed over
  std::string failure;          // why the conversion stopped; empty when it converted
};

// An SVG picture of record lines as the target CAD draws them, written in one pass with
// bounded memory: the y axis points up, Line records are lines in their pen's dash pattern
// and weight, Arc records arcs counter-clockwise from start to end angle (equal angles a full
// circle), Text records texts at their point with their height, rotation and alignment.
//
// The view box must come before the elements but is known only after the last record, so the
// elements go to a scratch file beside the picture while the records stream in, and Finish
// writes the fitted header and copies them after it. Unlike a second pass over the record
// file, this works for records that go to standard output too.
class SvgPreview {
 public:
  // Starts the picture that Finish writes to path. title names the drawing (UTF-8);
  // codePage decodes the texts of the records. Throws Failure when the scratch file
  // (path with ".part" appended) cannot be created.
  SvgPreview(std::filesystem::path path, std::string_view title, CodePage codePage);
  // Removes the scratch file; without Finish, no picture is written.
  ~SvgPreview();
  SvgPreview(const SvgPreview&) = delete;
  SvgPreview& operator=(const SvgPreview&) = delete;

  // One record line, without its line end. A line that is not a record is counted, not drawn.
  // Throws Failure when the scratch file cannot be written.
  void AddRecord(std::string_view line);

  // Writes the picture (created or truncated) and removes the scratch file. Throws
  // Failure when the picture cannot be written; the scratch file is removed either way.
  void Finish(const PreviewFacts& facts);

  const PreviewCounts& counts() const { return counts_; }

 private:
  struct Bounds {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool empty = true;
    void Add(double x, double y);
  };

  void Flush();
  void DiscardScratch();
  std::string Header(const PreviewFacts& facts) const;

  std::filesystem::path path_;
  std::filesystem::path scratchPath_;
  std::string title_;
  CodePage codePage_;
  std::FILE* scratch_ = nullptr;
  std::string pending_;
  PreviewCounts counts_;
  Bounds bounds_;
};

}  // namespace plenvo
