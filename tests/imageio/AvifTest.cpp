/*
 * Tests reading and writing AVIF files against libavif itself, so that an error shared by our
 * reader and writer can't cancel out. Files of 10 and 12 bits are built directly with libavif from
 * a sample formula, loaded through LoadImageData and compared with the exact expected values, also
 * after rotation and mirroring. In the other direction, WriteAvif output is decoded by libavif
 * alone and compared with the source in pixels, format and metadata. The last test covers
 * truncated files and pictures over the pixel limit.
 */
#include <avif/avif.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imageio/ImageLoader.h"
#include "imageio/avif/AvifCodec.h"
#include "tests/support/HeifFixture.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using TBytes = std::vector<std::uint8_t>;
using test::CompareImages;

// A repeatable test value in the range of the depth. The channel and x * y terms make swapped
// planes or shifted rows show up. At 10 bits, pixel (1, 0) gives 131 in channel 0 and (131 + 1203)
// % 1024 = 310 in channel 3.
int Sample(int x, int y, int channel, int depth) {
  return (x * 131 + y * 71 + channel * 401 + x * y * 7) % (1 << depth);
}

// Scales to 0..255 and rounds to nearest by adding half the divisor first. For 131 at 10 bits:
// (33405 + 511) / 1023 = 33, where plain truncation would give 32. Zero and the maximum map to 0
// and 255 exactly.
int To8(int value, int depth) {
  const int max = (1 << depth) - 1;
  return (value * 255 + max / 2) / max;
}

// A lossless deep file made by libavif itself: the identity matrix stores green, blue and
// red in the Y, U and V planes unchanged, so every decoded sample is known exactly.
// The file may ask for a rotation (quarter turns anticlockwise) and then a mirror.
struct TTransform {
  // Zero leaves the rotation out of the file altogether.
  int Turns = 0;
  // Absence is -1 because 0 is a real mirror mode, top to bottom; 1 is left to right.
  int Mirror = -1;
};

// Builds the picture, encodes it and returns a copy of the bytes; all libavif objects are released
// before the return. The 4:4:4 format is needed because, with the identity matrix, the U and V
// planes hold full colour channels that must not be subsampled.
TBytes DeepLosslessFile(int width, int height, int depth, bool alpha, TTransform transform = {}) {
  avifImage* image = avifImageCreate(width, height, depth, AVIF_PIXEL_FORMAT_YUV444);
  if (transform.Turns) {
    image->transformFlags |= AVIF_TRANSFORM_IROT;
    image->irot.angle = static_cast<std::uint8_t>(transform.Turns);
  }
  if (transform.Mirror >= 0) {
    image->transformFlags |= AVIF_TRANSFORM_IMIR;
    image->imir.mode = static_cast<std::uint8_t>(transform.Mirror);
  }
  image->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_IDENTITY;
  // Full range lets samples use all values from 0 to the maximum of the depth. Limited range would
  // rescale them on decoding and the exact comparison would fail.
  image->yuvRange = AVIF_RANGE_FULL;
  avifImageAllocatePlanes(image, alpha ? AVIF_PLANES_ALL : AVIF_PLANES_YUV);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      for (int plane = 0; plane < 3; ++plane) {
        // Row strides are in bytes, so the offset is added to the byte pointer before the cast to
        // 16-bit samples.
        auto* row = reinterpret_cast<std::uint16_t*>(image->yuvPlanes[plane] +
                                                     y * image->yuvRowBytes[plane]);
        row[x] = static_cast<std::uint16_t>(Sample(x, y, plane, depth));  // G, B, R
      }
      if (alpha)
        reinterpret_cast<std::uint16_t*>(image->alphaPlane + y * image->alphaRowBytes)[x] =
            static_cast<std::uint16_t>(Sample(x, y, 3, depth));
    }
  avifEncoder* encoder = avifEncoderCreate();
  // Both ends of the quantizer range are set to lossless, so the encoder has no room to pick a
  // coarser one; the next line does the same for alpha.
  encoder->minQuantizer = encoder->maxQuantizer = AVIF_QUANTIZER_LOSSLESS;
  encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = AVIF_QUANTIZER_LOSSLESS;
  encoder->speed = AVIF_SPEED_FASTEST;
  avifRWData output = AVIF_DATA_EMPTY;
  EXPECT_EQ(avifEncoderWrite(encoder, image, &output), AVIF_RESULT_OK);
  // Copied out before avifRWDataFree releases the encoder's buffer.
  TBytes bytes(output.data, output.data + output.size);
  avifRWDataFree(&output);
  avifEncoderDestroy(encoder);
  avifImageDestroy(image);
  return bytes;
}

