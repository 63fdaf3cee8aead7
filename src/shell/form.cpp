#include "shell/form.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "shell/failure_texts.h"
#include "text/failure.h"
#include "text/line_reader.h"
#include "text/record_file.h"
#include "text/record_text_decoder.h"

// The texts in this file are UTF-8, as every text the shell hands to WindowServices.

namespace plenvo {
namespace {

constexpr std::string_view kTargetTitle = "Qv CAD ";
constexpr const char* kConvertErr = "ConvertErr";

// Shown after the caption while the records go to the clipboard.
constexpr const char* kHandingOverCaption = " - データをクリップボードに転送中…";

constexpr const char* kDropOneFileMessage = "ファイルは 1 つずつドロップしてください。";
constexpr const char* kDropDxfFileMessage = "ドロップできるのは DXF ファイル（*.dxf）だけです。";

PathString Native(std::string_view ascii) { return PathString(ascii.begin(), ascii.end()); }

void DeleteRecordFile(const PathString& path) {
  std::error_code error;
  if (std::filesystem::remove(path, error)) return;
  throw Failure(FailureSubject::RecordFile, error ? error.message() : "the file does not exist",
                FailureCause::FileOperation);
}

}  // namespace

std::string CaptionText(const ApplicationVersion& version) {
  return "Plenvo Ver" + std::to_string(version.major) + std::to_string(version.minor) +
         std::to_string(version.revision);
}

PathString HelpPath(const PathString& programDirectory) {
  return JoinDirectoryAndName(programDirectory, Native("plenvo.hlp>help"));
}

// The run's view of the window: its services, the files, and the hand-off.
class Form1::RunServices final : public RunEnvironment {
 public:
  RunServices(Form1& form, FailureContext context)
      : form_(form), services_(form.services_), context_(std::move(context)) {}

  WindowFeedback& Feedback() override { return services_; }

  PathString CanonicalPath(const PathString& path) override {
    return services_.UpperCasePath(path);
  }
  PathString ProgramDirectory() override { return services_.ProgramDirectory(); }
  PathString SpareRecordDirectory() override { return services_.UserDataDirectory(); }
  std::unique_ptr<RecordSink> OpenRecordFile(const PathString& path) override {
    return RecordFileWriter::Create(path);
  }
  void NotePassedOver(const PassedOver& passedOver) override {
    form_.result_.passedOver = passedOver;
  }
  void NoteRecords(std::int64_t records, std::int64_t replacedCharacters) override {
    form_.result_.records = records;
    form_.result_.replacedCharacters = replacedCharacters;
  }
  void HandOffRecords(const PathString& recordFilePath, PathString& currentPath) override {
    if (form_.result_.records == 0) {
      form_.ReportNoRecords(recordFilePath, currentPath, context_.drawingName);
      return;
    }
    form_.HandOffRecords(recordFilePath, currentPath);
  }
  std::string FailureMessage(const ConvertOutcome& outcome) override {
    return std::string(kConvertErr) + "\r\n" + FailureExplanation(outcome, context_);
  }

