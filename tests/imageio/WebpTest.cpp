/*
 * Checks WebP writing and reading with libwebp as the independent judge. Several tests encode a
 * generated bitmap in memory, decode the bytes with libwebp's own calls and compare the pixels
 * with the source; the round trip also sends them through the project's loader and expects the
 * same picture. The animated file is built directly with libwebp's encoder, and metadata chunks
 * are pulled out with its demuxer. The remaining tests cover truncated data, the pixel limit and
 * the format's size limit.
 */
#include <gtest/gtest.h>
#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <string>
#include <vector>

#include "imageio/ImageLoader.h"
#include "imageio/PixelBits.h"
#include "imageio/webp/WebpCodec.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using TBytes = std::vector<std::uint8_t>;
using test::CompareImages;
using test::MakePattern;

// Works on its own copy and gives it an alpha plane of varied values, 37 more for each step right
// and 11 for each step down, modulo 256. At (5, 7) that is 185 + 77 = 262, stored as 6.
TImageBitmap WithAlphaRamp(TImageBitmap image) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      image.Alpha().Row(y)[x] = static_cast<std::uint8_t>((x * 37 + y * 11) % 256);
  return image;
}

// The file as libwebp itself decodes it, with alpha when it has some.
TImageBitmap DecodedByLibwebp(const TBytes& file) {
  int width = 0, height = 0;
  std::uint8_t* bgra = WebPDecodeBGRA(file.data(), file.size(), &width, &height);
  // Null means libwebp could not decode the file; the caller then gets a default-constructed
  // bitmap.
  if (!bgra) return {};
  WebPBitstreamFeatures features;
  WebPGetFeatures(file.data(), file.size(), &features);
  TImageBitmap image(width, height, TPixelLayout::Rgb24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The decoded buffer has four bytes a pixel and no padding between rows: with width 10,
      // pixel (2, 1) starts at byte (10 + 2) * 4 = 48.
      const std::uint8_t* p = bgra + (y * width + x) * 4;
      std::copy(p, p + 3, image.Row(y).data() + 3 * x);
      // The alpha plane is touched only when the file has alpha, because Alpha() creates a missing
      // plane and HasAlpha() would then be true for opaque files too.
      if (features.has_alpha) image.Alpha().Row(y)[x] = p[3];
    }
  // libwebp allocated this buffer, so libwebp has to free it; an early return added above would
  // leak it.
  WebPFree(bgra);
  return image;
}

// Gives the largest alpha difference, or 0 when neither image has a plane. If just one has a plane
// the result is 256, more than two bytes can differ by, so it fails whatever tolerance the caller
// allows.
int AlphaDifference(const TImageBitmap& a, const TImageBitmap& b) {
  if (!a.HasAlpha() || !b.HasAlpha()) return a.HasAlpha() == b.HasAlpha() ? 0 : 256;
  return CompareImages(*a.AlphaPlane(), *b.AlphaPlane()).MaxDifference;
}

struct TWebpCase {
  const char* Name;
  bool Lossless;
  int Quality;
  int Method;
  bool Alpha;
  int Width, Height;
};

class WebpRoundTrip : public testing::TestWithParam<TWebpCase> {};

// What we write, libwebp reads back: lossless exactly (alpha and the colour under
// transparent pixels included), lossy close to the source.
TEST_P(WebpRoundTrip, LibwebpReadsWhatWeWrite) {
  const TWebpCase& c = GetParam();
  TImageBitmap source = test::MakeGradient(c.Width, c.Height);
  // The ramp is 0 at (0, 0), so a case with alpha has at least one fully transparent pixel whose
  // colour is compared as well.
  if (c.Alpha) source = WithAlphaRamp(source);
  TIOParams io;
  io.WebpLossless = c.Lossless;
  io.WriteAlpha = c.Alpha;
  io.WebpQuality = c.Quality;
  io.WebpMethod = c.Method;
  const TBytes file = test::EncodeToMemory(WriteWebp, source, io);
  WebPBitstreamFeatures features;
  ASSERT_EQ(WebPGetFeatures(file.data(), file.size(), &features), VP8_STATUS_OK);
  // libwebp reports 1 for a lossy bitstream and 2 for a lossless one.
  EXPECT_EQ(features.format, c.Lossless ? 2 : 1);
  const TImageBitmap decoded = DecodedByLibwebp(file);
  if (c.Lossless) {
    EXPECT_EQ(CompareImages(decoded, source).MaxDifference, 0);
    EXPECT_EQ(AlphaDifference(decoded, source), 0);
  } else {
    EXPECT_GT(CompareImages(decoded, source).Psnr, 25);
    // Lossy files may shift alpha by up to 8. Without alpha the limit is 0, which the 256 for a
    // plane on one side only would break.
    EXPECT_LE(AlphaDifference(decoded, source), c.Alpha ? 8 : 0);
  }
  // Starts from default options, so the file type and the lossless flag checked below have to come
  // from the loader.
  TIOParams loaded;
  const TImageBitmap ours = LoadImageData(file, loaded);
  EXPECT_EQ(loaded.FileType, TFileType::Webp);
  EXPECT_EQ(loaded.WebpLossless, c.Lossless);
  // Even for lossy files the loader must give exactly libwebp's pixels, since both decode the same
  // bytes.
  EXPECT_TRUE(ours.SameContent(decoded));
}