struct TDeepCase {
  const char* Name;
  int Depth;
  bool Alpha;
};

class AvifDeepFiles : public testing::TestWithParam<TDeepCase> {};

TEST_P(AvifDeepFiles, AreReducedToEightBitsWithRounding) {
  const TDeepCase& c = GetParam();
  constexpr int kWidth = 17, kHeight = 13;
  TIOParams io;
  const TImageBitmap image = LoadImageData(DeepLosslessFile(kWidth, kHeight, c.Depth, c.Alpha), io);
  EXPECT_EQ(io.FileType, TFileType::Avif);
  // The parameters report the depth stored in the file, although the bitmap itself holds 8 bits
  // per channel.
  EXPECT_EQ(io.BitsPerSample, c.Depth);
  ASSERT_EQ(image.Width(), kWidth);
  ASSERT_EQ(image.Height(), kHeight);
  ASSERT_EQ(image.HasAlpha(), c.Alpha);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Bitmap pixels are in blue, green, red order, while the planes were filled as green, blue,
      // red. Hence byte 1 is checked against channel 0, byte 0 against channel 1 and byte 2
      // against channel 2.
      const std::uint8_t* p = image.Row(y).data() + 3 * x;
      ASSERT_EQ(p[1], To8(Sample(x, y, 0, c.Depth), c.Depth)) << x << "," << y;
      ASSERT_EQ(p[0], To8(Sample(x, y, 1, c.Depth), c.Depth));
      ASSERT_EQ(p[2], To8(Sample(x, y, 2, c.Depth), c.Depth));
      if (c.Alpha) {
        ASSERT_EQ(image.AlphaPlane()->Row(y)[x], To8(Sample(x, y, 3, c.Depth), c.Depth));
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, AvifDeepFiles,
                         testing::Values(TDeepCase{"TenBit", 10, false},
                                         TDeepCase{"TenBitAlpha", 10, true},
                                         TDeepCase{"TwelveBitAlpha", 12, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A transform and where two neighbouring pixels must land. The first fixes the corner and the
// second the direction of the row, which together tell all eight orientations of a picture apart.
struct TTransformCase {
  const char* Name;
  TTransform Transform;
  // Where the stored pixels (0, 0) and (1, 0) of a 5 x 3 picture are shown.
  int X0, Y0, X1, Y1;
};

class AvifTransforms : public testing::TestWithParam<TTransformCase> {};

TEST_P(AvifTransforms, ThePictureIsTurnedAndMirroredAsTheFileSays) {
  const TTransformCase& c = GetParam();
  constexpr int kWidth = 5, kHeight = 3, kDepth = 10;
  TIOParams io;
  const TImageBitmap image =
      LoadImageData(DeepLosslessFile(kWidth, kHeight, kDepth, true, c.Transform), io);
  // An odd number of quarter turns swaps width and height, so 5 x 3 becomes 3 x 5.
  const bool sideways = c.Transform.Turns % 2 != 0;
  ASSERT_EQ(image.Width(), sideways ? kHeight : kWidth);
  ASSERT_EQ(image.Height(), sideways ? kWidth : kHeight);
  EXPECT_EQ(io.Width, image.Width());
  auto green = [&](int x, int y) { return image.Row(y)[3 * x + 1]; };
  EXPECT_EQ(green(c.X0, c.Y0), To8(Sample(0, 0, 0, kDepth), kDepth));
  EXPECT_EQ(green(c.X1, c.Y1), To8(Sample(1, 0, 0, kDepth), kDepth));
  // The alpha plane has to be turned along with the colours.
  EXPECT_EQ(image.AlphaPlane()->Row(c.Y1)[c.X1], To8(Sample(1, 0, 3, kDepth), kDepth));
}

// An anticlockwise turn sends (x, y) to (y, 4 - x), so (0, 0) lands on (0, 4) and (1, 0) on (0,
// 3). "Transposed" then mirrors top to bottom, which moves them to (0, 0) and (0, 1). Mirroring
// before turning would give other places.
INSTANTIATE_TEST_SUITE_P(
    Orientations, AvifTransforms,
    testing::Values(TTransformCase{"AsStored", {}, 0, 0, 1, 0},
                    TTransformCase{"QuarterTurnAnticlockwise", {1, -1}, 0, 4, 0, 3},
                    TTransformCase{"HalfTurn", {2, -1}, 4, 2, 3, 2},
                    TTransformCase{"QuarterTurnClockwise", {3, -1}, 2, 0, 2, 1},
                    TTransformCase{"MirroredLeftRight", {0, 1}, 4, 0, 3, 0},
                    TTransformCase{"MirroredTopBottom", {0, 0}, 0, 2, 1, 2},
                    TTransformCase{"Transposed", {1, 0}, 0, 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

// The file as libavif decodes it on its own, at 8 bits, with what it says about it.
struct TLibavifDecode {
  TImageBitmap Image;
  // Stays NONE if libavif can't read the file.
  avifPixelFormat Format = AVIF_PIXEL_FORMAT_NONE;
  TBytes Icc, Exif, Xmp;
};

// The reference decoder: it uses none of our reading code. A file that can't be read gives an
// empty result instead of an error, and the decoder and image are destroyed on both paths.
TLibavifDecode DecodedByLibavif(const TBytes& file) {
  TLibavifDecode result;
  avifDecoder* decoder = avifDecoderCreate();
  avifImage* image = avifImageCreateEmpty();
  if (avifDecoderReadMemory(decoder, image, file.data(), file.size()) == AVIF_RESULT_OK) {
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.depth = 8;
    // This order matches the first three bytes of a bitmap pixel, so they can be copied as they
    // are, with alpha in the fourth.
    rgb.format = AVIF_RGB_FORMAT_BGRA;
    avifRGBImageAllocatePixels(&rgb);
    avifImageYUVToRGB(image, &rgb);
    result.Image = TImageBitmap(image->width, image->height, TPixelLayout::Rgb24);
    for (int y = 0; y < result.Image.Height(); ++y)
      for (int x = 0; x < result.Image.Width(); ++x) {
        const std::uint8_t* p = rgb.pixels + y * rgb.rowBytes + 4 * x;
        std::copy(p, p + 3, result.Image.Row(y).data() + 3 * x);
        // Alpha() is called only when the file has an alpha plane, so that HasAlpha() on the
        // result tells whether one was written.
        if (image->alphaPlane) result.Image.Alpha().Row(y)[x] = p[3];
      }
    avifRGBImageFreePixels(&rgb);
    result.Format = image->yuvFormat;
    // The metadata is copied because the image that owns it is destroyed below.
    result.Icc.assign(image->icc.data, image->icc.data + image->icc.size);
    result.Exif.assign(image->exif.data, image->exif.data + image->exif.size);
    result.Xmp.assign(image->xmp.data, image->xmp.data + image->xmp.size);
  }
  avifImageDestroy(image);
  avifDecoderDestroy(decoder);
  return result;
}

// One set of writer options and the lowest PSNR, in decibels, that the decoded picture must
// exceed.
struct TAvifCase {
  const char* Name;
  int Quality;
  int Speed;
  int Subsampling;
  bool Alpha;
  double MinPsnr;
};

class AvifRoundTrip : public testing::TestWithParam<TAvifCase> {};

TEST_P(AvifRoundTrip, LibavifReadsWhatWeWrite) {
  const TAvifCase& c = GetParam();
  // Both sides are odd, so 4:2:0 has to round its chroma planes up, to 19 x 12.
  TImageBitmap source = test::MakeGradient(37, 23);
  // A ramp across the row; the largest value is 36 * 7 = 252, which still fits in a byte.
  if (c.Alpha)
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x) source.Alpha().Row(y)[x] = static_cast<std::uint8_t>(x * 7);
  TIOParams io;
  io.AvifQuality = c.Quality;
  io.AvifSpeed = c.Speed;
  io.AvifSubsampling = c.Subsampling;
  io.WriteAlpha = c.Alpha;
  const TBytes file = test::EncodeToMemory(WriteAvif, source, io);
  const TLibavifDecode decoded = DecodedByLibavif(file);
  ASSERT_EQ(decoded.Image.Width(), 37);
  EXPECT_EQ(decoded.Format,
            c.Subsampling == 444 ? AVIF_PIXEL_FORMAT_YUV444 : AVIF_PIXEL_FORMAT_YUV420);
  EXPECT_GT(CompareImages(decoded.Image, source).Psnr, c.MinPsnr);
  ASSERT_EQ(decoded.Image.HasAlpha(), c.Alpha);
  if (c.Alpha) {
    EXPECT_GT(CompareImages(*decoded.Image.AlphaPlane(), *source.AlphaPlane()).Psnr, c.MinPsnr);
  }
  TIOParams loaded;
  const TImageBitmap ours = LoadImageData(file, loaded);
  EXPECT_EQ(loaded.AvifSubsampling, c.Subsampling);
  // The coding is lossy, but both decoders start from the same file, so here the pixels must be
  // equal and not merely close.
  EXPECT_TRUE(ours.SameContent(decoded.Image));
}

// The PSNR floor follows the quality, from 18 dB at quality 10 to 45 dB at 100. The speeds include
// both ends of the encoder's scale, 0 for the slowest and 10 for the fastest.
INSTANTIATE_TEST_SUITE_P(Options, AvifRoundTrip,
                         testing::Values(TAvifCase{"Default", 60, 6, 420, false, 28},
                                         TAvifCase{"FinestFull", 100, 8, 444, true, 45},
                                         TAvifCase{"CoarseFastest", 10, 10, 420, true, 18},
                                         TAvifCase{"SlowestFull", 80, 0, 444, false, 35}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(AvifTest, AlphaIsWrittenOnlyWhenAsked) {
  TImageBitmap source = test::MakeGradient(16, 8);
  source.Alpha().Fill(100, 100, 100);
  TIOParams io;
  // The source has an alpha plane, yet with WriteAlpha left at its default the file must have
  // none.
  EXPECT_FALSE(DecodedByLibavif(test::EncodeToMemory(WriteAvif, source, io)).Image.HasAlpha());
  io.WriteAlpha = true;
  EXPECT_TRUE(DecodedByLibavif(test::EncodeToMemory(WriteAvif, source, io)).Image.HasAlpha());
}

// Only the order of the two sizes is checked, as exact sizes depend on the encoder.
TEST(AvifTest, QualitySetsTheSize) {
  const TImageBitmap source = test::MakePattern(48, 48, TPixelLayout::Rgb24);
  TIOParams low, high;
  low.AvifQuality = 10;
  high.AvifQuality = 90;
  EXPECT_LT(test::EncodeToMemory(WriteAvif, source, low).size(),
            test::EncodeToMemory(WriteAvif, source, high).size());
}

TEST(AvifTest, ProfileExifAndXmpAreWrittenAndRead) {
  TIOParams io;
  io.Metadata.IccProfile = {1, 2, 3, 4, 5};
  // A minimal big-endian TIFF block: the byte order mark, the number 42, the offset 8 of the first
  // directory, and a directory with no entries.
  io.Metadata.Exif = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
  io.Metadata.Xmp = {'<', 'x', '/', '>'};
  const TBytes file =
      test::EncodeToMemory(WriteAvif, test::MakePattern(6, 5, TPixelLayout::Gray8), io);
  const TLibavifDecode decoded = DecodedByLibavif(file);
  EXPECT_EQ(decoded.Icc, io.Metadata.IccProfile);
  EXPECT_EQ(decoded.Exif, io.Metadata.Exif);
  // The parameters keep XMP as a string while the reference decoder returns bytes, hence the
  // conversion.
  EXPECT_EQ(std::string(decoded.Xmp.begin(), decoded.Xmp.end()), io.Metadata.Xmp);
  TIOParams loaded;
  LoadImageData(file, loaded);
  EXPECT_EQ(loaded.Metadata.IccProfile, io.Metadata.IccProfile);
  EXPECT_EQ(loaded.Metadata.Exif, io.Metadata.Exif);
  EXPECT_EQ(loaded.Metadata.Xmp, io.Metadata.Xmp);
}

TEST(AvifTest, BadFilesFailCleanly) {
  const TBytes file = test::EncodeToMemory(WriteAvif, test::MakeGradient(40, 30), {});
  // The first cut loses the end of the file and the second leaves just its first 40 bytes. Both
  // must still be recognised as AVIF, because the expected message names the format.
  for (const std::size_t length : {file.size() * 2 / 3, std::size_t{40}})
    EXPECT_EQ(test::LoadError(TBytes(file.begin(), file.begin() + static_cast<long>(length))),
              "Corrupt or truncated AVIF data")
        << length;
  // 40 x 30 is 1200 pixels, just over the limit of 1000.
  EXPECT_EQ(test::LoadError(file, {.MaxPixels = 1000}), TooLargeMessage(40, 30, 1000));
  // A header stating a side beyond the library's own side limit gets the pixel rule's
  // message, before anything is decoded.
  TBytes forged = file;
  // Only the stated size is changed: 40000 x 3000 is 120 million pixels, above the 100 million
  // allowed.
  test::StateImageSize(forged, 40000, 3000);
  EXPECT_EQ(test::LoadError(forged, {.MaxPixels = 100'000'000}),
            TooLargeMessage(40000, 3000, 100'000'000));
}

}  // namespace
}  // namespace tw
