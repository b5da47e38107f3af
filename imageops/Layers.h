#pragma once
// Merging two layers of an image view into one picture.
namespace tw {

class TImageView;

// Composites layer upper over layer lower and replaces both by one layer at the lower
// of the two indices, at position 0, 0, made current. The picture grows to hold both
// layers; where neither lies it gets the view's background with alpha 0. Each layer's
// alpha (255 without a plane) is capped at its transparency. The result is 24-bit (1-bit
// and gray layers enter as their gray values) and keeps an alpha plane only where it is
// not fully opaque. Invalid or equal indices do nothing.
void MergeLayers(TImageView& view, int lower, int upper);

}  // namespace tw
