#pragma once
// The image processor attached to every image view: its settings, the frame every
// pixel operation runs in, and the undo history. The operations themselves are free
// functions, one family per file (geometry, tone, filters, ...), taking the processor
// (or the view) as their first argument.
//
// Common principles of the operations:
// - An operation that cannot work on an image leaves it unchanged and reports nothing.
// - Operations wrapped in the frame: BeginProcessing (undo snapshot, layout check, work
//   area from the selection), a kernel per layout over rows on the shared pool,
//   EndProcessing (masked write-back, change notice).
// - Other operations check the layout, SaveUndo when AutoUndo, change the image, Changed.
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "imageio/ImageBitmap.h"
#include "imageops/Color.h"
#include "imageops/SelectionMask.h"

namespace tw {

class TImageView;

// A set of layouts; empty means any layout.
class TLayoutSet {
 public:
  constexpr TLayoutSet() = default;
  constexpr TLayoutSet(std::initializer_list<TPixelLayout> layouts) {
    for (TPixelLayout l : layouts) bits_ |= Bit(l);
  }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr bool Contains(TPixelLayout l) const { return bits_ & Bit(l); }

 private:
  static constexpr unsigned Bit(TPixelLayout l) { return 1u << static_cast<unsigned>(l); }
  unsigned bits_ = 0;
};

// What BeginProcessing hands to an operation: the bitmap to work on and the work area
// [X1, X2) × [Y1, Y2) in its coordinates. With a selection, Bitmap is a separate copy of
// the selection's bounding box and Mask the selection.
struct TProcessingFrame {
  bool Ok = false;
  TImageBitmap* Bitmap = nullptr;
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  const TSelectionMask* Mask = nullptr;
  std::unique_ptr<TImageBitmap> SeparateBitmap;  // owns Bitmap when it is a copy
};

class TPixelProcessor {
 public:
  explicit TPixelProcessor(TImageView& view);
  ~TPixelProcessor();

  TImageView& View() { return view_; }
  TImageBitmap& Image();

  bool AutoUndo = true;
  bool AutoConvertFormat = true;
  int UndoLimit() const { return undoLimit_; }
  void SetUndoLimit(int limit) { undoLimit_ = limit < 1 ? 1 : limit; }
  // The view's background colour.
  TColor Background() const;
  void SetBackground(TColor color);

  // True when the image's layout is allowed (or allowed is empty); otherwise converts
  // it to the first allowed layout of its preference list when AutoConvertFormat is on.
  bool EnsureLayout(TLayoutSet allowed);

  TProcessingFrame BeginProcessing(TLayoutSet allowed, std::string_view caption);
  void EndProcessing(TProcessingFrame& frame);

  // Undo history; index 0 is the newest snapshot.
  void SaveUndo(std::string_view caption);
  void Undo(int index);
  void ClearUndo(int index);
  void ClearAllUndo();
  int UndoCount() const { return static_cast<int>(history_.size()); }
  const std::string& UndoCaption(int index) const;

  // Tells the view the image changed.
  void Changed();

 private:
  struct TUndoEntry {
    TImageBitmap Image;
    std::string Caption;
  };
  TImageView& view_;
  int undoLimit_ = 1;
  std::deque<TUndoEntry> history_;  // oldest first
};

}  // namespace tw
