// A quick operation rewriting a photo in place keeps what the file was; a recipe takes
// its option sets, and flattens transparency unless KeepTransparency asks for alpha.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Processor.h"
#include "imageio/ImageLoader.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// A 48 x 32 gradient, half of it transparent or translucent when asked.
TImageBitmap Photo(bool transparent) {
  TImageBitmap image = test::MakeGradient(48, 32);
  if (transparent)
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 24; ++x) image.Alpha().Row(y)[x] = static_cast<std::uint8_t>(x * 10);
  return image;
}

struct TKeepCase {
  const char* Name;
  const char* File;
  TIOParams Written;
  bool Transparent;
  void (*Operation)(TProcessor&);
};

TIOParams Jpeg87At422() {
  TIOParams io;
  io.JpegQuality = 87;
  io.JpegSamplingH = 2;
  io.JpegSamplingV = 1;
  return io;
}

TIOParams Tiff(TTiffCompression compression) {
  TIOParams io;
  io.TiffCompression = compression;
  io.WriteAlpha = true;
  return io;
}

TIOParams Palette(int bits) {
  TIOParams io;
  io.SamplesPerPixel = 1;
  io.BitsPerSample = bits;
  io.WriteAlpha = true;
  return io;
}

TIOParams WithAlpha() {
  TIOParams io;
  io.WriteAlpha = true;
  return io;
}

void AutoLevel(TProcessor& p) {
  p.SetAutoLevel();
}
void AutoContrast(TProcessor& p) {
  p.SetAutoContrast();
}
void RotateRight(TProcessor& p) {
  p.SetRotate(90);
}
void FlipH(TProcessor& p) {
  p.SetFlip(true, false);
}

class InPlaceKeepsTest : public testing::TestWithParam<TKeepCase> {};

TEST_P(InPlaceKeepsTest, QuickOperationKeepsWhatTheFileWas) {
  const TKeepCase& c = GetParam();
  test::TTempDir dir;
  const fs::path path = dir / c.File;
  SaveImageFile(Photo(c.Transparent), path, c.Written);
  TIOParams before;
  LoadImageFile(path, before);

  TProcessor processor;
  c.Operation(processor);
  processor.KeepFileOptions = true;
  processor.ProcessFile(path.string());
  ASSERT_EQ(processor.Errors, std::vector<std::string>{});

  TIOParams after;
  const TImageBitmap result = LoadImageFile(path, after);
  EXPECT_EQ(after.FileType, before.FileType);
  EXPECT_EQ(after.TiffCompression, before.TiffCompression);
  EXPECT_EQ(after.JpegQuality, before.JpegQuality);
  EXPECT_EQ(after.JpegSamplingH, before.JpegSamplingH);
  EXPECT_EQ(after.JpegSamplingV, before.JpegSamplingV);
  EXPECT_EQ(after.SamplesPerPixel, before.SamplesPerPixel);
  EXPECT_EQ(after.BitsPerSample, before.BitsPerSample);
  EXPECT_EQ(result.HasAlpha(), c.Transparent);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, InPlaceKeepsTest,
    testing::Values(TKeepCase{"JpegQualityAndSampling", "a.jpg", Jpeg87At422(), false, AutoLevel},
                    TKeepCase{"TiffLzw", "a.tif", Tiff(TTiffCompression::Lzw), false, AutoContrast},
                    TKeepCase{"TiffPackBitsWithAlpha", "a.tif", Tiff(TTiffCompression::PackBits),
                              true, RotateRight},
                    TKeepCase{"PngAlpha", "a.png", WithAlpha(), true, RotateRight},
                    TKeepCase{"GifDepthAndTransparency", "a.gif", Palette(7), true, FlipH},
                    TKeepCase{"Bmp8Bit", "a.bmp", Palette(8), false, RotateRight},
                    TKeepCase{"Pcx8Bit", "a.pcx", Palette(8), false, AutoLevel}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TRecipeCase {
  const char* File;
  const char* Section;
};

class RecipeTransparencyTest : public testing::TestWithParam<TRecipeCase> {};

// A recipe flattens onto the background by default; KeepTransparency writes alpha.
TEST_P(RecipeTransparencyTest, KeepTransparencyDecidesBetweenAlphaAndFlattening) {
  const TRecipeCase& c = GetParam();
  test::TTempDir dir;
  const fs::path path = dir / c.File;
  for (bool keep : {false, true}) {
    SaveImageFile(Photo(true), path, WithAlpha());
    TProcessor recipe;
    recipe.AskOverwrite = false;
    recipe.SetPresetValue("PRM_BC", "AutoLevel", "True");
    recipe.SetPresetValue("ImageProc", "BC", "1");
    recipe.SetPresetValue(c.Section, "KeepTransparency", keep ? "True" : "False");
    recipe.ProcessFile(path.string());
    ASSERT_EQ(recipe.Errors, std::vector<std::string>{});
    TIOParams io;
    EXPECT_EQ(LoadImageFile(path, io).HasAlpha(), keep) << keep;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, RecipeTransparencyTest,
                         testing::Values(TRecipeCase{"a.png", "PNGSettings"},
                                         TRecipeCase{"a.tif", "TIFSettings"}),
                         [](const auto& info) { return std::string(info.param.File + 2); });

}  // namespace
}  // namespace tw
