/*
 * Starts with one layer so that current index 0 is valid; out-of-range selections are ignored.
 */
#include "imageops/ImageView.h"

#include "imageops/PixelProcessor.h"

namespace tw {

TImageView::TImageView() : layers_(1), processor_(std::make_unique<TPixelProcessor>(*this)) {}

TImageView::~TImageView() = default;

// An index outside the list leaves the current layer as it was.
void TImageView::SetCurrentLayer(int index) {
  if (index >= 0 && index < static_cast<int>(layers_.size())) current_ = index;
}

int TImageView::AddLayer() {
  layers_.emplace_back();
  current_ = static_cast<int>(layers_.size()) - 1;
  return current_;
}

}  // namespace tw
