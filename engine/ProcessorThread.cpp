#include "engine/ProcessorThread.h"

#include <thread>

#include "engine/Processor.h"

namespace tw {

void TProcessorThread::Start(const std::string& presetPath, std::vector<std::string> files,
                             std::unique_ptr<TProcessor> processor, IProgressBar* bar,
                             IErrorList* errors, IGuiThread& gui,
                             std::function<void()> onFinished) {
  if (!processor) {
    processor = std::make_unique<TProcessor>();
    try {
      processor->LoadPreset(presetPath);
    } catch (...) {
      processor = std::make_unique<TProcessor>();  // an unreadable preset gives the defaults
    }
  }
  auto* worker = new TProcessorThread(std::move(files), std::move(processor), bar, errors, gui,
                                      std::move(onFinished));
  worker->AttachToBar();
  std::thread([worker] {
    worker->Execute();
    try {
      worker->gui_.RunAndWait([worker] { worker->FinishBatch(); });
    } catch (...) {
    }
    delete worker;
  }).detach();
}

TProcessorThread::TProcessorThread(std::vector<std::string> files,
                                   std::unique_ptr<TProcessor> processor, IProgressBar* bar,
                                   IErrorList* errors, IGuiThread& gui,
                                   std::function<void()> onFinished)
    : processor_(std::move(processor)),
      files_(std::move(files)),
      bar_(bar),
      errors_(errors),
      gui_(gui),
      onFinished_(std::move(onFinished)) {}

TProcessorThread::~TProcessorThread() = default;

// An idle bar (position 0) starts a new batch; a busy one is shared with the workers
// already running on it, which extend its maximum.
void TProcessorThread::AttachToBar() {
  if (!bar_) return;
  int count = static_cast<int>(files_.size());
  if (bar_->Position() == 0) {
    bar_->SetVisible(true);
    bar_->SetMax(count);
    if (errors_) errors_->Clear();
  } else {
    bar_->SetMax(bar_->Max() + count);
  }
}

void TProcessorThread::Execute() {
  cancelled_ = false;
  for (const std::string& path : files_) {
    try {
      if (bar_) gui_.RunAndWait([this] { StepProgress(); });
      if (cancelled_) break;
      ProcessOne(path);
    } catch (...) {
      // Nothing escapes a worker: a failure of one file never stops the batch.
    }
    std::this_thread::yield();
  }
}

void TProcessorThread::StepProgress() {
  bar_->SetPosition(bar_->Position() + 1);
  cancelled_ = bar_->Tag() != 0;
}

// With the overwrite question on, the file is processed on the GUI thread so that the
// question can be shown there.
void TProcessorThread::ProcessOne(const std::string& path) {
  if (processor_->StopAll) return;
  if (processor_->AskOverwrite)
    gui_.RunAndWait([&] { processor_->ProcessFile(path); });
  else
    processor_->ProcessFile(path);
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
  if (onFinished_) onFinished_();
}

}  // namespace tw
