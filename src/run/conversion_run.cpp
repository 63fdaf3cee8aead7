#include "run/conversion_run.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "classic/entity_recognizer.h"
#include "records/record_writer.h"
#include "text/line_reader.h"
#include "text/record_file.h"
#include "text/text_file_error.h"

namespace plenvo {
namespace {

constexpr std::int64_t kMostLines = INT32_MAX;
constexpr const char* kConvertErr = "ConvertErr";

// Why a run stopped, and what the reason is about.
struct RunFailure {
  FailureSubject subject;
  std::string reason;
  std::string explanation = {};
};

// The path as the user reads it, UTF-8.
std::string PathText(const PathString& path) {
  const std::u8string text = std::filesystem::path(path).u8string();
  return std::string(text.begin(), text.end());
}

std::string CannotWriteRecordFile(const PathString& path) {
  return "一時ファイルを書き込めません: " + PathText(path);
}

// Passes records on, counts them and words a failed write for the user.
class RecordCounter final : public RecordSink {
 public:
  explicit RecordCounter(RecordSink& inner) : inner_(inner) {}
  void WriteLine(std::string_view text) override {
    try {
      inner_.WriteLine(text);
    } catch (const TextFileError& error) {
      throw RunFailure{FailureSubject::RecordFile,
                       std::string("cannot write the records: ") + error.what()};
    }
    ++count_;
  }
  void Close() override {
    try {
      inner_.Close();
    } catch (const TextFileError& error) {
      throw RunFailure{FailureSubject::RecordFile,
                       std::string("cannot write the records: ") + error.what()};
    }
  }
  std::int64_t count() const { return count_; }

 private:
  RecordSink& inner_;
  std::int64_t count_ = 0;
};

// One run: what it opens lives here and is released when it ends, however it ends.
class Run {
 public:
  Run(const ConvertRequest& request, RunMembers& members, RunEnvironment& environment)
      : request_(request), members_(members), environment_(environment) {}

  ConvertOutcome Execute();

 private:
  void SetUp();
  void OpenRecordFile();
  void Loop();
  void EndOfInput();
  void ReleaseFiles();

  const ConvertRequest& request_;
  RunMembers& members_;
  RunEnvironment& environment_;

