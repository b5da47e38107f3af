/*
 * Builds HEIC files in memory from computed pictures and rewrites the stated size in finished
 * files. HeicFile turns each picture into a libheif image with MakeImage, encodes it into one
 * context and has libheif write that context through WriteToBytes. HeifSample supplies each pixel
 * value, so a test can call it again to learn what a decoded pixel should be close to.
 */
#include "tests/support/HeifFixture.h"

#include <libheif/heif.h>

#include <stdexcept>
#include <string>
#include <string_view>

// x265 keeps a few small buffers of its encoder until the process ends: the leak checker of
// sanitizer builds is told so, since every HEIC fixture goes through it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libx265.so\n";
}

namespace tw::test {

namespace {

void Check(const heif_error& error) {
  if (error.code != heif_error_Ok)
    throw std::runtime_error(std::string("libheif: ") + error.message);
}

// The returned image belongs to the caller, who releases it with heif_image_release.
heif_image* MakeImage(const THeifPicture& p) {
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
        const int v = HeifSample(x, y, c, p.Depth);
        // Rows are reached by stride, which may exceed the bytes the pixels need. With three deep
        // channels, sample 1 of pixel 2 lies (2 * 3 + 1) * 2 = 14 bytes into its row.
        std::uint8_t* at = plane + y * stride + (x * channels + c) * (deep ? 2 : 1);
        at[0] = static_cast<std::uint8_t>(v & 0xFF);
        if (deep) at[1] = static_cast<std::uint8_t>(v >> 8);
      }
  return image;
}

// Appends, because libheif may hand over the output in more than one piece; user is the vector
// given to heif_context_write.
heif_error WriteToBytes(heif_context*, const void* data, size_t size, void* user) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(user);
  bytes->insert(bytes->end(), static_cast<const std::uint8_t*>(data),
                static_cast<const std::uint8_t*>(data) + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

}  // namespace

int HeifSample(int x, int y, int c, int depth) {
  // At x = y = 63 the levels are 189, 252, 11 and 229, so they stay within 0..255. Multiplying
  // before dividing keeps precision: level 200 becomes 802 at depth 10.
  const int levels[] = {x * 2 + y, x + y * 3, 200 - x * 2 - y, x * 3 + 40};
  return levels[c] * ((1 << depth) - 1) / 255;
}

std::vector<std::uint8_t> HeicFile(const std::vector<THeifPicture>& pictures,
                                   const THeifMetadata& metadata) {
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  Check(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder));
  heif_encoder_set_lossy_quality(encoder, 95);
  heif_image_handle* handle = nullptr;
  for (const THeifPicture& picture : pictures) {
    heif_image* image = MakeImage(picture);
    if (!metadata.Icc.empty())
      heif_image_set_raw_color_profile(image, "prof", metadata.Icc.data(), metadata.Icc.size());
    // Only the previous picture's handle is dropped, so after the loop handle is the last
    // picture's. The list must therefore hold at least one picture.
    if (handle) heif_image_handle_release(handle);
    Check(heif_context_encode_image(context, image, encoder, nullptr, &handle));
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
  std::vector<std::uint8_t> bytes;
  heif_writer writer{1, WriteToBytes};
  Check(heif_context_write(context, &writer, &bytes));
  heif_context_free(context);
  return bytes;
}

void StateImageSize(std::vector<std::uint8_t>& file, std::uint32_t width, std::uint32_t height) {
  const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
  // The box type, its version and flags, then width and height, big-endian.
  const std::size_t at = bytes.find("ispe") + 8;
  // When the box is missing, find returns npos and adding 8 wraps round to 7, which the first test
  // catches.
  if (at < 8 || at + 8 > file.size()) throw std::runtime_error("no image extent box");
  for (int i = 0; i < 4; ++i) {
    // Highest byte first: 70000 is stored as 00 01 11 70.
    file[at + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    file[at + 4 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
  }
}

}  // namespace tw::test
