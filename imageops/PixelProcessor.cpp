/*
 * Gives image operations a bitmap to work on and keeps the undo history. BeginProcessing saves an
 * undo copy, converts the layout if needed and hands out either the view's bitmap itself or, with
 * a selection, a separate copy of the selection's box. The operation edits that bitmap, and
 * EndProcessing copies the selected pixels back and notifies the view. Each successful begin
 * therefore needs its end, with the selection left in place between them.
 */
#include "imageops/PixelProcessor.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "imageio/PixelBits.h"
#include "imageops/ImageView.h"
#include "imageops/PixelRows.h"

namespace tw {

namespace {

// The layouts an image of each layout may be converted to, most preferred first. Only
// the layouts this program holds in memory appear; 24-bit images are never converted.
std::span<const TPixelLayout> PreferredConversions(TPixelLayout from) {
  // Static, because the returned span points into these arrays.
  static constexpr TPixelLayout fromBits1[] = {TPixelLayout::Gray8, TPixelLayout::Rgb24};
  static constexpr TPixelLayout fromGray8[] = {TPixelLayout::Rgb24};
  switch (from) {
    case TPixelLayout::Bits1:
      return fromBits1;
    case TPixelLayout::Gray8:
      return fromGray8;
    case TPixelLayout::Rgb24:
      return {};
  }
  return {};
}

// The gray level of pixel x of a 1-bit or gray row.
std::uint8_t GrayAt(TPixelLayout layout, const std::uint8_t* row, int x) {
  if (layout == TPixelLayout::Bits1) return GetBit(row, x) ? 255 : 0;
  return row[x];
}

// A 1-bit or gray image converted to gray or 24-bit; the alpha plane is kept.
TImageBitmap Converted(TImageBitmap& image, TPixelLayout to) {
  // Gray8 takes one byte per pixel and Rgb24 the same value three times. The source's alpha plane
  // is moved out, not copied, so the caller has to replace the source with the result.
  TImageBitmap result(image.Width(), image.Height(), to);
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* src = image.Row(y).data();
    std::uint8_t* dst = result.Row(y).data();
    for (int x = 0; x < image.Width(); ++x) {
      std::uint8_t v = GrayAt(image.Layout(), src, x);
      if (to == TPixelLayout::Gray8) {
        dst[x] = v;
      } else {
        std::memset(dst + 3 * x, v, 3);
      }
    }
  }
  if (image.HasAlpha()) result.SetAlpha(std::move(*image.AlphaPlane()));
  return result;
}

// Copies the pixels of the box that lie inside the image into the work bitmap.
void CopyBoxOut(const TImageBitmap& image, const TSelectionMask& box, TImageBitmap& work) {
  // The box's ends are inclusive and may lie outside the picture. For X1 = -3 and X2 = 6, pixels 0
  // to 6 are copied to the work bitmap from x = 3 on.
  int x1 = std::max(box.X1, 0), x2 = std::min(box.X2, image.Width() - 1);
  int y1 = std::max(box.Y1, 0), y2 = std::min(box.Y2, image.Height() - 1);
  for (int y = y1; y <= y2; ++y)
    CopyRun(image.Layout(), image.Row(y).data(), x1, work.Row(y - box.Y1).data(), x1 - box.X1,
            x2 - x1 + 1);
}

// Copies the selected pixels of the work bitmap back into the image, run by run.
void CopyMaskedBack(const TImageBitmap& work, const TSelectionMask& mask, TImageBitmap& image) {
  int x1 = std::max(mask.X1, 0), x2 = std::min(mask.X2, image.Width() - 1);
  int y1 = std::max(mask.Y1, 0), y2 = std::min(mask.Y2, image.Height() - 1);
  for (int y = y1; y <= y2; ++y) {
    const std::uint8_t* src = work.Row(y - mask.Y1).data();
    std::uint8_t* dst = image.Row(y).data();
    for (int x = x1; x <= x2;) {
      if (!mask.IsSelected(x, y)) {
        ++x;
        continue;
      }
      // With X1 = 4 and pixels 4, 5, 6 and 9 selected, the runs are three pixels from work x 0 and
      // one from work x 5.
      int end = x;
      while (end <= x2 && mask.IsSelected(end, y)) ++end;
      CopyRun(image.Layout(), src, x - mask.X1, dst, x, end - x);
      x = end;
    }
  }
}

}  // namespace

TPixelProcessor::TPixelProcessor(TImageView& view) : view_(view) {}
TPixelProcessor::~TPixelProcessor() = default;

TImageBitmap& TPixelProcessor::Image() {
  return view_.Bitmap();
}

