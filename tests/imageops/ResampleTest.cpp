/*
 * Checks resampling against results worked out independently: plain reference loops, hand-computed
 * rows and properties such as an unchanged image. Most tests go through Resampled, which puts a
 * copy in a TImageView, runs Resample on its processor and returns the bitmap. The references
 * reproduce the integer arithmetic, including truncation after each pass, so comparisons are exact
 * and have no tolerance. Mirror supplies the border rule shared by the softening, triangle and
 * Lanczos references. Later tests cover one-bit sources, alpha planes and independence from the
 * thread count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "imageio/PixelBits.h"
#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"
#include "imageops/Resample.h"
#include "platform/Error.h"
#include "platform/Parallel.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::MakePattern;
using F = TResampleFilter;

// Reads one byte of a pixel, with three bytes per pixel for Rgb24 and one for anything else. It
// therefore suits Gray8 with channel 0 but not Bits1, whose pixels are packed and go through
// BitAt.
int At(const TImageBitmap& image, int x, int y, int channel = 0) {
  int bpp = image.Layout() == TPixelLayout::Rgb24 ? 3 : 1;
  return image.Row(y)[x * bpp + channel];
}

bool BitAt(const TImageBitmap& image, int x, int y) {
  return GetBit(image.Row(y).data(), x);
}

// A one-row gray-looking 24-bit image with the given values in all channels.
TImageBitmap Row(std::initializer_list<int> values) {
  TImageBitmap image(static_cast<int>(values.size()), 1, TPixelLayout::Rgb24);
  int x = 0;
  for (int v : values) std::fill_n(image.Row(0).data() + 3 * x++, 3, static_cast<std::uint8_t>(v));
  return image;
}

// The table is indexed by the numeric value of the filter, so its order must follow the
// enumeration. A new filter needs a name at the matching position, or the lookup reads a wrong
// entry or runs past the end.
const char* FilterName(F filter) {
  static const char* const names[] = {"None",     "Triangle", "Hermite",   "Bell",     "BSpline",
                                      "Lanczos3", "Mitchell", "Nearest",   "Linear",   "FastLinear",
                                      "Bilinear", "Bicubic",  "ProjectBW", "ProjectWB"};
  return names[static_cast<int>(filter)];
}

std::string FilterParamName(const testing::TestParamInfo<F>& info) {
  return FilterName(info.param);
}

// A size argument as a test-name part: -1 becomes m1.
std::string SizeName(int v) {
  // GoogleTest accepts only letters, digits and underscores in parameter names, so a minus sign
  // cannot appear.
  return v < 0 ? "m" + std::to_string(-v) : std::to_string(v);
}

// The source is taken by const reference and the work happens on the view's bitmap, so callers can
// still compare the result with the untouched source.
TImageBitmap Resampled(const TImageBitmap& image, int width, int height, F filter) {
  TImageView view;
  view.Bitmap() = image;
  Resample(view.Proc(), width, height, filter);
  return view.Bitmap();
}

struct TSizeCase {
  int width, height, argWidth, argHeight, expectedWidth, expectedHeight;
};

class SizeArguments : public testing::TestWithParam<TSizeCase> {};

// A lone -1 follows the aspect ratio: height 600 gives 600 * 800 / 400 = 1200, and width 3 gives
// 1.5, cut to 1. Zero keeps a side and other negatives lose their sign, unless both are negative.
// The undo caption holds the arguments as passed, not the derived sizes, and is expected even
// where the size stays the same.
TEST_P(SizeArguments, DeriveKeepOrTakeAbsoluteValue) {
  const TSizeCase& c = GetParam();
  TImageView view;
  view.Bitmap() = MakePattern(c.width, c.height, TPixelLayout::Rgb24);
  Resample(view.Proc(), c.argWidth, c.argHeight, F::rfFastLinear);
  EXPECT_EQ(view.Bitmap().Width(), c.expectedWidth);
  EXPECT_EQ(view.Bitmap().Height(), c.expectedHeight);
  EXPECT_EQ(view.Proc().UndoCaption(0),
            "Resample " + std::to_string(c.argWidth) + "," + std::to_string(c.argHeight));
}

INSTANTIATE_TEST_SUITE_P(
    Resample, SizeArguments,
    testing::Values(TSizeCase{800, 400, -1, 600, 1200, 600}, TSizeCase{800, 400, 500, -1, 500, 250},
                    TSizeCase{800, 400, 0, 0, 800, 400}, TSizeCase{800, 400, -300, 0, 300, 400},
                    TSizeCase{800, 400, 0, -150, 800, 150}, TSizeCase{800, 400, 3, -1, 3, 1},
                    TSizeCase{800, 400, -1, 0, 800, 400},    // derived from the kept height
                    TSizeCase{800, 400, -2, -1, 800, 400}),  // both negative: unchanged
    [](const auto& info) {
      return SizeName(info.param.argWidth) + "x" + SizeName(info.param.argHeight);
    });

TEST(Resample, RefusesATargetAboveOneGigapixel) {
  TImageView view;
  view.Bitmap() = MakePattern(4, 4, TPixelLayout::Rgb24);
  // The product, 3.6 billion, does not fit a signed 32-bit integer, so a limit check done in int
  // would overflow before comparing. The width check afterwards shows that the refusal comes
  // before the bitmap is replaced.
  EXPECT_THROW(Resample(view.Proc(), 60000, 60000, F::rfFastLinear), TError);
  EXPECT_EQ(view.Bitmap().Width(), 4);
}

TEST(Resample, EmptyImageIsLeftAlone) {
  TImageView view;
  // A default view holds an empty bitmap. Asking for 10 x 10 must neither throw nor create pixels.
  Resample(view.Proc(), 10, 10, F::rfLanczos3);
  EXPECT_TRUE(view.Bitmap().Empty());
}

class IdentityFilters : public testing::TestWithParam<F> {};

// Kernels that are 0 at distance 1 (and the fast linear copy) give the image back.
TEST_P(IdentityFilters, KeepingTheSizeReproducesTheImage) {
  TImageBitmap image = MakePattern(17, 13, TPixelLayout::Rgb24);
  EXPECT_TRUE(Resampled(image, 0, 0, GetParam()).SameContent(image));
}

INSTANTIATE_TEST_SUITE_P(Resample, IdentityFilters,
                         testing::Values(F::rfTriangle, F::rfHermite, F::rfLanczos3, F::rfNearest,
                                         F::rfLinear, F::rfFastLinear),
                         FilterParamName);

// The weights a kernel gives distances -2 .. 2 when the size is kept.
struct TSofteningCase {
  F filter;
  // Fixed-point weights with 256 standing for 1, each rounded separately. Bell gives 0.125 * 256 =
  // 32 and 0.75 * 256 = 192.
  int weights[5];
};

class SofteningFilters : public testing::TestWithParam<TSofteningCase> {};

// Mirroring at the borders: index -1 reads 1, -2 reads 2, n reads n - 1, n + 1 reads n - 2.
int Mirror(int j, int n) {
  if (j < 0) j = -j;
  if (j >= n) j = 2 * n - 1 - j;
  // On very short lines one reflection is not enough. With n = 1, index -2 becomes 2, then 2 * 1 -
  // 1 - 2 = -1, and only the clamp brings it back to 0.
  return std::clamp(j, 0, n - 1);
}

TEST_P(SofteningFilters, KeepingTheSizeBlursWithTheKernelWeights) {
  const TSofteningCase& c = GetParam();
  TImageBitmap image = MakePattern(9, 7, TPixelLayout::Rgb24, 3);
  TImageBitmap out = Resampled(image, 0, 0, c.filter);
  int total = 0;
  // Rounding can move the sum away from 256: BSpline gives 43 + 171 + 43 = 257. Dividing by the
  // real total keeps flat areas at their value.
  for (int w : c.weights) total += w;
  // One pass over a line of n values around index i. The reader is a parameter so that the same
  // code serves columns of a row and rows of already blurred values.
  auto blur = [&](auto read, int i, int n) {
    int sum = 0;
    for (int d = -2; d <= 2; ++d) sum += c.weights[d + 2] * read(Mirror(i + d, n));
    return std::clamp(sum / total, 0, 255);
  };
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        // The vertical pass reads horizontally blurred values that are already truncated and
        // clamped. Summing all 25 products and dividing once would differ by rounding.
        auto horizontal = [&](int row) {
          return blur([&](int col) { return At(image, col, row, ch); }, x, 9);
        };
        ASSERT_EQ(At(out, x, y, ch), blur(horizontal, y, 7)) << x << "," << y;
      }
  EXPECT_FALSE(out.SameContent(image));
}

INSTANTIATE_TEST_SUITE_P(
    Resample, SofteningFilters,
    testing::Values(TSofteningCase{F::rfBell, {0, 32, 192, 32, 0}},       // 0.125, 0.75
                    TSofteningCase{F::rfBSpline, {0, 43, 171, 43, 0}},    // 1/6, 2/3
                    TSofteningCase{F::rfMitchell, {0, 14, 228, 14, 0}}),  // 8/9, 1/18
    [](const auto& info) { return std::string(FilterName(info.param.filter)); });

TEST(Resample, TriangleShrinkingAboutThreeToOneWeighsColumnsWithinThree) {
  // 31 -> 11: scale 1/3; distances 0, 1, 2 get Round(256/3 × (1 - d/3)) = 85, 57, 28.
  TImageBitmap image = MakePattern(31, 1, TPixelLayout::Rgb24, 5);
  TImageBitmap out = Resampled(image, 11, 1, F::rfTriangle);
  const int weights[5] = {28, 57, 85, 57, 28};
  for (int i = 0; i < 11; ++i)
    for (int ch = 0; ch < 3; ++ch) {
      int sum = 0;
      // With (11 - 1) / (31 - 1) = 1/3, output column i is centred on source column 3i. At the
      // right end, i = 10, columns 31 and 32 mirror to 30 and 29. Distance 3 has weight 0, so five
      // taps suffice, and they add up to 255, the divisor below.
      for (int d = -2; d <= 2; ++d) sum += weights[d + 2] * At(image, Mirror(3 * i + d, 31), 0, ch);
      ASSERT_EQ(At(out, i, 0, ch), sum / 255) << i;
    }
  // The ends sit on the ends.
  EXPECT_EQ(At(out, 0, 0),
            (85 * At(image, 0, 0) + 114 * At(image, 1, 0) + 56 * At(image, 2, 0)) / 255);
}

// Separable reference of the kernel rules for one channel, straight from their
// definitions, for Lanczos3 in both directions.
double Lanczos3(double x) {
  auto sinc = [](double v) {
    // The value at 0 is the limit of the quotient, which would otherwise be 0 / 0.
    return v == 0 ? 1.0 : std::sin(std::numbers::pi * v) / (std::numbers::pi * v);
  };
  return std::fabs(x) < 3 ? sinc(x) * sinc(x / 3) : 0;
}

// Computes output i of m from a line of n values. Ends map to ends, so 17 to 5 has scale 4 / 16 =
// 0.25, centre 4i and a reach of 3 / 0.25 = 12 source pixels each way. If either length is 1 the
// plain ratio is used, because the other formula would divide by zero or give a scale of zero.
int LanczosAxis(const std::function<int(int)>& read, int n, int m, int i) {
  double scale = n == 1 || m == 1 ? double(m) / n : double(m - 1) / (n - 1);
  double c = i / scale, w = scale >= 1 ? 3 : 3 / scale;
  int sum = 0, total = 0;
  // The range may include positions where the kernel is 0, which is harmless. For 17 to 1 the
  // reach is 51, so indices far outside the line occur and rely on the clamp in Mirror.
  for (int j = int(std::floor(c - w)); j <= int(std::ceil(c + w)); ++j) {
    double k = scale >= 1 ? Lanczos3(c - j) * 256 : Lanczos3((c - j) * scale) * 256 * scale;
    // Weights become integers before they are summed, and their total can miss 256. The result is
    // divided by that total, and by 256 only if the total is 0.
    int weight = int(std::nearbyint(k));
    sum += weight * read(Mirror(j, n));
    total += weight;
  }
  return std::clamp(total ? sum / total : sum / 256, 0, 255);
}

struct TLanczosCase {
  int SourceWidth, SourceHeight, Width, Height;
};

class LanczosSizes : public testing::TestWithParam<TLanczosCase> {};

TEST_P(LanczosSizes, MatchesKernelDefinitionWithClamping) {
  const auto [sw, sh, w, h] = GetParam();
  TImageBitmap image = MakePattern(sw, sh, TPixelLayout::Rgb24, 11);
  TImageBitmap out = Resampled(image, w, h, F::rfLanczos3);
  for (int ch = 0; ch < 3; ++ch) {
    // Holds the horizontal pass for all source rows at the new width, as values already cut to
    // 0..255. The vertical pass must read these and not unclamped sums, since overshoot removed
    // between the passes changes the final bytes.
    std::vector<std::vector<int>> work(sh, std::vector<int>(w));
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < w; ++x)
        work[y][x] = LanczosAxis([&](int j) { return At(image, j, y, ch); }, sw, w, x);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(At(out, x, y, ch), LanczosAxis([&](int j) { return work[j][x]; }, sh, h, y))
            << x << "," << y;
  }
}

// Small pictures, and wider ones whose rows are taken many columns at a time by the
// vector kernels, in groups of rows with one part full.
INSTANTIATE_TEST_SUITE_P(Resample, LanczosSizes,
                         testing::Values(TLanczosCase{17, 13, 40, 29}, TLanczosCase{17, 13, 5, 4},
                                         TLanczosCase{17, 13, 1, 30}, TLanczosCase{17, 13, 17, 6},
                                         TLanczosCase{301, 37, 47, 29},
                                         TLanczosCase{301, 37, 450, 50}),
                         [](const auto& info) {
                           // Both sizes go into the name because test names in a suite must be
                           // unique and several cases share a source size.
                           const TLanczosCase& c = info.param;
                           return std::to_string(c.SourceWidth) + "x" +
                                  std::to_string(c.SourceHeight) + "To" + std::to_string(c.Width) +
                                  "x" + std::to_string(c.Height);
                         });

TEST(Resample, LanczosOvershootIsClampedAtBothEnds) {
  // A hard edge makes the negative lobes of the kernel push sums below 0 and above 255. Stored
  // without clamping, such sums would wrap around in a byte.
  TImageBitmap out = Resampled(Row({0, 0, 0, 255, 255, 255}), 24, 1, F::rfLanczos3);
  int low = 255, high = 0;
  for (int x = 0; x < 24; ++x) {
    low = std::min(low, At(out, x, 0));
    high = std::max(high, At(out, x, 0));
  }
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 255);
  // The end columns sit on source columns 0 and 5. The kernel is 0 at all other whole distances,
  // so the end values come back exactly.
  EXPECT_EQ(At(out, 0, 0), 0);
  EXPECT_EQ(At(out, 23, 0), 255);
}

TEST(Resample, FastLinearHalvingWidthAveragesTripletsAndRowPairs) {
  TImageBitmap image = MakePattern(16, 5, TPixelLayout::Rgb24, 2);
  TImageBitmap out = Resampled(image, 8, 0, F::rfFastLinear);
  ASSERT_EQ(out.Height(), 5);
  // Output i averages source columns 2i to 2i + 2, so neighbours share a column. For i = 7 that
  // would be 14, 15 and 16, and 16 lies outside the image.
  auto horizontal = [&](int i, int y, int ch) {
    if (i == 7) return At(image, 14, y, ch);  // the last one takes its single column
    return (At(image, 2 * i, y, ch) + At(image, 2 * i + 1, y, ch) + At(image, 2 * i + 2, y, ch)) /
           3;
  };
  for (int y = 0; y < 5; ++y)
    for (int i = 0; i < 8; ++i)
      for (int ch = 0; ch < 3; ++ch) {
        // Although the height is kept, each row is averaged with the one below it, and the last
        // row stands alone. Both divisions truncate, first by 3 and then by 2, and the order
        // matters for the exact byte.
        int expected =
            y == 4 ? horizontal(i, y, ch) : (horizontal(i, y, ch) + horizontal(i, y + 1, ch)) / 2;
        ASSERT_EQ(At(out, i, y, ch), expected) << i << "," << y;
      }
}

TEST(Resample, FastLinearEnlargingInterpolatesWithFlooredSteps) {
  // Doubling: odd columns lie halfway, a + floor((b - a) / 2), also when b < a.
  TImageBitmap out = Resampled(Row({10, 5, 200}), 6, 0, F::rfFastLinear);
  // Between 10 and 5 the step is floor(-5 / 2) = -3, giving 7, where truncation toward zero would
  // give 8. Between 5 and 200 it is floor(97.5) = 97, giving 102. The last column has no right
  // neighbour and repeats 200.
  const int expected[6] = {10, 7, 5, 102, 200, 200};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(At(out, x, 0), expected[x]) << x;
}

TEST(Resample, FastLinearKeepingSizeCopiesExactly) {
  TImageBitmap image = MakePattern(13, 9, TPixelLayout::Rgb24);
  // The copy needs both sides unchanged. Changing the width alone still mixes row pairs, as the
  // halving test shows.
  EXPECT_TRUE(Resampled(image, 13, 9, F::rfFastLinear).SameContent(image));
}

struct TAreaCase {
  F filter;
  std::vector<int> source;
  int width;
  std::vector<int> expected;
};

// Built from filter and lengths only, so two cases with the same filter and the same sizes would
// collide as test names.
std::string AreaCaseName(const TAreaCase& c) {
  return FilterName(c.filter) + std::to_string(c.source.size()) + "To" + std::to_string(c.width);
}

// GoogleTest finds this overload by argument-dependent lookup and prints the name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const TAreaCase& c, std::ostream* os) {
  *os << AreaCaseName(c);
}

class AreaCases : public testing::TestWithParam<TAreaCase> {};

// Bilinear {10, 21} to 4: pixel 0 ends at 0.5 and gives 31 / 2 = 15, pixel 1 ends at 1 and takes
// 21, and the rest repeat the border. Bicubic starts with 0.625 * 100 - 0.125 * 200 = 37.5, cut to
// 37. Shrinking {0, 60, 0, 250} to 2 just averages pairs: 30 and 125.
TEST_P(AreaCases, SamplesAtPieceEnds) {
  const TAreaCase& c = GetParam();
  TImageBitmap image(static_cast<int>(c.source.size()), 1, TPixelLayout::Rgb24);
  for (std::size_t x = 0; x < c.source.size(); ++x)
    std::fill_n(image.Row(0).data() + 3 * x, 3, static_cast<std::uint8_t>(c.source[x]));
  TImageBitmap out = Resampled(image, c.width, 1, c.filter);
  for (int x = 0; x < c.width; ++x) EXPECT_EQ(At(out, x, 0), c.expected[x]) << x;
}

// Doubling: a destination pixel ending inside a source pixel samples halfway to the
// next one; one ending on a source boundary samples the next pixel.
INSTANTIATE_TEST_SUITE_P(
    Resample, AreaCases,
    testing::Values(
        TAreaCase{F::rfBilinear, {10, 21}, 4, {15, 21, 21, 21}},
        TAreaCase{F::rfBilinear, {0, 100, 200, 100}, 8, {50, 100, 150, 200, 150, 100, 100, 100}},
        // Cubic at 0.5: -0.125, 0.625, 0.625, -0.125
        TAreaCase{F::rfBicubic, {0, 100, 200, 100}, 8, {37, 100, 175, 200, 162, 100, 87, 100}},
        TAreaCase{F::rfBicubic, {0, 60, 0, 250}, 2, {30, 125}}),  // pure area mean
    [](const auto& info) { return AreaCaseName(info.param); });

TEST(Resample, AreaHalvingBothWaysIsTheBlockMean) {
  for (F filter : {F::rfBilinear, F::rfBicubic}) {
    TImageBitmap image = MakePattern(10, 6, TPixelLayout::Rgb24, 4);
    TImageBitmap out = Resampled(image, 5, 3, filter);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        for (int ch = 0; ch < 3; ++ch) {
          int sum = At(image, 2 * x, 2 * y, ch) + At(image, 2 * x + 1, 2 * y, ch) +
                    At(image, 2 * x, 2 * y + 1, ch) + At(image, 2 * x + 1, 2 * y + 1, ch);
          // The four values are summed and divided once. Halving per direction would truncate
          // twice: 1, 0, 3, 0 has the mean 1, but row means 0 and 1 would average to 0.
          ASSERT_EQ(At(out, x, y, ch), sum / 4);
        }
  }
}

TEST(Resample, AreaEnlargingBothWaysBlendsFourNeighbours) {
  // 2 x 2 -> 4 x 4: pixel (0, 0) samples at the middle of the four.
  TImageBitmap image(2, 2, TPixelLayout::Rgb24);
  const int values[4] = {0, 40, 80, 200};
  for (int i = 0; i < 4; ++i) std::fill_n(image.Row(i / 2).data() + 3 * (i % 2), 3, values[i]);
  TImageBitmap out = Resampled(image, 4, 4, F::rfBilinear);
  EXPECT_EQ(At(out, 0, 0), 80);   // (0 + 40 + 80 + 200) / 4
  EXPECT_EQ(At(out, 1, 1), 200);  // ends on both boundaries: the next pixel both ways
  EXPECT_EQ(At(out, 1, 0), 120);  // halfway down between 40 and 200
}

TEST(Resample, OneBitStaysOneBitWithNoneAndBecomesGrayOtherwise) {
  TImageBitmap bits = MakePattern(21, 9, TPixelLayout::Bits1);
  TImageBitmap picked = Resampled(bits, 42, 9, F::rfNone);
  ASSERT_EQ(picked.Layout(), TPixelLayout::Bits1);
  // Doubling the width without a filter repeats each source bit twice, so column x comes from x /
  // 2.
  for (int x = 0; x < 42; ++x) ASSERT_EQ(BitAt(picked, x, 4), BitAt(bits, x / 2, 4));

  TImageBitmap gray = Resampled(bits, 30, 12, F::rfLanczos3);
  ASSERT_EQ(gray.Layout(), TPixelLayout::Rgb24);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 30; ++x) {
      ASSERT_EQ(At(gray, x, y, 0), At(gray, x, y, 1));
      ASSERT_EQ(At(gray, x, y, 1), At(gray, x, y, 2));
    }
  // With the size kept, even a filter that otherwise produces 24-bit output must hand back the
  // one-bit image.
  TImageBitmap same = Resampled(bits, 0, 0, F::rfBilinear);
  EXPECT_TRUE(same.SameContent(bits));
}

TEST(Resample, OneBitShrinkWithLinearCodesTakesCentredBoxMeans) {
  TImageBitmap bits = MakePattern(12, 9, TPixelLayout::Bits1, 8);
  TImageBitmap out = Resampled(bits, 5, 4, F::rfFastLinear);
  double fx = 12.0 / 5, fy = 9.0 / 4;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 5; ++j) {
      // Both bounds are inclusive and limited to the image. With fy = 2.25, output row 1 covers
      // rows int(1.125) = 1 to int(1 + 2.25) = 3. The lower row bound uses half of fy, the upper
      // one half of its whole part, while columns use fx / 2 on both sides. Boxes may overlap:
      // column 1 belongs to outputs 0 and 1.
      int r0 = std::max(int(fy * i - fy / 2), 0),
          r1 = std::min(int(std::trunc(fy) / 2 + fy * i), 8);
      int c0 = std::max(int(fx * j - fx / 2), 0), c1 = std::min(int(fx / 2 + fx * j), 11);
      int sum = 0;
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) sum += BitAt(bits, c, r) ? 255 : 0;
      ASSERT_EQ(At(out, j, i), sum / ((r1 - r0 + 1) * (c1 - c0 + 1))) << j << "," << i;
    }
}

TEST(Resample, OneBitEnlargeWithAreaCodesInterpolatesBothWays) {
  TImageBitmap bits(2, 2, TPixelLayout::Bits1);
  // The leftmost pixel is the highest bit of the byte, so 0x40 sets the second pixel.
  bits.Row(0)[0] = 0x40;  // white at (1, 0)
  TImageBitmap out = Resampled(bits, 4, 2, F::rfBicubic);
  // Columns halve: 0, 127, 255, 255 on row 0; rows keep their size yet interpolate.
  const int row0[4] = {0, 127, 255, 255};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(At(out, x, 0), row0[x]) << x;
  EXPECT_EQ(At(out, 2, 1), 0);
}

TEST(Resample, ProjectionsKeepThinLinesOfTheirColour) {
  TImageBitmap whiteLine(8, 8, TPixelLayout::Bits1);  // black with one white column
  // 0x08 is the fifth bit from the left, column 4. Halving pairs columns 4 and 5, so the line
  // lands in output column 2. 0xF7 is the complement, a black line in the same place.
  for (int y = 0; y < 8; ++y) whiteLine.Row(y)[0] = 0x08;
  TImageBitmap blackLine = whiteLine;
  for (int y = 0; y < 8; ++y) blackLine.Row(y)[0] = 0xF7;

  TImageBitmap wb = Resampled(whiteLine, 4, 4, F::rfProjectWB);
  TImageBitmap bw = Resampled(blackLine, 4, 4, F::rfProjectBW);
  ASSERT_EQ(wb.Layout(), TPixelLayout::Bits1);
  ASSERT_EQ(bw.Layout(), TPixelLayout::Bits1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(BitAt(wb, x, y), x == 2);
      EXPECT_EQ(BitAt(bw, x, y), x != 2);
    }
  // The other projection lets the background win instead.
  TImageBitmap lost = Resampled(whiteLine, 4, 4, F::rfProjectBW);
  // In output column 2 each block holds white and black pixels. With rfProjectBW black wins, so
  // the white line disappears.
  for (int x = 0; x < 4; ++x) EXPECT_FALSE(BitAt(lost, x, 1));
}

class SinglePixelKernels : public testing::TestWithParam<F> {};

// With a single source pixel all taps mirror or clamp onto it, and dividing by the weight total
// returns its value. The alpha of 77 shows that a partly transparent pixel keeps its own colour,
// unlike a fully transparent one.
TEST_P(SinglePixelKernels, FillTheResultWithThePixel) {
  TImageBitmap image(1, 1, TPixelLayout::Rgb24);
  image.Fill(10, 20, 30);
  image.Alpha().Fill(77, 0, 0);
  TImageBitmap out = Resampled(image, 5, 3, GetParam());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      ASSERT_EQ(At(out, x, y, 0), 10);
      ASSERT_EQ(At(out, x, y, 2), 30);
      ASSERT_EQ(out.AlphaPlane()->Row(y)[x], 77);
    }
}

INSTANTIATE_TEST_SUITE_P(Resample, SinglePixelKernels,
                         testing::Values(F::rfTriangle, F::rfHermite, F::rfBell, F::rfBSpline,
                                         F::rfLanczos3, F::rfMitchell, F::rfNearest, F::rfLinear),
                         FilterParamName);

TEST(Resample, TransparentPixelsTurnMidGraySoNoRedFringeAppears) {
  // Left half transparent red, right half opaque blue.
  TImageBitmap image(16, 4, TPixelLayout::Rgb24);
  TImageBitmap& alpha = image.Alpha();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) {
      std::uint8_t* p = image.Row(y).data() + 3 * x;
      p[0] = x < 8 ? 0 : 255;
      p[2] = x < 8 ? 255 : 0;
      alpha.Row(y)[x] = x < 8 ? 0 : 255;
    }
  for (F filter : {F::rfLanczos3, F::rfTriangle, F::rfFastLinear, F::rfBicubic}) {
    TImageBitmap out = Resampled(image, 37, 9, filter);
    ASSERT_TRUE(out.HasAlpha());
    // Blue mixed with mid-gray raises red and green alike; red would raise red alone.
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 37; ++x) ASSERT_EQ(At(out, x, y, 2), At(out, x, y, 1)) << x << "," << y;
  }
}

TEST(Resample, AlphaPlaneFollowsItsFamily) {
  TImageBitmap image = MakePattern(20, 10, TPixelLayout::Rgb24);
  TImageBitmap alpha = MakePattern(20, 10, TPixelLayout::Gray8, 9);
  image.SetAlpha(alpha);
  struct {
    // The filter for the colours and the one expected for the alpha plane. Bicubic and the
    // projection fall back to rfFastLinear there, while the others use their own filter.
    F colour, plane;
  } cases[] = {{F::rfBicubic, F::rfFastLinear},
               {F::rfProjectBW, F::rfFastLinear},
               {F::rfMitchell, F::rfMitchell},
               {F::rfNone, F::rfNone}};
  for (auto c : cases) {
    TImageBitmap out = Resampled(image, 33, 7, c.colour);
    ASSERT_TRUE(out.HasAlpha());
    // Resampling the plane alone must give the same bytes, so the colours have no influence on
    // alpha.
    EXPECT_TRUE(out.AlphaPlane()->SameContent(ResampleBitmap(alpha, 33, 7, c.plane)));
  }
}

class ThreadCounts : public testing::TestWithParam<int> {};

TEST_P(ThreadCounts, ResultsDoNotDependOnThePool) {
  TImageBitmap image = MakePattern(300, 211, TPixelLayout::Rgb24);
  image.SetAlpha(MakePattern(300, 211, TPixelLayout::Gray8, 2));
  TImageBitmap bits = MakePattern(300, 211, TPixelLayout::Bits1, 3);
  auto filter = static_cast<F>(GetParam());
  auto run = [&] {
    // Order of the results, which a failure reports by index: 24-bit with alpha shrunk and
    // enlarged, then one-bit shrunk and enlarged.
    return std::vector{
        ResampleBitmap(image, 97, 130, filter), ResampleBitmap(image, 613, 420, filter),
        ResampleBitmap(bits, 170, 90, filter), ResampleBitmap(bits, 400, 300, filter)};
  };
  // The previous count is saved and set again before the second run. That run then uses the normal
  // pool, and later tests do not inherit the single thread.
  int threads = PoolThreadCount();
  SetPoolThreadCount(1);
  auto single = run();
  SetPoolThreadCount(threads);
  auto pooled = run();
  for (std::size_t i = 0; i < single.size(); ++i)
    EXPECT_TRUE(single[i].SameContent(pooled[i])) << i;
}

// The end of Range is exclusive, so the codes are 0 to 13, matching the fourteen entries in
// FilterName. A new filter has to extend both.
INSTANTIATE_TEST_SUITE_P(Resample, ThreadCounts, testing::Range(0, 14),  // every filter code
                         [](const auto& info) {
                           return std::string(FilterName(static_cast<F>(info.param)));
                         });

}  // namespace
}  // namespace tw
