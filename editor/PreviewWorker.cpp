#include "editor/PreviewWorker.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <cmath>

#include "engine/Pipeline.h"
#include "engine/PreviewRun.h"
#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"
#include "imageops/Resample.h"
#include "widgets/BitmapImage.h"

namespace tw {

namespace {

// The size that fits into bounds, keeping the proportions; never enlarged.
QSize FittedSize(const TImageBitmap& bitmap, QSize bounds) {
  const double scale = std::min(
      {1.0, double(bounds.width()) / bitmap.Width(), double(bounds.height()) / bitmap.Height()});
  return {std::max(1, int(std::lround(bitmap.Width() * scale))),
          std::max(1, int(std::lround(bitmap.Height() * scale)))};
}

TImageBitmap Fitted(const TImageBitmap& bitmap, QSize bounds, TResampleFilter filter) {
  const QSize size = FittedSize(bitmap, bounds);
  if (size == QSize(bitmap.Width(), bitmap.Height())) return bitmap;
  return ResampleBitmap(bitmap, size.width(), size.height(), filter);
}

// The copies the views show. The window's: pixels picked down to twice its size, then
// the fast box method (a photo shrinks by a large factor there, and picking first spares
// averaging every pixel of a large one); the panel's from it with Lanczos3.
void SetCopies(const TImageBitmap& bitmap, QSize thumb, QImage& thumbCopy, QImage& largeCopy) {
  const TImageBitmap picked =
      Fitted(bitmap, {2 * LargePreviewSide, 2 * LargePreviewSide}, TResampleFilter::rfNone);
  const TImageBitmap large =
      Fitted(picked, {LargePreviewSide, LargePreviewSide}, TResampleFilter::rfFastLinear);
  largeCopy = BitmapImageView(large).copy();
  thumbCopy = BitmapImageView(Fitted(large, thumb, TResampleFilter::rfLanczos3)).copy();
}

}  // namespace

TPreviewOutcome RunPreview(TPreviewRequest& request) {
  TPreviewOutcome outcome;
  outcome.Id = request.Id;
  try {
    TVectorView view;
    view.Proc().AutoUndo = false;
    view.Bitmap() =
        LoadRecipeSource(request.Processor, request.Source, view.IO(), TShrinkOnLoad::Preview);
    SetCopies(view.Bitmap(), request.ThumbSize, outcome.SourceThumb, outcome.SourceLarge);
    const TPreviewRun run =
        ProcessPreview(request.Processor, request.Source, view, request.PreviewFile);
    QImage thumb, large;
    SetCopies(run.Shown, request.ThumbSize, thumb, large);
    outcome.ResultThumb = thumb;
    outcome.ResultLarge = large;
    outcome.ResultWidth = run.Width;
    outcome.ResultHeight = run.Height;
    outcome.ResultBytes = run.Bytes;
    outcome.ResultWritable = run.Writable;
  } catch (const std::exception& error) {
    outcome.Error = QString::fromStdString(error.what());
  }
  return outcome;
}

TPreviewWorker::TPreviewWorker(QObject* context, TReceiver receiver)
    : context_(context), receiver_(std::move(receiver)), thread_([this] { Loop(); }) {}

TPreviewWorker::~TPreviewWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.reset();
  }
  wake_.notify_all();
  thread_.join();
}

void TPreviewWorker::Request(TPreviewRequest request) {
  {
    std::lock_guard lock(mutex_);
    waiting_ = std::move(request);
  }
  wake_.notify_all();
}

void TPreviewWorker::WaitIdle() {
  std::unique_lock lock(mutex_);
  waiting_.reset();
  wake_.wait(lock, [this] { return !running_; });
}

void TPreviewWorker::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || waiting_; });
    if (stopping_) return;
    TPreviewRequest request = std::move(*waiting_);
    waiting_.reset();
    running_ = true;
    lock.unlock();
    TPreviewOutcome outcome = RunPreview(request);
    QMetaObject::invokeMethod(
        context_, [receiver = receiver_, outcome] { receiver(outcome); }, Qt::QueuedConnection);
    lock.lock();
    running_ = false;
    wake_.notify_all();
  }
}

}  // namespace tw
