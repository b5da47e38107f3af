/*
 * Checks rotating, flipping and cropping of the picture held in a TImageView, comparing pixels,
 * sizes, undo entries and change notices with expected values. Quarter turns and flips are checked
 * through a coordinate map that names the source pixel of each result pixel. Other angles on
 * 24-bit pictures are checked against a slow three-shear model written here, which walks each line
 * pixel by pixel. The usual path is to fill the view, keep a copy of its bitmap, run the operation
 * on view.Proc() and compare. Tests that change the pool's thread count set it to 0 at their end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "imageio/PixelBits.h"
#include "imageops/Geometry.h"
#include "imageops/ImageView.h"
#include "platform/Parallel.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::MakePattern;

// Pixel (x, y) of a bitmap as one number: the channels of 24-bit, the byte of gray, the
// bit of 1-bit.
int PixelAt(const TImageBitmap& b, int x, int y) {
  // The 24-bit bytes lie blue, green, red, so the number reads 0xRRGGBB, while a TColor holds red
  // in its low byte. A TColor of 0x0000FF therefore comes back as 0xFF0000. The -1 at the end is
  // for a layout outside the three cases and equals no real pixel.
  const std::uint8_t* row = b.Row(y).data();
  switch (b.Layout()) {
    case TPixelLayout::Rgb24:
      return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    case TPixelLayout::Gray8:
      return row[x];
    case TPixelLayout::Bits1:
      return GetBit(row, x);
  }
  return -1;
}

// True when dst(x, y) == src(map(x, y)) for every pixel of dst, alpha included.
bool MapsPixels(const TImageBitmap& src, const TImageBitmap& dst,
                const std::function<std::pair<int, int>(int, int)>& map) {
  // The loops run over dst, so sizes are not compared and an empty dst gives true; callers assert
  // the size where it can change. The map has to stay inside src, and when src has an alpha plane
  // dst must have one too, because it is dereferenced unchecked.
  for (int y = 0; y < dst.Height(); ++y)
    for (int x = 0; x < dst.Width(); ++x) {
      auto [sx, sy] = map(x, y);
      if (PixelAt(dst, x, y) != PixelAt(src, sx, sy)) return false;
      if (src.HasAlpha() && PixelAt(*dst.AlphaPlane(), x, y) != PixelAt(*src.AlphaPlane(), sx, sy))
        return false;
    }
  return true;
}

TImageBitmap PatternWithAlpha(int w, int h, TPixelLayout layout) {
  TImageBitmap image = MakePattern(w, h, layout, 3);
  image.SetAlpha(MakePattern(w, h, TPixelLayout::Gray8, 4));
  return image;
}

struct TTurnCase {
  double angle;
  int quarterTurns;  // counter-clockwise
};

class ExactTurns : public testing::TestWithParam<std::tuple<TTurnCase, TPixelLayout>> {};

// Angles are counter-clockwise, and an odd number of quarter turns exchanges width and height. A
// full turn of 360 changes no pixel yet still records one undo step, unlike an angle of 0.
TEST_P(ExactTurns, CopiesPixelsWithSwappedSizes) {
  auto [turn, layout] = GetParam();
  TImageView view;
  const int w = 13, h = 7;  // 1-bit rows not a multiple of 8 wide
  view.Bitmap() = PatternWithAlpha(w, h, layout);
  // Has to be taken before the rotation, because the result replaces the view's own bitmap.
  const TImageBitmap before = view.Bitmap();
  RotateImage(view.Proc(), turn.angle, true, clWhite);
  const TImageBitmap& after = view.Bitmap();
  bool swapped = turn.quarterTurns % 2 != 0;
  ASSERT_EQ(after.Width(), swapped ? h : w);
  ASSERT_EQ(after.Height(), swapped ? w : h);
  ASSERT_EQ(after.Layout(), layout);
  std::function<std::pair<int, int>(int, int)> map;
  // Each map goes from a result pixel back to its source. For one turn, result (0, 0) reads source
  // (12, 0), so the top right corner arrives at the top left; for three turns it reads (0, 6), the
  // bottom left corner.
  switch (turn.quarterTurns) {
    case 0:
      map = [](int x, int y) { return std::pair{x, y}; };
      break;
    case 1:
      map = [&](int x, int y) { return std::pair{w - 1 - y, x}; };
      break;
    case 2:
      map = [&](int x, int y) { return std::pair{w - 1 - x, h - 1 - y}; };
      break;
    case 3:
      map = [&](int x, int y) { return std::pair{y, h - 1 - x}; };
      break;
  }
  EXPECT_TRUE(MapsPixels(before, after, map));
  EXPECT_EQ(view.Proc().UndoCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Angles, ExactTurns,
    testing::Combine(testing::Values(TTurnCase{90, 1}, TTurnCase{-90, 3}, TTurnCase{-270, 1},
                                     TTurnCase{270, 3}, TTurnCase{180, 2}, TTurnCase{-180, 2},
                                     TTurnCase{360, 0}, TTurnCase{450, 1}),
                     testing::Values(TPixelLayout::Rgb24, TPixelLayout::Bits1)),
    [](const testing::TestParamInfo<std::tuple<TTurnCase, TPixelLayout>>& info) {
      // GoogleTest allows no minus sign or point in a test name, so the sign is spelled out: -90
      // on a 1-bit picture becomes Minus90Bilevel. The cast to int loses nothing, as the angles
      // listed are whole, and the names must stay unique.
      double angle = std::get<0>(info.param).angle;
      return (angle < 0 ? "Minus" : "") + std::to_string(static_cast<int>(std::fabs(angle))) +
             (std::get<1>(info.param) == TPixelLayout::Bits1 ? "Bilevel" : "Rgb");
    });

// Undo entry 0 is the newest one: after the second rotation it shows that rotation's caption. Each
// real rotation calls OnChange once, which makes 2 in total, with nothing added by the zero angle.
TEST(RotateImage, ZeroDoesNothingNotEvenASnapshot) {
  TImageView view;
  view.Bitmap() = MakePattern(5, 4, TPixelLayout::Rgb24);
  int changes = 0;
  view.OnChange = [&] { ++changes; };
  RotateImage(view.Proc(), 0, true);
  EXPECT_EQ(view.Proc().UndoCount(), 0);
  EXPECT_EQ(changes, 0);
  RotateImage(view.Proc(), 30, true);
  EXPECT_EQ(view.Proc().UndoCaption(0), "Rotate 30");
  RotateImage(view.Proc(), -12.5, true);
  EXPECT_EQ(view.Proc().UndoCaption(0), "Rotate -12.5");
  EXPECT_EQ(changes, 2);
}

// A 40 x 30 picture turned by 30 degrees: W1 = 49, d1 = Round(4.5) = 4, H2 = Round(55.5)
// = 56, d2 = 6, so H2' = 48 and W3 = 51 (ties go to the even neighbour).
TEST(RotateImage, ThirtyDegreesSizeCornersAndBlendedEdges) {
  // Both constants are in PixelAt's order. Fill takes blue, green, red, so 0x32, 0x64, 0xC8 reads
  // back as 0xC86432.
  const int image = 0xC86432, background = 0xFF0000;  // b | g << 8 | r << 16
  for (bool antialias : {true, false}) {
    TImageView view;
    view.Bitmap().Allocate(40, 30, TPixelLayout::Rgb24);
    view.Bitmap().Fill(0x32, 0x64, 0xC8);
    view.Background = 0x0000FF;  // red
    RotateImage(view.Proc(), 30, antialias);
    const TImageBitmap& r = view.Bitmap();
    ASSERT_EQ(r.Width(), 51);
    ASSERT_EQ(r.Height(), 48);
    for (auto [x, y] : {std::pair{0, 0}, {50, 0}, {0, 47}, {50, 47}})
      EXPECT_EQ(PixelAt(r, x, y), background) << x << "," << y;
    EXPECT_EQ(PixelAt(r, 25, 24), image);
    // Counts pixels that are neither pure picture nor pure background. Such mixtures can arise
    // just from antialiasing, so without it the count has to be exactly zero.
    int blended = 0;
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x) {
        int p = PixelAt(r, x, y);
        if (p != image && p != background) ++blended;
      }
    if (antialias)
      EXPECT_GT(blended, 0);
    else
      EXPECT_EQ(blended, 0);
  }
}

// ---- An independent model of the three-shear rotation, walking each line in order ----

int MixChannel(int prev, int cur, int a) {
  // The weight a is in 1/4096 steps and may be negative, when a shift was rounded up, so v can
  // leave the range 0 to 255 * 4096 and the result is clamped. Ties go to the even value: with
  // prev 0, cur 3 and a 2048, v is 6144, q is 1 and rest is 2048, so q becomes 2; with cur 1 it
  // stays 0.
  int v = prev * a + cur * (4096 - a);
  // C++ division cuts toward zero, so negative values need their own branch to round down. That
  // keeps rest between 0 and 4095, which the tie test below relies on.
  int q = v >= 0 ? v / 4096 : -((-v + 4095) / 4096);  // floor
  int rest = v - q * 4096;
  if (rest > 2048 || (rest == 2048 && (q & 1))) ++q;
  return std::clamp(q, 0, 255);
}

// Channels are interleaved and rows follow one another without padding. With w = 4 and n = 3,
// At(1, 2, 0) is element (2 * 4 + 1) * 3 = 27. At does no bounds check.
struct TModelPlane {
  int w, h, n;
  std::vector<int> px;
  int& At(int x, int y, int c) { return px[(static_cast<std::size_t>(y) * w + x) * n + c]; }
};

// Anything but Rgb24 is read as one byte per pixel, which suits the alpha planes passed here but
// would not suit packed 1-bit rows.
TModelPlane ModelOf(const TImageBitmap& b) {
  int n = b.Layout() == TPixelLayout::Rgb24 ? 3 : 1;
  TModelPlane m{b.Width(), b.Height(), n, {}};
  m.px.resize(static_cast<std::size_t>(m.w) * m.h * n);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      for (int c = 0; c < n; ++c) m.At(x, y, c) = b.Row(y)[x * n + c];
  return m;
}

// Walks one line: get(i, c) reads source pixel i, put(pos, c, v) writes target pixel pos.
void ModelLine(int len, int target, int offset, int a, bool antialias, int n,
               const std::vector<int>& fill, const std::function<int(int, int)>& get,
               const std::function<void(int, int, int)>& put) {
  // The first pixel has no neighbour before it, so it blends with the background.
  std::vector<int> prev = fill;
  for (int i = 0; i < len; ++i) {
    int pos = offset + i;
    // The skip comes before prev is updated, so the first pixel that lands inside the target
    // blends with the background and not with the neighbour that was cut off.
    if (pos < 0 || pos >= target) continue;
    for (int c = 0; c < n; ++c) {
      int cur = get(i, c);
      put(pos, c, antialias ? MixChannel(prev[c], cur, a) : cur);
      prev[c] = cur;
    }
  }
  // A positive fraction pushes part of the last pixel into the next position, which is mixed with
  // the background here. With a zero or negative a nothing spills over, and that position keeps
  // the fill it was created with.
  int after = offset + len;
  if (antialias && a > 0 && after >= 0 && after < target)
    for (int c = 0; c < n; ++c) put(after, c, MixChannel(prev[c], fill[c], a));
}

TModelPlane ModelRotate(TModelPlane src, double angle, bool antialias, std::vector<int> fill) {
  // The angle is cut to thousandths of a degree before anything else, so 12.3456 turns by 12.345
  // and 359.9999 by 359.999.
  double c = std::fmod(std::trunc(angle * 1000), 360000.0) / 1000;
  // Source pixel (x, y) goes to (y, w - 1 - x) counter-clockwise and to (h - 1 - y, x) clockwise.
  auto turn = [](TModelPlane& p, bool ccw) {
    TModelPlane d{p.h, p.w, p.n, std::vector<int>(p.px.size())};
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x)
        for (int ch = 0; ch < p.n; ++ch)
          (ccw ? d.At(y, p.w - 1 - x, ch) : d.At(p.h - 1 - y, x, ch)) = p.At(x, y, ch);
    p = d;
  };
  // Whole quarter turns bring the rest into -45 to 45, both ends included, since the shears handle
  // just that small remainder. For example 100 takes one turn and leaves 10, and -170 takes two
  // the other way and also leaves 10.
  for (; c > 45; c -= 90) turn(src, true);
  for (; c < -45; c += 90) turn(src, false);
  if (c == 0) return src;
  // In the default rounding mode nearbyint sends ties to the even neighbour, so 4.5 gives 4;
  // std::round would give 5 and change the sizes.
  auto round = [](double v) { return static_cast<int>(std::nearbyint(v)); };
  double th = c * std::numbers::pi / 180;
  double t = std::fabs(std::sin(th / 2) / std::cos(th / 2)), s = std::fabs(std::sin(th));
  int w = src.w, h = src.h, n = src.n;
  // w1 is the width after the first shear and h2 the full height after the second. d1 rows are
  // then cut from top and bottom, and d2 columns from each side of the final width. The order
  // matters, as each size feeds the next.
  int w1 = round(h * t + w + 1), d1 = round((w1 - w) * s), h2 = round(w1 * s + h + 1);
  int d2 = round((h2 - h - d1) * t), h2t = h2 - 2 * d1, w3 = round(h2t * t + w1 + 1 - 2 * d2);
  auto filled = [&](int pw, int ph) {
    TModelPlane p{pw, ph, n, {}};
    for (int i = 0; i < pw * ph; ++i) p.px.insert(p.px.end(), fill.begin(), fill.end());
    return p;
  };
  // The planes start out as pure background, because ModelLine writes just the positions its line
  // reaches.
  TModelPlane one = filled(w1, h), two = filled(w1, h2t), three = filled(w3, h2t);
  for (int y = 0; y < h; ++y) {
    // First shear, along rows. The shift f splits into k whole pixels and a signed remainder in
    // 1/4096 steps, which this pass cuts toward zero while the next two round it. At 30 degrees
    // row 1 has f = 0.26795, so k = 0 and a = 1097, where rounding would give 1098.
    double f = t * (th > 0 ? y : h - y);
    int k = round(f);
    ModelLine(
        w, w1, k, static_cast<int>(std::trunc((f - k) * 4096)), antialias, n, fill,
        [&](int i, int ch) { return src.At(i, y, ch); },
        [&](int pos, int ch, int v) { one.At(pos, y, ch) = v; });
  }
  for (int x = 0; x < w1; ++x) {
    // Second shear, along columns. For a positive angle the left columns move down furthest: in
    // the 40 x 30 example column 0 has f = 24.5 and k = 24, and taking off d1 = 4 starts it at row
    // 20.
    double f = s * (th > 0 ? w1 - x : x);
    int k = round(f);
    ModelLine(
        h, h2t, k - d1, round((f - k) * 4096), antialias, n, fill,
        [&](int i, int ch) { return one.At(x, i, ch); },
        [&](int pos, int ch, int v) { two.At(x, pos, ch) = v; });
  }
  for (int y = 0; y < h2t; ++y) {
    // Third shear, along rows again, with the same slope as the first but measured over the
    // trimmed height. Subtracting d2 removes the empty margin on the left.
    double f = t * (th > 0 ? y : h2t - y);
    int k = round(f);
    ModelLine(
        w1, w3, k - d2, round((f - k) * 4096), antialias, n, fill,
        [&](int i, int ch) { return two.At(i, y, ch); },
        [&](int pos, int ch, int v) { three.At(pos, y, ch) = v; });
  }
  return three;
}

// The size comparison comes first and short-circuits, and a different channel count shows up as
// pixel vectors of different length.
bool SameAsModel(const TImageBitmap& b, const TModelPlane& m) {
  return b.Width() == m.w && b.Height() == m.h && ModelOf(b).px == m.px;
}

class ShearRotation : public testing::TestWithParam<std::tuple<double, bool>> {};

TEST_P(ShearRotation, MatchesLineByLineModelOnAnyThreadCount) {
  auto [angle, antialias] = GetParam();
  // Awkward sizes too: a single pixel, a single row or column, odd sides.
  for (auto [w, h] : {std::pair{37, 23}, {1, 1}, {1, 9}, {9, 1}, {17, 13}}) {
    TImageBitmap source = PatternWithAlpha(w, h, TPixelLayout::Rgb24);
    // The fill is listed in byte order, blue, green, red, which matches the TColor 0x123456 passed
    // below. The alpha plane is filled with 0 instead, so the uncovered corners have to come out
    // fully transparent.
    TModelPlane expected = ModelRotate(ModelOf(source), angle, antialias, {0x12, 0x34, 0x56});
    TModelPlane expectedAlpha = ModelRotate(ModelOf(*source.AlphaPlane()), angle, antialias, {0});
    for (int threads : {1, 0}) {
      SetPoolThreadCount(threads);
      TImageView view;
      view.Bitmap() = source;
      RotateImage(view.Proc(), angle, antialias, 0x123456);
      ASSERT_TRUE(SameAsModel(view.Bitmap(), expected)) << w << "x" << h << " threads " << threads;
      ASSERT_TRUE(SameAsModel(*view.Bitmap().AlphaPlane(), expectedAlpha)) << w << "x" << h;
    }
  }
  SetPoolThreadCount(0);
}

// The list covers both signs, the limits of 45 where no quarter turn is taken, angles that need
// turns first, and tiny remainders: 359.9999 becomes four turns and about -0.001 degrees.
INSTANTIATE_TEST_SUITE_P(Angles, ShearRotation,
                         testing::Combine(testing::Values(30, -30, 45, -45, 12.3456, 100, -170,
                                                          359.9999, 0.001),
                                          testing::Bool()));

TEST(RotateImage, LargeImageSplitOverThreadsGivesSameResult) {
  TImageBitmap source = MakePattern(300, 200, TPixelLayout::Rgb24, 9);
  TImageBitmap results[2];
  for (int threads : {1, 0}) {
    SetPoolThreadCount(threads);
    TImageView view;
    view.Bitmap() = source;
    RotateImage(view.Proc(), -33.3, true, clWhite);
    // The comparison picks the slot: one thread goes to results[0], the setting 0 to results[1].
    // The two are compared with each other, not with the model.
    results[threads == 0] = view.Bitmap();
  }
  SetPoolThreadCount(0);
  EXPECT_TRUE(results[0].SameContent(results[1]));
}

// A photo-sized plane gives its rows back while the shears run: every band must still find
// the source rows it reads, in order on one thread and out of order on many.
TEST(RotateImage, PhotoSizedImageMatchesModelWhileItsRowsAreGivenBack) {
  TImageBitmap source = MakePattern(1400, 1100, TPixelLayout::Rgb24, 5);
  // Both angles lie within 45 degrees, so the shears work on the picture directly, and the
  // opposite signs make the shifts grow in opposite directions.
  for (double angle : {30.0, -41.5}) {
    const TModelPlane expected = ModelRotate(ModelOf(source), angle, true, {0x12, 0x34, 0x56});
    for (int threads : {1, 0}) {
      SetPoolThreadCount(threads);
      TImageView view;
      view.Bitmap() = source;
      RotateImage(view.Proc(), angle, true, 0x123456);
      EXPECT_TRUE(SameAsModel(view.Bitmap(), expected)) << angle << " threads " << threads;
    }
  }
  SetPoolThreadCount(0);
}

// 1-bit at 30 degrees: sin is cut to -0.4999, cos to 0.866, so 20 x 10 becomes 22 x 18.
TEST(RotateImage, BilevelNearestSamplingWithBackgroundBit) {
  struct TCase {
    bool whitePicture;
    TColor background;
    // The bit expected in the corners that the turned picture leaves uncovered.
    bool cornerWhite;
  };
  for (TCase c : {TCase{true, clBlack, false}, TCase{false, clWhite, true},
                  TCase{false, 0x00FFFF, false}}) {  // yellow has no blue: clear bit
    TImageView view;
    view.Bitmap().Allocate(20, 10, TPixelLayout::Bits1);
    view.Bitmap().Fill(c.whitePicture, 0, 0);
    // Called for its effect: it gives the picture an alpha plane, which is opaque, as the 255
    // expected at the centre shows.
    view.Bitmap().Alpha();
    RotateImage(view.Proc(), 30, true, c.background);
    const TImageBitmap& r = view.Bitmap();
    ASSERT_EQ(r.Layout(), TPixelLayout::Bits1);
    ASSERT_EQ(r.Width(), 22);
    ASSERT_EQ(r.Height(), 18);
    EXPECT_EQ(PixelAt(r, 0, 0), c.cornerWhite);
    EXPECT_EQ(PixelAt(r, 21, 17), c.cornerWhite);
    EXPECT_EQ(PixelAt(r, 11, 9), c.whitePicture);
    // The alpha plane follows the same sampling, so it keeps the image's size.
    const TImageBitmap& alpha = *r.AlphaPlane();
    EXPECT_EQ(PixelAt(alpha, 0, 0), 0);
    EXPECT_EQ(PixelAt(alpha, 11, 9), 255);
  }
}

// Conversion happens even for an exact quarter turn, which is why ExactTurns, asserting an
// unchanged layout, leaves Gray8 out.
TEST(RotateImage, GrayIsConvertedTo24Bit) {
  TImageView view;
  view.Bitmap() = MakePattern(6, 4, TPixelLayout::Gray8);
  RotateImage(view.Proc(), 90, false);
  EXPECT_EQ(view.Bitmap().Layout(), TPixelLayout::Rgb24);
  EXPECT_EQ(view.Bitmap().Width(), 4);
}

class Flips : public testing::TestWithParam<std::tuple<int, TPixelLayout>> {};

TEST_P(Flips, MirrorExactlyAndIgnoreUnusedBits) {
  const auto direction = std::get<0>(GetParam());  // named, not bound: lambdas capture it
  const auto layout = std::get<1>(GetParam());
  TImageView view;
  const int w = 13, h = 5;
  view.Bitmap() = PatternWithAlpha(w, h, layout);
  // A row of 13 pixels fills one byte and the top 5 bits of the next. Setting the other 3 makes a
  // mirror that reverses whole bytes without shifting them out bring stray pixels into view.
  if (layout == TPixelLayout::Bits1)
    for (int y = 0; y < h; ++y) view.Bitmap().Row(y)[1] |= 0x07;  // the 3 unused bits
  const TImageBitmap before = view.Bitmap();
  Flip(view.Proc(), static_cast<TFlipDirection>(direction));
  const TImageBitmap& after = view.Bitmap();
  EXPECT_EQ(view.Proc().UndoCaption(0), "Flip");
  EXPECT_TRUE(MapsPixels(before, after, [&](int x, int y) {
    return direction == 0 ? std::pair{w - 1 - x, y} : std::pair{x, h - 1 - y};
  }));
  // A flip is its own inverse, so doing it again must restore the start.
  Flip(view.Proc(), static_cast<TFlipDirection>(direction));
  EXPECT_TRUE(view.Bitmap().SameContent(before));
}

INSTANTIATE_TEST_SUITE_P(Directions, Flips,
                         testing::Combine(testing::Values(0, 1),
                                          testing::Values(TPixelLayout::Rgb24, TPixelLayout::Gray8,
                                                          TPixelLayout::Bits1)));

// The corners are inclusive, so 0, 0, 8, 5 is the whole 9 x 6 picture. An undo step is recorded
// even though no pixel changes.
TEST(CropImage, WholeRectangleKeepsImage) {
  TImageView view;
  view.Bitmap() = PatternWithAlpha(9, 6, TPixelLayout::Bits1);
  const TImageBitmap before = view.Bitmap();
  CropImage(view.Proc(), 0, 0, 8, 5);
  EXPECT_TRUE(view.Bitmap().SameContent(before));
  EXPECT_EQ(view.Proc().UndoCaption(0), "Crop");
}

TEST(CropImage, InsideAndReachingOutside) {
  for (bool withAlpha : {false, true}) {
    TImageView view;
    view.Bitmap() = MakePattern(10, 8, TPixelLayout::Rgb24);
    if (withAlpha) view.Bitmap().Alpha();
    view.Background = 0x0000FF;
    const TImageBitmap before = view.Bitmap();
    CropImage(view.Proc(), -2, 5, 11, 9);  // 14 x 5, rows 5..7 inside
    const TImageBitmap& r = view.Bitmap();
    ASSERT_EQ(r.Width(), 14);
    ASSERT_EQ(r.Height(), 5);
    ASSERT_EQ(r.HasAlpha(), withAlpha);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 14; ++x) {
        // Result column 2 is source column 0, so columns 2 to 11 and rows 0 to 2 come from the
        // picture. The rest takes the background colour, with alpha 0 if there is a plane;
        // reaching outside does not create one.
        bool inside = x >= 2 && x < 12 && y < 3;
        ASSERT_EQ(PixelAt(r, x, y), inside ? PixelAt(before, x - 2, y + 5) : 0xFF0000);
        if (withAlpha) {
          ASSERT_EQ(PixelAt(*r.AlphaPlane(), x, y), inside ? 255 : 0);
        }
      }
  }
}

TEST(CropImage, EmptyRectangleLeavesImage) {
  TImageView view;
  view.Bitmap() = MakePattern(4, 4, TPixelLayout::Rgb24);
  // The right edge 2 lies left of the left edge 3, so nothing is selected and no undo step may
  // appear.
  CropImage(view.Proc(), 3, 0, 2, 3);
  EXPECT_EQ(view.Bitmap().Width(), 4);
  EXPECT_EQ(view.Proc().UndoCount(), 0);
}

}  // namespace
}  // namespace tw