// Lossy WebP stores chroma at half size in each direction, so the odd sizes 17 x 13 and 33 x 21
// exercise edge pixels that share a partly covered chroma sample.
INSTANTIATE_TEST_SUITE_P(Options, WebpRoundTrip,
                         testing::Values(TWebpCase{"Lossy", false, 80, 4, false, 64, 48},
                                         TWebpCase{"LossyFastest", false, 90, 0, false, 17, 13},
                                         TWebpCase{"LossyAlphaSmallest", false, 75, 6, true, 33,
                                                   21},
                                         TWebpCase{"Lossless", true, 80, 4, false, 17, 13},
                                         TWebpCase{"LosslessAlpha", true, 100, 6, true, 33, 21},
                                         TWebpCase{"LosslessOnePixel", true, 0, 0, true, 1, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(WebpTest, QualitySetsTheSizeAndTheFidelity) {
  const TImageBitmap source = MakePattern(64, 64, TPixelLayout::Rgb24);
  TIOParams low, high;
  low.WebpQuality = 5;
  high.WebpQuality = 95;
  const TBytes small = test::EncodeToMemory(WriteWebp, source, low);
  const TBytes large = test::EncodeToMemory(WriteWebp, source, high);
  // Both checks compare the two files with each other instead of with fixed numbers, so they don't
  // depend on the exact output of the installed libwebp.
  EXPECT_LT(small.size(), large.size());
  EXPECT_LT(CompareImages(DecodedByLibwebp(small), source).Psnr,
            CompareImages(DecodedByLibwebp(large), source).Psnr);
}

TEST(WebpTest, AlphaIsWrittenOnlyWhenAsked) {
  const TImageBitmap source = WithAlphaRamp(MakePattern(8, 8, TPixelLayout::Rgb24));
  TIOParams io;
  io.WebpLossless = true;
  // The source has alpha, but the options leave WriteAlpha at its default. The second encoding
  // differs in that flag alone.
  EXPECT_FALSE(DecodedByLibwebp(test::EncodeToMemory(WriteWebp, source, io)).HasAlpha());
  io.WriteAlpha = true;
  EXPECT_TRUE(DecodedByLibwebp(test::EncodeToMemory(WriteWebp, source, io)).HasAlpha());
}

TEST(WebpTest, GrayAndBilevelImagesAreWrittenAsColour) {
  for (TPixelLayout layout : {TPixelLayout::Gray8, TPixelLayout::Bits1}) {
    // 19 pixels end three bits into the third byte of a 1-bit row, so a partly used byte is read
    // too.
    const TImageBitmap source = MakePattern(19, 7, layout);
    TIOParams io;
    io.WebpLossless = true;
    const TImageBitmap decoded = DecodedByLibwebp(test::EncodeToMemory(WriteWebp, source, io));
    ASSERT_EQ(decoded.Width(), 19);
    for (int x = 0; x < 19; ++x) {
      const std::uint8_t* p = decoded.Row(3).data() + 3 * x;
      // A gray byte is expected in all three channels; a set bit becomes 255 and a clear one 0.
      const int expected =
          layout == TPixelLayout::Gray8 ? source.Row(3)[x] : GetBit(source.Row(3).data(), x) * 255;
      ASSERT_EQ(p[0], expected) << x;
      ASSERT_EQ(p[1], expected);
      ASSERT_EQ(p[2], expected);
    }
  }
}

// Two frames of an animation, the second drawn over the first in another colour.
TBytes Animation(int width, int height) {
  WebPAnimEncoderOptions options;
  WebPAnimEncoderOptionsInit(&options);
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
  WebPConfig config;
  WebPConfigInit(&config);
  // Lossless frames let the test compare exact colours after loading.
  config.lossless = 1;
  for (int frame = 0; frame < 2; ++frame) {
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4, 255);
    // Clears one channel in an otherwise all-255 picture: byte 0, blue, in frame 0 and byte 1,
    // green, in frame 1. The loaded colour therefore tells which frame it came from.
    for (std::size_t i = 0; i < bgra.size(); i += 4) bgra[i + frame] = 0;
    WebPPicture picture;
    WebPPictureInit(&picture);
    // Has to be set before the import, which otherwise converts the pixels to YUV and loses exact
    // colours.
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    WebPPictureImportBGRA(&picture, bgra.data(), width * 4);
    WebPAnimEncoderAdd(encoder, &picture, frame * 100, &config);
    WebPPictureFree(&picture);
  }
  // A null frame ends the animation. Its timestamp of 200 gives the second frame, which starts at
  // 100, its duration of 100 ms.
  WebPAnimEncoderAdd(encoder, nullptr, 200, nullptr);
  WebPData data;
  WebPDataInit(&data);
  WebPAnimEncoderAssemble(encoder, &data);
  // The bytes are copied out before WebPDataClear releases the assembled file.
  TBytes bytes(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  return bytes;
}

TEST(WebpTest, AnAnimationLoadsItsFirstFrame) {
  const TBytes file = Animation(9, 6);
  WebPBitstreamFeatures features;
  ASSERT_EQ(WebPGetFeatures(file.data(), file.size(), &features), VP8_STATUS_OK);
  // Makes sure the file really is animated; with a still image the checks below would prove
  // nothing.
  ASSERT_TRUE(features.has_animation);
  TIOParams io;
  const TImageBitmap image = LoadImageData(file, io);
  ASSERT_EQ(image.Width(), 9);
  ASSERT_EQ(image.Height(), 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) {
      const std::uint8_t* p = image.Row(y).data() + 3 * x;
      ASSERT_EQ(p[0], 0);  // the first frame has no blue
      ASSERT_EQ(p[1], 255);
      ASSERT_EQ(p[2], 255);
    }
}

// Copies out the payload of the first chunk with this four-character code; libwebp counts chunks
// from 1. A missing chunk gives an empty vector, which cannot equal the non-empty payloads the
// test wrote. The copy is needed because the iterator points into memory it does not own.
TBytes Chunk(const TBytes& file, const char* fourcc) {
  const WebPData data{file.data(), file.size()};
  WebPDemuxer* demux = WebPDemux(&data);
  WebPChunkIterator it;
  TBytes bytes;
  if (WebPDemuxGetChunk(demux, fourcc, 1, &it))
    bytes.assign(it.chunk.bytes, it.chunk.bytes + it.chunk.size);
  WebPDemuxReleaseChunkIterator(&it);
  WebPDemuxDelete(demux);
  return bytes;
}

TEST(WebpTest, ProfileExifAndXmpAreWrittenAndRead) {
  TIOParams io;
  io.Metadata.IccProfile = {1, 2, 3, 4, 5};
  io.Metadata.Exif = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
  io.Metadata.Xmp = {'<', 'x', '/', '>'};
  const TImageBitmap source = WithAlphaRamp(MakePattern(5, 4, TPixelLayout::Rgb24));
  const TBytes file = test::EncodeToMemory(WriteWebp, source, io);
  EXPECT_EQ(Chunk(file, "ICCP"), io.Metadata.IccProfile);
  EXPECT_EQ(Chunk(file, "EXIF"), io.Metadata.Exif);
  // Chunk codes are four characters long, so the trailing space is part of the name.
  const auto xmp = Chunk(file, "XMP ");
  EXPECT_EQ(std::string(xmp.begin(), xmp.end()), io.Metadata.Xmp);
  EXPECT_EQ(DecodedByLibwebp(file).Width(), 5);
  TIOParams loaded;
  LoadImageData(file, loaded);
  EXPECT_EQ(loaded.Metadata.IccProfile, io.Metadata.IccProfile);
  EXPECT_EQ(loaded.Metadata.Exif, io.Metadata.Exif);
  EXPECT_EQ(loaded.Metadata.Xmp, io.Metadata.Xmp);
}

TEST(WebpTest, BadFilesFailCleanly) {
  const TImageBitmap source = test::MakeGradient(40, 30);
  for (bool lossless : {false, true}) {
    TIOParams io;
    io.WebpLossless = lossless;
    const TBytes file = test::EncodeToMemory(WriteWebp, source, io);
    // Cuts once inside the image data and once at 16 bytes. The RIFF header takes 12 bytes and a
    // chunk header 8, so the short cut ends in the middle of the first chunk header.
    for (const std::size_t length : {file.size() * 2 / 3, std::size_t{16}})
      EXPECT_EQ(test::LoadError(TBytes(file.begin(), file.begin() + static_cast<long>(length))),
                "Corrupt or truncated WebP data")
          << length;
    // 40 x 30 is 1200 pixels, over the limit of 1000, so an intact file must be refused for its
    // size.
    EXPECT_EQ(test::LoadError(file, {.MaxPixels = 1000}), TooLargeMessage(40, 30, 1000));
  }
}

TEST(WebpTest, ImagesBeyondTheFormatsSizeAreRefused) {
  try {
    // One pixel over the limit in width is enough, and a height of 1 keeps the bitmap small.
    test::EncodeToMemory(WriteWebp, TImageBitmap(16384, 1, TPixelLayout::Gray8), {});
    ADD_FAILURE() << "no error";
  } catch (const TError& e) {
    EXPECT_STREQ(e.what(), "WebP images cannot be larger than 16383 x 16383 pixels");
  }
}

}  // namespace
}  // namespace tw
