#pragma once
// Changing the pixel size of an image with one of fourteen filters in four families:
// pixel picking (rfNone), separable kernels with integer weights ×256 (rfTriangle ..
// rfLinear), a fast linear / box method in 17-bit fixed point (rfFastLinear), area
// coverage with bilinear or bicubic samples (rfBilinear, rfBicubic), and two 1-bit to
// 1-bit projections (rfProjectBW keeps every black pixel, rfProjectWB every white one).
//
// A 1-bit image stays 1-bit with rfNone and the projections, and becomes a 24-bit gray
// image with every other filter. Pixels under alpha 0 turn mid-gray before resampling
// so that no hidden colour bleeds into the visible ones; the alpha plane is resampled
// too. Rows are split over the shared pool; results never depend on the thread count.
#include <cstdint>
#include <optional>
#include <utility>

#include "imageio/ImageBitmap.h"

namespace tw {

class TPixelProcessor;

enum class TResampleFilter : std::uint8_t {
  rfNone,
  rfTriangle,
  rfHermite,
  rfBell,
  rfBSpline,
  rfLanczos3,
  rfMitchell,
  rfNearest,
  rfLinear,
  rfFastLinear,
  rfBilinear,
  rfBicubic,
  rfProjectBW,
  rfProjectWB,
};

// Resamples the processor's image to newWidth × newHeight. -1 derives that side from
// the other keeping the aspect ratio, 0 keeps the current size, any other value counts
// as its absolute value. Both negative: only the undo snapshot is taken. An empty image
// is left alone. Undo caption "Resample " + newWidth + "," + newHeight.
void Resample(TPixelProcessor& processor, int newWidth, int newHeight, TResampleFilter filter);

// The bitmap (with its alpha plane) resampled to width × height (both at least 1). A
// source without alpha is not copied; with alpha, the moved-in one is worked on in place.
TImageBitmap ResampleBitmap(const TImageBitmap& source, int width, int height,
                            TResampleFilter filter);
TImageBitmap ResampleBitmap(TImageBitmap&& source, int width, int height, TResampleFilter filter);

// The size Resample gives a w × h image for newWidth × newHeight; nullopt when it keeps
// the image as it is. Throws TError above the pixel limit.
std::optional<std::pair<int, int>> ResampleSize(int newWidth, int newHeight, int w, int h);

// The separable kernel filters (rfTriangle .. rfLinear), which can take their source in
// bands of rows (resample::TKernelPasses).
bool IsKernelFilter(TResampleFilter filter);

}  // namespace tw
