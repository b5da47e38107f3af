/*
 * Tests the operations that change the canvas around a picture or merge it with a background:
 * resizing with alignment, clearing, soft shadows and flattening alpha. Each test sets up a view
 * with a bitmap and, where it matters, a background colour, runs one operation and checks pixels,
 * alpha and often the undo caption. Expected values come from coordinates mapped back to the old
 * picture, from a blurred silhouette built in the test, or from the blend formula written out in
 * floating point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "imageio/PixelBits.h"
#include "imageops/Blur.h"
#include "imageops/Canvas.h"
#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::MakePattern;

// A TColor keeps red in its lowest byte, while the triple lists blue first. Both constants name
// the same colour and have to be changed together.
constexpr TColor kBackground = 0x203040;  // r 0x40, g 0x30, b 0x20
const TRGBTriple kBackgroundBytes{0x20, 0x30, 0x40};

TRGBTriple PixelAt(const TImageBitmap& image, int x, int y) {
  const std::uint8_t* p = image.Row(y).data() + 3 * x;
  return {p[0], p[1], p[2]};
}

bool BitAt(const TImageBitmap& image, int x, int y) {
  return GetBit(image.Row(y).data(), x);
}

// alignX and alignY are cast to TAlign. In the table 0 keeps the start of the picture in place, 1
// centres it and 2 aligns its end.
struct TCanvasCase {
  int width, height, newWidth, newHeight, alignX, alignY;
  int shiftX, shiftY;  // where the old picture's top-left lands on the new canvas
};

class CanvasCases : public testing::TestWithParam<TCanvasCase> {};

TEST_P(CanvasCases, PlacesPictureByAlignmentAndFillsTheRest) {
  const TCanvasCase& c = GetParam();
  TImageView view;
  view.Background = kBackground;
  view.Bitmap() = MakePattern(c.width, c.height, TPixelLayout::Rgb24);
  // Gives the picture an alpha plane and marks its top-left corner with 9, so the test can see
  // alpha move together with the colours.
  view.Bitmap().Alpha().Row(0)[0] = 9;
  const TImageBitmap before = view.Bitmap();
  ImageResize(view.Proc(), c.newWidth, c.newHeight, static_cast<TAlign>(c.alignX),
              static_cast<TAlign>(c.alignY));

  const TImageBitmap& after = view.Bitmap();
  // A negative size counts by its absolute value, so -20 gives a canvas 20 pixels wide.
  ASSERT_EQ(after.Width(), std::abs(c.newWidth));
  ASSERT_EQ(after.Height(), std::abs(c.newHeight));
  ASSERT_TRUE(after.HasAlpha());
  for (int y = 0; y < after.Height(); ++y) {
    for (int x = 0; x < after.Width(); ++x) {
      // Maps a canvas pixel back to the old picture. With a shift of -100, canvas column 0 reads
      // old column 100.
      int sx = x - c.shiftX, sy = y - c.shiftY;
      bool inside = sx >= 0 && sy >= 0 && sx < c.width && sy < c.height;
      ASSERT_EQ(PixelAt(after, x, y), inside ? PixelAt(before, sx, sy) : kBackgroundBytes)
          << x << "," << y;
      // Newly added canvas is opaque: alpha 255 together with the background colour.
      ASSERT_EQ(after.AlphaPlane()->Row(y)[x], inside ? before.AlphaPlane()->Row(sy)[sx] : 255);
    }
  }
  // The caption keeps the sizes as they were passed, minus signs included.
  EXPECT_EQ(view.Proc().UndoCaption(0),
            "ImageResize " + std::to_string(c.newWidth) + "," + std::to_string(c.newHeight));
}

// Odd differences are halved towards zero when centring: going from 40 to 31 columns is -9 / 2 =
// -4, so four columns are lost on the left and five on the right.
INSTANTIATE_TEST_SUITE_P(
    GrowAndShrink, CanvasCases,
    testing::Values(TCanvasCase{400, 300, 500, 300, 1, 1, 50, 0},    // centred growth
                    TCanvasCase{400, 300, 300, 300, 2, 2, -100, 0},  // keeps columns 100..399
                    TCanvasCase{400, 300, 300, 300, 0, 0, 0, 0},
                    TCanvasCase{40, 30, 45, 20, 2, 1, 5, -5},  // odd growth, centred shrink
                    TCanvasCase{40, 30, 31, 37, 1, 2, -4, 7},
                    TCanvasCase{17, 13, -20, -10, 0, 2, 0, -3}),  // negative: absolute
    [](const auto& info) {
      const TCanvasCase& c = info.param;
      // Test names cannot contain a minus sign, so -20 is written as m20.
      auto side = [](int v) { return v < 0 ? "m" + std::to_string(-v) : std::to_string(v); };
      return std::to_string(c.width) + "x" + std::to_string(c.height) + "To" + side(c.newWidth) +
             "x" + side(c.newHeight) + "Align" + std::to_string(c.alignX) +
             std::to_string(c.alignY);
    });

TEST(ImageResize, ZeroSizeDoesNothing) {
  TImageView view;
  view.Bitmap() = MakePattern(8, 8, TPixelLayout::Rgb24);
  const TImageBitmap before = view.Bitmap();
  // A zero in either direction is enough to make the call do nothing, without even an undo step.
  ImageResize(view.Proc(), 0, 20, TAlign::Centre, TAlign::Centre);
  ImageResize(view.Proc(), 20, 0, TAlign::Centre, TAlign::Centre);
  EXPECT_TRUE(view.Bitmap().SameContent(before));
  EXPECT_EQ(view.Proc().UndoCount(), 0);
}

TEST(ImageResize, TinyImageIsClearedBeforeGrowing) {
  TImageView view;
  view.Background = kBackground;
  view.Bitmap() = MakePattern(1, 1, TPixelLayout::Rgb24, 7);
  ImageResize(view.Proc(), 3, 2, TAlign::Start, TAlign::Start);
  // All six pixels are background, including (0, 0), where the single old pixel would otherwise
  // have stayed.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(view.Bitmap(), x, y), kBackgroundBytes);
}

TEST(ImageResize, OneBitCanvasGetsWhiteForAnyColourButBlack) {
  for (TColor fill : {kBackground, clBlack}) {
    TImageView view;
    view.Background = fill;
    view.Bitmap() = TImageBitmap(10, 4, TPixelLayout::Bits1);  // all black
    // The new columns 10 to 12 share a byte with the old columns 8 and 9, so the fill has to set
    // single bits and leave the old ones black.
    ImageResize(view.Proc(), 13, 4, TAlign::Start, TAlign::Start);
    ASSERT_EQ(view.Bitmap().Layout(), TPixelLayout::Bits1);
    EXPECT_FALSE(BitAt(view.Bitmap(), 9, 2));
    EXPECT_EQ(BitAt(view.Bitmap(), 10, 2), fill != clBlack);
    EXPECT_EQ(BitAt(view.Bitmap(), 12, 3), fill != clBlack);
  }
}

TEST(ImageResize, ButtonFaceBackgroundFillsWithItsRgb) {
  TImageView view;  // the view starts with the button-face colour
  view.Bitmap() = MakePattern(4, 4, TPixelLayout::Rgb24);
  ImageResize(view.Proc(), 6, 4, TAlign::Start, TAlign::Start);
  EXPECT_EQ(PixelAt(view.Bitmap(), 5, 0), (TRGBTriple{240, 240, 240}));
}

TEST(ImageResize, RefusesACanvasAboveOneGigapixel) {
  TImageView view;
  view.Bitmap() = MakePattern(4, 4, TPixelLayout::Rgb24);
  // The product is 10,000,000,000 pixels, more than a 32-bit int can hold, so the size check must
  // multiply in a wider type.
  EXPECT_THROW(ImageResize(view.Proc(), 100000, 100000, TAlign::Start, TAlign::Start), TError);
}

TEST(ClearImage, FillsWithBackgroundAndRecordsUndo) {
  TImageView view;
  view.Background = kBackground;
  view.Bitmap() = MakePattern(5, 3, TPixelLayout::Rgb24);
  ClearImage(view.Proc());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(view.Bitmap(), x, y), kBackgroundBytes);
  EXPECT_EQ(view.Proc().UndoCaption(0), "Clear");
}

TEST(SetBackground, WritesTheViewsColour) {
  TImageView view;
  SetBackground(view.Proc(), kBackground);
  EXPECT_EQ(view.Background, kBackground);
}

TImageBitmap Solid(int width, int height, TRGBTriple color) {
  TImageBitmap image(width, height, TPixelLayout::Rgb24);
  // Fill takes blue, green, red, the same order in which the rows store them.
  image.Fill(color.b, color.g, color.r);
  return image;
}

TEST(AddSoftShadow, GrowsCanvasAndShowsBlurredShiftedSilhouetteBesidePicture) {
  const TRGBTriple picture{10, 200, 90}, shadow{0x11, 0x22, 0x33};
  TImageView view;
  view.Bitmap() = Solid(100, 100, picture);
  // Blurs by 4, moves the shadow by 5 in both directions and lets the canvas grow. The colour has
  // blue 0x11, green 0x22 and red 0x33, matching the triple above.
  AddSoftShadow(view.Proc(), 4, 5, 5, true, 0x112233);

  const TImageBitmap& out = view.Bitmap();
  ASSERT_EQ(out.Width(), 130);  // g = 2 × 5 + Trunc(4 × 5) = 30
  ASSERT_EQ(out.Height(), 130);
  // The silhouette as the shadow sees it: the grown alpha, blurred, moved by 5, 5.
  TImageBitmap silhouette(130, 130, TPixelLayout::Gray8);
  // Half of the 30 added pixels go on each side, so the picture covers columns and rows 15 to 114.
  for (int y = 15; y < 115; ++y)
    for (int x = 15; x < 115; ++x) silhouette.Row(y)[x] = 255;
  GaussianBlur(silhouette, 4);
  int shadowPixels = 0;
  for (int y = 0; y < 130; ++y) {
    for (int x = 0; x < 130; ++x) {
      bool inPicture = x >= 15 && x < 115 && y >= 15 && y < 115;
      // The shadow at (x, y) comes from the silhouette five pixels up and to the left; where that
      // falls outside the canvas there is none.
      int moved = x >= 5 && y >= 5 ? silhouette.Row(y - 5)[x - 5] : 0;
      int alpha = out.AlphaPlane()->Row(y)[x];
      if (inPicture) {
        ASSERT_EQ(PixelAt(out, x, y), picture);
        ASSERT_EQ(alpha, 255);
        continue;
      }
      // Outside the picture nothing lies over the shadow, so the alpha is exactly the blurred
      // silhouette's value.
      ASSERT_EQ(alpha, moved) << x << "," << y;
      // Where the shadow has faded to alpha 0 the colour is black, not the shadow's colour.
      ASSERT_EQ(PixelAt(out, x, y), moved ? shadow : TRGBTriple{}) << x << "," << y;
      shadowPixels += moved != 0;
    }
  }
  // Guards against an empty shadow, for which the comparisons above could pass without testing its
  // colour.
  EXPECT_GT(shadowPixels, 0);
  // Right of and below the picture, fading over about three standard deviations.
  EXPECT_GT(out.AlphaPlane()->Row(60)[116], 128);
  // Column 129 reads silhouette column 124, ten past its last full column 114. That is 2.5
  // standard deviations, where hardly anything is left.
  EXPECT_LT(out.AlphaPlane()->Row(60)[129], 5);
  // Column 13 reads silhouette column 8, seven before the first full column 15, because the offset
  // moves the shadow away from this side.
  EXPECT_LT(out.AlphaPlane()->Row(60)[13], 20);  // left of the picture: almost none
  EXPECT_EQ(view.Proc().UndoCaption(0), "AddSoftShadow");
}

TEST(AddSoftShadow, OpaquePictureWithoutOffsetOrGrowthLooksUnchanged) {
  TImageView view;
  view.Bitmap() = MakePattern(20, 10, TPixelLayout::Rgb24);
  const TImageBitmap before = view.Bitmap();
  AddSoftShadow(view.Proc(), 3, 0, 0, false, clWhite);
  TImageBitmap expected = before;
  // Called only for its side effect: the result gains an alpha plane even though the picture looks
  // the same, and the expected image needs an opaque one to match.
  expected.Alpha();
  EXPECT_TRUE(view.Bitmap().SameContent(expected));
}

TEST(AddSoftShadow, OneBitShadowClearsBitsWhereThePictureWasTransparent) {
  TImageView view;
  view.Bitmap() = TImageBitmap(16, 8, TPixelLayout::Bits1);
  view.Bitmap().Fill(255, 255, 255);
  TImageBitmap& alpha = view.Bitmap().Alpha();
  // Makes the right half transparent, so a shadow can show through there.
  for (int y = 0; y < 8; ++y)
    for (int x = 8; x < 16; ++x) alpha.Row(y)[x] = 0;
  AddSoftShadow(view.Proc(), 0, 2, 0, false, clWhite);  // no blur: a hard shadow
  const TImageBitmap& out = view.Bitmap();
  ASSERT_EQ(out.Layout(), TPixelLayout::Bits1);
  ASSERT_EQ(out.Width(), 16);
  for (int x = 0; x < 16; ++x) {
    // The opaque columns 0 to 7 cast a shadow on columns 2 to 9. The picture hides it up to column
    // 7, so only 8 and 9 show it: their bits are cleared, although the shadow colour is white, and
    // their alpha becomes 255.
    bool shadow = x == 8 || x == 9;
    EXPECT_EQ(BitAt(out, x, 3), !shadow) << x;
    EXPECT_EQ(out.AlphaPlane()->Row(3)[x], x < 10 ? 255 : 0) << x;
  }
}

struct TFlattenCase {
  TRGBTriple color;
  int alpha;
  TRGBTriple expected;
};

class FlattenCases : public testing::TestWithParam<TFlattenCase> {};

TEST_P(FlattenCases, BlendsOntoBackground) {
  const TFlattenCase& c = GetParam();
  TImageView view;
  view.Background = kBackground;
  view.Bitmap() = Solid(3, 2, c.color);
  // The alpha plane has one channel, so just the first value matters here.
  view.Bitmap().Alpha().Fill(static_cast<std::uint8_t>(c.alpha), 0, 0);
  FlattenAlpha(view);
  EXPECT_FALSE(view.Bitmap().HasAlpha());
  EXPECT_EQ(PixelAt(view.Bitmap(), 2, 1), c.expected);
}

// Background bytes are b 0x20 (32), g 0x30 (48), r 0x40 (64).
INSTANTIATE_TEST_SUITE_P(
    Pixels, FlattenCases,
    testing::Values(TFlattenCase{{255, 255, 255}, 255, {255, 255, 255}},  // opaque keeps colour
                    TFlattenCase{{0, 1, 2}, 255, {0, 1, 2}},
                    TFlattenCase{{255, 0, 7}, 0, {32, 48, 64}},  // alpha 0: background
                    // 32 + Round(223 × 128 / 255) = 32 + 112; 48 + Round(-48 × 128 / 255)
                    // = 48 - 24; 64 + Round(36 × 128 / 255) = 64 + 18
                    TFlattenCase{{255, 0, 100}, 128, {144, 24, 82}},
                    // 32 + Round(-32 / 255) = 32; 48 + Round(207 / 255) = 49;
                    // 48 + Round(207 × 3 / 255) = 50
                    TFlattenCase{{0, 255, 64}, 1, {32, 49, 64}},
                    TFlattenCase{{0, 255, 64}, 3, {32, 50, 64}}),
    [](const auto& info) {
      const TFlattenCase& c = info.param;
      return "B" + std::to_string(c.color.b) + "G" + std::to_string(c.color.g) + "R" +
             std::to_string(c.color.r) + "Alpha" + std::to_string(c.alpha);
    });

// Covers every colour value against every alpha value in one image: the column is the colour and
// the row is the alpha. With three different background channels that makes 196,608 blends.
TEST(FlattenAlpha, EveryChannelAndAlphaFollowsTheRoundedBlend) {
  TImageView view;
  view.Background = kBackground;
  TImageBitmap image(256, 256, TPixelLayout::Rgb24);
  TImageBitmap& alpha = image.Alpha();
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      std::fill_n(image.Row(y).data() + 3 * x, 3, static_cast<std::uint8_t>(x));
      alpha.Row(y)[x] = static_cast<std::uint8_t>(y);
    }
  view.Bitmap() = image;
  FlattenAlpha(view);
  const int background[3] = {0x20, 0x30, 0x40};
  for (int a = 0; a < 256; ++a)
    for (int c = 0; c < 256; ++c)
      for (int k = 0; k < 3; ++k) {
        int b = background[k];
        // The signed difference is rounded, not the sum. The product can never land exactly
        // halfway, since twice (c - b) * a is even and an odd multiple of 255 is odd, so the
        // rounding rule for ties plays no part.
        int expected = b + static_cast<int>(std::nearbyint((c - b) * a / 255.0));
        ASSERT_EQ(view.Bitmap().Row(a)[3 * c + k], expected) << c << " at alpha " << a;
      }
}

TEST(FlattenAlpha, WithoutAlphaPlaneLeavesImageAlone) {
  TImageView view;
  view.Bitmap() = MakePattern(9, 4, TPixelLayout::Rgb24);
  const TImageBitmap before = view.Bitmap();
  FlattenAlpha(view);
  EXPECT_TRUE(view.Bitmap().SameContent(before));
}

TEST(FlattenAlpha, OneBitImageOnlyLosesItsPlane) {
  TImageView view;
  view.Bitmap() = MakePattern(9, 4, TPixelLayout::Bits1);
  const TImageBitmap before = view.Bitmap();
  // Fully transparent alpha would turn every pixel into background if a blend took place. For
  // 1-bit images the bits have to survive and only the plane goes; the copy above was taken before
  // the plane existed.
  view.Bitmap().Alpha().Fill(0, 0, 0);
  FlattenAlpha(view);
  EXPECT_TRUE(view.Bitmap().SameContent(before));
}

}  // namespace
}  // namespace tw
