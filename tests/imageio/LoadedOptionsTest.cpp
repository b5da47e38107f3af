// What a file was survives a load and a save back: JPEG quality and sampling, alpha in
// the formats that hold it, and palette depth while the colours fit.
#include <gtest/gtest.h>

#include "imageio/ImageLoader.h"
#include "imageio/LoadedOptions.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::MakeGradient;
using test::TTempDir;

struct TJpegCase {
  const char* Name;
  int Quality, SamplingH, SamplingV;
};

class JpegEncodingTest : public testing::TestWithParam<TJpegCase> {};

// The loader estimates the quality from the quantisation tables and records the
// sampling; saving with that record writes the same tables and sampling again.
TEST_P(JpegEncodingTest, QualityAndSamplingAreRecordedAndWrittenBack) {
  const TJpegCase& c = GetParam();
  TTempDir dir;
  TIOParams io;
  io.JpegQuality = c.Quality;
  io.JpegSamplingH = c.SamplingH;
  io.JpegSamplingV = c.SamplingV;
  SaveImageFile(MakeGradient(64, 48), dir / "a.jpg", io);
  TIOParams loaded;
  TImageBitmap image = LoadImageFile(dir / "a.jpg", loaded);
  EXPECT_EQ(loaded.JpegQuality, c.Quality);
  EXPECT_EQ(loaded.JpegSamplingH, c.SamplingH);
  EXPECT_EQ(loaded.JpegSamplingV, c.SamplingV);
  SaveImageFile(image, dir / "b.jpg", loaded);
  TIOParams again;
  LoadImageFile(dir / "b.jpg", again);
  EXPECT_EQ(again.JpegQuality, c.Quality);
  EXPECT_EQ(again.JpegSamplingH, c.SamplingH);
}

INSTANTIATE_TEST_SUITE_P(Encodings, JpegEncodingTest,
                         testing::Values(TJpegCase{"Q87_422", 87, 2, 1},
                                         TJpegCase{"Q95_444", 95, 1, 1},
                                         TJpegCase{"Q30_420", 30, 2, 2},
                                         TJpegCase{"Q100_440", 100, 1, 2}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A gradient whose alpha runs from 0 to 255 across, every level present.
TImageBitmap TranslucentGradient() {
  TImageBitmap image = MakeGradient(256, 8);
  TImageBitmap& alpha = image.Alpha();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 256; ++x) alpha.Row(y)[x] = static_cast<std::uint8_t>(x);
  return image;
}

struct TAlphaCase {
  const char* Extension;
  bool Binary;  // GIF keeps only transparent or opaque
};

class AlphaWriteTest : public testing::TestWithParam<TAlphaCase> {};

// With WriteAlpha, colour and alpha come back exactly (TIFF as unassociated alpha, read
// without premultiplying); GIF makes alpha below 128 its transparent colour. Without it
// the file has no alpha.
TEST_P(AlphaWriteTest, AlphaIsWrittenOnlyWhenAsked) {
  const TAlphaCase& c = GetParam();
  TTempDir dir;
  const TImageBitmap image = TranslucentGradient();
  const auto path = dir / (std::string("a") + c.Extension);
  TIOParams io;
  io.WriteAlpha = true;
  SaveImageFile(image, path, io);
  TIOParams loaded;
  TImageBitmap back = LoadImageFile(path, loaded);
  ASSERT_TRUE(back.HasAlpha());
  for (int x = 0; x < 256; ++x) {
    const int alpha = back.AlphaPlane()->Row(3)[x];
    EXPECT_EQ(alpha, c.Binary ? (x < 128 ? 0 : 255) : x) << x;
    if (!c.Binary && x > 0) {
      EXPECT_EQ(back.Row(3)[3 * x], image.Row(3)[3 * x]) << x;
      EXPECT_EQ(back.Row(3)[3 * x + 2], image.Row(3)[3 * x + 2]) << x;
    }
  }
  SaveImageFile(image, path, TIOParams{});
  EXPECT_FALSE(LoadImageFile(path, loaded).HasAlpha());
}

INSTANTIATE_TEST_SUITE_P(Formats, AlphaWriteTest,
                         testing::Values(TAlphaCase{".png", false}, TAlphaCase{".tif", false},
                                         TAlphaCase{".gif", true}),
                         [](const auto& info) { return std::string(info.param.Extension + 1); });

// An image of count distinct colours, in vertical stripes.
TImageBitmap Stripes(int count) {
  TImageBitmap image(count, 4, TPixelLayout::Rgb24);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < count; ++x) {
      std::uint8_t* p = image.Row(y).data() + 3 * x;
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(x >> 8);
      p[2] = 90;
    }
  return image;
}

struct TDepthCase {
  const char* Name;
  TFileType Type;
  int LoadedBits;
  int Colors;
  bool Transparent;
  int Samples, Bits;  // what is written
};

class KeptDepthTest : public testing::TestWithParam<TDepthCase> {};

TEST_P(KeptDepthTest, PaletteDepthIsKeptWhileTheColoursFit) {
  const TDepthCase& c = GetParam();
  TImageBitmap image = Stripes(c.Colors);
  if (c.Transparent) image.Alpha().Row(0)[0] = 0;
  TIOParams io;
  io.FileType = c.Type;
  io.SamplesPerPixel = 1;
  io.BitsPerSample = c.LoadedBits;
  KeepLoadedOptions(image, io);
  EXPECT_EQ(io.SamplesPerPixel, c.Samples);
  EXPECT_EQ(io.BitsPerSample, c.Bits);
  EXPECT_EQ(io.WriteAlpha, c.Transparent);
}

INSTANTIATE_TEST_SUITE_P(
    Depths, KeptDepthTest,
    testing::Values(TDepthCase{"Bmp8Fits", TFileType::Bmp, 8, 256, false, 1, 8},
                    TDepthCase{"Bmp8Overflows", TFileType::Bmp, 8, 257, false, 3, 8},
                    TDepthCase{"Pcx4Fits", TFileType::Pcx, 4, 16, false, 1, 4},
                    TDepthCase{"Pcx4Overflows", TFileType::Pcx, 4, 17, false, 3, 8},
                    TDepthCase{"Bmp1ColourImage", TFileType::Bmp, 1, 2, false, 3, 8},
                    TDepthCase{"Gif4Fits", TFileType::Gif, 4, 16, false, 1, 4},
                    TDepthCase{"Gif4Deepens", TFileType::Gif, 4, 40, false, 1, 6},
                    TDepthCase{"GifTransparentEntry", TFileType::Gif, 4, 16, true, 1, 5}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace tw