 private:
  Form1& form_;
  WindowServices& services_;
  FailureContext context_;
};

Form1::Form1(WindowServices& services, CodePage codePage)
    : services_(services), codePage_(std::move(codePage)) {}

bool Form1::Load() {
  if (services_.PreviousInstance()) {
    try {
      services_.ShowPreviousInstance();
    } catch (...) {
      // The first window is gone or would not come forward: this one ends all the same.
    }
    return false;
  }
  services_.SetCaption(CaptionText(services_.Version()));
  LoadPresets();
  services_.SetProgressValue(0.0f);
  return true;
}

void Form1::LoadPresets() {
  try {
    members_.currentPath = services_.UpperCasePath(
        JoinDirectoryAndName(services_.ProgramDirectory(), Native("plenvo.ini")));
    const PresetsLoad load = plenvo::LoadPresets(members_.currentPath, codePage_);
    for (int option = 0; option < kOptionCount; ++option) {
      const auto& tooltip = load.tooltips[static_cast<std::size_t>(option)];
      if (tooltip) services_.SetOptionTooltip(option, *tooltip);
    }
    if (load.loaded) {
      presets_ = load.presets;
      presetLines_ = load.lines;
      readerMode_ = load.readerMode.value_or(ReaderMode::Auto);
      return;
    }
  } catch (...) {
    // Any failure of the load takes the one failure path below.
  }
  for (int option = 0; option < kOptionCount; ++option) {
    try {
      services_.SetOptionEnabled(option, false);
    } catch (...) {
      // The load reports nothing; the remaining buttons are still disabled.
    }
  }
  for (auto& preset : presets_) preset.assign(kPresetFieldCount, std::string());
}

void Form1::QueryUnload() noexcept {
  members_.pens = PenSetup{};
  for (auto& preset : presets_) preset.clear();
  members_.currentPath.clear();
}

void Form1::OnDrive1Change() noexcept {
  try {
    services_.SetDirectoryPath(services_.Drive());
  } catch (...) {
    Report("Drive1_Change_Err");
    Recover();
  }
}

void Form1::OnDir1Change() noexcept {
  try {
    services_.SetFileListPath(services_.DirectoryPath());
  } catch (...) {
    Report("Dir1_Change_Err");
    Recover();
    try {
      services_.SetFileListPath(services_.DirectoryPath());
    } catch (...) {
      // Already reported; the file list stays where it is.
    }
  }
}

void Form1::OnFile1Click() noexcept {
  try {
    services_.SetFileListPath(services_.DirectoryPath());
  } catch (...) {
    Report("File1_Click_Err");
    Recover();
  }
}

void Form1::OnFile1DblClick() noexcept {
  std::optional<DrawingLocation> drawing;
  try {
    if (auto name = services_.SelectedFileName()) {
      drawing = DrawingLocation{services_.FileListPath(), std::move(*name)};
    }
  } catch (...) {
    Report("File1_DblClick_Err");
    return;
  }
  ConvertDrawing(std::move(drawing));
}

void Form1::OnDropFiles(const std::vector<PathString>& paths) noexcept {
  if (paths.size() != 1) {
    Report(kDropOneFileMessage, MessageKind::Warning);
    return;
  }
  const std::filesystem::path dropped(paths.front());
  if (!HasDxfExtension(dropped.filename().native())) {
    Report(kDropDxfFileMessage, MessageKind::Warning);
    return;
  }
  const PathString folder = dropped.parent_path().native();
  // The lists follow the file as they follow the user: the drive (a share has none), then the
  // directory, whose change moves the file list. A folder they cannot show does not stop the
  // conversion: the user named the file itself.
  try {
    services_.SetDrive(folder);
  } catch (...) {
  }
  try {
    services_.SetDirectoryPath(folder);
  } catch (...) {
  }
  ConvertDrawing(DrawingLocation{folder, dropped.filename().native()});
}

void Form1::ConvertDrawing(std::optional<DrawingLocation> drawing) noexcept {
  try {
    FailureContext context;
    if (drawing) context.drawingName = PathText(std::filesystem::path(drawing->fileName));
    ConvertRequest request;
    request.drawing = std::move(drawing);
    for (int option = 0; option < kOptionCount; ++option) {
      if (!services_.IsOptionSet(option)) continue;
      const auto index = static_cast<std::size_t>(option);
      request.preset = SelectedPreset{kPresetKeys[index], &presets_[index]};
      context.presetLine = presetLines_[index];
      break;
    }
    request.reader = readerMode_;
    request.recordCodePage = &codePage_;
    result_ = RunResult();
    RunServices run(*this, std::move(context));
    ConvertFile(request, members_, run);
  } catch (...) {
    // ConvertFile reports its own failures; this is only what escapes it.
    Report("File1_DblClick_Err");
  }
}

void Form1::HandOffRecords(const PathString& recordFilePath, PathString& currentPath) {
  services_.SetMousePointer(MousePointer::ArrowQuestion);
  {
    // The caption says what the wait is for, and the bar runs again as the file is read; the
    // caption comes back however the transfer ends.
    struct Caption {
      WindowServices& services;
      const std::string text = CaptionText(services.Version());
      // Only shown: a caption that cannot be set does not stop the transfer.
      void Show(const std::string& shown) noexcept {
        try {
          services.SetCaption(shown);
        } catch (...) {
        }
      }
      ~Caption() { Show(text); }
    } caption{services_};
    caption.Show(caption.text + kHandingOverCaption);
    std::error_code unknown;
    const auto size = std::filesystem::file_size(recordFilePath, unknown);
    services_.SetProgressMin(0.0f);
    services_.SetProgressMax(unknown || size == 0 ? 1.0f : static_cast<float>(size));
    services_.SetProgressValue(0.0f);
    services_.ClearClipboard();
    const RecordReadProgress progress = [this](std::uint64_t read, std::uint64_t) {
      services_.SetProgressValue(static_cast<float>(read));
    };
    // The record lines, each followed by CR LF: the file's bytes are that text already where
    // the system reads plain text in the records' code page, and go to the clipboard's memory
    // as they are; otherwise they are decoded from the file straight into it.
    const bool asTheyAre = services_.PutClipboardAnsiText(codePage_, [&](ByteOutput& bytes) {
      return CopyRecordFile(recordFilePath, codePage_, bytes, progress);
    });
    if (!asTheyAre) {
      services_.PutClipboardText(
          [&](Utf16Output& text) { DecodeRecordFile(recordFilePath, codePage_, text, progress); });
    }
  }
  DeleteRecordFile(recordFilePath);
  currentPath.clear();
  services_.SetMousePointer(MousePointer::Default);
  services_.ShowMessage(CompletionText(), MessageKind::Information);
  services_.SetProgressValue(0.0f);
  try {
    services_.ActivateWindow(std::string(kTargetTitle));
  } catch (...) {
    // The target program is not running, or would not come forward: nothing to tell.
  }
}

std::string Form1::CompletionText() const { return CompletionMessage(result_); }

void Form1::ReportNoRecords(const PathString& recordFilePath, PathString& currentPath,
                            const std::string& drawingName) {
  // The clipboard was emptied when the run began; an empty record file is all there is.
  DeleteRecordFile(recordFilePath);
  currentPath.clear();
  services_.SetMousePointer(MousePointer::Default);
  services_.ShowMessage(NoRecordsMessage(result_, drawingName), MessageKind::Warning);
  services_.SetProgressValue(0.0f);
}

void Form1::Recover() noexcept {
  // A step that fails leaves the lists where they are; the handler has already reported.
  try {
    services_.SetDrive(services_.ProgramDirectory());
  } catch (...) {
  }
  try {
    services_.SetDirectoryPath(services_.Drive());
  } catch (...) {
  }
}

void Form1::OnCommand1Click() noexcept {
  try {
    services_.ShowHelp(HelpPath(services_.ProgramDirectory()));
  } catch (...) {
    // The help viewer reports a missing help file itself; the window reports nothing.
  }
}

void Form1::Report(const char* label, MessageKind kind) noexcept {
  try {
    services_.ShowMessage(label, kind);
  } catch (...) {
  }
}

void Form1::ReleaseCaptureQuietly() noexcept {
  try {
    services_.ReleaseCapture();
  } catch (...) {
  }
}

void Form1::ReleaseCaptureOrReport(const char* label) noexcept {
  try {
    services_.ReleaseCapture();
  } catch (...) {
    Report(label);
  }
}

void Form1::OnFormGotFocus() noexcept { ReleaseCaptureQuietly(); }
void Form1::OnFormMouseMove() noexcept { ReleaseCaptureQuietly(); }
void Form1::OnDrive1GotFocus() noexcept { ReleaseCaptureQuietly(); }
void Form1::OnDir1GotFocus() noexcept { ReleaseCaptureQuietly(); }
void Form1::OnDir1MouseMove() noexcept { ReleaseCaptureQuietly(); }
void Form1::OnFile1GotFocus() noexcept { ReleaseCaptureOrReport("File1_GotFocus_Err"); }
void Form1::OnFile1MouseMove() noexcept { ReleaseCaptureOrReport("File1_MouseMove_Err"); }

}  // namespace plenvo
