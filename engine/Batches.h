#pragma once
// The batches the program runs, owned: each batch is a TProcessorThread started for an
// owner (a box, or any key the caller picks). A batch is joined and freed on the GUI
// thread right after its end-of-batch work, so no detached thread outlives what it
// touches. An owner about to go (a box removed, the panel closed) cancels its batches at
// their next file and waits for them, serving their GUI calls meanwhile.
//
// GUI thread only (the thread of the call queue).
#include <chrono>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/GuiCallQueue.h"
#include "engine/ProcessorThread.h"

namespace tw {

class TBatches {
 public:
  explicit TBatches(TGuiCallQueue& gui) : gui_(gui) {}
  // Cancels every batch and waits for all of them.
  ~TBatches();
  TBatches(const TBatches&) = delete;
  TBatches& operator=(const TBatches&) = delete;

  // Starts a batch (the arguments of TProcessorThread); onFinished runs on the GUI thread
  // after the bar and error list were updated, before the batch is freed.
  void Start(const void* owner, const std::string& presetPath, std::vector<std::string> files,
             std::unique_ptr<TProcessor> processor, IProgressBar* bar, IErrorList* errors,
             TProcessorThread::TFinished onFinished = nullptr);

  // Running batches of owner; nullptr counts every owner's.
  int Running(const void* owner = nullptr) const;
  // Asks owner's batches (every batch for nullptr) to stop before their next file.
  void Cancel(const void* owner = nullptr);
  // Serves GUI calls until owner's batches (every batch for nullptr) have ended, at most
  // for timeout; true when none is left.
  bool Wait(const void* owner, std::chrono::milliseconds timeout);

 private:
  struct TBatch {
    const void* Owner;
    std::unique_ptr<TProcessorThread> Worker;
  };
  void Release(const TProcessorThread* worker);

  TGuiCallQueue& gui_;
  std::list<TBatch> batches_;
};

}  // namespace tw
