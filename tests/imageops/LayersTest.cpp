/*
 * Checks MergeLayers by laying a watermark over a photo and comparing the merged pixels, alpha and
 * size with values worked out here. TWatermarkView builds the two-layer view, its Merge folds
 * layer 1 into layer 0 and hands back the result, and Composite supplies the expected colour where
 * both layers overlap. The cases vary the watermark's position, transparency, alpha plane, pixel
 * layout and display size. The last test covers a view with a single layer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "imageio/PixelBits.h"
#include "imageops/Canvas.h"
#include "imageops/ImageView.h"
#include "imageops/Layers.h"
#include "imageops/PixelProcessor.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::MakePattern;

constexpr TColor kBackground = 0x102030;  // red 0x30, green 0x20, blue 0x10

// Channels count in byte order, 0 blue, 1 green, 2 red. It holds for 24-bit images alone, because
// of the step of 3 bytes.
int At(const TImageBitmap& image, int x, int y, int channel) {
  return image.Row(y)[3 * x + channel];
}

// A view whose layer 0 is the photo and layer 1 the watermark at x, y.
struct TWatermarkView {
  TImageView view;
  // Both bitmaps are taken by value, so a test keeps its own photo and mark to compare with after
  // the merge. Layer 1 exists once AddLayer has run, so the reference to it must be taken after
  // that call.
  TWatermarkView(TImageBitmap photo, TImageBitmap mark, int x, int y, int transparency) {
    view.Background = kBackground;
    view.Bitmap() = std::move(photo);
    view.AddLayer();
    TImageLayer& layer = view.Layers()[1];
    layer.Image = std::move(mark);
    layer.X = x;
    layer.Y = y;
    layer.Transparency = transparency;
  }
  // Meant to be called once, as it uses up the second layer. The reference returned points into
  // the view and lasts no longer than that layer does.
  const TImageBitmap& Merge() {
    MergeLayers(view, 0, 1);
    return view.Layers()[0].Image;
  }
};

// The compositing rule for a pixel inside both layers.
int Composite(int lower, int aL, int upper, int aU) {
  // The lower layer counts just as far as the upper one lets it through, and dividing by the total
  // alpha t undoes the weighting. With an opaque lower 200 and an upper 100 at alpha 128, t is 1
  // and the sum 50.2 + 99.6 gives 150. If both are fully transparent the upper colour is kept,
  // which also avoids dividing by zero.
  double fL = aL / 255.0, fU = aU / 255.0, w = (1 - fU) * fL, t = fU + w;
  if (t == 0) return upper;
  return std::clamp(static_cast<int>(std::nearbyint((upper * fU + lower * w) / t)), 0, 255);
}

TEST(MergeLayers, HalfTransparentWatermarkInsidePhotoBlendsAndKeepsSize) {
  TImageBitmap photo = MakePattern(640, 480, TPixelLayout::Rgb24, 1);
  TImageBitmap mark = MakePattern(100, 50, TPixelLayout::Rgb24, 2);
  TWatermarkView v(photo, mark, 300, 200, 128);
  const TImageBitmap& out = v.Merge();

  ASSERT_EQ(v.view.Layers().size(), 1u);
  EXPECT_EQ(v.view.Layers()[0].X, 0);
  EXPECT_EQ(out.Width(), 640);
  EXPECT_EQ(out.Height(), 480);
  EXPECT_FALSE(out.HasAlpha());
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      for (int c = 0; c < 3; ++c) {
        // The mark has no alpha plane, so the layer's transparency of 128 is its alpha throughout.
        // The photo is opaque and covers the whole result, hence no alpha plane in the output.
        bool under = x >= 300 && x < 400 && y >= 200 && y < 250;
        int expected = under
                           ? Composite(At(photo, x, y, c), 255, At(mark, x - 300, y - 200, c), 128)
                           : At(photo, x, y, c);
        ASSERT_EQ(At(out, x, y, c), expected) << x << "," << y;
      }
}

TEST(MergeLayers, ShadowedWatermarkDarkensPhotoByItsAlpha) {
  TImageBitmap photo(60, 40, TPixelLayout::Rgb24);
  photo.Fill(200, 180, 160);
  TImageView markView;
  markView.Bitmap() = TImageBitmap(20, 10, TPixelLayout::Rgb24);
  markView.Bitmap().Fill(255, 255, 255);
  AddSoftShadow(markView.Proc(), 2.0, 2, 2, true, clBlack);
  TImageBitmap mark = markView.Bitmap();

  TWatermarkView v(photo, mark, 10, 10, 255);
  const TImageBitmap& out = v.Merge();
  EXPECT_FALSE(out.HasAlpha());
  int darkened = 0;
  for (int y = 0; y < mark.Height(); ++y)
    for (int x = 0; x < mark.Width(); ++x)
      for (int c = 0; c < 3; ++c) {
        // The shadow gives the mark its own alpha plane, and with a transparency of 255 those
        // values apply unchanged. The photo has one colour, so its pixel (0, 0) stands for them
        // all.
        int aU = mark.AlphaPlane()->Row(y)[x];
        int expected = Composite(At(photo, 0, 0, c), 255, At(mark, x, y, c), aU);
        ASSERT_EQ(At(out, x + 10, y + 10, c), expected);
        // Counts black shadow samples that really darken the photo; without it the test would also
        // pass if no shadow had been drawn.
        darkened += At(mark, x, y, c) == 0 && aU > 0 && expected < At(photo, 0, 0, c);
      }
  EXPECT_GT(darkened, 0);
}

TEST(MergeLayers, WatermarkLeftOfPhotoGrowsPictureWithTransparentBackground) {
  TImageBitmap photo = MakePattern(80, 60, TPixelLayout::Rgb24, 1);
  TImageBitmap mark = MakePattern(30, 10, TPixelLayout::Rgb24, 2);
  TWatermarkView v(photo, mark, -20, 5, 255);
  const TImageBitmap& out = v.Merge();

  // The result spans both layers, from column -20 to 79, so it is 100 wide and the photo begins at
  // column 20. The mark's rows 5 to 14 lie within the photo, so the height stays 60.
  ASSERT_EQ(out.Width(), 100);
  ASSERT_EQ(out.Height(), 60);
  ASSERT_TRUE(out.HasAlpha());
  const TImageBitmap& alpha = *out.AlphaPlane();
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      bool inMark = x < 30 && y >= 5 && y < 15, inPhoto = x >= 20;
      for (int c = 0; c < 3; ++c) {
        int expected = inMark    ? At(mark, x, y - 5, c)  // opaque upper layer wins
                       : inPhoto ? At(photo, x - 20, y, c)
                                 : (c == 0   ? 0x10
                                    : c == 1 ? 0x20
                                             : 0x30);
        ASSERT_EQ(At(out, x, y, c), expected) << x << "," << y;
      }
      ASSERT_EQ(alpha.Row(y)[x], inMark || inPhoto ? 255 : 0) << x << "," << y;
    }
  // Flattening then shows the background in the new columns.
  FlattenAlpha(v.view);
  EXPECT_EQ(At(v.view.Bitmap(), 0, 0, 0), 0x10);
  EXPECT_EQ(At(v.view.Bitmap(), 0, 0, 2), 0x30);
}

TEST(MergeLayers, InvisibleWatermarkLeavesNoTraceButStillGrowsPicture) {
  TImageBitmap photo = MakePattern(50, 40, TPixelLayout::Rgb24, 1);
  TImageBitmap mark = MakePattern(20, 20, TPixelLayout::Rgb24, 2);
  TWatermarkView v(photo, mark, 40, 30, 0);
  const TImageBitmap& out = v.Merge();

  // Size follows the layers' rectangles and not their visibility: 40 + 20 = 60 and 30 + 20 = 50.
  ASSERT_EQ(out.Width(), 60);
  ASSERT_EQ(out.Height(), 50);
  ASSERT_TRUE(out.HasAlpha());
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(At(out, x, y, c), At(photo, x, y, c)) << x << "," << y;
  // Outside the photo the watermark's colour remains, fully transparent.
  EXPECT_EQ(out.AlphaPlane()->Row(45)[55], 0);
  // Result (55, 45) less the mark's position (40, 30) is mark pixel (15, 15).
  EXPECT_EQ(At(out, 55, 45, 1), At(mark, 15, 15, 1));
  EXPECT_EQ(out.AlphaPlane()->Row(10)[10], 255);
}

TEST(MergeLayers, OneBitLayersEnterAsBlackAndWhite) {
  TImageBitmap photo = MakePattern(16, 4, TPixelLayout::Bits1, 1);
  TImageBitmap mark(4, 2, TPixelLayout::Bits1);
  mark.Fill(255, 255, 255);
  TWatermarkView v(photo, mark, 0, 0, 255);
  const TImageBitmap& out = v.Merge();
  ASSERT_EQ(out.Layout(), TPixelLayout::Rgb24);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) {
      bool white = x < 4 && y < 2 ? true : GetBit(photo.Row(y).data(), x);
      for (int c = 0; c < 3; ++c) ASSERT_EQ(At(out, x, y, c), white ? 255 : 0) << x << "," << y;
    }
}

TEST(MergeLayers, BothAlphasCombine) {
  TImageBitmap photo(3, 1, TPixelLayout::Rgb24);
  photo.Fill(0, 100, 200);
  photo.Alpha().Fill(90, 0, 0);
  TImageBitmap mark(3, 1, TPixelLayout::Rgb24);
  mark.Fill(250, 50, 0);
  mark.Alpha().Row(0)[0] = 0;
  // The layer's transparency acts as an upper limit and is not multiplied in: 200 becomes 150,
  // where a product would give about 118. Column 2 keeps the new plane's opaque value and is
  // capped to 150 as well, so the loop below can treat both columns alike.
  mark.Alpha().Row(0)[1] = 200;  // capped at the transparency 150
  TWatermarkView v(photo, mark, 0, 0, 150);
  const TImageBitmap& out = v.Merge();
  ASSERT_TRUE(out.HasAlpha());
  EXPECT_EQ(out.AlphaPlane()->Row(0)[0], 90);  // upper invisible there
  EXPECT_EQ(At(out, 0, 0, 0), 0);
  for (int x : {1, 2}) {
    // Here t * 255 is 150 + 105 * 90 / 255 = 187.06, so the alpha is 187, and the blue of 0 under
    // 250 becomes 200.
    double t = 150 / 255.0 + (1 - 150 / 255.0) * (90 / 255.0);
    EXPECT_EQ(out.AlphaPlane()->Row(0)[x], static_cast<int>(std::nearbyint(t * 255)));
    EXPECT_EQ(At(out, x, 0, 0), Composite(0, 90, 250, 150));
    EXPECT_EQ(At(out, x, 0, 2), Composite(200, 90, 0, 150));
  }
}

TEST(MergeLayers, LayerShownAtAnotherSizeIsScaledFirst) {
  TImageBitmap photo(6, 4, TPixelLayout::Rgb24);
  TImageBitmap dot(1, 1, TPixelLayout::Rgb24);
  dot.Fill(1, 2, 3);
  TWatermarkView v(photo, dot, 2, 1, 255);
  // The single pixel is stretched to 3 x 2 and so covers columns 2 to 4 and rows 1 to 2. The photo
  // is never filled, so the zeros expected elsewhere rely on a new bitmap starting out black.
  v.view.Layers()[1].DisplayWidth = 3;
  v.view.Layers()[1].DisplayHeight = 2;
  const TImageBitmap& out = v.Merge();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      bool inDot = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(At(out, x, y, 2), inDot ? 3 : 0) << x << "," << y;
    }
}

TEST(MergeLayers, FewerThanTwoLayersDoesNothing) {
  TImageView view;
  view.Bitmap() = MakePattern(5, 5, TPixelLayout::Rgb24);
  const TImageBitmap before = view.Bitmap();
  // Layer index 1 does not exist in this view, so the call has to return without touching the
  // picture.
  MergeLayers(view, 0, 1);
  EXPECT_TRUE(view.Bitmap().SameContent(before));
}

}  // namespace
}  // namespace tw
