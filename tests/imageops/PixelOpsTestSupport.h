#pragma once
// Helpers for the pixel-operation tests: pixel access, per-pixel oracles over a whole
// image, selection checks and single- versus multi-threaded runs.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "imageio/ImageBitmap.h"
#include "imageops/Color.h"
#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"
#include "imageops/SelectionMask.h"
#include "platform/Parallel.h"

namespace tw {

// Readable pixels in test messages.
inline std::ostream& operator<<(std::ostream& out, const TRGBTriple& c) {
  return out << "(r " << int(c.r) << ", g " << int(c.g) << ", b " << int(c.b) << ")";
}

}  // namespace tw

namespace tw::test {

inline TRGBTriple PixelAt(const TImageBitmap& bitmap, int x, int y) {
  const std::uint8_t* p = bitmap.Row(y).data() + 3 * x;
  return {p[0], p[1], p[2]};
}

inline void SetPixelAt(TImageBitmap& bitmap, int x, int y, TRGBTriple c) {
  std::uint8_t* p = bitmap.Row(y).data() + 3 * x;
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
}

// A 24-bit bitmap filled with one colour.
inline TImageBitmap Uniform(int width, int height, TRGBTriple c) {
  TImageBitmap bitmap(width, height, TPixelLayout::Rgb24);
  bitmap.Fill(c.b, c.g, c.r);
  return bitmap;
}

// Every pixel of after equals oracle(the same pixel of before); stops at the first miss.
inline void ExpectEveryPixel(const TImageBitmap& before, const TImageBitmap& after,
                             const std::function<TRGBTriple(TRGBTriple)>& oracle) {
  ASSERT_EQ(after.Layout(), TPixelLayout::Rgb24);
  ASSERT_EQ(after.Width(), before.Width());
  ASSERT_EQ(after.Height(), before.Height());
  for (int y = 0; y < before.Height(); ++y)
    for (int x = 0; x < before.Width(); ++x)
      ASSERT_EQ(PixelAt(after, x, y), oracle(PixelAt(before, x, y)))
          << "pixel " << x << "," << y << " was " << PixelAt(before, x, y);
}

using TViewOperation = std::function<void(TImageView&)>;

// The image after op ran on a view holding image.
inline TImageBitmap Applied(const TImageBitmap& image, const TViewOperation& op) {
  TImageView view;
  view.Bitmap() = image;
  op(view);
  return view.Bitmap();
}

// With an elliptical selection, op changes exactly the selected pixels, and those as
// expectedInside says (a picture of the whole image's size).
inline void ExpectOnlySelectionChanged(const TImageBitmap& image, const TViewOperation& op,
                                       const TSelectionMask& selection,
                                       const TImageBitmap& expectedInside) {
  TImageView view;
  view.Bitmap() = image;
  view.Selection = selection;
  op(view);
  const TImageBitmap& after = view.Bitmap();
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const TImageBitmap& expected = selection.IsSelected(x, y) ? expectedInside : image;
      ASSERT_EQ(PixelAt(after, x, y), PixelAt(expected, x, y))
          << "pixel " << x << "," << y << (selection.IsSelected(x, y) ? " inside" : " outside");
    }
}

// op's result with the pool on one thread equals its result on several (the default,
// at least four). image should have well over 32 rows so that rows really split.
inline void ExpectSameOnOneThread(const TImageBitmap& image, const TViewOperation& op) {
  SetPoolThreadCount(1);
  TImageBitmap single = Applied(image, op);
  SetPoolThreadCount(0);
  if (PoolThreadCount() < 4) SetPoolThreadCount(4);
  TImageBitmap pooled = Applied(image, op);
  SetPoolThreadCount(0);
  EXPECT_TRUE(pooled.SameContent(single));
}

}  // namespace tw::test