  FailureStage stage_ = FailureStage::SetUp;
  std::int64_t lineTotal_ = 0;
  std::unique_ptr<LineReader> drawing_;
  PathString recordFilePath_;
  std::unique_ptr<RecordSink> recordFile_;
  std::unique_ptr<RecordCounter> records_;
  std::unique_ptr<RecordWriter> writer_;
  std::unique_ptr<EntityRecognizer> recognizer_;
  DrawingCursor cursor_;
};

void Run::SetUp() {
  environment_.ClearClipboard();
  environment_.SetMousePointer(MousePointer::ArrowQuestion);
  try {
    ApplySelectedPreset(request_.preset, members_.pens);
  } catch (const PresetError& error) {
    throw RunFailure{FailureSubject::Settings, error.what()};
  }
  if (!request_.drawing) throw RunFailure{FailureSubject::Drawing, "no file is selected"};
  members_.currentPath = environment_.CanonicalPath(
      JoinDirectoryAndName(request_.drawing->directory, request_.drawing->fileName));

  try {
    // The first pass only counts lines, so the progress bar knows its range.
    drawing_ = environment_.OpenDrawing(members_.currentPath);
    lineTotal_ = drawing_->CountRemainingLines();
    drawing_->Close();
    if (lineTotal_ > kMostLines) {
      throw RunFailure{FailureSubject::Drawing, "the file has more than 2147483647 lines"};
    }
    drawing_ = environment_.OpenDrawing(members_.currentPath);
  } catch (const TextFileError& error) {
    throw RunFailure{FailureSubject::Drawing, std::string("cannot read the file: ") + error.what()};
  }

  OpenRecordFile();
  records_ = std::make_unique<RecordCounter>(*recordFile_);
  writer_ = std::make_unique<RecordWriter>(*records_);

  cursor_.window.Clear();
  cursor_.input = drawing_.get();
  cursor_.borrowLines = true;
  drawing_->SetBeforeReuse([this] { cursor_.window.Detach(); });
  recognizer_ = std::make_unique<EntityRecognizer>(
      members_.pens, *writer_, [this](float value) { environment_.SetProgressValue(value); });
  environment_.SetMousePointer(MousePointer::Hourglass);
  environment_.SetProgressMin(0.0f);
  environment_.SetProgressMax(static_cast<float>(lineTotal_));
  cursor_.lineCounter = 0;
}

void Run::OpenRecordFile() {
  recordFilePath_ = JoinDirectoryAndName(environment_.ProgramDirectory(), RecordFileName());
  std::string reason;
  try {
    recordFile_ = environment_.OpenRecordFile(recordFilePath_);
    return;
  } catch (const std::exception& error) {
    reason = error.what();
  }
  // The program's folder is read-only (Program Files, a share, a protected folder): the
  // user's own folder takes the file.
  const PathString spare = environment_.SpareRecordDirectory();
  if (!spare.empty()) {
    recordFilePath_ = JoinDirectoryAndName(spare, RecordFileName());
    std::error_code ignored;  // a folder that cannot be made fails the open below
    std::filesystem::create_directories(spare, ignored);
    try {
      recordFile_ = environment_.OpenRecordFile(recordFilePath_);
      return;
    } catch (const std::exception& error) {
      reason = error.what();
    }
  }
  throw RunFailure{FailureSubject::RecordFile, reason, CannotWriteRecordFile(recordFilePath_)};
}

void Run::Loop() {
  while (!drawing_->AtEnd()) {
    cursor_.window.ShiftBorrowed(drawing_->ReadLine());
    recognizer_->RecognizeStep(cursor_, cursor_.lineCounter % 2);
    if (cursor_.lineCounter == kMostLines) {
      throw ConvertFailure("the file has more than 2147483647 lines");
    }
    ++cursor_.lineCounter;
  }
  // A failure from here on concerns the end of the file: its last line.
  if (cursor_.lineCounter > 0) --cursor_.lineCounter;
}

void Run::EndOfInput() {
  records_->Close();
  drawing_->Close();
  drawing_.reset();
  stage_ = FailureStage::HandOff;
  environment_.HandOffRecords(recordFilePath_, members_.currentPath);
}

void Run::ReleaseFiles() {
  if (recordFile_) {
    try {
      recordFile_->Close();
    } catch (const std::exception&) {
      // The run has already failed; its first reason is the one to report.
    }
  }
  if (drawing_) drawing_->Close();
  recognizer_.reset();
  writer_.reset();
  records_.reset();
  recordFile_.reset();
  drawing_.reset();
}

ConvertOutcome Run::Execute() {
  ConvertOutcome outcome;
  try {
    try {
      SetUp();
      stage_ = FailureStage::Loop;
      Loop();
      EndOfInput();
      outcome.succeeded = true;
    } catch (const RunFailure&) {
      throw;
    } catch (const ExplainedFailure& error) {
      throw RunFailure{
          stage_ == FailureStage::HandOff ? FailureSubject::RecordFile : FailureSubject::Drawing,
          error.what(), error.explanation()};
    } catch (const TextFileError& error) {
      // A failed read of the drawing in the loop, or of the records in the hand-off.
      if (stage_ == FailureStage::HandOff)
        throw RunFailure{FailureSubject::RecordFile, error.what()};
      throw RunFailure{FailureSubject::Drawing,
                       std::string("cannot read the file: ") + error.what()};
    } catch (const std::exception& error) {
      throw RunFailure{
          stage_ == FailureStage::HandOff ? FailureSubject::RecordFile : FailureSubject::Drawing,
          error.what()};
    }
  } catch (const RunFailure& failure) {
    outcome.stage = stage_;
    outcome.subject = failure.subject;
    outcome.reason = failure.reason;
    outcome.explanation = failure.explanation;
    if (stage_ == FailureStage::Loop) outcome.line = std::int64_t{cursor_.lineCounter} + 1;
  }

  if (records_) outcome.records = records_->count();
  if (recognizer_) outcome.passedOverNames = recognizer_->passedOverNames();
  if (outcome.succeeded) return outcome;

  // Both files are released before the message: the next run opens the record file again.
  ReleaseFiles();
  cursor_.window.Clear();
  // The clean-up's own failures (a clipboard still held, say) must not hide why the run
  // stopped: the message below is what the user needs.
  try {
    environment_.SetMousePointer(MousePointer::Default);
  } catch (const std::exception&) {
  }
  try {
    environment_.ClearClipboard();
  } catch (const std::exception&) {
  }
  std::string message = kConvertErr;
  if (!outcome.explanation.empty()) message += "\r\n" + outcome.explanation;
  environment_.ShowMessage(message);
  return outcome;
}

}  // namespace

PathString RecordFileName() {
  const std::string name = "TmpFile.qvd";
  return PathString(name.begin(), name.end());
}

ConvertOutcome ConvertFile(const ConvertRequest& request, RunMembers& members,
                           RunEnvironment& environment) {
  Run run(request, members, environment);
  return run.Execute();
}

}  // namespace plenvo
