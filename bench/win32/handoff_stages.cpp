// Times the desktop hand-off's stages on a record file such as a conversion leaves
// ("TmpFile.qvd", from plenvo-convert --output), and the memory each way holds: the way it was
// (the file read back into one string, decoded into a second, copied into clipboard memory),
// the record file decoded in chunks straight into the clipboard's memory, and its bytes copied
// there as they are, as the system's plain ANSI text (checked on the way; the hand-off of a
// file whose bytes are CP932 text). A Windows program; run it under Wine
// (bench/run_desktop_benchmark.sh) or on Windows.
//
//   plenvo-bench-handoff-stages RECORD_FILE whole|chunks|asis [RUNS]   (default 3; medians)
//
// Memory is the working set (resident memory), now and at its peak; one way per process, so
// that each peak is that way's own.

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "text/code_page.h"
#include "text/line_reader.h"
#if __has_include("text/record_text_decoder.h")
#include "platform/win32/win32_services.h"
#include "text/record_text_decoder.h"
#define PLENVO_CHUNKED_HANDOFF 1
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The memory the process holds now and at most so far, in MB.
void Memory(double& now, double& peak) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  now = static_cast<double>(counters.WorkingSetSize) / 1e6;
  peak = static_cast<double>(counters.PeakWorkingSetSize) / 1e6;
}

bool SetClipboardText(HWND owner, HGLOBAL memory) {
  if (!OpenClipboard(owner)) return false;
  const bool done = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  CloseClipboard();
  return done;
}

// The hand-off as it was: returns the seconds of its three stages.
void WholeFileWay(const std::wstring& path, const plenvo::CodePage& page, HWND owner,
                  double stages[3]) {
  auto start = Clock::now();
  std::string recordText;
  {
    plenvo::LineReader reader(plenvo::OpenFileBytes(path, plenvo::FailureSubject::RecordFile));
    while (!reader.AtEnd()) {
      recordText += reader.ReadLine();
      recordText += "\r\n";
    }
  }
  stages[0] = Since(start);
  start = Clock::now();
  const std::u16string text = page.ToUtf16(recordText);
  const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(GlobalLock(memory), text.c_str(), bytes);
  GlobalUnlock(memory);
  stages[1] = Since(start);
  start = Clock::now();
  if (!SetClipboardText(owner, memory)) GlobalFree(memory);
  stages[2] = Since(start);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring way = argc > 2 ? argv[2] : L"";
  if (way != L"whole" && way != L"chunks" && way != L"asis") {
    std::fputs("usage: plenvo-bench-handoff-stages RECORD_FILE whole|chunks|asis [RUNS]\n", stderr);
    return 2;
  }
  const std::wstring path = argv[1];
  const int runs = argc > 3 ? static_cast<int>(std::wcstol(argv[3], nullptr, 10)) : 3;
  const plenvo::CodePage page = plenvo::CodePage::Default();
  // The clipboard takes data only from a window that owns it.
  const HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     nullptr, nullptr);
  double now = 0, peak = 0;
  Memory(now, peak);
  std::printf("code page %s, at the start: %.0f MB held\n", page.name().c_str(), now);

  std::vector<double> read, decode, set;
  for (int run = 0; run < runs && way == L"whole"; ++run) {
    double stages[3];
    WholeFileWay(path, page, owner, stages);
    read.push_back(stages[0]);
    decode.push_back(stages[1]);
    set.push_back(stages[2]);
  }
  if (way == L"whole") {
    Memory(now, peak);
    std::printf(
        "whole file: read back %.3f s, decode and copy %.3f s, SetClipboardData %.3f s; "
        "peak %.0f MB, held after %.0f MB\n",
        Median(read), Median(decode), Median(set), peak, now);
  }

#ifdef PLENVO_CHUNKED_HANDOFF
  if (way == L"whole") {
    DestroyWindow(owner);
    return 0;
  }
  plenvo::win32::FormControls controls;
  controls.form = owner;
  plenvo::win32::DriveList drive1;
  plenvo::win32::DirectoryList dir1;
  plenvo::win32::FileList file1;
  plenvo::win32::Win32Services services(controls, drive1, dir1, file1);
  std::vector<double> fill, rest;
  for (int run = 0; run < runs && way == L"asis"; ++run) {
    double filled = 0;
    const auto start = Clock::now();
    const bool asIs = services.PutClipboardAnsiText(page, [&](plenvo::ByteOutput& bytes) {
      const auto from = Clock::now();
      const bool plain = plenvo::CopyRecordFile(path, page, bytes);
      filled = Since(from);
      return plain;
    });
    if (!asIs) {
      std::puts("as they are: the system does not take these bytes as its plain text");
      DestroyWindow(owner);
      return 1;
    }
    const double total = Since(start);
    fill.push_back(filled);
    rest.push_back(total - filled);
  }
  if (way == L"asis") {
    Memory(now, peak);
    std::printf(
        "as they are: read and check into the block %.3f s, SetClipboardData %.3f s; "
        "peak %.0f MB, held after %.0f MB\n",
        Median(fill), Median(rest), peak, now);
    DestroyWindow(owner);
    return 0;
  }
  for (int run = 0; run < runs; ++run) {
    double filled = 0;
    const auto start = Clock::now();
    services.PutClipboardText([&](plenvo::Utf16Output& text) {
      const auto from = Clock::now();
      plenvo::DecodeRecordFile(path, page, text);
      filled = Since(from);
    });
    const double total = Since(start);
    fill.push_back(filled);
    rest.push_back(total - filled);
  }
  Memory(now, peak);
  std::printf(
      "in chunks:  read and decode into the block %.3f s, SetClipboardData %.3f s; "
      "peak %.0f MB, held after %.0f MB\n",
      Median(fill), Median(rest), peak, now);
#else
  if (way == L"chunks") std::puts("in chunks:  not in this tree");
#endif
  DestroyWindow(owner);
  return 0;
}
