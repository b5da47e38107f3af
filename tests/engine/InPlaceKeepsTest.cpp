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

// Chooses the fixture's pixels and, at the end of the test, the alpha and layout expected of the
// result.
enum class TPhoto { Opaque, Transparent, BlackAndWhite };

// A 48 x 32 gradient, half of it transparent or translucent when asked; or a 48 x 32
// black-and-white pattern.
TImageBitmap Photo(TPhoto kind) {
  if (kind == TPhoto::BlackAndWhite) return test::MakePattern(48, 32, TPixelLayout::Bits1);
  TImageBitmap image = test::MakeGradient(48, 32);
  // Alpha climbs from 0 at x = 0 to 230 at x = 23, so the left half is never fully opaque and the
  // values fit a byte.
  if (kind == TPhoto::Transparent)
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 24; ++x) image.Alpha().Row(y)[x] = static_cast<std::uint8_t>(x * 10);
  return image;
}

// Written holds the options the fixture is saved with, Kind its pixels, and Operation the one edit
// then applied to it.
struct TKeepCase {
  const char* Name;
  const char* File;
  TIOParams Written;
  TPhoto Kind;
  void (*Operation)(TProcessor&);
};

// Sampling 2 by 1 halves the chroma horizontally only, which is 4:2:2.
TIOParams Jpeg87At422() {
  TIOParams io;
  io.JpegQuality = 87;
  io.JpegSamplingH = 2;
  io.JpegSamplingV = 1;
  return io;
}

// WriteAlpha is harmless for an opaque photo: the Lzw case still expects a result without alpha.
TIOParams Tiff(TTiffCompression compression) {
  TIOParams io;
  io.TiffCompression = compression;
  io.WriteAlpha = true;
  return io;
}

// One sample per pixel holds an index into at most 2^bits colours: 128 for the 7-bit GIF, 2 for
// the black-and-white PNG.
TIOParams Palette(int bits) {
  TIOParams io;
  io.SamplesPerPixel = 1;
  io.BitsPerSample = bits;
  io.WriteAlpha = true;
  return io;
}

// Stored at one bit per pixel.
TIOParams Bilevel(TIOParams io) {
  // io is a copy of the caller's options, so Tiff(Lzw) keeps its compression and only the depth
  // changes.
  io.SamplesPerPixel = 1;
  io.BitsPerSample = 1;
  return io;
}

TIOParams WithAlpha() {
  TIOParams io;
  io.WriteAlpha = true;
  return io;
}

TIOParams LosslessWebp() {
  TIOParams io = WithAlpha();
  io.WebpLossless = true;
  return io;
}

