#include "shell/form.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "text/failure.h"
#include "text/line_reader.h"
#include "text/record_file.h"
#include "text/record_text_decoder.h"

// The texts in this file are UTF-8, as every text the shell hands to WindowServices.

namespace plenvo {
namespace {

constexpr std::string_view kTargetTitle = "Qv CAD ";
constexpr std::string_view kCompletionMessage =
    "\r\nデータをクリップボードに転送完\r\nＱｖ　ＣＡＤに貼り付けて下さい";

// Shown after the caption while the records go to the clipboard.
constexpr const char* kHandingOverCaption = " - データをクリップボードに転送中…";

constexpr const char* kDropOneFileMessage = "ファイルは 1 つずつドロップしてください。";
constexpr const char* kDropDxfFileMessage = "ドロップできるのは DXF ファイル（*.dxf）だけです。";

// Names at most this many kinds of what was passed over, with their counts.
constexpr std::size_t kMostKindsShown = 5;

// The completion message's second paragraph, when a conversion passed entities over:
// "Entities that were not converted: HATCH 509, SOLID 509, and 2 more kinds".
std::string PassedOverParagraph(const PassedOver& passedOver) {
  std::vector<std::pair<std::string, std::int64_t>> kinds;
  for (const auto& entry : passedOver.counts()) {
    auto found = std::find_if(kinds.begin(), kinds.end(),
                              [&](const auto& kind) { return kind.first == entry.kind; });
    if (found == kinds.end()) {
      kinds.emplace_back(entry.kind, entry.count);
    } else {
      found->second += entry.count;
    }
  }
  std::string text = "\r\n\r\n変換しなかった図形：";
  for (std::size_t i = 0; i < kinds.size() && i < kMostKindsShown; ++i) {
    if (i > 0) text += "、";
    text += kinds[i].first + " " + std::to_string(kinds[i].second);
  }
  if (kinds.size() > kMostKindsShown) {
    text += "、ほか" + std::to_string(kinds.size() - kMostKindsShown) + "種類";
  }
  return text;
}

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
  explicit RunServices(Form1& form) : form_(form), services_(form.services_) {}

  WindowFeedback& Feedback() override { return services_; }

  PathString CanonicalPath(const PathString& path) override {
    return services_.UpperCasePath(path);
  }
  PathString ProgramDirectory() override { return services_.ProgramDirectory(); }
  PathString SpareRecordDirectory() override { return services_.UserDataDirectory(); }
  std::unique_ptr<RecordSink> OpenRecordFile(const PathString& path) override {
    return RecordFileWriter::Create(path);
  }
  void NotePassedOver(const PassedOver& passedOver) override { form_.passedOver_ = passedOver; }
  void HandOffRecords(const PathString& recordFilePath, PathString& currentPath) override {
    form_.HandOffRecords(recordFilePath, currentPath);
  }

 private:
  Form1& form_;
  WindowServices& services_;
};

Form1::Form1(WindowServices& services, CodePage codePage)
    : services_(services), codePage_(std::move(codePage)) {}

bool Form1::Load() {
  if (services_.PreviousInstance()) return false;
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
    Report(kDropOneFileMessage);
    return;
  }
  const std::filesystem::path dropped(paths.front());
  if (!HasDxfExtension(dropped.filename().native())) {
    Report(kDropDxfFileMessage);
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
    ConvertRequest request;
    request.drawing = std::move(drawing);
    for (int option = 0; option < kOptionCount; ++option) {
      if (!services_.IsOptionSet(option)) continue;
      const auto index = static_cast<std::size_t>(option);
      request.preset = SelectedPreset{kPresetKeys[index], &presets_[index]};
      break;
    }
    request.reader = readerMode_;
    request.recordCodePage = &codePage_;
    passedOver_ = PassedOver();
    RunServices run(*this);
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
    // The record lines, each followed by CR LF, decoded from the file straight into the
    // clipboard's memory.
    services_.PutClipboardText([&](Utf16Output& text) {
      DecodeRecordFile(recordFilePath, codePage_, text, [this](std::uint64_t read, std::uint64_t) {
        services_.SetProgressValue(static_cast<float>(read));
      });
    });
  }
  DeleteRecordFile(recordFilePath);
  currentPath.clear();
  services_.SetMousePointer(MousePointer::Default);
  // Exactly as it always was when nothing was passed over.
  std::string message(kCompletionMessage);
  if (!passedOver_.empty()) message += PassedOverParagraph(passedOver_);
  services_.ShowMessage(message);
  services_.SetProgressValue(0.0f);
  try {
    services_.ActivateWindow(std::string(kTargetTitle));
  } catch (...) {
    // The target program is not running, or would not come forward: nothing to tell.
  }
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

void Form1::Report(const char* label) noexcept {
  try {
    services_.ShowMessage(label);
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
