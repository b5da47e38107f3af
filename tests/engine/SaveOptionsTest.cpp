/*
 * Checks how ApplySaveOptions turns a processor's named settings and a file extension into the
 * TIOParams a writer will use, and which extensions IsSupportedExt accepts. A typical test fills
 * one or more of the per-format setting sets, calls ApplySaveOptions on a parameter set that may
 * already hold loaded values, and compares single fields. Many fields are seeded with a value
 * other than the expected one, so a pass proves that the call wrote them. Two parameterised suites
 * cover the TIFF compression keywords and the split of a BMP or PCX colour depth into samples and
 * bits.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/SaveOptions.h"

namespace tw {
namespace {

TEST(SaveOptionsTest, SupportedExtensionsIgnoreLetterCase) {
  for (const char* ext : {".jpg", ".JPG", ".jpeg", ".Jpeg", ".tif", ".tiff", ".TIFF", ".bmp",
                          ".gif", ".pcx", ".png", ".PNG", ".webp", ".AVIF"})
    EXPECT_TRUE(IsSupportedExt(ext)) << ext;
  // Near misses must fail too: an empty string, a lone dot, a name without its dot and a known
  // extension with a letter added. A prefix or substring match would let ".jpgx" through.
  for (const char* ext : {"", ".", ".jp2", ".j2k", ".heic", ".HEIF", "jpg", ".jpgx", ".txt"})
    EXPECT_FALSE(IsSupportedExt(ext)) << ext;
}

// With no key set, a format's fields must still come out at fixed defaults, whatever the
// parameters held before the call.
TEST(SaveOptionsTest, EmptySetsGiveTheDefaultsOfEveryFormat) {
  TProcessor processor;
  TIOParams io;
  // Starts at the opposite of the expected default, so the later check can't pass on an untouched
  // field.
  io.KeepMetadata = false;
  ApplySaveOptions(processor, io, ".jpg");
  EXPECT_EQ(io.JpegQuality, 80);
  EXPECT_FALSE(io.JpegProgressive);
  EXPECT_FALSE(io.JpegOptimizeHuffman);
  EXPECT_TRUE(io.KeepMetadata);
  EXPECT_EQ(io.JpegSmoothing, 0);

  TIOParams png;
  ApplySaveOptions(processor, png, ".png");
  EXPECT_EQ(png.PngCompression, 7);
  EXPECT_EQ(png.PngFilter, 0);
  EXPECT_FALSE(png.PngInterlaced);
  // The extra parentheses keep the commas inside the braces from being read as separate macro
  // arguments.
  EXPECT_EQ(png.PngBackground, (TRgb8{255, 255, 255}));
  EXPECT_EQ(png.BitsPerSample, 8);
  EXPECT_EQ(png.SamplesPerPixel, 3);

  TIOParams tif;
  // A missing Compression key resets the loaded LZW to None. That differs from a key holding an
  // unknown text, which keeps the loaded value, as the keyword suite below shows.
  tif.TiffCompression = TTiffCompression::Lzw;
  ApplySaveOptions(processor, tif, ".tif");
  EXPECT_EQ(tif.TiffCompression, TTiffCompression::None);
  EXPECT_EQ(tif.TiffJpegQuality, 80);

  TIOParams gif;
  ApplySaveOptions(processor, gif, ".gif");
  // A GIF pixel is one palette index, hence one sample of eight bits rather than three.
  EXPECT_EQ(gif.SamplesPerPixel, 1);
  EXPECT_EQ(gif.BitsPerSample, 8);
  EXPECT_FALSE(gif.GifInterlaced);

  TIOParams webp;
  webp.WebpLossless = true;  // as loaded from a lossless source
  ApplySaveOptions(processor, webp, ".webp");
  EXPECT_EQ(webp.WebpQuality, 80);
  EXPECT_FALSE(webp.WebpLossless);
  EXPECT_EQ(webp.WebpMethod, 4);

  TIOParams avif;
  // Seeded with the other subsampling, so the 420 expected below has to come from the default.
  avif.AvifSubsampling = 444;
  ApplySaveOptions(processor, avif, ".avif");
  EXPECT_EQ(avif.AvifQuality, 60);
  EXPECT_EQ(avif.AvifSpeed, 6);
  EXPECT_EQ(avif.AvifSubsampling, 420);
}

// Both formats have a "Quality" key, set here to 35 and 90. Reading the wrong set would swap the
// results.
TEST(SaveOptionsTest, WebpAndAvifKeysReachTheParameters) {
  TProcessor processor;
  processor.WEBPSettings.SetInt("Quality", 35);
  processor.WEBPSettings.SetBool("Lossless", true);
  processor.WEBPSettings.SetInt("Method", 6);
  // Set for WebP alone. AVIF must still end with WriteAlpha false, which shows that the key isn't
  // shared between the two.
  processor.WEBPSettings.SetBool("KeepTransparency", true);
  processor.AVIFSettings.SetInt("Quality", 90);
  processor.AVIFSettings.SetInt("Speed", 2);
  // The subsampling is stored as text but arrives in the parameters as the number 444.
  processor.AVIFSettings.SetStr("Subsampling", "444");
  TIOParams webp, avif;
  ApplySaveOptions(processor, webp, ".webp");
  ApplySaveOptions(processor, avif, ".avif");
  EXPECT_EQ(webp.WebpQuality, 35);
  EXPECT_TRUE(webp.WebpLossless);
  EXPECT_EQ(webp.WebpMethod, 6);
  EXPECT_TRUE(webp.WriteAlpha);
  EXPECT_FALSE(avif.WriteAlpha);
  EXPECT_EQ(avif.AvifQuality, 90);
  EXPECT_EQ(avif.AvifSpeed, 2);
  EXPECT_EQ(avif.AvifSubsampling, 444);
}

// The KeepEXIF key lives in the JPEG set, yet it decides KeepMetadata for the other formats listed
// here as well. Moving the lookup to each format's own set would break this.
TEST(SaveOptionsTest, KeepExifGovernsTheMetadataOfEveryFormat) {
  TProcessor processor;
  processor.JPEGSettings.SetBool("KeepEXIF", false);
  for (const char* ext : {".jpg", ".png", ".tif", ".gif", ".bmp", ".pcx"}) {
    // A new parameter set per extension, so a false left by one pass can't satisfy the next.
    TIOParams io;
    ApplySaveOptions(processor, io, ext);
    EXPECT_FALSE(io.KeepMetadata) << ext;
  }
}

// Both spellings of the JPEG extension must lead to the same branch, so the whole set of keys is
// checked once for each.
TEST(SaveOptionsTest, JpegKeysReachTheParametersForBothExtensions) {
  for (const char* ext : {".jpg", ".jpeg"}) {
    TProcessor processor;
    processor.JPEGSettings.SetInt("Quality", 55);
    processor.JPEGSettings.SetBool("Progressive", true);
    processor.JPEGSettings.SetBool("huffman", true);  // key names ignore letter case
    processor.JPEGSettings.SetBool("KeepEXIF", false);
    processor.JPEGSettings.SetInt("Smooth", 40);
    TIOParams io;
    ApplySaveOptions(processor, io, ext);
    EXPECT_EQ(io.JpegQuality, 55) << ext;
    EXPECT_TRUE(io.JpegProgressive);
    EXPECT_TRUE(io.JpegOptimizeHuffman);
    EXPECT_FALSE(io.KeepMetadata);
    EXPECT_EQ(io.JpegSmoothing, 40);
  }
}

// One Compression text and the value it must give when the parameters held LZW before the call.
struct TTiffCase {
  const char* Text;
  TTiffCompression Expected;
};

class TiffCompressionOptionTest : public testing::TestWithParam<TTiffCase> {};

// Keywords match exactly; any other text keeps what the loader recorded (LZW here).
TEST_P(TiffCompressionOptionTest, KeywordsMatchExactlyAndOthersKeepTheLoadedOne) {
  TProcessor processor;
  processor.TIFSettings.SetStr("Compression", GetParam().Text);
  // The JPEG quality is expected for each keyword, so it must be copied even when the compression
  // chosen isn't JPEG.
  processor.TIFSettings.SetInt("JPEGQuality", 66);
  for (const char* ext : {".tif", ".tiff"}) {
    TIOParams io;
    // Seeded anew for each extension, because this is the value that unknown texts must leave in
    // place.
    io.TiffCompression = TTiffCompression::Lzw;
    ApplySaveOptions(processor, io, ext);
    EXPECT_EQ(io.TiffCompression, GetParam().Expected) << ext;
    EXPECT_EQ(io.TiffJpegQuality, 66);
  }
}

// The last three cases are the fallbacks: "jpeg" fails on letter case, unlike key names, which
// ignore it; "Deflate" isn't a known keyword; and an empty text counts as unknown, not as a
// missing key.
INSTANTIATE_TEST_SUITE_P(Keywords, TiffCompressionOptionTest,
                         testing::Values(TTiffCase{"Uncompressed", TTiffCompression::None},
                                         TTiffCase{"JPEG", TTiffCompression::Jpeg},
                                         TTiffCase{"LZW", TTiffCompression::Lzw},
                                         TTiffCase{"Huffman", TTiffCompression::CcittHuffman},
                                         TTiffCase{"RLE", TTiffCompression::PackBits},
                                         TTiffCase{"jpeg", TTiffCompression::Lzw},
                                         TTiffCase{"Deflate", TTiffCompression::Lzw},
                                         TTiffCase{"", TTiffCompression::Lzw}));

// A ColorBit setting in bits per pixel, with the samples per pixel and bits per sample it must
// become.
struct TDepthCase {
  int ColorBit;
  int Samples, Bits;
};

class PaletteDepthTest : public testing::TestWithParam<TDepthCase> {};

TEST_P(PaletteDepthTest, ColorBitSplitsIntoSamplesAndBits) {
  const TDepthCase& c = GetParam();
  TProcessor processor;
  processor.BMPSettings.SetInt("ColorBit", c.ColorBit);
  // Only the BMP set gets this key, so the PCX compression checked at the end must stay 0.
  processor.BMPSettings.SetInt("Compression", 1);
  processor.PCXSettings.SetInt("ColorBit", c.ColorBit);
  TIOParams bmp, pcx;
  ApplySaveOptions(processor, bmp, ".bmp");
  ApplySaveOptions(processor, pcx, ".pcx");
  for (const TIOParams* io : {&bmp, &pcx}) {
    EXPECT_EQ(io->SamplesPerPixel, c.Samples);
    EXPECT_EQ(io->BitsPerSample, c.Bits);
  }
  EXPECT_EQ(bmp.BmpCompression, 1);
  EXPECT_EQ(pcx.PcxCompression, 0);
}

// Depths up to 8 give one palette sample of that many bits, while 24 gives three samples of 8. The
// odd one is 16, which becomes three samples of 5 bits: 15 bits carry colour, not 16.
INSTANTIATE_TEST_SUITE_P(Depths, PaletteDepthTest,
                         testing::Values(TDepthCase{24, 3, 8}, TDepthCase{8, 1, 8},
                                         TDepthCase{4, 1, 4}, TDepthCase{1, 1, 1},
                                         TDepthCase{16, 3, 5}));

TEST(SaveOptionsTest, GifAndPngKeysReachTheParameters) {
  TProcessor processor;
  processor.GIFSettings.SetBool("Interlaced", true);
  // A GIF depth below 8 goes straight into BitsPerSample, here 3, which allows a palette of 8
  // colours.
  processor.GIFSettings.SetInt("ColorBit", 3);
  processor.PNGSettings.SetInt("Compression", 2);
  processor.PNGSettings.SetInt("Filter", 2);
  processor.PNGSettings.SetBool("Interlaced", true);
  processor.PNGSettings.SetInt("BckCol", 0x00336699);  // red 0x99, green 0x66, blue 0x33
  TIOParams gif, png;
  ApplySaveOptions(processor, gif, ".gif");
  ApplySaveOptions(processor, png, ".png");
  EXPECT_TRUE(gif.GifInterlaced);
  EXPECT_EQ(gif.BitsPerSample, 3);
  EXPECT_EQ(png.PngCompression, 2);
  EXPECT_EQ(png.PngFilter, 2);
  EXPECT_TRUE(png.PngInterlaced);
  // Red sits in the lowest byte of the setting, so 0x00336699 must be taken apart from the low
  // end. Reading it from the high end would give 0x33, 0x66, 0x99.
  EXPECT_EQ(png.PngBackground, (TRgb8{0x99, 0x66, 0x33}));
}

// One parameter set goes through two calls, so values from loading have to survive both.
TEST(SaveOptionsTest, LoadedMetadataStaysAndOtherExtensionsOnlyGetColourDepth) {
  TProcessor processor;
  processor.JPEGSettings.SetInt("Quality", 10);
  TIOParams io;
  io.Metadata.Exif = {1, 2, 3};
  io.DpiX = 300;
  io.JpegQuality = 91;
  io.BitsPerSample = 1;
  io.SamplesPerPixel = 1;
  // For this extension the JPEG set must not be applied: the quality stays 91 although the set
  // says 10. The bilevel depth of 1 x 1 still becomes 3 x 8.
  ApplySaveOptions(processor, io, ".jp2");
  EXPECT_EQ(io.JpegQuality, 91);
  EXPECT_EQ(io.BitsPerSample, 8);
  EXPECT_EQ(io.SamplesPerPixel, 3);
  ApplySaveOptions(processor, io, ".jpg");
  EXPECT_EQ(io.Metadata.Exif, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_DOUBLE_EQ(io.DpiX, 300);
}

}  // namespace
}  // namespace tw
