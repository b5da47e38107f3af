#include "engine/Batches.h"

#include <algorithm>

#include "engine/Processor.h"

namespace tw {

namespace {
bool Matches(const void* owner, const void* wanted) {
  return !wanted || owner == wanted;
}
}  // namespace

TBatches::~TBatches() {
  Cancel();
  // A cancelled batch ends after the file in hand; there is no deadline to give up at.
  while (!Wait(nullptr, std::chrono::hours(1))) {
  }
}

void TBatches::Start(const void* owner, const std::string& presetPath,
                     std::vector<std::string> files, std::unique_ptr<TProcessor> processor,
                     IProgressBar* bar, IErrorList* errors,
                     TProcessorThread::TFinished onFinished) {
  TBatch& batch = batches_.emplace_back(TBatch{owner, nullptr});
  // The worker's end-of-batch work runs on this thread from the call queue, after the
  // worker is stored here, so the release below always finds it.
  auto finished = [this, onFinished = std::move(onFinished), &batch](const TBatchResult& result) {
    if (onFinished) onFinished(result);
    Release(batch.Worker.get());
  };
  try {
    batch.Worker = std::make_unique<TProcessorThread>(
        presetPath, std::move(files), std::move(processor), bar, errors, gui_, std::move(finished));
  } catch (...) {
    batches_.pop_back();  // no thread could be started
    throw;
  }
}

void TBatches::Release(const TProcessorThread* worker) {
  batches_.remove_if([worker](const TBatch& batch) { return batch.Worker.get() == worker; });
}

int TBatches::Running(const void* owner) const {
  return static_cast<int>(std::ranges::count_if(
      batches_, [owner](const TBatch& batch) { return Matches(batch.Owner, owner); }));
}

void TBatches::Cancel(const void* owner) {
  for (TBatch& batch : batches_)
    if (Matches(batch.Owner, owner)) batch.Worker->Cancel();
}

bool TBatches::Wait(const void* owner, std::chrono::milliseconds timeout) {
  return gui_.ServeUntil([&] { return Running(owner) == 0; }, timeout);
}

}  // namespace tw
