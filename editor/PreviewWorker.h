#pragma once
// The preview's own thread: it runs one preview at a time on a copy of the processor, so
// the dialog never waits and never shares its working processor. The newest request wins:
// a request made while another runs replaces the one waiting, and the dialog drops any
// finished result older than its newest request (ids grow with every request).
//
// Results reach the receiver on its thread through the event loop. The worker finishes
// the run in progress and stops when it is destroyed. It keeps the photo it decoded last
// for the next request.
#include <QImage>
#include <QSize>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/Processor.h"
#include "engine/SourceCache.h"

class QObject;

namespace tw {

struct TPreviewRequest {
  int Id = 0;
  TProcessor Processor;  // taken when the request was made
  std::string Source;
  std::string PreviewFile;  // the JPEG the result is written to
  QSize ThumbSize;          // device pixels of the panel's views
};

// What a run gives; images are null where a step failed (the views keep what they show).
struct TPreviewOutcome {
  int Id = 0;
  QImage SourceThumb, SourceLarge;
  QImage ResultThumb, ResultLarge;
  int ResultWidth = 0, ResultHeight = 0;
  std::uintmax_t ResultBytes = 0;  // in the output format with its options
  bool ResultWritable = true;      // false: the output format cannot be written
  QString Error;                   // empty when the preview was made
};

// The longest side of the copies the preview window shows.
inline constexpr int LargePreviewSide = 1600;

// What a run keeps for the next one: the photo decoded last, and the copies the views
// show of it.
struct TPreviewKept {
  TSourceCache Sources;
  std::uint64_t CopiesOf = 0;  // the decode of Sources they were made of; 0: none yet
  QSize CopiesThumbSize;
  QImage SourceThumb, SourceLarge;
};

// Runs one request on the calling thread (the worker's body, callable from tests), the
// photo and its view copies taken from kept when it holds them already; a large photo's
// view copies are made on a second thread beside the recipe.
TPreviewOutcome RunPreview(TPreviewRequest& request, TPreviewKept& kept);

class TPreviewWorker {
 public:
  using TReceiver = std::function<void(const TPreviewOutcome&)>;

  // receiver runs on context's thread; context must outlive the worker.
  TPreviewWorker(QObject* context, TReceiver receiver);
  ~TPreviewWorker();
  TPreviewWorker(const TPreviewWorker&) = delete;
  TPreviewWorker& operator=(const TPreviewWorker&) = delete;

  // Queues the request in place of any request still waiting.
  void Request(TPreviewRequest request);
  // Drops a waiting request and waits for the running one to end (its result is still
  // posted).
  void WaitIdle();

 private:
  void Loop();

  QObject* context_;
  TReceiver receiver_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<TPreviewRequest> waiting_;
  bool running_ = false;
  bool stopping_ = false;
  TPreviewKept kept_;  // the worker thread's alone
  std::thread thread_;
};

}  // namespace tw
