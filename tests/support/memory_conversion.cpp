/*
 * Runs a whole conversion over a drawing held in memory and keeps the records in memory.
 * MemoryEnvironment serves the drawing through a LineReader in chunks of the given size. For each
 * record file it opens a fresh MemoryRecordSink that it owns itself, and hands the run only a
 * SharedSink that forwards to it. ConvertFromMemory builds the request, runs ConvertFile and
 * copies the records out before the environment is destroyed.
 */
#include "support/memory_conversion.h"

#include "text/line_reader.h"
#include "text/record_file.h"

namespace plenvo {
namespace {

// Forwards to a sink the environment keeps, so the records outlive the run's own handle.
class SharedSink final : public RecordSink {
 public:
  explicit SharedSink(MemoryRecordSink& target) : target_(target) {}
  void WriteLine(std::string_view text) override { target_.WriteLine(text); }
  void Close() override { target_.Close(); }

 private:
  // A reference into the environment, so the environment must outlive every sink it hands out.
  MemoryRecordSink& target_;
};

class MemoryEnvironment final : public WindowlessEnvironment {
 public:
  MemoryEnvironment(std::string_view drawing, std::size_t chunkSize)
      : drawing_(drawing), chunkSize_(chunkSize) {}

  std::unique_ptr<LineReader> OpenDrawing(const PathString&) override {
    return std::make_unique<LineReader>(MemoryBytes(drawing_), chunkSize_);
  }
  PathString ProgramDirectory() override { return PathString(1, '.'); }
  std::unique_ptr<RecordSink> OpenRecordFile(const PathString&) override {
    // Each record file opened replaces the previous one's text, so only the last file opened is
    // kept.
    records_ = MemoryRecordSink();
    return std::make_unique<SharedSink>(records_);
  }
  // Moves nothing anywhere; it only empties currentPath.
  void HandOffRecords(const PathString&, PathString& currentPath) override { currentPath.clear(); }

  const std::string& records() const { return records_.text(); }

 private:
  // A view of the caller's text: the drawing must stay alive for the whole run.
  std::string_view drawing_;
  std::size_t chunkSize_;
  MemoryRecordSink records_;
};

}  // namespace

MemoryConversion ConvertFromMemory(std::string_view drawing,
                                   const std::optional<SelectedPreset>& preset,
                                   std::size_t chunkSize, ReaderMode reader) {
  MemoryEnvironment environment(drawing, chunkSize);
  ConvertRequest request;
  // OpenDrawing ignores the path it is given, so these names only give the request a location.
  request.drawing = DrawingLocation{PathString(1, '.'), PathString(1, 'm')};
  request.preset = preset;
  request.reader = reader;
  RunMembers members;
  MemoryConversion result;
  result.outcome = ConvertFile(request, members, environment);
  // Copied here because the environment and its sink end with this function.
  result.records = environment.records();
  return result;
}

}  // namespace plenvo
