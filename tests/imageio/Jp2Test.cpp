/*
 * Decodes small JPEG 2000 files and compares them with the formula that produced their samples, so
 * no reference pictures are needed. The parameterised test covers boxed files and bare codestreams
 * with differing components, precisions and tiles, and goes through the loader's content
 * detection. The remaining tests cut such files in different places and require one fixed error
 * message, also where the library itself would accept the data.
 */
#include <gtest/gtest.h>
#include <openjpeg.h>

#include <string>
#include <vector>

#include "imageio/ImageLoader.h"
#include "imageio/PixelBits.h"
#include "imageio/jp2/Jp2Codec.h"
#include "platform/Error.h"
#include "tests/imageio/Jp2TestFile.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::Jp2Sample;
using test::kJp2Height;
using test::kJp2Width;
using test::TJp2Case;
using test::TTempDir;

// Scales a sample to 0..255, and adding max / 2 before the division rounds to nearest. With 12
// bits max is 4095, so 2048 gives (522240 + 2047) / 4095 = 128. With 8 bits the value comes out
// unchanged.
int To8(int v, int precision) {
  const int max = (1 << precision) - 1;
  return (v * 255 + max / 2) / max;
}

class Jp2DecodeTest : public testing::TestWithParam<TJp2Case> {};

TEST_P(Jp2DecodeTest, LosslessFileDecodesExactly) {
  const TJp2Case& c = GetParam();
  TTempDir dir;
  // Bare codestreams get this name as well; the loader has to tell the two kinds apart by content.
  test::EncodeJp2(dir / "a.jp2", c);
  TIOParams io;
  TImageBitmap image = LoadImageFile(dir / "a.jp2", io);
  EXPECT_EQ(io.FileType, TFileType::Jpeg2000);
  EXPECT_EQ(io.SamplesPerPixel, c.Components);
  EXPECT_EQ(io.BitsPerSample, c.Precision);
  ASSERT_EQ(image.Width(), kJp2Width);
  ASSERT_EQ(image.Height(), kJp2Height);
  // One-bit samples stay packed instead of being scaled to bytes, so they are read bit by bit, in
  // one row.
  if (c.Precision == 1) {
    ASSERT_EQ(image.Layout(), TPixelLayout::Bits1);
    for (int x = 0; x < kJp2Width; ++x)
      ASSERT_EQ(GetBit(image.Row(5).data(), x), Jp2Sample(x, 5, 0, 1)) << x;
    return;
  }
  // With one or two components, sample 0 supplies red, green and blue alike.
  const bool gray = c.Components < 3;
  ASSERT_EQ(image.HasAlpha(), c.Components == 2 || c.Components == 4);
  for (int y = 0; y < kJp2Height; ++y)
    for (int x = 0; x < kJp2Width; ++x) {
      // Pixels are stored blue, green, red, so component 0 is expected at p[2].
      const std::uint8_t* p = image.Row(y).data() + 3 * x;
      ASSERT_EQ(p[2], To8(Jp2Sample(x, y, 0, c.Precision), c.Precision)) << x << "," << y;
      ASSERT_EQ(p[1], To8(Jp2Sample(x, y, gray ? 0 : 1, c.Precision), c.Precision));
      ASSERT_EQ(p[0], To8(Jp2Sample(x, y, gray ? 0 : 2, c.Precision), c.Precision));
      if (image.HasAlpha()) {
        // Alpha is the last component: index 1 beside gray, index 3 beside RGB.
        ASSERT_EQ(image.AlphaPlane()->Row(y)[x],
                  To8(Jp2Sample(x, y, c.Components - 1, c.Precision), c.Precision));
      }
    }
}

// The last number is the tile side. Side 16 cuts the 33 x 21 picture into 3 x 2 tiles and side 8
// into 5 x 3, with partial tiles at the right and bottom edges.
INSTANTIATE_TEST_SUITE_P(
    Variants, Jp2DecodeTest,
    testing::Values(TJp2Case{"Jp2Rgb", OPJ_CODEC_JP2, 3, 8, OPJ_CLRSPC_SRGB},
                    TJp2Case{"J2kRgb", OPJ_CODEC_J2K, 3, 8, OPJ_CLRSPC_SRGB},
                    TJp2Case{"Jp2Rgba", OPJ_CODEC_JP2, 4, 8, OPJ_CLRSPC_SRGB},
                    TJp2Case{"Jp2Gray12", OPJ_CODEC_JP2, 1, 12, OPJ_CLRSPC_GRAY},
                    TJp2Case{"J2kGrayAlpha", OPJ_CODEC_J2K, 2, 8, OPJ_CLRSPC_GRAY},
                    TJp2Case{"J2kBilevel", OPJ_CODEC_J2K, 1, 1, OPJ_CLRSPC_GRAY},
                    TJp2Case{"Jp2RgbTiled", OPJ_CODEC_JP2, 3, 8, OPJ_CLRSPC_SRGB, 16},
                    TJp2Case{"J2kGrayTiled", OPJ_CODEC_J2K, 1, 8, OPJ_CLRSPC_GRAY, 8}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Jp2Test, TruncatedAndCorruptFilesFailCleanly) {
  for (OPJ_CODEC_FORMAT codec : {OPJ_CODEC_JP2, OPJ_CODEC_J2K}) {
    TTempDir dir;
    test::EncodeJp2(dir / "t.j2k", TJp2Case{"", codec, 3, 8, OPJ_CLRSPC_SRGB});
    std::string file = test::ReadFileBytes(dir / "t.j2k");
    std::vector<std::uint8_t> truncated(file.begin(), file.begin() + file.size() / 2);
    // Sixteen bytes keep the signature but not the picture's header. In a bare codestream they end
    // inside the size segment; in a JP2 file they end just after the 12-byte signature box and 4
    // more bytes.
    std::vector<std::uint8_t> headerOnly(file.begin(), file.begin() + 16);
    for (const auto* bad : {&truncated, &headerOnly}) {
      TIOParams io;
      try {
        LoadImageData(*bad, io);
        ADD_FAILURE() << "no error";
      } catch (const TError& e) {
        EXPECT_STREQ(e.what(), "Corrupt or truncated JPEG 2000 data");
      }
    }
  }
}

// OpenJPEG decodes a codestream that ends, properly closed, before its last tiles and
// leaves those tiles gray: the file lacks part of its picture all the same.
TEST(Jp2Test, MissingTilesAreCorrupt) {
  for (OPJ_CODEC_FORMAT codec : {OPJ_CODEC_JP2, OPJ_CODEC_J2K}) {
    TTempDir dir;
    test::EncodeJp2(dir / "t.j2k", TJp2Case{"", codec, 3, 8, OPJ_CLRSPC_SRGB, 16});
    const std::string file = test::ReadFileBytes(dir / "t.j2k");
    const std::string endOfCodestream = "\xFF\xD9";
    // FF 90 starts a tile-part, and coded data cannot contain values above FF 8F, so the last
    // match is a real marker. Everything from there on is replaced by the end marker FF D9, which
    // leaves the codestream closed but short of its sixth tile.
    const std::string closedEarly = file.substr(0, file.rfind("\xFF\x90")) + endOfCodestream;
    EXPECT_EQ(test::LoadError(closedEarly), "Corrupt or truncated JPEG 2000 data");
  }
}

}  // namespace
}  // namespace tw
