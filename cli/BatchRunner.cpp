#include "cli/BatchRunner.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "cli/FileArguments.h"
#include "cli/Interruption.h"
#include "cli/Recipe.h"
#include "cli/Terminal.h"
#include "engine/Processor.h"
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

TOverwriteMode EffectiveMode(const TCommandLine& line) {
  TOverwriteMode mode = line.Overwrite.value_or(TOverwriteMode::Ask);
  // Asking needs someone to answer.
  if (mode == TOverwriteMode::Ask && !StdinIsTerminal()) return TOverwriteMode::No;
  return mode;
}

// Prints each file's error lines once every earlier file is done, so the output keeps
// the order of the files whatever the number of jobs.
class TOrderedErrors {
 public:
  TOrderedErrors(std::size_t files, TProgressLine& progress)
      : lines_(files), done_(files, false), progress_(progress) {}

  void Finish(std::size_t index, std::vector<std::string> lines) {
    std::lock_guard lock(mutex_);
    lines_[index] = std::move(lines);
    done_[index] = true;
    for (; next_ < done_.size() && done_[next_]; ++next_)
      for (const std::string& line : lines_[next_]) {
        progress_.Print(line);
        ++count_;
      }
  }
  int Count() const { return count_; }

 private:
  std::mutex mutex_;
  std::vector<std::vector<std::string>> lines_;
  std::vector<bool> done_;
  std::size_t next_ = 0;
  int count_ = 0;
  TProgressLine& progress_;
};

}  // namespace

int RunBatch(const TCommandLine& line) {
  const std::optional<TProcessor> recipe = Recipe(line);
  if (!recipe) return 1;
  const std::vector<TFileArgument> files = ExpandFileArguments(line.Files, line.Recursive);
  TSharedQuestion question(EffectiveMode(line));
  TProgressLine progress(static_cast<int>(files.size()), !line.Quiet);
  TOrderedErrors errors(files.size(), progress);
  std::atomic<std::size_t> next{0};
  const int jobs = std::min<int>(line.Jobs, static_cast<int>(files.size()));

  auto work = [&] {
    // With several files at once, each file's operations stay on its own thread.
    std::optional<TThreadLimitScope> serial;
    if (jobs > 1) serial.emplace(1);
    auto processor = std::make_unique<TProcessor>(*recipe);
    processor->OverwriteQuestion.Ask = [&](const std::string& q) { return question.Ask(q); };
    for (std::size_t i; !InterruptionSignal() && (i = next.fetch_add(1)) < files.size();) {
      if (!files[i].Error.empty())
        processor->Errors.push_back(files[i].Error);
      else if (!question.StopAll())
        processor->ProcessFile(files[i].Path);
      errors.Finish(i, std::move(processor->Errors));
      processor->Errors.clear();
      progress.Step();
    }
  };
  std::vector<std::thread> threads;
  for (int j = 1; j < jobs; ++j) threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();
  if (int signal = InterruptionSignal()) return 128 + signal;
  return errors.Count() == 0 ? 0 : 1;
}

}  // namespace tw::cli
