/*
 * Checks histograms and tone operations by working out the expected pixels a second time with
 * simple arithmetic. An operation runs on a view holding a generated picture, and the outcome is
 * compared pixel by pixel with that model. The automatic levels get pictures built so that the cut
 * positions can be counted by hand, while operations with a fixed result per pixel share one table
 * that drives three parameterized tests: values and undo, selection, and single-threaded
 * agreement. Expected values depend on matching the rounding exactly, so the small helpers fix
 * where rounding and limiting happen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "imageops/ImageView.h"
#include "imageops/Tone.h"
#include "tests/imageops/PixelOpsTestSupport.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::ExpectEveryPixel;
using test::ExpectOnlySelectionChanged;
using test::ExpectSameOnOneThread;
using test::MakePattern;
using test::PixelAt;
using test::SetPixelAt;
using test::Uniform;

// Limits to 0..255 and then drops any fraction, so callers that need rounding apply it first.
std::uint8_t Clamp(double v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

// The stretch the automatic levels apply between two cuts.
std::uint8_t Stretched(int v, int low, int high) {
  return Clamp(std::nearbyint(255.0 / (high - low) * std::max(0, v - low)));
}

// ---- ComputeHistogram ----

TEST(ComputeHistogram, CountsChannelsAndGrayOfTheWholeImage) {
  TImageView view;
  view.Bitmap() = MakePattern(23, 17, TPixelLayout::Rgb24);
  THistogram expected{};
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 23; ++x) {
      TRGBTriple c = PixelAt(view.Bitmap(), x, y);
      ++expected[c.r].Red;
      ++expected[c.g].Green;
      ++expected[c.b].Blue;
      // The weights add up to 100, so the index never passes 255, and integer division rounds the
      // gray level down.
      ++expected[(21 * c.r + 71 * c.g + 8 * c.b) / 100].Gray;
    }
  THistogram h;
  ComputeHistogram(view.Proc(), h);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(h[i].Red, expected[i].Red) << i;
    EXPECT_EQ(h[i].Green, expected[i].Green) << i;
    EXPECT_EQ(h[i].Blue, expected[i].Blue) << i;
    EXPECT_EQ(h[i].Gray, expected[i].Gray) << i;
  }
  // Taking a histogram only reads the picture, so it must not leave an undo step.
  EXPECT_EQ(view.Proc().UndoCount(), 0);
}

TEST(ComputeHistogram, CountsOnlySelectedPixelsAndConvertsBilevel) {
  TImageView view;
  view.Bitmap() = Uniform(20, 10, {0, 0, 0});
  for (int x = 0; x < 20; ++x) SetPixelAt(view.Bitmap(), x, 0, {255, 255, 255});
  // The white row lies outside the ellipse, so if the selection were ignored, 20 pixels would turn
  // up at level 255.
  view.Selection = TSelectionMask::Ellipse(4, 2, 13, 9);  // misses row 0
  int selected = 0;
  // Counting through the mask itself keeps the test independent of how the ellipse's edge is
  // rasterized.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) selected += view.Selection->IsSelected(x, y);
  THistogram h;
  ComputeHistogram(view.Proc(), h);
  EXPECT_EQ(h[0].Red, static_cast<std::uint32_t>(selected));
  EXPECT_EQ(h[255].Red, 0u);

  TImageView bilevel;
  bilevel.Bitmap() = TImageBitmap(10, 2, TPixelLayout::Bits1);
  bilevel.Bitmap().Row(0)[0] = 0xF0;  // four white pixels
  // The histogram from the first half is reused on purpose: the exact counts below hold only if
  // the call clears the old values.
  ComputeHistogram(bilevel.Proc(), h);
  // The conversion happens in the view's own bitmap, not in a temporary copy. The remaining 20 − 4
  // pixels are counted as black.
  EXPECT_EQ(bilevel.Bitmap().Layout(), TPixelLayout::Rgb24);
  EXPECT_EQ(h[255].Gray, 4u);
  EXPECT_EQ(h[0].Gray, 16u);
}

// ---- AutoLevel and AutoContrast ----

// 20000 pixels (tail 20): red spread over 12..240 with 10 strays at 0 and 10 at 255;
// green a single level; blue two levels only.
TImageBitmap StrayImage() {
  TImageBitmap image(1000, 20, TPixelLayout::Rgb24);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 1000; ++x) {
      int i = y * 1000 + x;
      // The first ten pixels are the strays at 0, the next ten those at 255, and the rest cycle
      // through the 229 levels from 12 to 240. Ten strays stay below the tail of 20 on either
      // side.
      int red = i < 10 ? 0 : i < 20 ? 255 : 12 + (i - 20) % 229;
      SetPixelAt(
          image, x, y,
          {static_cast<std::uint8_t>(i % 2 ? 50 : 200), 100, static_cast<std::uint8_t>(red)});
    }
  return image;
}

TEST(AutoLevel, StraysBelowTheTailDoNotDecideTheCuts) {
  TImageBitmap before = StrayImage();
  TImageBitmap after = test::Applied(before, [](TImageView& v) { AutoLevel(v); });
  // Level 12 holds 87 pixels, but only the 10 strays lie below it: the low cut is 13.
  // From the top, the strays and level 240 together pass the tail: the high cut is 240.
  ExpectEveryPixel(before, after, [](TRGBTriple c) {
    // Green and blue must come back unchanged. Blue has only 50 and 200, and both cuts land on
    // 200: it is the first occupied level with more than 20 pixels below it, and from the top it
    // passes the tail by itself.
    return TRGBTriple{c.b, c.g, Stretched(c.r, 13, 240)};
  });
  // Strays outside the cuts are limited, not wrapped: 0 stays at 0 and 255 at 255.
  EXPECT_EQ(PixelAt(after, 0, 0).r, 0);
  EXPECT_EQ(PixelAt(after, 15, 0).r, 255);
}

TEST(AutoLevel, LowCutCountsOnlyPixelsStrictlyBelowALevel) {
  TImageBitmap before(100, 100, TPixelLayout::Rgb24);  // tail 10
  for (int i = 0; i < 10000; ++i) {
    // The 500 black pixels exceed the tail but have nothing below them, so level 0 cannot be the
    // low cut. Levels 1 and 2 are empty, and level 3 is the first occupied one with enough pixels
    // below. At the top, level 250 alone holds more than 10 pixels, which makes it the high cut.
    std::uint8_t v = i < 500 ? 0 : static_cast<std::uint8_t>(3 + i % 248);  // 3..250
    SetPixelAt(before, i % 100, i / 100, {v, v, v});
  }
  TImageBitmap after = test::Applied(before, [](TImageView& v) { AutoLevel(v); });
  ExpectEveryPixel(before, after, [](TRGBTriple c) {
    std::uint8_t v = Stretched(c.r, 3, 250);
    return TRGBTriple{v, v, v};
  });
}

TEST(AutoLevel, ChannelsWithoutRangeStayUnchanged) {
  // A uniform picture and pure black and white: the cuts leave no range to stretch.
  TImageBitmap checkerboard(40, 30, TPixelLayout::Rgb24);
  // Half the pixels are black and half white, so both cuts fall on 255: it has the black half
  // below it and already exceeds the tail from the top. Stretching between equal cuts would divide
  // by zero.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      SetPixelAt(checkerboard, x, y, (x + y) % 2 ? TRGBTriple{255, 255, 255} : TRGBTriple{0, 0, 0});
  for (const TImageBitmap& flat : {Uniform(40, 30, {10, 128, 200}), checkerboard}) {
    EXPECT_TRUE(test::Applied(flat, [](TImageView& v) { AutoLevel(v); }).SameContent(flat));
    EXPECT_TRUE(test::Applied(flat, [](TImageView& v) { AutoContrast(v); }).SameContent(flat));
  }
}

TEST(AutoContrast, SharesTheGrayCutsAcrossChannels) {
  // Rows 0..9 a gray ramp 20..220 (50 pixels at 20, 40 at 220); row 10 one colour
  // whose gray level is 42. 11000 pixels, tail 11: cuts 21 and 220.
  TImageBitmap before(1000, 11, TPixelLayout::Rgb24);
  for (int x = 0; x < 1000; ++x) {
    // The product x × 201 / 1000 runs from 0 to 200. It is 0 for x = 0..4 and 200 for x =
    // 996..999, which over ten rows gives the 50 and 40 pixels named above.
    auto v = static_cast<std::uint8_t>(20 + x * 201 / 1000);
    for (int y = 0; y < 10; ++y) SetPixelAt(before, x, y, {v, v, v});
    // Its gray level is (21 × 60 + 71 × 20 + 8 × 200) / 100 = 42, inside the cuts, so the row does
    // not move them. With cuts 21 and 220 the colour {200, 20, 60} becomes {229, 0, 50}.
    SetPixelAt(before, x, 10, {200, 20, 60});
  }
  TImageBitmap after = test::Applied(before, [](TImageView& v) { AutoContrast(v); });
  ExpectEveryPixel(before, after, [](TRGBTriple c) {
    return TRGBTriple{Stretched(c.b, 21, 220), Stretched(c.g, 21, 220), Stretched(c.r, 21, 220)};
  });
}

TEST(AutoLevel, CutsComeFromTheSelectionAndApplyInsideIt) {
  // Outside the ellipse dark pixels that would decide the low cut; inside four levels
  // 100, 140, 160, 180 in equal shares. The lowest occupied level has nothing below it,
  // so the cuts are 140 and 180.
  TImageBitmap before = Uniform(100, 40, {5, 5, 5});
  TSelectionMask ellipse = TSelectionMask::Ellipse(10, 5, 89, 34);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x)
      if (ellipse.IsSelected(x, y)) {
        static constexpr std::uint8_t levels[] = {100, 140, 160, 180};
        // If the dark surroundings were counted, the low cut would drop to 100 and level 140 would
        // come out as 128 instead of 0.
        std::uint8_t v = levels[(x + y) % 4];
        SetPixelAt(before, x, y, {v, v, v});
      }
  TImageBitmap expected = before;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x) {
      // Inside the ellipse 100 and 140 both become 0, 160 becomes 128 and 180 becomes 255.
      std::uint8_t v = Stretched(PixelAt(before, x, y).r, 140, 180);
      SetPixelAt(expected, x, y, {v, v, v});
    }
  EXPECT_EQ(Stretched(160, 140, 180), 128);  // 127.5 rounds to the even neighbour
  ExpectOnlySelectionChanged(
      before, [](TImageView& v) { AutoLevel(v); }, ellipse, expected);
}

// Cuts are gathered over the whole picture before pixels change, so a count that depended on how
// the work is divided would show as a different stretch.
TEST(AutoLevel, GivesTheSameResultOnOneThread) {
  TImageBitmap gradient = test::MakeGradient(320, 240);
  ExpectSameOnOneThread(gradient, [](TImageView& v) { AutoLevel(v); });
  ExpectSameOnOneThread(gradient, [](TImageView& v) { AutoContrast(v); });
}

// ---- Operations with a fixed per-pixel result ----

struct TPixelCase {
  // Becomes part of the test's name, so it has to be unique in the table and made of letters and
  // digits.
  const char* name;
  test::TViewOperation op;
  // Gives the expected colour from the old colour alone, which suits only operations that ignore
  // position and neighbouring pixels.
  std::function<TRGBTriple(TRGBTriple)> oracle;
  const char* caption;
};

std::uint8_t Add(int v, int d) {
  return Clamp(v + d);
}

// Keeps the triple's blue, green, red order while applying one function to the three channels.
TRGBTriple Each(TRGBTriple c, const std::function<std::uint8_t(int)>& f) {
  return {f(c.b), f(c.g), f(c.r)};
}

// The exponent is 1 / gamma, so values above 1 brighten: with gamma 2, level 64 becomes about
// 127.75 and rounds to 128. Levels 0 and 255 stay where they are.
std::uint8_t Gamma(int v, double gamma) {
  return Clamp(std::nearbyint(std::pow(v / 255.0, 1 / gamma) * 255));
}

class PixelOperations : public testing::TestWithParam<TPixelCase> {};

TEST_P(PixelOperations, MapEveryPixelAndRecordOneUndoStep) {
  const TPixelCase& c = GetParam();
  TImageView view;
  view.Bitmap() = MakePattern(61, 47, TPixelLayout::Rgb24, 7);
  TImageBitmap before = view.Bitmap();
  c.op(view);
  ExpectEveryPixel(before, view.Bitmap(), c.oracle);
  // One step is required even for the identity entries in the table, whose pixels do not change.
  // Asserting the count first makes sure that step 0 exists before its caption is read and it is
  // undone.
  ASSERT_EQ(view.Proc().UndoCount(), 1);
  EXPECT_EQ(view.Proc().UndoCaption(0), c.caption);
  view.Proc().Undo(0);
  EXPECT_TRUE(view.Bitmap().SameContent(before));
}

TEST_P(PixelOperations, ChangeOnlyTheSelectedPixels) {
  const TPixelCase& c = GetParam();
  TImageBitmap image = MakePattern(50, 40, TPixelLayout::Rgb24, 3);
  // The expected colours come from running the same operation without a selection, so this test is
  // about the mask, and correct values are left to the test above.
  ExpectOnlySelectionChanged(image, c.op, TSelectionMask::Ellipse(7, 5, 36, 30),
                             test::Applied(image, c.op));
}

TEST_P(PixelOperations, GiveTheSameResultOnOneThread) {
  ExpectSameOnOneThread(MakePattern(300, 200, TPixelLayout::Rgb24, 5), GetParam().op);
}

// The functions under test either take the view or its processor, so small lambdas bring them to
// one signature. The oracles return blue, green, red.
INSTANTIATE_TEST_SUITE_P(
    Table, PixelOperations,
    testing::Values(
        TPixelCase{"BrightnessOnly", [](TImageView& v) { BrightnessContrast(v, 20, 0); },
                   [](TRGBTriple c) { return Each(c, [](int v) { return Add(v, 20); }); },
                   "Brightness&Contrast"},
        TPixelCase{"ContrastCollapses", [](TImageView& v) { BrightnessContrast(v, 0, -255); },
                   [](TRGBTriple) {
                     return TRGBTriple{127, 127, 127};
                   },
                   "Brightness&Contrast"},
        TPixelCase{"LightnessFull", [](TImageView& v) { Lightness(v, 255); },
                   [](TRGBTriple) {
                     return TRGBTriple{255, 255, 255};
                   },
                   "Lightness"},
        TPixelCase{"LightnessNegative", [](TImageView& v) { Lightness(v, -255); },
                   [](TRGBTriple c) { return Each(c, [](int v) { return Add(2 * v, -255); }); },
                   "Lightness"},
        TPixelCase{"LightnessHalf", [](TImageView& v) { Lightness(v, 100); },
                   [](TRGBTriple c) {
                     // A positive amount moves a channel part of the way to white, with the step
                     // rounded down: 55 gains 100 × 200 / 255 = 78 and becomes 133.
                     return Each(c, [](int v) { return Add(v, 100 * (255 - v) / 255); });
                   },
                   "Lightness"},
        TPixelCase{"HslIdentity", [](TImageView& v) { HSLvar(v.Proc(), 0, 0, 0); },
                   [](TRGBTriple c) { return c; }, "HSLvar 0,0,0"},
        TPixelCase{"HslDesaturate", [](TImageView& v) { HSLvar(v.Proc(), 0, -100, 0); },
                   [](TRGBTriple c) {
                     int mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
                     // Without saturation only the HSL lightness is left, the mean of the largest
                     // and smallest channel. An odd sum ends on a half, where the order of the
                     // floating-point steps can decide the rounding, so rearranging this formula
                     // may change expected values.
                     std::uint8_t l = Clamp(std::nearbyint((mx / 255.0 + mn / 255.0) / 2 * 255));
                     return TRGBTriple{l, l, l};
                   },
                   "HSLvar 0,-100,0"},
        TPixelCase{"IntensityRedFull", [](TImageView& v) { IntensityRGBall(v.Proc(), 255, 0, 0); },
                   [](TRGBTriple c) {
                     return TRGBTriple{c.b, c.g, 255};
                   },
                   "IntensityRGBall 255,0,0"},
        TPixelCase{"IntensityMixed", [](TImageView& v) { IntensityRGBall(v.Proc(), -30, 40, 7); },
                   [](TRGBTriple c) {
                     // The arguments of IntensityRGBall run red, green, blue, while the triple
                     // runs blue, green, red, hence the reversed order here.
                     return TRGBTriple{Add(c.b, 7), Add(c.g, 40), Add(c.r, -30)};
                   },
                   "IntensityRGBall -30,40,7"},
        TPixelCase{"GammaIdentity",
                   [](TImageView& v) { GammaCorrect(v.Proc(), TChannels::All, 1.0); },
                   [](TRGBTriple c) { return c; }, "GammaCorrect"},
        TPixelCase{"GammaBrightens",
                   [](TImageView& v) { GammaCorrect(v.Proc(), TChannels::All, 2.2); },
                   [](TRGBTriple c) { return Each(c, [](int v) { return Gamma(v, 2.2); }); },
                   "GammaCorrect"},
        TPixelCase{
            "GammaRedAndBlue",
            [](TImageView& v) { GammaCorrect(v.Proc(), TChannels::Red | TChannels::Blue, 0.5); },
            [](TRGBTriple c) {
              // Green is not in the channel set and must pass through. A gamma of 0.5 squares the
              // scaled value, so 64 darkens to 16.
              return TRGBTriple{Gamma(c.b, 0.5), c.g, Gamma(c.r, 0.5)};
            },
            "GammaCorrect"}),
    [](const testing::TestParamInfo<TPixelCase>& info) { return info.param.name; });

TEST(BrightnessContrast, MovesValuesAwayFromOrTowardsTheMiddle) {
  // The fixed middle is 127: contrast 1 raises 200 to 202, lowers 50 to 47 and leaves 127 alone,
  // while −255 sends both 0 and 255 there. The first entry checks the limit, since 250 + 20 would
  // pass 255.
  struct TCase {
    int brightness, contrast, value, expected;
  } cases[] = {
      {20, 0, 250, 255}, {0, -255, 0, 127}, {0, -255, 255, 127}, {0, 1, 255, 255},
      {0, 1, 200, 202},  {0, 1, 50, 47},    {0, 1, 127, 127},    {-10, 5, 100, 85},
  };
  for (const TCase& c : cases) {
    auto v = static_cast<std::uint8_t>(c.value);
    TImageBitmap after = test::Applied(Uniform(2, 2, {v, v, v}), [&](TImageView& view) {
      BrightnessContrast(view, c.brightness, c.contrast);
    });
    EXPECT_EQ(PixelAt(after, 1, 1).g, c.expected)
        << c.brightness << "/" << c.contrast << " on " << c.value;
  }
}

TEST(HSLvar, HalfTurnOfHueTurnsRedIntoCyan) {
  TImageBitmap after =
      test::Applied(Uniform(3, 3, {0, 0, 255}), [](TImageView& v) { HSLvar(v.Proc(), 180, 0, 0); });
  // Blue and green full with red empty is cyan. Pure red is used because its hue is 0, so the turn
  // gives the resulting hue directly.
  EXPECT_EQ(PixelAt(after, 1, 1), (TRGBTriple{255, 255, 0}));
  after =
      test::Applied(Uniform(3, 3, {0, 0, 255}), [](TImageView& v) { HSLvar(v.Proc(), 120, 0, 0); });
  EXPECT_EQ(PixelAt(after, 1, 1), (TRGBTriple{0, 255, 0}));  // a third turn: green
  after =
      test::Applied(Uniform(3, 3, {0, 0, 255}), [](TImageView& v) { HSLvar(v.Proc(), 0, 0, 50); });
  // Pure red has a lightness of one half, so adding 50 percent reaches the maximum, which is white
  // whatever the hue.
  EXPECT_EQ(PixelAt(after, 1, 1), (TRGBTriple{255, 255, 255}));
}

TEST(GammaCorrect, ConvertsBilevelAndGrayImagesToColourFirst) {
  TImageView bilevel;
  bilevel.Bitmap() = TImageBitmap(9, 2, TPixelLayout::Bits1);
  // The leftmost pixel sits in the highest bit and a byte holds eight pixels, so pixel 8 is the
  // top bit of the second byte.
  bilevel.Bitmap().Row(1)[1] = 0x80;  // pixel 8 of row 1 white
  GammaCorrect(bilevel.Proc(), TChannels::All, 2.0);
  ASSERT_EQ(bilevel.Bitmap().Layout(), TPixelLayout::Rgb24);
  // Gamma leaves pure black and white as they are, so these two pixels show whether the conversion
  // kept the picture.
  EXPECT_EQ(PixelAt(bilevel.Bitmap(), 8, 1), (TRGBTriple{255, 255, 255}));
  EXPECT_EQ(PixelAt(bilevel.Bitmap(), 7, 1), (TRGBTriple{0, 0, 0}));

  TImageView gray;
  gray.Bitmap() = TImageBitmap(3, 2, TPixelLayout::Gray8);
  gray.Bitmap().Row(0)[2] = 64;
  // Changing green alone gives a colour that a gray layout cannot hold: level 64 becomes {64, 128,
  // 64}.
  GammaCorrect(gray.Proc(), TChannels::Green, 2.0);
  ASSERT_EQ(gray.Bitmap().Layout(), TPixelLayout::Rgb24);
  EXPECT_EQ(PixelAt(gray.Bitmap(), 2, 0), (TRGBTriple{64, Gamma(64, 2.0), 64}));

  TImageView unconverted;
  unconverted.Bitmap() = TImageBitmap(9, 2, TPixelLayout::Bits1);
  // With automatic conversion switched off the bitmap has to keep its one-bit layout; only the
  // layout is checked here.
  unconverted.Proc().AutoConvertFormat = false;
  GammaCorrect(unconverted.Proc(), TChannels::All, 2.0);
  EXPECT_EQ(unconverted.Bitmap().Layout(), TPixelLayout::Bits1);
}

}  // namespace
}  // namespace tw
