/*
 * Loads HEIC data built in memory by HeicFile and checks the pixels, alpha, depth, metadata and
 * choice of image. The expected picture is computed from HeifSample, scaled to 8 bits by To8, and
 * compared by PSNR instead of exactly. Files that must fail are compared on the error text that
 * LoadError returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "imageio/ImageLoader.h"
#include "imageio/heif/HeifCodec.h"
#include "tests/support/HeifFixture.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using TBytes = std::vector<std::uint8_t>;
using test::HeicFile;
using test::THeifMetadata;
using test::THeifPicture;

// Scales a sample from 0..2^depth - 1 to 0..255; adding max / 2 rounds to nearest. For 10 bits,
// 512 gives (130560 + 511) / 1023 = 128, where plain truncation would give 127. At 8 bits the
// value is unchanged.
int To8(int value, int depth) {
  const int max = (1 << depth) - 1;
  return (value * 255 + max / 2) / max;
}

class HeifDecode : public testing::TestWithParam<THeifPicture> {};

TEST_P(HeifDecode, ThePictureComesBackClose) {
  const THeifPicture& p = GetParam();
  TIOParams io;
  const TImageBitmap image = LoadImageData(HeicFile({p}), io);
  EXPECT_EQ(io.FileType, TFileType::Heif);
  // The reported depth is that of the file, 10 for a 10-bit picture, even though the comparison is
  // made on 8-bit pixels.
  EXPECT_EQ(io.BitsPerSample, p.Depth);
  ASSERT_EQ(image.Width(), p.Width);
  ASSERT_EQ(image.Height(), p.Height);
  // Fatal on a mismatch, because the alpha comparison at the end dereferences the plane.
  ASSERT_EQ(image.HasAlpha(), p.Alpha);
  TImageBitmap expected(p.Width, p.Height, TPixelLayout::Rgb24);
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x) {
      // Channel c goes to byte 2 - c, so channel 0 is stored last in the pixel.
      for (int c = 0; c < 3; ++c)
        expected.Row(y)[3 * x + 2 - c] =
            static_cast<std::uint8_t>(To8(test::HeifSample(x, y, c, p.Depth), p.Depth));
      if (p.Alpha)
        expected.Alpha().Row(y)[x] =
            static_cast<std::uint8_t>(To8(test::HeifSample(x, y, 3, p.Depth), p.Depth));
    }
  // With a peak of 255, 35 dB corresponds to a root mean square error of about 4.5 levels.
  EXPECT_GT(test::CompareImages(image, expected).Psnr, 35);
  if (p.Alpha) {
    EXPECT_GT(test::CompareImages(*image.AlphaPlane(), *expected.AlphaPlane()).Psnr, 35);
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, HeifDecode,
                         testing::Values(THeifPicture{64, 48}, THeifPicture{17, 13, 8, true},
                                         THeifPicture{40, 30, 10, false},
                                         THeifPicture{33, 21, 10, true}),
                         [](const auto& info) {
                           const THeifPicture& p = info.param;
                           // Yields names such as 17x13_8bit_alpha; gtest wants them unique and
                           // made of letters, digits and underscores.
                           return std::to_string(p.Width) + "x" + std::to_string(p.Height) + "_" +
                                  std::to_string(p.Depth) + (p.Alpha ? "bit_alpha" : "bit");
                         });

TEST(HeifTest, ThePrimaryImageIsTheOneRead) {
  TIOParams io;
  // The pictures differ in both width and height, so the size alone tells which was read: the
  // second, not the first in the list.
  const TImageBitmap image = LoadImageData(HeicFile({{32, 16}, {24, 40}}), io);
  EXPECT_EQ(image.Width(), 24);
  EXPECT_EQ(image.Height(), 40);
}

TEST(HeifTest, ProfileExifAndXmpAreRead) {
  THeifMetadata metadata;
  metadata.Exif = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
  metadata.Xmp = {'<', 'x', '/', '>'};
  metadata.Icc = {1, 2, 3, 4, 5};
  TIOParams io;
  LoadImageData(HeicFile({{16, 16}}, metadata), io);
  // The Exif block must come back byte for byte, with nothing added or lost around it.
  EXPECT_EQ(io.Metadata.Exif, metadata.Exif);
  EXPECT_EQ(io.Metadata.Xmp, std::string(metadata.Xmp.begin(), metadata.Xmp.end()));
  EXPECT_EQ(io.Metadata.IccProfile, metadata.Icc);
}

TEST(HeifTest, BadFilesFailCleanly) {
  const TBytes file = HeicFile({{40, 30}});
  // One cut removes the last third of the file, the other leaves only its first 40 bytes; both
  // must give the same message.
  for (const std::size_t length : {file.size() * 2 / 3, std::size_t{40}})
    EXPECT_EQ(test::LoadError(TBytes(file.begin(), file.begin() + static_cast<long>(length))),
              "Corrupt or truncated HEIF data")
        << length;
  // 40 x 30 is 1200 pixels, just over the limit of 1000, so an intact file is refused for its size
  // alone.
  EXPECT_EQ(test::LoadError(file, TDecodeLimits{.MaxPixels = 1000}), TooLargeMessage(40, 30, 1000));
  // A header that states 40000 x 30000 pixels is refused before anything is decoded.
  TBytes forged = HeicFile({{64, 64}});  // stored whole, without a crop
  // Changes the stated size in place; the coded picture stays 64 x 64.
  test::StateImageSize(forged, 40000, 30000);
  EXPECT_EQ(test::LoadError(forged), TooLargeMessage(40000, 30000));
}

}  // namespace
}  // namespace tw
