#include "editor/PreviewWorker.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <cmath>
#include <future>
#include <optional>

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

// bitmap shrunk to fit into bounds, or nullopt when it fits already.
std::optional<TImageBitmap> Fitted(const TImageBitmap& bitmap, QSize bounds,
                                   TResampleFilter filter) {
  const QSize size = FittedSize(bitmap, bounds);
  if (size == QSize(bitmap.Width(), bitmap.Height())) return std::nullopt;
  return ResampleBitmap(bitmap, size.width(), size.height(), filter);
}

// The copies the views show come in two steps. First the pixels of a large bitmap are
// picked down to twice the window's side: a photo shrinks by a large factor there, and
// picking spares averaging every pixel of it. nullopt when the bitmap is no larger.
std::optional<TImageBitmap> Picked(const TImageBitmap& bitmap) {
  return Fitted(bitmap, {2 * LargePreviewSide, 2 * LargePreviewSide}, TResampleFilter::rfNone);
}

// Then the window's copy by the fast box method, and the panel's from it with Lanczos3.
void SetCopiesOfPicked(const TImageBitmap& picked, QSize thumb, QImage& thumbCopy,
                       QImage& largeCopy) {
  const std::optional<TImageBitmap> large =
      Fitted(picked, {LargePreviewSide, LargePreviewSide}, TResampleFilter::rfFastLinear);
  const TImageBitmap& window = large ? *large : picked;
  largeCopy = BitmapImageView(window).copy();
  const std::optional<TImageBitmap> panel = Fitted(window, thumb, TResampleFilter::rfLanczos3);
  thumbCopy = panel ? BitmapImageView(*panel).copy() : largeCopy;
}

void SetCopies(const TImageBitmap& bitmap, QSize thumb, QImage& thumbCopy, QImage& largeCopy) {
  const std::optional<TImageBitmap> picked = Picked(bitmap);
  SetCopiesOfPicked(picked ? *picked : bitmap, thumb, thumbCopy, largeCopy);
}

}  // namespace

TPreviewOutcome RunPreview(TPreviewRequest& request, TPreviewKept& kept) {
  TPreviewOutcome outcome;
  outcome.Id = request.Id;
  try {
    TVectorView view;
    view.Proc().AutoUndo = false;
    view.Bitmap() = kept.Sources.Load(request.Processor, request.Source, view.IO());
    // A large photo's copies are finished from its picked pixels beside the recipe, which
    // consumes the photo; a small one's are quick to make first. The task ends before
    // outcome is touched again, also when the recipe throws.
    std::future<void> sourceCopies;
    const bool copiesKept =
        kept.CopiesOf == kept.Sources.Decode() && kept.CopiesThumbSize == request.ThumbSize;
    kept.CopiesOf = 0;  // until the new ones are made
    if (copiesKept) {
      outcome.SourceThumb = kept.SourceThumb;
      outcome.SourceLarge = kept.SourceLarge;
    } else if (std::optional<TImageBitmap> picked = Picked(view.Bitmap()))
      sourceCopies =
          std::async(std::launch::async, [&request, &outcome, picked = std::move(*picked)] {
            SetCopiesOfPicked(picked, request.ThumbSize, outcome.SourceThumb, outcome.SourceLarge);
          });
    else
      SetCopiesOfPicked(view.Bitmap(), request.ThumbSize, outcome.SourceThumb, outcome.SourceLarge);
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
    if (sourceCopies.valid()) sourceCopies.get();
    kept.SourceThumb = outcome.SourceThumb;
    kept.SourceLarge = outcome.SourceLarge;
    kept.CopiesThumbSize = request.ThumbSize;
    kept.CopiesOf = kept.Sources.Decode();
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
    TPreviewOutcome outcome = RunPreview(request, kept_);
    QMetaObject::invokeMethod(
        context_, [receiver = receiver_, outcome] { receiver(outcome); }, Qt::QueuedConnection);
    lock.lock();
    running_ = false;
    wake_.notify_all();
  }
}

}  // namespace tw
