/*
 * Puts images through QuantizeColors, turns the palette and indices back into 24-bit pixels with
 * Expand, and compares those with the source. Images with no more colours than the limit must come
 * back bit for bit. Richer ones are judged by palette size, by distinct entries and by PSNR.
 * Dithering is judged on block averages instead, because it scatters error between neighbouring
 * pixels and a pixel-by-pixel measure would count that against it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "imageio/CodecSupport.h"
#include "imageio/quantize/ColorQuantizer.h"
#include "imageio/quantize/PaletteCodecSupport.h"
#include "tests/imageio/PaletteCodecTestSupport.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

// The 24-bit image a palette image stands for.
TImageBitmap Expand(const TPalettedImage& paletted) {
  TImageBitmap image(paletted.Width, paletted.Height, TPixelLayout::Rgb24);
  const TPaletteExpander expander(paletted.Palette, false);
  // Indices are packed with no row padding, so row y starts at width * y; the std::size_t width
  // also keeps that product out of int arithmetic.
  const std::size_t width = static_cast<std::size_t>(paletted.Width);
  for (int y = 0; y < paletted.Height; ++y)
    expander.ExpandRow(std::span(paletted.Indices).subspan(width * y, width), image.Row(y));
  return image;
}

// Checks for one index per pixel, each naming an existing entry. The ASSERT macros need a void
// function and return only from this helper, so the calling test carries on after a failure here.
void ExpectIndicesWithinPalette(const TPalettedImage& paletted) {
  ASSERT_EQ(paletted.Indices.size(), static_cast<std::size_t>(paletted.Width) * paletted.Height);
  for (std::uint8_t index : paletted.Indices) ASSERT_LT(index, paletted.Palette.size());
}

class QuantizeFewColors : public testing::TestWithParam<int> {};

TEST_P(QuantizeFewColors, KeepsEveryColourExactly) {
  const int maxColors = GetParam();
  for (bool dither : {false, true}) {
    const TImageBitmap image = test::MakeRunsAndNoise(61, 17, maxColors);
    const TPalettedImage paletted = QuantizeColors(image, maxColors, dither);
    ExpectIndicesWithinPalette(paletted);
    // The palette must have as many entries as the image has colours, neither padded up to
    // maxColors nor short of one.
    EXPECT_EQ(static_cast<int>(paletted.Palette.size()), test::CountColors(image));
    EXPECT_TRUE(Expand(paletted).SameContent(image));
  }
}

// 255 and 256 sit at the upper edge of what an 8-bit index can address.
INSTANTIATE_TEST_SUITE_P(Sizes, QuantizeFewColors, testing::Values(2, 3, 16, 255, 256));

class QuantizeManyColors : public testing::TestWithParam<int> {};

TEST_P(QuantizeManyColors, FillsThePaletteAndStaysClose) {
  const int maxColors = GetParam();
  const TImageBitmap photo = test::MakeGradient(160, 120);
  // Precondition for the sizes below: with more than 256 colours, even the largest palette has to
  // merge some.
  ASSERT_GT(test::CountColors(photo), 256);
  const TPalettedImage paletted = QuantizeColors(photo, maxColors, false);
  ExpectIndicesWithinPalette(paletted);
  EXPECT_EQ(static_cast<int>(paletted.Palette.size()), maxColors);
  std::set<std::uint32_t> distinct;
  // Packs the three channels into one integer so that the set drops repeats; a palette filled up
  // with duplicates would pass the size check above and fail the one below.
  for (TPaletteEntry c : paletted.Palette) distinct.insert(c.R << 16 | c.G << 8 | c.B);
  EXPECT_EQ(static_cast<int>(distinct.size()), maxColors);
  // More colours, closer result: about 6 dB per doubling of a 2-D gradient's levels.
  EXPECT_GT(test::CompareImages(Expand(paletted), photo).Psnr, 10 + 2.5 * std::log2(maxColors));
}

// The PSNR floor runs from 12.5 dB at 2 colours (10 + 2.5 * 1) to 30 dB at 256 (10 + 2.5 * 8).
INSTANTIATE_TEST_SUITE_P(Sizes, QuantizeManyColors, testing::Values(2, 4, 16, 64, 256));

// Mean of a channel over a square block, for judging what the eye sees from a distance.
double BlockMean(const TImageBitmap& image, int x0, int y0, int size, int channel) {
  // Reads three interleaved bytes a pixel, so the image must be Rgb24 and the block must lie
  // wholly inside it.
  double sum = 0;
  for (int y = y0; y < y0 + size; ++y)
    for (int x = x0; x < x0 + size; ++x) sum += image.Row(y)[3 * x + channel];
  return sum / (size * size);
}

// Mean block error away from the borders: colours outside the palette's range cannot be
// reached by any mix of palette colours, so the borders say nothing about dithering.
double MeanBlockError(const TImageBitmap& a, const TImageBitmap& b, int size, int margin) {
  double error = 0;
  int blocks = 0;
  for (int y = margin; y + size <= a.Height() - margin; y += size)
    for (int x = margin; x + size <= a.Width() - margin; x += size, ++blocks)
      for (int c = 0; c < 3; ++c)
        error += std::abs(BlockMean(a, x, y, size, c) - BlockMean(b, x, y, size, c));
  // The three channel errors of a block are summed, not averaged. A 128 x 128 image with size 16
  // and margin 32 gives blocks at 32, 48, 64 and 80 each way, 16 in all. The margins must leave
  // room for at least one block, or this divides by zero.
  return error / blocks;
}

TEST(Quantize, DitheringKeepsTheLocalAverage) {
  const TImageBitmap photo = test::MakeGradient(128, 128);
  const TImageBitmap plain = Expand(QuantizeColors(photo, 8, false));
  const TImageBitmap dithered = Expand(QuantizeColors(photo, 8, true));
  const double plainError = MeanBlockError(plain, photo, 16, 32);
  const double ditheredError = MeanBlockError(dithered, photo, 16, 32);
  // Only the ratio counts: the dithered result must have less than a quarter of the plain one's
  // block error.
  EXPECT_LT(ditheredError * 4, plainError) << ditheredError << " vs " << plainError;
}

TEST(Quantize, BilevelAndGrayInputs) {
  // Thirteen one-bit pixels end inside the second byte of a row, so the unused tail bits must not
  // turn into pixels.
  const TImageBitmap bits = test::MakePattern(13, 5, TPixelLayout::Bits1);
  const TPalettedImage fromBits = QuantizeColors(bits, 2, true);
  EXPECT_EQ(fromBits.Palette.size(), 2u);
  TImageBitmap asRgb(13, 5, TPixelLayout::Rgb24);
  TColorRows rows(bits, false);
  // Copies just the 39 bytes of a row's pixels, 3 * 13.
  for (int y = 0; y < 5; ++y) std::copy_n(rows.Row(y), 3 * 13, asRgb.Row(y).begin());
  EXPECT_TRUE(Expand(fromBits).SameContent(asRgb));

  const TImageBitmap gray = test::MakePattern(40, 40, TPixelLayout::Gray8);
  const TPalettedImage fromGray = QuantizeColors(gray, 16, false);
  ExpectIndicesWithinPalette(fromGray);
  EXPECT_EQ(fromGray.Palette.size(), 16u);
  for (TPaletteEntry c : fromGray.Palette) {
    // Neighbouring channels may differ by one level, so a gray entry may be slightly tinted but
    // not coloured.
    EXPECT_NEAR(c.R, c.G, 1);
    EXPECT_NEAR(c.G, c.B, 1);
  }
}

TEST(Quantize, SinglePixelAndOutOfRangeColourCounts) {
  TImageBitmap one(1, 1, TPixelLayout::Rgb24);
  one.Fill(1, 2, 3);
  const TPalettedImage paletted = QuantizeColors(one, 1, true);  // raised to 2
  // The limit is an upper bound: one colour in the image gives one entry, although two are
  // allowed.
  ASSERT_EQ(paletted.Palette.size(), 1u);
  // Fill and the palette entry list the channels in opposite orders, hence 1, 2, 3 against {3, 2,
  // 1}.
  EXPECT_EQ(paletted.Palette[0], (TPaletteEntry{3, 2, 1}));
  const TPalettedImage capped = QuantizeColors(test::MakeGradient(64, 64), 1000, false);
  EXPECT_EQ(capped.Palette.size(), 256u);
}

}  // namespace
}  // namespace tw
