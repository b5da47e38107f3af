#pragma once
// Gaussian blur with a 201-tap 16-bit fixed-point kernel (65536 = 1.0), cut to its
// non-zero taps, applied separably: rows first, then columns, borders extended with the
// edge pixels. Integer arithmetic only, so the result never depends on the thread count.
#include "imageio/ImageBitmap.h"

namespace tw {

class TPixelProcessor;

// Blurs the work area with standard deviation radius (pixels). Works on 8-bit gray and
// 24-bit images; a 1-bit image becomes 8-bit gray first and stays so. A radius of 0 or
// less does nothing. Undo caption "Blur " + radius.
void Blur(TPixelProcessor& proc, double radius);

// The same blur over a whole 8-bit gray or 24-bit bitmap (other layouts and radii of 0
// or less are left alone); used where no processing frame is wanted, such as on an
// alpha plane.
void GaussianBlur(TImageBitmap& bitmap, double radius);

}  // namespace tw
