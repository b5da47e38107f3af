#pragma once
// The resampling families behind Resample, each over whole planes. Source and
// destination have the same layout, 24-bit or 8-bit gray (one routine serves the colour
// image and the alpha plane); the destination is allocated at its target size.
#include <cstdint>
#include <memory>

#include "imageio/ImageBitmap.h"
#include "imageops/Resample.h"

namespace tw::resample {

// Separable kernel filters (codes rfTriangle .. rfLinear).
void Kernel(const TImageBitmap& source, TImageBitmap& destination, TResampleFilter filter);

// Kernel's two passes for a source that arrives in bands of rows from the top: AddRows
// takes the first count rows of rows as the next source rows and makes the destination
// rows that have all they read; Finish, once every source row is in, gives the
// destination: the same pixels as Kernel of the whole source. Only the rows still to be
// read are kept, never a full-height copy.
class TKernelPasses {
 public:
  TKernelPasses(int sourceWidth, int sourceHeight, TPixelLayout layout, int width, int height,
                TResampleFilter filter);
  ~TKernelPasses();
  TKernelPasses(const TKernelPasses&) = delete;
  TKernelPasses& operator=(const TKernelPasses&) = delete;
  void AddRows(const TImageBitmap& rows, int count);
  // The same in two steps, for rows that come out of order: the horizontal pass of count
  // source rows, which may run on several threads at once, and its result added in order.
  TImageBitmap HorizontalPass(const TImageBitmap& rows, int count) const;
  void AddHorizontalRows(const TImageBitmap& rows, int count);
  TImageBitmap Finish();

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

// The fast linear / box method: interpolation along an axis that grows, box means along
// one that shrinks or keeps its size. With interpolateAlways, both axes interpolate (the
// rule for 1-bit sources whenever either axis grows).
void FastLinear(const TImageBitmap& source, TImageBitmap& destination,
                bool interpolateAlways = false);

// Box means centred on each destination pixel: the rule for 1-bit sources shrinking (or
// keeping their size) along both axes.
void CentredBox(const TImageBitmap& source, TImageBitmap& destination);

// Area coverage with bilinear or bicubic samples (rfBilinear, rfBicubic).
void AreaCoverage(const TImageBitmap& source, TImageBitmap& destination, bool bicubic);

// A 1-bit or gray image as 24-bit (black and white as 0 and 255, gray v as v, v, v);
// a 24-bit image is copied. The alpha plane is not carried over.
TImageBitmap ExpandedToRgb24(const TImageBitmap& image);

// Clamps an integer to 0..255.
inline std::uint8_t ClampByte(int v) {
  return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Channels per pixel of a 24-bit or gray plane.
inline int Channels(const TImageBitmap& plane) {
  return plane.Layout() == TPixelLayout::Rgb24 ? 3 : 1;
}

}  // namespace tw::resample
