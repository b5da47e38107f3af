#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <algorithm>
#include <string>
#include <vector>

#include "imageio/ImageLoader.h"
#include "imageio/heif/HeifCodec.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using TBytes = std::vector<std::uint8_t>;

// A smooth picture (HEVC at high quality keeps it close): sample c of pixel (x, y) with
// red, green, blue and alpha apart, up to 64 x 48 pixels.
int Sample(int x, int y, int c, int depth) {
  const int levels[] = {x * 2 + y, x + y * 3, 200 - x * 2 - y, x * 3 + 40};
  return levels[c] * ((1 << depth) - 1) / 255;
}

struct TPicture {
  int Width, Height;
  int Depth = 8;
  bool Alpha = false;
};

heif_image* MakeImage(const TPicture& p) {
  const bool deep = p.Depth > 8;
  const heif_chroma chroma =
      deep ? (p.Alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
           : (p.Alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  heif_image* image = nullptr;
  heif_image_create(p.Width, p.Height, heif_colorspace_RGB, chroma, &image);
  heif_image_add_plane(image, heif_channel_interleaved, p.Width, p.Height, p.Depth);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  const int channels = p.Alpha ? 4 : 3;
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x)
      for (int c = 0; c < channels; ++c) {
        const int v = Sample(x, y, c, p.Depth);
        std::uint8_t* at = plane + y * stride + (x * channels + c) * (deep ? 2 : 1);
        at[0] = static_cast<std::uint8_t>(v & 0xFF);
        if (deep) at[1] = static_cast<std::uint8_t>(v >> 8);
      }
  return image;
}

heif_error WriteToBytes(heif_context*, const void* data, size_t size, void* user) {
  auto* bytes = static_cast<TBytes*>(user);
  bytes->insert(bytes->end(), static_cast<const std::uint8_t*>(data),
                static_cast<const std::uint8_t*>(data) + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

struct TMetadata {
  TBytes Exif, Xmp, Icc;
};

// A HEIC file of the pictures encoded by libheif with x265; the last is the primary one.
TBytes HeicFile(const std::vector<TPicture>& pictures, const TMetadata& metadata = {}) {
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  EXPECT_EQ(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code,
            heif_error_Ok);
  heif_encoder_set_lossy_quality(encoder, 95);
  heif_image_handle* handle = nullptr;
  for (const TPicture& picture : pictures) {
    heif_image* image = MakeImage(picture);
    if (!metadata.Icc.empty())
      heif_image_set_raw_color_profile(image, "prof", metadata.Icc.data(), metadata.Icc.size());
    if (handle) heif_image_handle_release(handle);
    EXPECT_EQ(heif_context_encode_image(context, image, encoder, nullptr, &handle).code,
              heif_error_Ok);
    heif_image_release(image);
  }
  heif_context_set_primary_image(context, handle);
  if (!metadata.Exif.empty())
    heif_context_add_exif_metadata(context, handle, metadata.Exif.data(),
                                   static_cast<int>(metadata.Exif.size()));
  if (!metadata.Xmp.empty())
    heif_context_add_XMP_metadata(context, handle, metadata.Xmp.data(),
                                  static_cast<int>(metadata.Xmp.size()));
  heif_image_handle_release(handle);
  heif_encoder_release(encoder);
  TBytes bytes;
  heif_writer writer{1, WriteToBytes};
  heif_context_write(context, &writer, &bytes);
  heif_context_free(context);
  return bytes;
}

int To8(int value, int depth) {
  const int max = (1 << depth) - 1;
  return (value * 255 + max / 2) / max;
}

class HeifDecode : public testing::TestWithParam<TPicture> {};

TEST_P(HeifDecode, ThePictureComesBackClose) {
  const TPicture& p = GetParam();
  TIOParams io;
  const TImageBitmap image = LoadImageData(HeicFile({p}), io);
  EXPECT_EQ(io.FileType, TFileType::Heif);
  EXPECT_EQ(io.BitsPerSample, p.Depth);
  ASSERT_EQ(image.Width(), p.Width);
  ASSERT_EQ(image.Height(), p.Height);
  ASSERT_EQ(image.HasAlpha(), p.Alpha);
  TImageBitmap expected(p.Width, p.Height, TPixelLayout::Rgb24);
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x) {
      for (int c = 0; c < 3; ++c)
        expected.Row(y)[3 * x + 2 - c] =
            static_cast<std::uint8_t>(To8(Sample(x, y, c, p.Depth), p.Depth));
      if (p.Alpha)
        expected.Alpha().Row(y)[x] =
            static_cast<std::uint8_t>(To8(Sample(x, y, 3, p.Depth), p.Depth));
    }
  EXPECT_GT(test::CompareImages(image, expected).Psnr, 35);
  if (p.Alpha) {
    EXPECT_GT(test::CompareImages(*image.AlphaPlane(), *expected.AlphaPlane()).Psnr, 35);
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, HeifDecode,
                         testing::Values(TPicture{64, 48}, TPicture{17, 13, 8, true},
                                         TPicture{40, 30, 10, false}, TPicture{33, 21, 10, true}),
                         [](const auto& info) {
                           const TPicture& p = info.param;
                           return std::to_string(p.Width) + "x" + std::to_string(p.Height) + "_" +
                                  std::to_string(p.Depth) + (p.Alpha ? "bit_alpha" : "bit");
                         });

TEST(HeifTest, ThePrimaryImageIsTheOneRead) {
  TIOParams io;
  const TImageBitmap image = LoadImageData(HeicFile({{32, 16}, {24, 40}}), io);
  EXPECT_EQ(image.Width(), 24);
  EXPECT_EQ(image.Height(), 40);
}

TEST(HeifTest, ProfileExifAndXmpAreRead) {
  TMetadata metadata;
  metadata.Exif = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
  metadata.Xmp = {'<', 'x', '/', '>'};
  metadata.Icc = {1, 2, 3, 4, 5};
  TIOParams io;
  LoadImageData(HeicFile({{16, 16}}, metadata), io);
  EXPECT_EQ(io.Exif, metadata.Exif);
  EXPECT_EQ(io.Xmp, metadata.Xmp);
  EXPECT_EQ(io.IccProfile, metadata.Icc);
}

std::string LoadError(const TBytes& file, const TDecodeLimits& limits = {}) {
  TIOParams io;
  try {
    LoadImageData(file, io, limits);
  } catch (const TError& e) {
    return e.what();
  }
  return "no error";
}

TEST(HeifTest, BadFilesFailCleanly) {
  const TBytes file = HeicFile({{40, 30}});
  EXPECT_EQ(LoadError(TBytes(file.begin(), file.begin() + static_cast<long>(file.size() * 2 / 3))),
            "Corrupt or truncated HEIF data");
  EXPECT_EQ(LoadError(TBytes(file.begin(), file.begin() + 40)), "Corrupt or truncated HEIF data");
  EXPECT_EQ(LoadError(file, TDecodeLimits{.MaxPixels = 1000}), TooLargeMessage(40, 30, 1000));
}

}  // namespace
}  // namespace tw
