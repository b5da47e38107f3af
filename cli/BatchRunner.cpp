#include "cli/BatchRunner.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "cli/BatchSummary.h"
#include "cli/DryRun.h"
#include "cli/FileArguments.h"
#include "cli/Interruption.h"
#include "cli/JobPlan.h"
#include "cli/OverwritePolicy.h"
#include "cli/Recipe.h"
#include "cli/Terminal.h"
#include "engine/Pipeline.h"
#include "engine/Processor.h"
#include "platform/Error.h"
#include "platform/Parallel.h"

namespace tw::cli {

namespace {

// The overwrite question shared by all jobs: one question at a time, and "to all"
// answers hold for every job.
class TSharedQuestion {
 public:
  explicit TSharedQuestion(TOverwriteMode mode) : mode_(mode) {}

  TOverwriteAnswer Ask(const std::string& question) {
    std::lock_guard lock(mutex_);
    if (stopAll_) return TOverwriteAnswer::NoToAll;
    if (yesToAll_ || mode_ == TOverwriteMode::Yes) return TOverwriteAnswer::Yes;
    if (mode_ == TOverwriteMode::No) return TOverwriteAnswer::No;
    TOverwriteAnswer answer = AskOnTerminal(question);
    if (answer == TOverwriteAnswer::YesToAll) yesToAll_ = true;
    if (answer == TOverwriteAnswer::NoToAll) stopAll_ = true;
    return answer;
  }
  bool StopAll() {
    std::lock_guard lock(mutex_);
    return stopAll_;
  }

 private:
  std::mutex mutex_;
  TOverwriteMode mode_;
  bool yesToAll_ = false;
  bool stopAll_ = false;
};

enum class TOutcome { Written, Failed, Skipped, NotStarted };

struct TFileReport {
  std::vector<std::string> Lines;
  TOutcome Outcome = TOutcome::NotStarted;
};

// Prints each file's lines once every earlier file is done, so the output keeps the
// order of the files whatever the number of jobs, and counts what became of them.
class TOrderedReports {
 public:
  TOrderedReports(std::size_t files, TProgressLine& progress)
      : reports_(files), done_(files, false), progress_(progress) {}

  void Finish(std::size_t index, TFileReport report) {
    std::lock_guard lock(mutex_);
    reports_[index] = std::move(report);
    done_[index] = true;
    for (; next_ < done_.size() && done_[next_]; ++next_) {
      for (const std::string& line : reports_[next_].Lines) progress_.Print(line);
      Count(reports_[next_].Outcome);
    }
  }
  TBatchCounts Counts() const { return counts_; }

 private:
  void Count(TOutcome outcome) {
    // In the order of TOutcome.
    static constexpr int TBatchCounts::*fields[] = {&TBatchCounts::Written, &TBatchCounts::Failed,
                                                    &TBatchCounts::Skipped,
                                                    &TBatchCounts::NotStarted};
    ++(counts_.*fields[static_cast<int>(outcome)]);
  }

  std::mutex mutex_;
  std::vector<TFileReport> reports_;
  std::vector<bool> done_;
  std::size_t next_ = 0;
  TBatchCounts counts_;
  TProgressLine& progress_;
};

// One file through the job's processor: its lines and what became of it.
TFileReport ProcessOne(TProcessor& processor, const TFileArgument& file,
                       const TOverwritePolicy& policy, TSharedQuestion& question) {
  if (!file.Error.empty()) return {{file.Error}, TOutcome::Failed};
  if (question.StopAll()) return {{}, TOutcome::Skipped};  // after No to All
  const TProcessResult result = ProcessFile(processor, file.Path);
  TFileReport report;
  report.Lines = std::move(processor.Errors);
  processor.Errors.clear();
  if (result.Written) {
    report.Outcome = TOutcome::Written;
  } else if (result.Kept) {
    // A question answered on the terminal needs no line; a kept file nobody was asked
    // about does.
    if (policy.Mode != TOverwriteMode::Ask)
      report.Lines.push_back(KeptLine(file.Path, result.Destination));
    report.Outcome = policy.KeptIsFailure ? TOutcome::Failed : TOutcome::Skipped;
  } else {
    report.Outcome = report.Lines.empty() ? TOutcome::Skipped : TOutcome::Failed;
  }
  return report;
}

// Each file's source and planned destination; a file whose destination cannot be
// planned fails on its own and shares nothing.
std::vector<std::vector<std::string>> PathsOfFiles(const std::vector<TFileArgument>& files,
                                                   const TProcessor& recipe) {
  std::vector<std::vector<std::string>> paths;
  for (const TFileArgument& file : files) {
    paths.emplace_back();
    if (!file.Error.empty()) continue;
    paths.back().push_back(file.Path);
    try {
      paths.back().push_back(PlanOutput(recipe, file.Path).Path);
    } catch (const TError&) {
    }
  }
  return paths;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int RunBatch(const TCommandLine& line) {
  const auto start = std::chrono::steady_clock::now();
  const std::optional<TProcessor> recipe = Recipe(line);
  if (!recipe) return 1;
  const std::vector<TFileArgument> files = ExpandFileArguments(line.Files, line.Recursive);
  const TOverwritePolicy policy = OverwritePolicy(line);
  if (line.DryRun) return RunDryRun(*recipe, files, policy);

  TSharedQuestion question(policy.Mode);
  // Files that share a source or destination run one after another, in list order.
  const std::vector<std::vector<std::size_t>> groups =
      GroupBySharedPaths(PathsOfFiles(files, *recipe));
  const bool questionOff = !recipe->AskOverwrite || policy.Mode != TOverwriteMode::Ask;
  const TJobPlan plan = PlanJobs(line.Jobs, groups.size(), PoolThreadCount(), questionOff);
  TBatchCounts counts;
  {
    TProgressLine progress(static_cast<int>(files.size()), !line.Quiet);
    TOrderedReports reports(files.size(), progress);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      std::optional<TThreadLimitScope> limit;
      if (plan.ThreadsPerJob > 0) limit.emplace(plan.ThreadsPerJob);
      auto processor = std::make_unique<TProcessor>(*recipe);
      processor->OverwriteQuestion.Ask = [&](const std::string& q) { return question.Ask(q); };
      for (std::size_t g; (g = next.fetch_add(1)) < groups.size();)
        for (std::size_t i : groups[g]) {
          // After Ctrl-C the files still waiting are only counted.
          reports.Finish(i, InterruptionSignal()
                                ? TFileReport{}
                                : ProcessOne(*processor, files[i], policy, question));
          progress.Step();
        }
    };
    std::vector<std::thread> threads;
    for (int j = 1; j < plan.Jobs; ++j) threads.emplace_back(work);
    work();
    for (auto& t : threads) t.join();
    counts = reports.Counts();
  }
  if (!line.Quiet && StderrIsTerminal())
    std::fprintf(stderr, "%s\n", SummaryLine(counts, SecondsSince(start)).c_str());
  if (int signal = InterruptionSignal()) return 128 + signal;
  return counts.Failed == 0 ? 0 : 1;
}

}  // namespace tw::cli
