#pragma once
// Photos stand upright: the EXIF Orientation (1..8) names how the stored pixels must be
// turned and mirrored to show the photo as it was taken. The eight turns are the lossless
// transforms None, the two mirrors, Transpose, Transverse and the three rotations; they
// compose like the symmetries of a square.
#include "imageops/ImageView.h"
#include "imageops/LosslessJpeg.h"

namespace tw {

// The turn that makes pixels stored with an EXIF orientation upright (None for 1 and for
// values outside 1..8).
TJpegTransform UprightTransform(int orientation);

// The one turn that does first and then then. Cut counts as None.
TJpegTransform Compose(TJpegTransform first, TJpegTransform then);

// Whether the turn exchanges width and height (the quarter turns, Transpose, Transverse).
bool SwapsSides(TJpegTransform turn);

// Turns the processor's image (and its alpha plane) exactly as the lossless transform
// would, without trimming.
void ApplyTurn(TPixelProcessor& proc, TJpegTransform turn);

// Turns the view's photo upright from the Orientation in its metadata, which then says 1.
void TurnUpright(TImageView& view);

}  // namespace tw
