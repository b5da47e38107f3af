#pragma once
// The image view of the engine: no window, just what operations and effects work on.
// It holds the layers (the current layer's image is "the image"), the background
// colour, an optional selection, the loader/saver parameters, its pixel processor and a
// change notice a GUI can hook to repaint.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"
#include "imageops/Color.h"
#include "imageops/SelectionMask.h"
#include "imageops/TextObject.h"

namespace tw {

class TPixelProcessor;

// One layer: its picture and how it sits over the layers below.
struct TImageLayer {
  TImageBitmap Image;
  int X = 0, Y = 0;                         // top-left corner; may be negative
  int DisplayWidth = 0, DisplayHeight = 0;  // 0: the image's own size
  int Transparency = 255;                   // 255 opaque, 0 invisible; caps alpha
  int BlendOperation = 0;                   // 0: upper colour replaces lower
};

class TImageView {
 public:
  TImageView();
  virtual ~TImageView();
  TImageView(const TImageView&) = delete;
  TImageView& operator=(const TImageView&) = delete;

  // The current layer's image and its alpha plane (Bitmap().Alpha()).
  TImageBitmap& Bitmap() { return layers_[current_].Image; }
  const TImageBitmap& Bitmap() const { return layers_[current_].Image; }

  std::vector<TImageLayer>& Layers() { return layers_; }
  const std::vector<TImageLayer>& Layers() const { return layers_; }
  int CurrentLayer() const { return current_; }
  void SetCurrentLayer(int index);
  // Appends an empty layer and makes it current; returns its index.
  int AddLayer();

  TColor Background = clBtnFace;

  // The selection; nullopt (or an empty mask) selects the whole image.
  std::optional<TSelectionMask> Selection;
  bool HasSelection() const { return Selection && !Selection->IsEmpty(); }

  TIOParams& IO() { return io_; }
  const TIOParams& IO() const { return io_; }

  TPixelProcessor& Proc() { return *processor_; }

  // Called after every change of the image; a GUI sets it to repaint.
  std::function<void()> OnChange;
  void NotifyChanged() {
    if (OnChange) OnChange();
  }

 private:
  std::vector<TImageLayer> layers_;
  int current_ = 0;
  TIOParams io_;
  std::unique_ptr<TPixelProcessor> processor_;
};

// The view the batch pipeline uses, which also draws vector objects (text captions).
class TVectorView : public TImageView {
 public:
  using TImageView::TImageView;

  // The text objects, drawn into the picture by DrawVectorObjects; never saved.
  std::vector<TTextObject> Objects;

  // Whether pictures loaded into layers (a watermark) are turned upright from their own
  // EXIF Orientation, as the photo is; the pipeline sets it from the recipe.
  bool AutoOrient = true;
};

}  // namespace tw
