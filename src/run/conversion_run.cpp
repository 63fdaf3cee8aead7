#include "run/conversion_run.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "dxf/drawing_failure.h"
#include "dxf/drawing_signature.h"
#include "dxf/modern_reader.h"
#include "dxf/record_primitive_sink.h"
#include "records/record_writer.h"
#include "rules/drawing_cursor.h"
#include "run/classic_drawing_reader.h"
#include "run/modern_drawing_reader.h"
#include "run/pending_records.h"
#include "text/failure.h"
#include "text/line_reader.h"
#include "text/record_file.h"

namespace plenvo {
namespace {

constexpr const char* kConvertErr = "ConvertErr";

// Passes records on and counts them, by kind too.
class RecordCounter final : public RecordSink {
 public:
  explicit RecordCounter(RecordSink& inner) : inner_(inner) {}
  void WriteLine(std::string_view text) override {
    inner_.WriteLine(text);
    ++count_;
    // The record's first word: Line, Arc or Text.
    if (!text.empty()) {
      if (text.front() == 'L') ++lines_;
      if (text.front() == 'A') ++arcs_;
      if (text.front() == 'T') ++texts_;
    }
  }
  void Close() override { inner_.Close(); }
  std::int64_t count() const { return count_; }
  std::int64_t lines() const { return lines_; }
  std::int64_t arcs() const { return arcs_; }
  std::int64_t texts() const { return texts_; }

 private:
  RecordSink& inner_;
  std::int64_t count_ = 0, lines_ = 0, arcs_ = 0, texts_ = 0;
};

// The kinds the modern reader draws and the classic rules do not read: a drawing that holds one
// is read by the modern reader under auto.
std::vector<std::string> KindsOnlyModernDraws() {
  return {"POLYLINE", "LWPOLYLINE", "INSERT", "DIMENSION", "MTEXT",       "ELLIPSE", "SPLINE",
          "SOLID",    "TRACE",      "3DFACE", "LEADER",    "MULTILEADER", "MLINE",   "ACAD_TABLE"};
}

// One run: what it opens lives here and is released when it ends, however it ends.
class Run {
 public:
  Run(const ConvertRequest& request, RunMembers& members, RunEnvironment& environment)
      : request_(request), members_(members), environment_(environment) {}

  ConvertOutcome Execute();

 private:
  void SetUp();
  void ChooseReader();
  void StartModernReader();
  void OpenRecordFile();
  void Loop();
  // Under auto, the classic rules stopped where they would lose an entity: the modern reader
  // reads the drawing from its start instead, its records in place of theirs.
  void SwitchToModernReader();
  void EndOfInput();
  void ReleaseFiles();
  // The reason the user reads for a failure at the current stage.
  std::string ReasonFor(const Failure& failure) const;

  const ConvertRequest& request_;
  RunMembers& members_;
  RunEnvironment& environment_;