TIOParams FullChromaAvif() {
  TIOParams io = WithAlpha();
  io.AvifSubsampling = 444;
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

// Saves the fixture, notes the options the loader reports, runs one operation on the same path,
// then loads the file again and compares the two sets of options.
TEST_P(InPlaceKeepsTest, QuickOperationKeepsWhatTheFileWas) {
  const TKeepCase& c = GetParam();
  test::TTempDir dir;
  const fs::path path = dir / c.File;
  SaveImageFile(Photo(c.Kind), path, c.Written);
  TIOParams before;
  // The reference is what the loader reads back, not c.Written, so the comparison rests on what
  // the file itself says.
  LoadImageFile(path, before);

  TProcessor processor;
  c.Operation(processor);
  processor.KeepFileOptions = true;
  processor.ProcessFile(path.string());
  // Stops here on failure, since the comparisons below would otherwise pass on a file left
  // untouched.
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
  EXPECT_EQ(after.WebpLossless, before.WebpLossless);
  EXPECT_EQ(after.AvifSubsampling, before.AvifSubsampling);
  // Expected from Kind rather than from the first load, so alpha lost while saving the fixture
  // fails the test too.
  EXPECT_EQ(result.HasAlpha(), c.Kind == TPhoto::Transparent);
  // Works both ways: a black-and-white photo must come back at one bit, and the others must not be
  // reduced to it.
  EXPECT_EQ(result.Layout() == TPixelLayout::Bits1, c.Kind == TPhoto::BlackAndWhite);
}

// Transparent and black-and-white photos are only turned or flipped; the level and contrast
// operations run on opaque ones. The JPEG case uses AutoLevel because a lone Rotate would take the
// lossless road and never encode with the kept quality. The names become test names, so they must
// be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(
    Formats, InPlaceKeepsTest,
    testing::Values(
        TKeepCase{"JpegQualityAndSampling", "a.jpg", Jpeg87At422(), TPhoto::Opaque, AutoLevel},
        TKeepCase{"TiffLzw", "a.tif", Tiff(TTiffCompression::Lzw), TPhoto::Opaque, AutoContrast},
        TKeepCase{"TiffPackBitsWithAlpha", "a.tif", Tiff(TTiffCompression::PackBits),
                  TPhoto::Transparent, RotateRight},
        TKeepCase{"PngAlpha", "a.png", WithAlpha(), TPhoto::Transparent, RotateRight},
        TKeepCase{"GifDepthAndTransparency", "a.gif", Palette(7), TPhoto::Transparent, FlipH},
        TKeepCase{"Bmp8Bit", "a.bmp", Palette(8), TPhoto::Opaque, RotateRight},
        TKeepCase{"Pcx8Bit", "a.pcx", Palette(8), TPhoto::Opaque, AutoLevel},
        TKeepCase{"PngBlackAndWhite", "a.png", Palette(1), TPhoto::BlackAndWhite, FlipH},
        TKeepCase{"TiffBlackAndWhiteLzw", "a.tif", Bilevel(Tiff(TTiffCompression::Lzw)),
                  TPhoto::BlackAndWhite, RotateRight},
        TKeepCase{"WebpLosslessWithAlpha", "a.webp", LosslessWebp(), TPhoto::Transparent, FlipH},
        TKeepCase{"AvifFullChromaWithAlpha", "a.avif", FullChromaAvif(), TPhoto::Transparent,
                  RotateRight}),
    [](const auto& info) { return std::string(info.param.Name); });

// Section is the preset section holding the settings of the format that File's extension stands
// for.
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
    // Written afresh on each pass: the first one flattens the file in place, which would leave the
    // second no alpha to keep.
    SaveImageFile(Photo(TPhoto::Transparent), path, WithAlpha());
    // A new processor per pass keeps the previous KeepTransparency value from carrying over.
    TProcessor recipe;
    // The result replaces its own source, and no handler is installed here to answer an overwrite
    // question.
    recipe.AskOverwrite = false;
    // Unlike the quick operations above, the recipe is set up through section, key and text value,
    // and KeepFileOptions is not set, so the format's section decides about alpha.
    recipe.SetPresetValue("PRM_BC", "AutoLevel", "True");
    recipe.SetPresetValue("ImageProc", "BC", "1");
    recipe.SetPresetValue(c.Section, "KeepTransparency", keep ? "True" : "False");
    recipe.ProcessFile(path.string());
    ASSERT_EQ(recipe.Errors, std::vector<std::string>{});
    TIOParams io;
    EXPECT_EQ(LoadImageFile(path, io).HasAlpha(), keep) << keep;
  }
}

// Skipping the two characters of "a." turns "a.png" into the test name "png", as a dot is not
// allowed there.
INSTANTIATE_TEST_SUITE_P(Formats, RecipeTransparencyTest,
                         testing::Values(TRecipeCase{"a.png", "PNGSettings"},
                                         TRecipeCase{"a.tif", "TIFSettings"},
                                         TRecipeCase{"a.webp", "WEBPSettings"},
                                         TRecipeCase{"a.avif", "AVIFSettings"}),
                         [](const auto& info) { return std::string(info.param.File + 2); });

}  // namespace
}  // namespace tw