TColor TPixelProcessor::Background() const {
  return view_.Background;
}
void TPixelProcessor::SetBackground(TColor color) {
  view_.Background = color;
}

bool TPixelProcessor::EnsureLayout(TLayoutSet allowed) {
  TImageBitmap& image = Image();
  // An empty set allows every layout.
  if (allowed.Empty() || allowed.Contains(image.Layout())) return true;
  if (!AutoConvertFormat) return false;
  for (TPixelLayout to : PreferredConversions(image.Layout())) {
    if (allowed.Contains(to)) {
      // The view's own bitmap is replaced and is not converted back afterwards. A 1-bit image
      // where only Rgb24 is allowed skips Gray8 and goes straight there.
      image = Converted(image, to);
      return true;
    }
  }
  return false;
}

TProcessingFrame TPixelProcessor::BeginProcessing(TLayoutSet allowed, std::string_view caption) {
  TProcessingFrame frame;
  // Saved before any conversion, so that Undo brings back the old layout as well.
  if (AutoUndo) SaveUndo(caption);
  if (!EnsureLayout(allowed)) return frame;
  TImageBitmap& image = Image();
  frame.Ok = true;
  if (!view_.HasSelection()) {
    frame.Bitmap = &image;
    // One past the last pixel, unlike the mask's inclusive X2 and Y2.
    frame.X2 = image.Width();
    frame.Y2 = image.Height();
    return frame;
  }
  const TSelectionMask& mask = *view_.Selection;
  frame.SeparateBitmap =
      std::make_unique<TImageBitmap>(mask.BoxWidth(), mask.BoxHeight(), image.Layout());
  CopyBoxOut(image, mask, *frame.SeparateBitmap);
  if (image.HasAlpha()) CopyBoxOut(*image.AlphaPlane(), mask, frame.SeparateBitmap->Alpha());
  // The bitmap lives on the heap, so this pointer stays valid when the frame is returned.
  frame.Bitmap = frame.SeparateBitmap.get();
  frame.X2 = frame.Bitmap->Width();
  frame.Y2 = frame.Bitmap->Height();
  // Points at the view's own selection, which must not be replaced or cleared before
  // EndProcessing.
  frame.Mask = &mask;
  return frame;
}

void TPixelProcessor::EndProcessing(TProcessingFrame& frame) {
  // Covers a begin that failed and a second call for the same frame, as Ok is cleared below.
  if (!frame.Ok) return;
  if (frame.SeparateBitmap && frame.Mask) {
    TImageBitmap& image = Image();
    const TImageBitmap& work = *frame.SeparateBitmap;
    // CopyRun reads both rows in one layout, so a work bitmap whose layout no longer matches is
    // dropped without copying.
    if (work.Layout() == image.Layout()) {
      CopyMaskedBack(work, *frame.Mask, image);
      // Asking for Alpha() also serves a work bitmap that gained its plane during the processing.
      if (work.HasAlpha()) CopyMaskedBack(*work.AlphaPlane(), *frame.Mask, image.Alpha());
    }
    frame.SeparateBitmap.reset();
    frame.Bitmap = nullptr;
  }
  frame.Ok = false;
  Changed();
}

void TPixelProcessor::SaveUndo(std::string_view caption) {
  const TImageBitmap& image = Image();
  // Pictures under 2 pixels on either side get no undo entry.
  if (image.Width() < 2 || image.Height() < 2) return;
  while (static_cast<int>(history_.size()) >= undoLimit_) history_.pop_front();
  // A full copy of the picture, added at the back; the oldest entries are dropped from the front.
  history_.push_back({image, std::string(caption)});
}

void TPixelProcessor::Undo(int index) {
  if (index < 0 || index >= UndoCount()) return;
  // Index 0 is the newest entry: with five entries, index 1 reads element 3. The entry stays in
  // the history, and the picture being replaced is not saved.
  Image() = history_[history_.size() - 1 - index].Image;
  Changed();
}

void TPixelProcessor::ClearUndo(int index) {
  if (index < 0 || index >= UndoCount()) return;
  // Counts from the newest, as Undo does, so entries older than the erased one move down by one
  // index.
  history_.erase(history_.end() - 1 - index);
}

void TPixelProcessor::ClearAllUndo() {
  history_.clear();
}

const std::string& TPixelProcessor::UndoCaption(int index) const {
  // Static, since the caller gets a reference that has to outlive this call.
  static const std::string none;
  if (index < 0 || index >= UndoCount()) return none;
  return history_[history_.size() - 1 - index].Caption;
}

void TPixelProcessor::Changed() {
  view_.NotifyChanged();
}

}  // namespace tw