  FailureStage stage_ = FailureStage::SetUp;
  std::string explanation_;  // for the user, under "ConvertErr"
  std::int64_t lineTotal_ = 0;
  DrawingSignature signature_;
  std::unique_ptr<LineReader> drawing_;
  PathString recordFilePath_;
  std::unique_ptr<RecordSink> recordFile_;
  std::unique_ptr<PendingRecords> pending_;  // under auto, while the classic rules read
  std::unique_ptr<RecordCounter> records_;
  std::unique_ptr<RecordWriter> writer_;
  std::unique_ptr<RecordPrimitiveSink> primitives_;
  std::unique_ptr<DrawingReader> reader_;
  ClassicDrawingReader* classic_ = nullptr;  // reader_, when it is the classic rules
  bool modern_ = false;
  std::string switchedFor_;     // the kind that made auto switch to the modern reader
  std::string keptClassicFor_;  // the kind auto could not switch for: the records had gone
};

// Auto picks the modern reader for drawings of its versions, and for older ones as soon as the
// classic rules would lose an entity.
void Run::ChooseReader() {
  const bool modern =
      request_.reader == ReaderMode::Modern ||
      (request_.reader == ReaderMode::Auto && IsModernVersion(signature_.acadVersion));
  if (modern) {
    StartModernReader();
    return;
  }
  auto classic = std::make_unique<ClassicDrawingReader>(
      members_.pens, *writer_,
      [shown = &environment_.Feedback()](float value) { shown->SetProgressValue(value); });
  if (request_.reader == ReaderMode::Auto) classic->StopWhenLosing(KindsOnlyModernDraws());
  classic_ = classic.get();
  reader_ = std::move(classic);
}

void Run::StartModernReader() {
  primitives_ = std::make_unique<RecordPrimitiveSink>(*writer_, members_.pens);
  reader_ = std::make_unique<ModernDrawingReader>(
      members_.pens, request_.recordCodePage ? *request_.recordCodePage : CodePage::Default(),
      *primitives_, [shown = &environment_.Feedback()](std::int64_t line) {
        shown->SetProgressValue(static_cast<float>(line));
      });
  classic_ = nullptr;
  modern_ = true;
}

void Run::SetUp() {
  WindowFeedback& feedback = environment_.Feedback();
  feedback.ClearClipboard();
  feedback.SetMousePointer(MousePointer::ArrowQuestion);
  ApplySelectedPreset(request_.preset, members_.pens);
  if (!request_.drawing)
    throw Failure(FailureSubject::Drawing, OfKind(FailureKind::NoFileSelected));
  members_.currentPath = environment_.CanonicalPath(
      JoinDirectoryAndName(request_.drawing->directory, request_.drawing->fileName));

  // The first pass reads the drawing's version and counts lines, so the progress bar knows its
  // range.
  drawing_ = environment_.OpenDrawing(members_.currentPath);
  signature_ = ReadDrawingSignature(*drawing_);
  lineTotal_ = signature_.lines + drawing_->CountRemainingLines();
  drawing_->Close();
  // Its bytes would make garbage records in every mode.
  if (signature_.binary) throw Failure(FailureSubject::Drawing, OfKind(FailureKind::BinaryDrawing));
  if (lineTotal_ > DrawingCursor::kMostLines) {
    throw Failure(FailureSubject::Drawing,
                  OfKind(FailureKind::TooManyLines, DrawingCursor::kMostLines));
  }
  drawing_ = environment_.OpenDrawing(members_.currentPath);

  OpenRecordFile();
  const bool mayTakeBack =
      request_.reader == ReaderMode::Auto && !IsModernVersion(signature_.acadVersion);
  // A destination that can be emptied again needs nothing held back.
  if (mayTakeBack && !environment_.CanReopenRecordFile()) {
    pending_ = std::make_unique<PendingRecords>(*recordFile_);
  }
  records_ = std::make_unique<RecordCounter>(pending_ ? *pending_ : *recordFile_);
  writer_ = std::make_unique<RecordWriter>(*records_);
  ChooseReader();

  feedback.SetMousePointer(MousePointer::Hourglass);
  feedback.SetProgressMin(0.0f);
  feedback.SetProgressMax(static_cast<float>(lineTotal_));
}

void Run::OpenRecordFile() {
  recordFilePath_ = JoinDirectoryAndName(environment_.ProgramDirectory(), RecordFileName());
  const std::string cannotWrite = "一時ファイルを書き込めません: ";
  PathString spare;
  try {
    recordFile_ = environment_.OpenRecordFile(recordFilePath_);
    return;
  } catch (const Failure&) {
    // The program's folder is read-only (Program Files, a share, a protected folder): the
    // user's own folder takes the file.
    spare = environment_.SpareRecordDirectory();
    if (spare.empty()) {
      explanation_ = cannotWrite + PathText(recordFilePath_);
      throw;
    }
  }
  recordFilePath_ = JoinDirectoryAndName(spare, RecordFileName());
  std::error_code ignored;  // a folder that cannot be made fails the open below
  std::filesystem::create_directories(spare, ignored);
  try {
    recordFile_ = environment_.OpenRecordFile(recordFilePath_);
  } catch (const Failure&) {
    explanation_ = cannotWrite + PathText(recordFilePath_);
    throw;
  }
}

void Run::Loop() {
  reader_->Read(*drawing_);
  if (classic_ && classic_->stopped()) SwitchToModernReader();
}

void Run::SwitchToModernReader() {
  if (!pending_ || !pending_->TakeBack()) {
    // Records have gone on already: only a destination that can be emptied takes new ones.
    if (!environment_.CanReopenRecordFile()) {
      keptClassicFor_ = classic_->lostKind();
      classic_->ReadOn();
      return;
    }
    recordFile_->Close();
    recordFile_.reset();
    recordFile_ = environment_.OpenRecordFile(recordFilePath_);
  }
  switchedFor_ = classic_->lostKind();
  reader_->LetGo();
  drawing_->Close();
  drawing_.reset();
  drawing_ = environment_.OpenDrawing(members_.currentPath);
  reader_.reset();
  classic_ = nullptr;
  writer_.reset();
  records_ = std::make_unique<RecordCounter>(*recordFile_);
  writer_ = std::make_unique<RecordWriter>(*records_);
  StartModernReader();
  reader_->Read(*drawing_);
}

void Run::EndOfInput() {
  records_->Close();
  reader_->LetGo();
  drawing_->Close();
  drawing_.reset();
  stage_ = FailureStage::HandOff;
  environment_.NoteRecords(records_->count(), reader_->replacedCharacters());
  environment_.NotePassedOver(reader_->passedOver());
  environment_.HandOffRecords(recordFilePath_, members_.currentPath);
}

void Run::ReleaseFiles() {
  // Records held back while the classic rules read go out before the failure is told.
  if (pending_ && recordFile_) {
    try {
      pending_->Close();
    } catch (const std::exception&) {
    }
  }
  if (recordFile_) {
    try {
      recordFile_->Close();
    } catch (const std::exception&) {
      // The run has already failed; its first reason is the one to report.
    }
  }
  reader_.reset();
  classic_ = nullptr;
  primitives_.reset();
  if (drawing_) drawing_->Close();
  writer_.reset();
  records_.reset();
  pending_.reset();
  recordFile_.reset();
  drawing_.reset();
}

std::string Run::ReasonFor(const Failure& failure) const {
  if (failure.cause() == FailureCause::FileOperation) {
    if (failure.subject() == FailureSubject::Drawing) {
      return std::string("cannot read the file: ") + failure.what();
    }
    // Writing records happens in the loop; at set-up the record file is only created.
    if (failure.subject() == FailureSubject::RecordFile && stage_ == FailureStage::Loop) {
      return std::string("cannot write the records: ") + failure.what();
    }
  }
  return failure.what();
}

ConvertOutcome Run::Execute() {
  ConvertOutcome outcome;
  try {
    SetUp();
    stage_ = FailureStage::Loop;
    Loop();
    EndOfInput();
    outcome.succeeded = true;
  } catch (const DrawingFailure& failure) {
    // The modern reader names the line of the value, as the classic reader does.
    outcome.subject = failure.subject();
    outcome.reason = ReasonFor(failure);
    outcome.facts = failure.facts();
    outcome.line = failure.line();
  } catch (const Failure& failure) {
    // Whatever fails in the hand-off, it is the records that did not arrive.
    outcome.subject =
        stage_ == FailureStage::HandOff ? FailureSubject::RecordFile : failure.subject();
    outcome.reason = ReasonFor(failure);
    outcome.facts = failure.facts();
  } catch (const ClipboardBusyError& error) {
    outcome.subject =
        stage_ == FailureStage::HandOff ? FailureSubject::RecordFile : FailureSubject::Drawing;
    outcome.reason = error.what();
    explanation_ = ClipboardBusyError::kExplanation;
  } catch (const std::exception& error) {
    outcome.subject =
        stage_ == FailureStage::HandOff ? FailureSubject::RecordFile : FailureSubject::Drawing;
    outcome.reason = error.what();
  }
  if (!outcome.succeeded) {
    outcome.stage = stage_;
    outcome.explanation = explanation_;
    // A failure from outside the conversion's own (the window system's) has its reason only.
    if (outcome.facts.kind == FailureKind::Unspecified) outcome.facts.reason = outcome.reason;
    // A failure at the end of the file concerns its last line (the first, when it is empty).
    if (stage_ == FailureStage::Loop && reader_ && outcome.line == 0) {
      outcome.line = reader_->FailureLine();
    }
  }

  if (records_) {
    outcome.records = records_->count();
    outcome.lineRecords = records_->lines();
    outcome.arcRecords = records_->arcs();
    outcome.textRecords = records_->texts();
  }
  if (reader_) {
    outcome.passedOver = reader_->passedOver();
    outcome.replacedCharacters = reader_->replacedCharacters();
  }
  if (classic_) outcome.passedOverNames = classic_->passedOverNames();
  outcome.modern = modern_;
  outcome.switchedFor = switchedFor_;
  outcome.keptClassicFor = keptClassicFor_;
  if (outcome.succeeded) return outcome;

  // Both files are released before the message: the next run opens the record file again.
  ReleaseFiles();
  WindowFeedback& feedback = environment_.Feedback();
  // The clean-up's own failures (a clipboard still held, say) must not hide why the run
  // stopped: the message below is what the user needs.
  try {
    feedback.SetMousePointer(MousePointer::Default);
  } catch (const std::exception&) {
  }
  try {
    feedback.ClearClipboard();
  } catch (const std::exception&) {
  }
  feedback.ShowMessage(environment_.FailureMessage(outcome), MessageKind::Error);
  return outcome;
}

}  // namespace

std::unique_ptr<LineReader> RunEnvironment::OpenDrawing(const PathString& path) {
  return std::make_unique<LineReader>(OpenFileBytes(path, FailureSubject::Drawing));
}

std::string RunEnvironment::FailureMessage(const ConvertOutcome& outcome) {
  std::string message = kConvertErr;
  if (!outcome.explanation.empty()) message += "\r\n" + outcome.explanation;
  return message;
}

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
