#include "cli/BatchRunner.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/Terminal.h"
#include "engine/Processor.h"
#include "imageops/Parallel.h"
#include "platform/Error.h"
#include "platform/IniFile.h"

namespace tw::cli {

namespace fs = std::filesystem;

namespace {

std::unique_ptr<TProcessor> QuickProcessor(const std::string& operation) {
  auto processor = std::make_unique<TProcessor>();
  if (operation == "rotate-left")
    processor->SetRotate(270);
  else if (operation == "rotate-right")
    processor->SetRotate(90);
  else if (operation == "rotate-180")
    processor->SetRotate(180);
  else if (operation == "flip-h")
    processor->SetFlip(true, false);
  else if (operation == "flip-v")
    processor->SetFlip(false, true);
  else if (operation == "auto-level")
    processor->SetAutoLevel();
  else if (operation == "auto-contrast")
    processor->SetAutoContrast();
  else
    throw TError("unknown operation " + operation);
  return processor;
}

// The recipe as a preset file, with the --set values written into it exactly as they
// would stand in a preset, so they are read by the same rules.
class TRecipe {
 public:
  explicit TRecipe(const TCommandLine& line) {
    std::unique_ptr<TProcessor> base;
    if (!line.PresetPath.empty()) {
      if (!fs::is_regular_file(line.PresetPath))
        throw TError("preset file " + line.PresetPath + " does not exist");
      base = std::make_unique<TProcessor>();
      base->LoadPreset(line.PresetPath);
    } else {
      base = QuickProcessor(line.Operation);
    }
    std::string folder = (fs::temp_directory_path() / "tarnwell-cli-XXXXXX").string();
    if (!::mkdtemp(folder.data())) throw TError("cannot create a temporary folder");
    folder_ = folder;
    presetPath_ = folder_ / "recipe.bps";
    base->SavePreset(presetPath_);
    TIniFile preset(presetPath_);
    for (const TSetting& setting : line.Settings)
      preset.WriteString(setting.Section, setting.Key, setting.Value);
  }
  ~TRecipe() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  TRecipe(const TRecipe&) = delete;
  TRecipe& operator=(const TRecipe&) = delete;

  std::unique_ptr<TProcessor> NewProcessor() const {
    auto processor = std::make_unique<TProcessor>();
    processor->LoadPreset(presetPath_);
    return processor;
  }

 private:
  fs::path folder_;
  fs::path presetPath_;
};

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
  TRecipe recipe(line);
  TSharedQuestion question(EffectiveMode(line));
  TProgressLine progress(static_cast<int>(line.Files.size()), !line.Quiet);
  TOrderedErrors errors(line.Files.size(), progress);
  std::atomic<std::size_t> next{0};
  const int jobs = std::min<int>(line.Jobs, static_cast<int>(line.Files.size()));

  auto work = [&] {
    // With several files at once, each file's operations stay on its own thread.
    std::optional<TSingleThreadScope> serial;
    if (jobs > 1) serial.emplace();
    std::unique_ptr<TProcessor> processor = recipe.NewProcessor();
    processor->OverwriteQuestion.Ask = [&](const std::string& q) { return question.Ask(q); };
    for (std::size_t i; (i = next.fetch_add(1)) < line.Files.size();) {
      if (!question.StopAll()) processor->ProcessFile(line.Files[i]);
      errors.Finish(i, std::move(processor->Errors));
      processor->Errors.clear();
      progress.Step();
    }
  };
  std::vector<std::thread> threads;
  for (int j = 1; j < jobs; ++j) threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();
  return errors.Count() == 0 ? 0 : 1;
}

}  // namespace tw::cli
