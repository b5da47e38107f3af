#include "engine/ProcessorThread.h"

#include "engine/Processor.h"

namespace tw {

TProcessorThread::TProcessorThread(const std::string& presetPath, std::vector<std::string> files,
                                   std::unique_ptr<TProcessor> processor, IProgressBar* bar,
                                   IErrorList* errors, IGuiThread& gui, TFinished onFinished)
    : processor_(std::move(processor)),
      files_(std::move(files)),
      bar_(bar),
      errors_(errors),
      gui_(gui),
      onFinished_(std::move(onFinished)) {
  if (!processor_) {
    processor_ = std::make_unique<TProcessor>();
    try {
      processor_->LoadPreset(presetPath);
    } catch (const std::exception& e) {
      // A recipe that cannot be read is not run as an empty one: the batch fails with
      // one line that names the file and the reason.
      processor_ = std::make_unique<TProcessor>();
      processor_->Errors.push_back(e.what());
      files_.clear();
    }
  }
  AttachToBar();
  AskOnGuiThread();
  thread_ = std::thread([this] {
    Execute();
    gui_.Post([this] { FinishBatch(); });
  });
}

TProcessorThread::~TProcessorThread() {
  if (thread_.joinable()) thread_.join();
}

// An idle bar starts a new batch; a busy one is shared with the workers already running
// on it, which extend its maximum. A bar is idle at position 0 while hidden: a shown bar
// at 0 belongs to a batch that has not made its first step yet.
void TProcessorThread::AttachToBar() {
  if (!bar_) return;
  if (bar_->Position() == 0 && !bar_->Visible()) {
    bar_->SetVisible(true);
    bar_->SetMax(FileCount());
    if (errors_) errors_->Clear();
  } else {
    bar_->SetMax(bar_->Max() + FileCount());
  }
}

// The question needs the GUI; the file's image work does not, so only the question and
// its answer cross over.
void TProcessorThread::AskOnGuiThread() {
  auto ask = std::move(processor_->OverwriteQuestion.Ask);
  if (!ask) ask = [this](const std::string& question) { return gui_.AskOverwrite(question); };
  processor_->OverwriteQuestion.Ask = [this, ask = std::move(ask)](const std::string& question) {
    TOverwriteAnswer answer = TOverwriteAnswer::No;
    // A cancel that came while the question waited for the GUI thread answers it No.
    gui_.RunAndWait([&] {
      if (!cancelRequested_) answer = ask(question);
    });
    return answer;
  };
}

void TProcessorThread::Execute() {
  for (const std::string& path : files_) {
    try {
      if (cancelRequested_) cancelled_ = true;
      if (bar_ && !cancelled_) gui_.RunAndWait([this] { StepProgress(); });
      if (cancelled_) break;
      // After No to All the remaining files still step the bar but are not processed.
      if (!processor_->StopAll) processor_->ProcessFile(path);
    } catch (...) {
      // Nothing escapes a worker: a failure of one file never stops the batch.
    }
  }
}

void TProcessorThread::StepProgress() {
  bar_->SetPosition(bar_->Position() + 1);
  cancelled_ = bar_->Tag() != 0;
}

void TProcessorThread::FinishBatch() {
  if (bar_) {
    bool hidden = bar_->Position() >= bar_->Max() || cancelled_;
    if (hidden) {
      bar_->SetVisible(false);
      bar_->SetPosition(0);
    }
  }
  if (errors_) errors_->Append(processor_->Errors);
  // The callback may destroy this worker: it is moved out first and nothing after it
  // touches a member.
  TFinished finished = std::move(onFinished_);
  if (finished) finished({FileCount(), processor_->Errors, cancelled_});
}

}  // namespace tw
