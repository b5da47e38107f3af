/*
 * Compares the blur with a slow reference that follows the definition directly: a fixed-point
 * Gaussian kernel applied along rows and then along columns, with edge pixels repeated outwards.
 * Results must match byte for byte, so the reference has to round in the same places as the real
 * code. Further tests cover radii that do nothing, the change from 1-bit to gray, the undo
 * caption, selections and running on one thread. The last one calls the bitmap-level function,
 * which needs no view.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "imageio/PixelBits.h"
#include "imageops/Blur.h"
#include "imageops/ImageView.h"
#include "tests/imageops/PixelOpsTestSupport.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::MakePattern;

// The blur written out plainly: all 201 weights, every offset clamped to the line.
std::vector<int> ReferenceWeights(double sigma) {
  std::vector<double> g;
  double sum = 0;
  for (int t = -100; t <= 100; ++t) {
    g.push_back(std::exp(-std::pow(t / sigma, 2) / 2));
    sum += g.back();
  }
  std::vector<int> w;
  // Scales the weights so that they add up to about 65536, each rounded by itself. For sigma 1 the
  // middle weight is 65536 / 2.5066, rounded to 26145.
  for (double v : g) w.push_back(static_cast<int>(std::nearbyint(v * 65536 / sum)));
  return w;
}

TImageBitmap ReferenceBlur(const TImageBitmap& src, double sigma) {
  const std::vector<int> w = ReferenceWeights(sigma);
  const int channels = src.Layout() == TPixelLayout::Rgb24 ? 3 : 1;
  const int width = src.Width(), height = src.Height();
  auto pass = [&](const TImageBitmap& in, bool horizontal) {
    // The copy supplies size and layout; pixels are read from in only, so values already blurred
    // never feed into their neighbours within a pass.
    TImageBitmap out = in;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < channels; ++c) {
          // Starts at half of 65536, so the shift by 16 below rounds to the nearest value instead
          // of down.
          long acc = 32768;
          for (int t = -100; t <= 100; ++t) {
            // Offsets past an edge read the edge pixel again: x = 1 with t = -5 reads column 0.
            int sx = horizontal ? std::clamp(x + t, 0, width - 1) : x;
            int sy = horizontal ? y : std::clamp(y + t, 0, height - 1);
            acc += w[t + 100] * in.Row(sy)[channels * sx + c];
          }
          out.Row(y)[channels * x + c] = static_cast<std::uint8_t>(acc >> 16);
        }
    return out;
  };
  // The row pass is rounded to bytes before the column pass reads it. Swapping the passes or
  // keeping more precision between them could change the result.
  return pass(pass(src, true), false);
}

struct TBlurCase {
  int width, height;
  TPixelLayout layout;
  double radius;
};

class BlurCases : public testing::TestWithParam<TBlurCase> {};

TEST_P(BlurCases, MatchesTheFullKernelWithExtendedEdges) {
  const TBlurCase& c = GetParam();
  TImageView view;
  view.Bitmap() = MakePattern(c.width, c.height, c.layout, 11);
  TImageBitmap expected = ReferenceBlur(view.Bitmap(), c.radius);
  Blur(view.Proc(), c.radius);
  EXPECT_TRUE(view.Bitmap().SameContent(expected));
}

// Lines one pixel long and kernels much wider than the image stress the clamping. At radius 60 the
// weight at offset 100 is still about a quarter of the middle one, so the cut at 100 shows in the
// result.
INSTANTIATE_TEST_SUITE_P(Table, BlurCases,
                         testing::Values(TBlurCase{17, 13, TPixelLayout::Rgb24, 0.2},
                                         TBlurCase{17, 13, TPixelLayout::Rgb24, 1.0},
                                         TBlurCase{17, 13, TPixelLayout::Rgb24, 3.0},
                                         TBlurCase{40, 30, TPixelLayout::Rgb24, 20.0},
                                         TBlurCase{1, 9, TPixelLayout::Rgb24, 2.5},
                                         TBlurCase{9, 1, TPixelLayout::Rgb24, 2.5},
                                         TBlurCase{1, 1, TPixelLayout::Rgb24, 4.0},
                                         TBlurCase{23, 19, TPixelLayout::Gray8, 1.7},
                                         TBlurCase{5, 4, TPixelLayout::Gray8, 60.0},
                                         TBlurCase{6, 290, TPixelLayout::Rgb24, 2.5}));

TEST(Blur, TinyRadiusKeepsTheImageAndWideOnesAddNoDarkFrame) {
  TImageView view;
  view.Bitmap() = MakePattern(30, 20, TPixelLayout::Rgb24);
  TImageBitmap before = view.Bitmap();
  // The neighbour's weight is exp(-12.5) * 65536, about 0.24, which rounds to 0, and the middle
  // one, about 65535.5, rounds to 65536.
  Blur(view.Proc(), 0.2);  // effective radius 1 with zero outer weights
  EXPECT_TRUE(view.Bitmap().SameContent(before));

  // On a single colour, black counted in from outside would darken the border, and weights with
  // too small a sum would darken everything.
  view.Bitmap() = test::Uniform(50, 8, {200, 100, 30});
  before = view.Bitmap();
  Blur(view.Proc(), 20);
  EXPECT_TRUE(view.Bitmap().SameContent(before));
}

TEST(Blur, NonPositiveRadiusDoesNothing) {
  // NaN compares false with everything, so a guard that only asks whether the radius is at most 0
  // would let it through.
  for (double radius : {0.0, -3.0, std::nan("")}) {
    TImageView view;
    view.Bitmap() = MakePattern(12, 12, TPixelLayout::Rgb24);
    TImageBitmap before = view.Bitmap();
    Blur(view.Proc(), radius);
    EXPECT_TRUE(view.Bitmap().SameContent(before));
    EXPECT_EQ(view.Proc().UndoCount(), 0);
  }
}

TEST(Blur, BilevelImageBecomesBlurredGray) {
  TImageView view;
  view.Bitmap() = MakePattern(21, 10, TPixelLayout::Bits1);
  TImageBitmap gray(21, 10, TPixelLayout::Gray8);
  // Spreads the bits to 0 and 255 first, because the blur is expected to work on gray values and
  // leave a gray image behind.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 21; ++x) gray.Row(y)[x] = GetBit(view.Bitmap().Row(y).data(), x) ? 255 : 0;
  Blur(view.Proc(), 1.5);
  ASSERT_EQ(view.Bitmap().Layout(), TPixelLayout::Gray8);
  EXPECT_TRUE(view.Bitmap().SameContent(ReferenceBlur(gray, 1.5)));
}

TEST(Blur, RecordsItsRadiusInTheUndoCaption) {
  // The caption shows the radius without needless decimals: 3.0 becomes 3, while 12.5 stays as it
  // is.
  for (auto [radius, caption] :
       {std::pair{3.0, "Blur 3"}, std::pair{0.2, "Blur 0.2"}, std::pair{12.5, "Blur 12.5"}}) {
    TImageView view;
    view.Bitmap() = MakePattern(4, 4, TPixelLayout::Rgb24);
    Blur(view.Proc(), radius);
    ASSERT_EQ(view.Proc().UndoCount(), 1);
    EXPECT_EQ(view.Proc().UndoCaption(0), caption);
  }
}

TEST(Blur, SelectionBlursItsBoxAndWritesBackOnlyTheEllipse) {
  TImageBitmap image = MakePattern(40, 30, TPixelLayout::Rgb24, 4);
  // The corners are inclusive, so the box spans columns 6 to 31 and rows 4 to 25, which is 26 x
  // 22.
  TSelectionMask ellipse = TSelectionMask::Ellipse(6, 4, 31, 25);
  // The work bitmap is the box, so its edges are the ones extended.
  TImageBitmap box(26, 22, TPixelLayout::Rgb24);
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 26; ++x) test::SetPixelAt(box, x, y, test::PixelAt(image, x + 6, y + 4));
  TImageBitmap blurredBox = ReferenceBlur(box, 2.0);
  // Holds the whole blurred box, including the corners outside the ellipse; the mask is passed
  // along with it.
  TImageBitmap expected = image;
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 26; ++x)
      test::SetPixelAt(expected, x + 6, y + 4, test::PixelAt(blurredBox, x, y));
  test::ExpectOnlySelectionChanged(
      image, [](TImageView& v) { Blur(v.Proc(), 2.0); }, ellipse, expected);
}

TEST(Blur, GivesTheSameResultOnOneThread) {
  test::ExpectSameOnOneThread(MakePattern(300, 200, TPixelLayout::Rgb24),
                              [](TImageView& v) { Blur(v.Proc(), 3); });
}

TEST(GaussianBlur, BlursAWholeBitmapLikeBlurAndLeavesBilevelAlone) {
  TImageBitmap plane = MakePattern(33, 21, TPixelLayout::Gray8, 9);
  TImageBitmap expected = ReferenceBlur(plane, 4.0);
  GaussianBlur(plane, 4.0);
  EXPECT_TRUE(plane.SameContent(expected));

  TImageBitmap bilevel = MakePattern(33, 21, TPixelLayout::Bits1);
  TImageBitmap before = bilevel;
  // A 1-bit bitmap is left as it is here, unlike in Blur, which turns it into gray.
  GaussianBlur(bilevel, 4.0);
  EXPECT_TRUE(bilevel.SameContent(before));
}

}  // namespace
}  // namespace tw
