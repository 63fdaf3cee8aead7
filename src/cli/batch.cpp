/*
 * Runs a batch conversion in three phases. First the inputs are expanded to drawings and planned
 * into jobs, and their outputs are checked against the inputs and each other. Then the output
 * directory is created. Then worker threads pull job indices from a shared atomic counter and post
 * each result to a ResultBoard. The calling thread alone drains that board in input order,
 * printing each drawing's messages whole between redraws of a progress line, and ends with a
 * summary. A usage error found while planning is printed with the usage text before anything is
 * created.
 */
#include "cli/batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "cli/progress_line.h"

#ifdef _WIN32
#include "platform/win32_base/wide_text.h"
#endif

namespace plenvo {
namespace {

namespace fs = std::filesystem;

// These are the exit statuses the usage text lists: 0 when every drawing converted, 1 when one
// failed or the output directory could not be made, and 2 when the arguments did not fit.
constexpr int kExitConverted = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Paths compared as the file system compares them: without regard to case on Windows.
PathString NameKey(PathString name) {
#ifdef _WIN32
  return win32::UpperCaseWide(std::move(name));
#else
  return name;
#endif
}

// Gives two spellings of one file the same key. weakly_canonical resolves the existing part of the
// path (symbolic links, dot segments). When it fails, the absolute, lexically normalised path is
// used instead, and NameKey then folds case on Windows.
PathString PlaceKey(const fs::path& path) {
  std::error_code error;
  fs::path place = fs::weakly_canonical(path, error);
  if (error) place = fs::absolute(path, error).lexically_normal();
  return NameKey(place.native());
}

// The drawings the inputs stand for: a file as it is, a directory as its .dxf files (sorted,
// so every run takes them in the same order). Notes tell of directories without drawings.
std::vector<PathString> ExpandInputs(const CommandLine& line, std::string& notes) {
  std::vector<PathString> drawings;
  for (const auto& input : line.inputs) {
    std::error_code error;
    // An input that is not a directory, or whose kind cannot be found out, is kept as given with
    // no extension check. Its conversion then reports it if it cannot be read.
    if (!fs::is_directory(input, error)) {
      drawings.push_back(input);
      continue;
    }
    std::vector<PathString> found;
    const auto take = [&](const fs::directory_entry& entry) {
      std::error_code ignored;
      if (entry.is_regular_file(ignored) && HasDxfExtension(entry.path().filename().native())) {
        found.push_back(entry.path().native());
      }
    };
    if (line.recursive) {
      for (fs::recursive_directory_iterator it(input, error), end; !error && it != end;
           it.increment(error)) {
        take(*it);
      }
    } else {
      for (fs::directory_iterator it(input, error), end; !error && it != end; it.increment(error)) {
        take(*it);
      }
    }
    // A listing that fails part way ends the loop with the error set, and the whole command
    // becomes a usage error instead of converting a partial list.
    if (error) {
      throw UsageError("cannot list the directory " + PathForMessage(input) + ": " +
                       error.message());
    }
    std::sort(found.begin(), found.end());
    if (found.empty()) {
      notes += "plenvo-convert: warning: " + PathForMessage(input) + " holds no .dxf file" +
               (line.recursive ? "" : " (--recursive looks into its subdirectories)") + "\n";
    }
    drawings.insert(drawings.end(), found.begin(), found.end());
  }
  // Also reached when every input is a directory without drawings. The warnings gathered in notes
  // are then never printed, because the usage error returns first.
  if (drawings.empty()) throw UsageError("no DXF file to convert");
  return drawings;
}

// Each drawing's outputs in the output directory; a name taken twice, or an output (the
// directory itself too) that is an input, is a usage error.
std::vector<DrawingJob> PlanJobs(const CommandLine& line, const ConversionSettings& settings,
                                 const std::vector<PathString>& drawings) {
  const fs::path directory(*line.outputDir);
  std::set<PathString> inputs;
  for (const auto& drawing : drawings) inputs.insert(PlaceKey(drawing));
  // The settings file counts as an input too, so no output may overwrite it.
  inputs.insert(PlaceKey(settings.path));
  if (inputs.count(PlaceKey(directory)) != 0) {
    throw UsageError("the output directory " + PathForMessage(directory.native()) +
                     " is one of the input files");
  }

  std::map<PathString, std::size_t> names;
  std::vector<DrawingJob> jobs;
  for (const auto& drawing : drawings) {
    // The output name is the drawing's stem: plan.dxf and plan.old.dxf become DIR/plan.qvd and
    // DIR/plan.old.qvd.
    const PathString name = fs::path(drawing).stem().native();
    DrawingJob job;
    job.drawing = drawing;
    job.output = (directory / (name + PathString(fs::path(".qvd").native()))).native();
    if (line.svgBeside) {
      job.preview = (directory / (name + PathString(fs::path(".svg").native()))).native();
    }
    job.nameInWarnings = true;
    // The map holds the index of the first job with each name. Since jobs.size() is the index the
    // current job will get, the message can name both drawings. Because of NameKey, a/Plan.dxf and
    // b/plan.dxf collide only on Windows.
    const auto [taken, inserted] = names.emplace(NameKey(name), jobs.size());
    if (!inserted) {
      throw UsageError(PathForMessage(jobs[taken->second].drawing) + " and " +
                       PathForMessage(drawing) + " would both be written to " +
                       PathForMessage(*job.output) + ": convert them in separate commands");
    }
    // Checks both the .qvd and the optional .svg; an absent preview is skipped by the first test.
    for (const auto* output : {&job.output, &job.preview}) {
      if (*output && inputs.count(PlaceKey(**output)) != 0) {
        throw UsageError("the output " + PathForMessage(**output) + " is one of the input files");
      }
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

// hardware_concurrency returns 0 when the count is unknown, so at least one worker is asked for.
unsigned DefaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

// The drawings' results as the workers finish them, taken in input order by the one thread
// that prints.
class ResultBoard {
 public:
  // Holds one empty slot per job. A slot fills when a worker posts to it and empties again when
  // the printing thread takes it.
  explicit ResultBoard(std::size_t count) : results_(count) {}

  // Called from the workers. The counts and the slot change under the lock, and the notify after
  // it wakes the printing thread waiting in TakeReady. Each index is posted once, since the atomic
  // counter hands it to only one worker.
  void Post(std::size_t index, DrawingResult result) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      recordsDone_ += result.records;
      ++done_;
      results_[index] = std::move(result);
    }
    changed_.notify_one();
  }

  // Waits a while for the next result in order, then takes every one that is ready.
  std::vector<DrawingResult> TakeReady(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate reads only the next slot in order, so results posted out of order do not end
    // the wait. After the timeout it returns anyway, possibly with nothing, which still lets the
    // caller refresh the progress line. taken_ is below the size here because the caller loops
    // only until AllTaken.
    changed_.wait_for(lock, wait, [&] { return results_[taken_].has_value(); });
    std::vector<DrawingResult> ready;
    // Stops at the first gap. With drawings 0 and 2 done but not 1, only 0 is taken, and 2 waits
    // for a later call.
    while (taken_ < results_.size() && results_[taken_]) {
      ready.push_back(std::move(*results_[taken_]));
      results_[taken_].reset();
      ++taken_;
    }
    return ready;
  }

  // Read without the lock, which holds because only the printing thread changes taken_.
  bool AllTaken() const { return taken_ == results_.size(); }
  // Counts drawings finished in any order, for the progress line, whereas taken_ advances only in
  // input order.
  std::pair<std::size_t, std::int64_t> Progress() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return {done_, recordsDone_};
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::optional<DrawingResult>> results_;
  std::size_t taken_ = 0;  // only the printing thread touches it
  std::size_t done_ = 0;
  std::int64_t recordsDone_ = 0;
};

}  // namespace

int RunBatch(const CommandLine& line, const ConversionSettings& settings,
             const std::string& settingsWarning) {
  std::string notes;
  std::vector<DrawingJob> jobs;
  try {
    // ExpandInputs runs before PlanJobs, and both throw UsageError before any file or directory is
    // created.
    jobs = PlanJobs(line, settings, ExpandInputs(line, notes));
  } catch (const UsageError& error) {
    std::fputs(("plenvo-convert: " + std::string(error.what()) + "\n" + kUsageText).c_str(),
               stderr);
    return kExitUsage;
  }
  std::error_code error;
  // Created only after planning succeeded; a directory that already exists is not an error.
  fs::create_directories(*line.outputDir, error);
  if (error) {
    std::fputs(("plenvo-convert: cannot create the output directory " +
                PathForMessage(*line.outputDir) + ": " + error.message() + "\n")
                   .c_str(),
               stderr);
    return kExitFailed;
  }
  // The settings warning and the empty-directory notes print once, before any drawing's messages;
  // --quiet drops them.
  if (!line.quiet) std::fputs((settingsWarning + notes).c_str(), stderr);

  const auto start = std::chrono::steady_clock::now();
  ResultBoard board(jobs.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // next++ is atomic, so each index goes to exactly one worker. A worker stops on the first
    // index past the end: with 5 jobs and 2 workers, the counter ends at 7.
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      board.Post(i, ConvertDrawing(jobs[i], settings));
    }
  };
  // Starts no more threads than drawings: -j 8 with 3 drawings starts 3.
  const std::size_t threadCount =
      std::min<std::size_t>(line.jobs.value_or(DefaultJobs()), jobs.size());
  std::vector<std::thread> workers;
  for (std::size_t t = 0; t < threadCount; ++t) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads than asked for; those there are take every drawing
    }
  }
  // With no thread started, the calling thread converts every drawing here, and the loop below
  // then takes all the results at once.
  if (workers.empty()) work();

  ProgressLine progress(stderr);
  std::size_t converted = 0;
  std::size_t failed = 0;
  std::int64_t records = 0;
  std::int64_t passedOver = 0;
  // Ends once every result has been taken in order. All posts are done by then, so the joins below
  // only wait for the workers to leave their loops.
  while (!board.AllTaken()) {
    std::string messages;
    // Each result is taken once, in input order. ok() also needs the preview written, so a drawing
    // whose picture failed counts as failed.
    for (const DrawingResult& result : board.TakeReady(std::chrono::milliseconds(200))) {
      // Puts the failure text first, then the warnings, keeping each drawing's messages together.
      // The progress line is cleared before printing so the two do not mix.
      messages += result.failure + result.warnings;
      (result.ok() ? converted : failed) += 1;
      records += result.records;
      passedOver += result.passedOver;
    }
    if (!messages.empty()) {
      progress.Clear();
      std::fputs(messages.c_str(), stderr);
    }
    // Progress counts drawings done in any order, so it can run ahead of what has been printed.
    const auto [done, recordsDone] = board.Progress();
    progress.Show(
        ProgressText(done, jobs.size(), recordsDone, std::chrono::steady_clock::now() - start));
  }
  for (auto& worker : workers) worker.join();
  progress.Clear();

  // A quiet run keeps the same exit status but prints no summary.
  if (line.quiet) return failed == 0 ? kExitConverted : kExitFailed;
  // For example: "plenvo-convert: 3 drawings: 2 converted, 1 failed; 40 records written; 1 entity
  // passed over".
  std::fputs(("plenvo-convert: " + std::to_string(jobs.size()) +
              (jobs.size() == 1 ? " drawing: " : " drawings: ") + std::to_string(converted) +
              " converted, " + std::to_string(failed) + " failed; " + std::to_string(records) +
              " records written; " + std::to_string(passedOver) +
              (passedOver == 1 ? " entity" : " entities") + " passed over\n")
                 .c_str(),
             stderr);
  return failed == 0 ? kExitConverted : kExitFailed;
}

}  // namespace plenvo
