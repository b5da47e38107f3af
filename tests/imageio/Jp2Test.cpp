#include <gtest/gtest.h>
#include <openjpeg.h>

#include <string>
#include <vector>

#include "imageio/ImageLoader.h"
#include "imageio/PixelBits.h"
#include "imageio/jp2/Jp2Codec.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::TTempDir;

constexpr int kWidth = 33, kHeight = 21;

int Sample(int x, int y, int c, int precision) {
  return (x * 29 + y * 53 + c * 71 + x * y) % (1 << precision);
}

struct TJp2Case {
  const char* Name;
  OPJ_CODEC_FORMAT Codec;
  int Components;
  int Precision;
  OPJ_COLOR_SPACE Space;
};

// Encodes losslessly with OpenJPEG itself.
void Encode(const std::filesystem::path& path, const TJp2Case& c) {
  std::vector<opj_image_cmptparm_t> parms(c.Components);
  for (auto& p : parms) {
    p = {};
    p.dx = p.dy = 1;
    p.w = kWidth;
    p.h = kHeight;
    p.prec = static_cast<OPJ_UINT32>(c.Precision);
  }
  opj_image_t* image =
      opj_image_create(static_cast<OPJ_UINT32>(c.Components), parms.data(), c.Space);
  image->x1 = kWidth;
  image->y1 = kHeight;
  for (int i = 0; i < c.Components; ++i)
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        image->comps[i].data[y * kWidth + x] = Sample(x, y, i, c.Precision);
  if (c.Components == 4 || c.Components == 2) image->comps[c.Components - 1].alpha = 1;
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.numresolution = 3;  // the image must be at least 2^(n-1) pixels high
  parameters.tcp_numlayers = 1;
  parameters.tcp_rates[0] = 0;  // lossless
  parameters.cp_disto_alloc = 1;
  opj_codec_t* codec = opj_create_compress(c.Codec);
  ASSERT_TRUE(opj_setup_encoder(codec, &parameters, image));
  opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
  ASSERT_TRUE(opj_start_compress(codec, image, stream));
  ASSERT_TRUE(opj_encode(codec, stream));
  ASSERT_TRUE(opj_end_compress(codec, stream));
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
}

int To8(int v, int precision) {
  const int max = (1 << precision) - 1;
  return (v * 255 + max / 2) / max;
}

class Jp2DecodeTest : public testing::TestWithParam<TJp2Case> {};

TEST_P(Jp2DecodeTest, LosslessFileDecodesExactly) {
  const TJp2Case& c = GetParam();
  TTempDir dir;
  Encode(dir / "a.jp2", c);
  TIOParams io;
  TImageBitmap image = LoadImageFile(dir / "a.jp2", io);
  EXPECT_EQ(io.FileType, TFileType::Jpeg2000);
  EXPECT_EQ(io.SamplesPerPixel, c.Components);
  EXPECT_EQ(io.BitsPerSample, c.Precision);
  ASSERT_EQ(image.Width(), kWidth);
  ASSERT_EQ(image.Height(), kHeight);
  if (c.Precision == 1) {
    ASSERT_EQ(image.Layout(), TPixelLayout::Bits1);
    for (int x = 0; x < kWidth; ++x)
      ASSERT_EQ(GetBit(image.Row(5).data(), x), Sample(x, 5, 0, 1)) << x;
    return;
  }
  const bool gray = c.Components < 3;
  ASSERT_EQ(image.HasAlpha(), c.Components == 2 || c.Components == 4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const std::uint8_t* p = image.Row(y).data() + 3 * x;
      ASSERT_EQ(p[2], To8(Sample(x, y, 0, c.Precision), c.Precision)) << x << "," << y;
      ASSERT_EQ(p[1], To8(Sample(x, y, gray ? 0 : 1, c.Precision), c.Precision));
      ASSERT_EQ(p[0], To8(Sample(x, y, gray ? 0 : 2, c.Precision), c.Precision));
      if (image.HasAlpha()) {
        ASSERT_EQ(image.AlphaPlane()->Row(y)[x],
                  To8(Sample(x, y, c.Components - 1, c.Precision), c.Precision));
      }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, Jp2DecodeTest,
    testing::Values(TJp2Case{"Jp2Rgb", OPJ_CODEC_JP2, 3, 8, OPJ_CLRSPC_SRGB},
                    TJp2Case{"J2kRgb", OPJ_CODEC_J2K, 3, 8, OPJ_CLRSPC_SRGB},
                    TJp2Case{"Jp2Rgba", OPJ_CODEC_JP2, 4, 8, OPJ_CLRSPC_SRGB},
                    TJp2Case{"Jp2Gray12", OPJ_CODEC_JP2, 1, 12, OPJ_CLRSPC_GRAY},
                    TJp2Case{"J2kGrayAlpha", OPJ_CODEC_J2K, 2, 8, OPJ_CLRSPC_GRAY},
                    TJp2Case{"J2kBilevel", OPJ_CODEC_J2K, 1, 1, OPJ_CLRSPC_GRAY}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Jp2Test, TruncatedAndCorruptFilesFailCleanly) {
  for (OPJ_CODEC_FORMAT codec : {OPJ_CODEC_JP2, OPJ_CODEC_J2K}) {
    TTempDir dir;
    Encode(dir / "t.j2k", TJp2Case{"", codec, 3, 8, OPJ_CLRSPC_SRGB});
    std::string file = test::ReadFileBytes(dir / "t.j2k");
    std::vector<std::uint8_t> truncated(file.begin(), file.begin() + file.size() / 2);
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

}  // namespace
}  // namespace tw
