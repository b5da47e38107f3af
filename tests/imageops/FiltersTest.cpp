/*
 * Tests the pixel filters: sharpening, gray, negative, bump mapping, emboss and mosaic. A shared
 * table runs them through the same checks for selections, undo, tiny images and single-threaded
 * running. Filters whose result depends on one pixel alone bring a small function that predicts
 * it; the others are compared with a reference written out in the test or with values worked out
 * by hand. Emboss and mosaic take their position from the selection's box, so their selection
 * tests build the expected picture from that box.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "imageio/PixelBits.h"
#include "imageops/Filters.h"
#include "imageops/ImageView.h"
#include "tests/imageops/PixelOpsTestSupport.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::Applied;
using test::ExpectEveryPixel;
using test::ExpectOnlySelectionChanged;
using test::ExpectSameOnOneThread;
using test::MakePattern;
using test::PixelAt;
using test::SetPixelAt;
using test::Uniform;

// Indexes a triple in the order of the row bytes: 0 is blue, 1 green and 2 red.
std::uint8_t Channel(TRGBTriple c, int i) {
  return i == 0 ? c.b : i == 1 ? c.g : c.r;
}

// ---- Sharpen ----

// The neighbourhood mean written out pixel by pixel: columns [x - r, x + r) cut to
// [0, W - 1), rows y - r .. y + r cut to the image, row y left out.
TImageBitmap ReferenceSharpen(const TImageBitmap& src, int amount, int size) {
  // Halving drops the remainder, so size 7 works like 6 and size 1 leaves a window without
  // columns. Size 4 gives columns x - 2 to x + 1 and two rows on either side, 16 pixels when
  // nothing is cut off.
  const int r = size / 2, w = src.Width(), h = src.Height();
  TImageBitmap out = src;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0, n = 0;
        for (int yy = std::max(0, y - r); yy <= std::min(h - 1, y + r); ++yy)
          for (int xx = std::max(0, x - r); xx < std::min(w - 1, x + r); ++xx)
            if (yy != y) {
              // Reads the source, not the output, so pixels already sharpened don't affect later
              // ones.
              sum += src.Row(yy)[3 * xx + c];
              ++n;
            }
        int v = src.Row(y)[3 * x + c];
        // The mean is a whole-number division, and the result is truncated before clamping. With
        // amount 7, value 100 and mean 97 this gives 100 + 3 * 0.7 = 102.1, stored as 102. With no
        // neighbours the pixel keeps its value, which also avoids dividing by zero.
        if (n > 0)
          v = static_cast<int>(
              std::clamp(std::trunc(v + (v - sum / n) * (amount / 10.0)), 0.0, 255.0));
        out.Row(y)[3 * x + c] = static_cast<std::uint8_t>(v);
      }
  return out;
}

struct TSharpenCase {
  int width, height, amount, size;
};

class SharpenCases : public testing::TestWithParam<TSharpenCase> {};

TEST_P(SharpenCases, SharpensAgainstTheMeanOfTheNeighbourhood) {
  const TSharpenCase& c = GetParam();
  TImageBitmap image = MakePattern(c.width, c.height, TPixelLayout::Rgb24, 2);
  TImageBitmap after = Applied(image, [&](TImageView& v) { Sharpen(v.Proc(), c.amount, c.size); });
  EXPECT_TRUE(after.SameContent(ReferenceSharpen(image, c.amount, c.size)));
}

// Amount -20 moves a pixel to the other side of the mean: 100 with mean 90 becomes 80. Size 10 on
// a 6 x 5 image reaches past every edge, and at width 2 only column 0 can enter the mean.
INSTANTIATE_TEST_SUITE_P(Table, SharpenCases,
                         testing::Values(TSharpenCase{17, 13, 50, 4}, TSharpenCase{17, 13, 7, 4},
                                         TSharpenCase{12, 9, 30, 7}, TSharpenCase{6, 5, -20, 10},
                                         TSharpenCase{3, 3, 50, 4}, TSharpenCase{2, 8, 50, 4}));

TEST(Sharpen, UniformAreasStayAndEdgesGainSixfoldContrast) {
  // In an area of one colour each pixel equals its mean, so there is no difference to amplify.
  TImageBitmap flat = Uniform(20, 20, {90, 140, 30});
  EXPECT_TRUE(Applied(flat, [](TImageView& v) { Sharpen(v.Proc(), 50, 4); }).SameContent(flat));

  // A vertical edge between 100 and 110: at column 10 the window holds columns 8..11,
  // mean (2 × 100 + 2 × 110) / 4 = 105, so 110 + (110 - 105) × 5 = 135.
  TImageBitmap edge = Uniform(20, 20, {100, 100, 100});
  for (int y = 0; y < 20; ++y)
    for (int x = 10; x < 20; ++x) SetPixelAt(edge, x, y, {110, 110, 110});
  TImageBitmap after = Applied(edge, [](TImageView& v) { Sharpen(v.Proc(), 50, 4); });
  EXPECT_EQ(PixelAt(after, 10, 10).g, 135);
  // At column 9 the window holds columns 7..10: mean 410 div 4 = 102, 100 - 2 × 5 = 90.
  EXPECT_EQ(PixelAt(after, 9, 10).g, 90);
}

TEST(Sharpen, PixelsWithoutNeighboursStayUnchanged) {
  // One row: the window holds no other row. Size 1: the window holds no column.
  TImageBitmap row = MakePattern(30, 1, TPixelLayout::Rgb24);
  EXPECT_TRUE(Applied(row, [](TImageView& v) { Sharpen(v.Proc(), 50, 4); }).SameContent(row));
  TImageBitmap image = MakePattern(30, 20, TPixelLayout::Rgb24);
  EXPECT_TRUE(Applied(image, [](TImageView& v) { Sharpen(v.Proc(), 50, 1); }).SameContent(image));
}

// ---- Operations with a per-pixel oracle, with their selection behaviour ----

struct TFilterCase {
  const char* name;
  test::TViewOperation op;
  std::function<TRGBTriple(TRGBTriple)> oracle;  // null: no simple per-pixel oracle
  const char* caption;
};

class FilterOperations : public testing::TestWithParam<TFilterCase> {};

TEST_P(FilterOperations, ChangeOnlyTheSelectedPixels) {
  const TFilterCase& c = GetParam();
  TImageBitmap image = MakePattern(50, 40, TPixelLayout::Rgb24, 3);
  // The ellipse reaches all four sides of the 50 x 40 image, so its box is the whole image. That
  // is why the filter applied without a selection gives the right expectation even for emboss and
  // mosaic, which count from the box; a smaller ellipse would break this.
  TSelectionMask ellipse = TSelectionMask::Ellipse(0, 0, 49, 39);
  ExpectOnlySelectionChanged(image, c.op, ellipse, Applied(image, c.op));
}

TEST_P(FilterOperations, MapEveryPixelAndRecordOneUndoStep) {
  const TFilterCase& c = GetParam();
  TImageView view;
  view.Bitmap() = MakePattern(41, 37, TPixelLayout::Rgb24, 8);
  TImageBitmap before = view.Bitmap();
  c.op(view);
  // Filters without a pixel function are checked here only for their undo step; their pixels are
  // covered by the tests further down.
  if (c.oracle) ExpectEveryPixel(before, view.Bitmap(), c.oracle);
  ASSERT_EQ(view.Proc().UndoCount(), 1);
  EXPECT_EQ(view.Proc().UndoCaption(0), c.caption);
}

TEST_P(FilterOperations, HandleTinyImages) {
  const TFilterCase& c = GetParam();
  // These images are smaller than the sharpening window, the three-column step of emboss and the
  // mosaic block, so indexes that are not clamped would run outside the picture.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{7, 1}, std::pair{2, 2}}) {
    TImageBitmap image = MakePattern(w, h, TPixelLayout::Rgb24, 9);
    TImageBitmap after = Applied(image, c.op);
    ASSERT_EQ(after.Width(), w);
    ASSERT_EQ(after.Height(), h);
    if (c.oracle) ExpectEveryPixel(image, after, c.oracle);
  }
}

TEST_P(FilterOperations, GiveTheSameResultOnOneThread) {
  ExpectSameOnOneThread(MakePattern(300, 200, TPixelLayout::Rgb24, 6), GetParam().op);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilterOperations,
    testing::Values(TFilterCase{"Gray", [](TImageView& v) { ConvertToGray(v.Proc()); },
                                [](TRGBTriple c) {
                                  // The weights add up to 100, so white stays 255, and the
                                  // division drops the remainder.
                                  auto g = static_cast<std::uint8_t>(
                                      (21 * c.r + 71 * c.g + 8 * c.b) / 100);
                                  return TRGBTriple{g, g, g};
                                },
                                "ConvertToGray"},
                    TFilterCase{"Negative", [](TImageView& v) { Negative(v.Proc()); },
                                [](TRGBTriple c) {
                                  return TRGBTriple{static_cast<std::uint8_t>(255 - c.b),
                                                    static_cast<std::uint8_t>(255 - c.g),
                                                    static_cast<std::uint8_t>(255 - c.r)};
                                },
                                "Negative"},
                    TFilterCase{"Sharpen", [](TImageView& v) { Sharpen(v.Proc(), 50, 4); }, nullptr,
                                "Sharpen"},
                    TFilterCase{"Bump",
                                [](TImageView& v) {
                                  BumpMapping(v.Proc(), 20, 15, 30, 30, 40, {10, 200, 250});
                                },
                                nullptr, "BumpMapping"},
                    TFilterCase{"Emboss", [](TImageView& v) { Emboss(v); }, nullptr, "Emboss"},
                    TFilterCase{"Mosaic", [](TImageView& v) { Mosaic(v, 7); }, nullptr, "Mosaic"}),
    [](const testing::TestParamInfo<TFilterCase>& info) { return info.param.name; });

// ---- ConvertToGray and Negative ----

TEST(ConvertToGray, GreenGivesItsWeightAndOtherLayoutsStay) {
  TImageBitmap after =
      Applied(Uniform(2, 2, {0, 255, 0}), [](TImageView& v) { ConvertToGray(v.Proc()); });
  // Pure green gives 71 * 255 / 100 = 181.05, cut to 181.
  EXPECT_EQ(PixelAt(after, 0, 0), (TRGBTriple{181, 181, 181}));
  for (TPixelLayout layout : {TPixelLayout::Gray8, TPixelLayout::Bits1}) {
    TImageBitmap image = MakePattern(13, 5, layout);
    TImageBitmap result = Applied(image, [](TImageView& v) { ConvertToGray(v.Proc()); });
    EXPECT_TRUE(result.SameContent(image));
  }
}

TEST(Negative, InvertsEveryLayoutAndTwiceRestores) {
  for (TPixelLayout layout : {TPixelLayout::Rgb24, TPixelLayout::Gray8, TPixelLayout::Bits1}) {
    TImageView view;
    view.Bitmap() = MakePattern(13, 5, layout);
    TImageBitmap before = view.Bitmap();
    Negative(view.Proc());
    ASSERT_EQ(view.Bitmap().Layout(), layout);
    for (int y = 0; y < 5; ++y)
      for (std::size_t i = 0; i < RowBytes(layout, 13); ++i) {
        // In 1-bit rows the three bits after the last pixel are not part of the picture.
        std::uint8_t used = layout == TPixelLayout::Bits1 && i == 1 ? 0xF8 : 0xFF;
        // Inverting is an exclusive or with the used bits. The unused ones must come through
        // unchanged, or the row would differ from the original in bits nobody sees.
        ASSERT_EQ(view.Bitmap().Row(y)[i], (before.Row(y)[i] ^ used)) << y << "," << i;
      }
    Negative(view.Proc());
    EXPECT_TRUE(view.Bitmap().SameContent(before));
  }
}

TEST(Negative, FlipsOnlySelectedBilevelPixels) {
  TImageView view;
  view.Bitmap() = TImageBitmap(20, 4, TPixelLayout::Bits1);
  // The selection starts at column 3 and ends at column 12, both in the middle of a byte, so a
  // filter that inverted whole bytes would be caught.
  view.Selection = TSelectionMask::Rectangle(3, 1, 12, 2);
  Negative(view.Proc());
  ASSERT_EQ(view.Bitmap().Layout(), TPixelLayout::Bits1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 20; ++x) {
      bool white = GetBit(view.Bitmap().Row(y).data(), x);
      EXPECT_EQ(white, x >= 3 && x <= 12 && y >= 1 && y <= 2) << x << "," << y;
    }
}

// ---- BumpMapping ----

TEST(BumpMapping, UniformImageGivesARadialSpotFromTheLight) {
  TImageBitmap white = Uniform(81, 61, {255, 255, 255});
  TImageBitmap after = Applied(white, [](TImageView& v) {
    // The light sits at (40, 30) with radius 40 in both directions. A mix of 0 keeps nothing of
    // the original, so the result shows the light alone.
    BumpMapping(v.Proc(), 40, 30, 40, 40, 0, {255, 255, 255});
  });
  // At the centre the light is 256, limited to 255.
  EXPECT_EQ(PixelAt(after, 40, 30), (TRGBTriple{255, 255, 255}));
  // Half the radius to the side: the light table at (64, 128) is Trunc(0.5 × 256).
  EXPECT_EQ(PixelAt(after, 60, 30).r, 128);
  EXPECT_EQ(PixelAt(after, 40, 10).r, 128);
  EXPECT_EQ(PixelAt(after, 80, 30).r, 0);  // at the radius
  EXPECT_EQ(PixelAt(after, 0, 0).r, 0);    // beyond it
  // Moving away from the light, brightness may stay level but must not rise.
  for (int x = 41; x <= 80; ++x) EXPECT_LE(PixelAt(after, x, 30).r, PixelAt(after, x - 1, 30).r);
}

TEST(BumpMapping, FollowsTheGradientMixAndTint) {
  // A horizontal ramp: gx = 2 × step inside, 1 × step at the edges (clamped neighbours).
  TImageBitmap ramp(9, 3, TPixelLayout::Rgb24);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 9; ++x) {
      auto v = static_cast<std::uint8_t>(100 + 10 * x);
      SetPixelAt(ramp, x, y, {v, v, v});
    }
  TImageBitmap after = Applied(ramp, [](TImageView& v) {
    BumpMapping(v.Proc(), 4, 1, 64, 64, 25, {0, 100, 200});
  });
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 9; ++x) {
      // Right neighbour minus left neighbour: 20 inside the ramp and 10 at both ends, where the
      // missing neighbour is the pixel itself. The rows are all equal, so the vertical gradient
      // below is 0.
      int gx = (x == 8 ? 180 : 110 + 10 * x) - (x == 0 ? 100 : 90 + 10 * x);
      // Shifts the light lookup by the slope and scales the distance so that the radius of 64
      // becomes 128. At (4, 1) the distance is 0 and the slope 20, so u is 148 and v is 128.
      int u = std::clamp(gx - static_cast<int>(std::trunc((x - 4) / 64.0 * 128)) + 128, 0, 255);
      int v = std::clamp(0 - static_cast<int>(std::trunc((y - 1) / 64.0 * 128)) + 128, 0, 255);
      double a = (u - 128) / 128.0, b = (v - 128) / 128.0;
      double z = std::max(0.0, 1 - std::sqrt(a * a + b * b));
      // Light gets the 75 percent that the mix of 25 leaves over. At (4, 1) z is 1 - 20 / 128 =
      // 0.84375, the table value 216 and the light 162. Red then becomes 140 * 0.25 + 162 * 200 /
      // 255 = 162.06, stored as 162.
      double light = std::min(255.0, std::trunc(z * 256)) * 75 / 100;
      TRGBTriple c = PixelAt(ramp, x, y);
      const int tint[3] = {0, 100, 200};
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Channel(PixelAt(after, x, y), i),
                  std::clamp(std::nearbyint(Channel(c, i) * 25 / 100.0 + light * tint[i] / 255),
                             0.0, 255.0))
            << x << "," << y << " channel " << i;
    }
}

TEST(BumpMapping, ZeroRadiusDoesNothing) {
  TImageView view;
  view.Bitmap() = MakePattern(10, 10, TPixelLayout::Rgb24);
  TImageBitmap before = view.Bitmap();
  // Distances are divided by the radii, so a zero in either one must end the call before any work
  // or undo step.
  BumpMapping(view.Proc(), 5, 5, 0, 10, 0, {255, 255, 255});
  BumpMapping(view.Proc(), 5, 5, 10, 0, 0, {255, 255, 255});
  EXPECT_TRUE(view.Bitmap().SameContent(before));
  EXPECT_EQ(view.Proc().UndoCount(), 0);
}

// ---- Emboss ----

// Emboss written out: rows in order, each against the row below (the last against the
// already embossed row above), three columns to the right or directly there.
TImageBitmap ReferenceEmboss(TImageBitmap image) {
  const int w = image.Width(), h = image.Height();
  for (int y = 0; y < h; ++y) {
    // Needs at least two rows: with one row the reference would be row -1. Each row but the last
    // reads a row that has not been changed yet, so working in place is fine in this order, and
    // the last one depends on the finished row above it.
    int ref = y < h - 1 ? y + 1 : y - 1;
    for (int x = 0; x < w; ++x) {
      // The last three columns have nothing three to the right and use the pixel directly in the
      // reference row.
      int nx = x < w - 3 ? x + 3 : x;
      // The sum lies between 0 and 510, so halving it always fits a byte and no clamping is
      // needed.
      for (int c = 0; c < 3; ++c)
        image.Row(y)[3 * x + c] = static_cast<std::uint8_t>(
            (image.Row(y)[3 * x + c] + 255 - image.Row(ref)[3 * nx + c]) >> 1);
    }
  }
  return image;
}

TEST(Emboss, UniformImageTurnsMidGrayExceptTheLastRow) {
  // Equal pixels cancel out and leave 255 >> 1 = 127. The last row compares 90 with the 127 above
  // it: (90 + 255 - 127) >> 1 = 109.
  TImageBitmap after = Applied(Uniform(10, 6, {90, 90, 90}), [](TImageView& v) { Emboss(v); });
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x)
      ASSERT_EQ(PixelAt(after, x, y).g, y < 5 ? 127 : (90 + 128) >> 1) << x << "," << y;
}

TEST(Emboss, MatchesTheRowByRowRuleOnAwkwardSizes) {
  // At width 4 only column 0 looks three columns to the right; at widths 1 to 3 no column does.
  // With two rows, the second is already compared with an embossed one.
  for (auto [w, h] :
       {std::pair{17, 13}, std::pair{4, 2}, std::pair{3, 5}, std::pair{2, 4}, std::pair{1, 3}}) {
    TImageBitmap image = MakePattern(w, h, TPixelLayout::Rgb24, w * h);
    EXPECT_TRUE(
        Applied(image, [](TImageView& v) { Emboss(v); }).SameContent(ReferenceEmboss(image)))
        << w << "x" << h;
  }
  TImageBitmap row = MakePattern(12, 1, TPixelLayout::Rgb24);  // no row to compare with
  EXPECT_TRUE(Applied(row, [](TImageView& v) { Emboss(v); }).SameContent(row));
}

TEST(Emboss, CountsFromTheSelectionBox) {
  TImageBitmap image = MakePattern(30, 20, TPixelLayout::Rgb24, 5);
  // The inclusive selection 7 to 18 by 4 to 11 makes a box of 12 x 8. Its row 7 must follow the
  // rule for a last row, although the image goes on below it.
  TImageBitmap box(12, 8, TPixelLayout::Rgb24);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) SetPixelAt(box, x, y, PixelAt(image, x + 7, y + 4));
  TImageBitmap embossed = ReferenceEmboss(box);
  TImageBitmap expected = image;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) SetPixelAt(expected, x + 7, y + 4, PixelAt(embossed, x, y));
  ExpectOnlySelectionChanged(
      image, [](TImageView& v) { Emboss(v); }, TSelectionMask::Rectangle(7, 4, 18, 11), expected);
}

// ---- Mosaic ----

TEST(Mosaic, BlocksTakeTheirTopLeftPixelAndShrinkAtTheEdges) {
  TImageBitmap image = MakePattern(25, 25, TPixelLayout::Rgb24);
  // Blocks of 10 on 25 pixels leave a last block of 5 in each direction. Whole-number division
  // finds the corner: column 17 takes its colour from column 10.
  TImageBitmap after = Applied(image, [](TImageView& v) { Mosaic(v, 10); });
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 25; ++x)
      ASSERT_EQ(PixelAt(after, x, y), PixelAt(image, x / 10 * 10, y / 10 * 10)) << x << "," << y;
  // Sizes up to 1 have nothing to merge, so neither the picture nor the undo list may change.
  for (int size : {0, 1, -4}) {
    TImageView view;
    view.Bitmap() = image;
    Mosaic(view, size);
    EXPECT_TRUE(view.Bitmap().SameContent(image));
    EXPECT_EQ(view.Proc().UndoCount(), 0);
  }
}

TEST(Mosaic, BlocksStartAtTheSelectionCorner) {
  TImageBitmap image = MakePattern(30, 20, TPixelLayout::Rgb24);
  TImageBitmap expected = image;
  // The grid is anchored at (5, 3): column 15 is ten past the corner, and 10 / 4 * 4 = 8 leads to
  // column 13. The selection is 17 columns wide, so its last block is a single column.
  for (int y = 3; y <= 14; ++y)
    for (int x = 5; x <= 21; ++x)
      SetPixelAt(expected, x, y, PixelAt(image, 5 + (x - 5) / 4 * 4, 3 + (y - 3) / 4 * 4));
  ExpectOnlySelectionChanged(
      image, [](TImageView& v) { Mosaic(v, 4); }, TSelectionMask::Rectangle(5, 3, 21, 14),
      expected);
}

}  // namespace
}  // namespace tw
