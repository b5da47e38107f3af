/*
 * Decodes the primary image of a HEIF file into a 24-bit bitmap and collects its EXIF, XMP and
 * colour profile. ReadHeif opens a context on the caller's bytes, checks the size the handle
 * reports, has libheif decode to interleaved RGB and passes the result to Convert, then lets
 * ReadMetadata fill io. Owning pointers release the context, handle and image when a step throws.
 * Failures to open or decode go through Check and end the read, while unreadable metadata is
 * dropped and the picture still loads.
 */
#include "imageio/heif/HeifCodec.h"

#include <libheif/heif.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "imageio/CodecSupport.h"
#include "imageio/metadata/Metadata.h"
#include "platform/Error.h"

namespace tw {

namespace {

constexpr char kFormat[] = "HEIF";
// The decoder's peak per pixel: the bitmap with its alpha plane, the decoded YCbCr
// planes and the interleaved RGBA image (16 bits per sample for deep images).
constexpr double kDecodeBytesPerPixel = 20;

using TContext = std::unique_ptr<heif_context, decltype(&heif_context_free)>;
using THandle = std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)>;
using TImage = std::unique_ptr<heif_image, decltype(&heif_image_release)>;

// A missing decoder and exhausted memory get their own messages, since neither means that the file
// is damaged.
void Check(const heif_error& error) {
  if (error.code == heif_error_Ok) return;
  if (error.code == heif_error_Unsupported_feature &&
      error.subcode == heif_suberror_Unsupported_codec)
    throw TError("Cannot read HEIF: no decoder for this file's compression is installed");
  if (error.code == heif_error_Memory_allocation_error)
    throw TError("Out of memory reading a HEIF file");
  ThrowCorrupt(kFormat);
}

// Deep samples are requested as two bytes each in the machine's own byte order, so a row can be
// read as native 16-bit words: 10 bits with alpha on a little-endian machine gives RRGGBBAA_LE, 8
// bytes a pixel.
heif_chroma Chroma(bool deep, bool alpha) {
  constexpr bool little = std::endian::native == std::endian::little;
  if (!deep) return alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
  if (alpha)
    return little ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBBAA_BE;
  return little ? heif_chroma_interleaved_RRGGBB_LE : heif_chroma_interleaved_RRGGBB_BE;
}

TImageBitmap Convert(const heif_image& image, int width, int height, bool alpha) {
  int stride = 0;
  const std::uint8_t* plane =
      heif_image_get_plane_readonly(&image, heif_channel_interleaved, &stride);
  // The range counts the significant bits of a sample, such as 10, not the 16 bits that store it.
  const int bits = heif_image_get_bits_per_pixel_range(&image, heif_channel_interleaved);
  // The loop below walks the plane by the handle's size, so a decoded image of another size must
  // not get past this test.
  if (!plane || heif_image_get_width(&image, heif_channel_interleaved) != width ||
      heif_image_get_height(&image, heif_channel_interleaved) != height || bits < 1 || bits > 16)
    ThrowCorrupt(kFormat);
  // The pixels can start uninitialised because the loop stores each row.
  TImageBitmap bitmap(width, height, TPixelLayout::Rgb24, TImageBitmap::TUninitialized{});
  const TInterleavedLayout layout{.Bgr = false, .Alpha = alpha, .Bits = bits};
  for (int y = 0; y < height; ++y)
    StoreInterleavedRow(plane + static_cast<std::size_t>(y) * stride, layout, bitmap, y);
  return bitmap;
}

// A failed read gives an empty block, which leaves the field in ReadMetadata empty, so a later
// block of the same type can still fill it.
std::vector<std::uint8_t> MetadataBlock(const heif_image_handle& handle, heif_item_id id) {
  std::vector<std::uint8_t> block(heif_image_handle_get_metadata_size(&handle, id));
  if (heif_image_handle_get_metadata(&handle, id, block.data()).code != heif_error_Ok) return {};
  return block;
}

// A HEIF Exif block starts with the offset (4 bytes, big-endian) from its end to the
// TIFF header; the TIFF data alone is what the other formats carry.
std::vector<std::uint8_t> TiffPart(const std::vector<std::uint8_t>& block) {
  if (block.size() < 4) return {};
  // With the bytes 0, 0, 0, 6 in front, the offset is 6 and the TIFF data starts at byte 10 of the
  // block.
  const std::size_t offset = std::size_t{block[0]} << 24 | std::size_t{block[1]} << 16 |
                             std::size_t{block[2]} << 8 | block[3];
  if (offset > block.size() - 4) return {};
  return {block.begin() + 4 + static_cast<std::ptrdiff_t>(offset), block.end()};
}

void AssignText(std::string& text, const std::vector<std::uint8_t>& block) {
  text.assign(block.begin(), block.end());
}

void ReadMetadata(const heif_image_handle& handle, TIOParams& io) {
  const int count = heif_image_handle_get_number_of_metadata_blocks(&handle, nullptr);
  // A negative count would turn into a huge size in the cast.
  std::vector<heif_item_id> ids(static_cast<std::size_t>(std::max(count, 0)));
  heif_image_handle_get_list_of_metadata_block_IDs(&handle, nullptr, ids.data(), count);
  for (heif_item_id id : ids) {
    const std::string_view type = heif_image_handle_get_metadata_type(&handle, id);
    const std::string_view content = heif_image_handle_get_metadata_content_type(&handle, id);
    if (type == "Exif" && io.Metadata.Exif.empty())
      io.Metadata.Exif = TiffPart(MetadataBlock(handle, id));
    else if (type == "mime" && content == "application/rdf+xml" && io.Metadata.Xmp.empty())
      AssignText(io.Metadata.Xmp, MetadataBlock(handle, id));
  }
  const heif_color_profile_type profile = heif_image_handle_get_color_profile_type(&handle);
  // These two types carry raw ICC bytes; an nclx profile describes the colours by code numbers and
  // has no ICC data to copy.
  if (profile != heif_color_profile_type_prof && profile != heif_color_profile_type_rICC) return;
  io.Metadata.IccProfile.resize(heif_image_handle_get_raw_color_profile_size(&handle));
  if (heif_image_handle_get_raw_color_profile(&handle, io.Metadata.IccProfile.data()).code !=
      heif_error_Ok)
    io.Metadata.IccProfile.clear();
}

}  // namespace

TImageBitmap ReadHeif(std::span<const std::uint8_t> file, TIOParams& io,
                      const TDecodeLimits& limits) {
  TContext context(heif_context_alloc(), heif_context_free);
  if (!context) throw TError("Out of memory reading a HEIF file");
  // The library's own side limit would refuse large images as out of memory; ours decides,
  // before anything is decoded.
  heif_context_set_maximum_image_size_limit(context.get(), INT32_MAX / 4);
  // The context goes on reading from file's memory during the decode, so those bytes must stay
  // valid until the context is released.
  Check(
      heif_context_read_from_memory_without_copy(context.get(), file.data(), file.size(), nullptr));
  heif_image_handle* primary = nullptr;
  Check(heif_context_get_primary_image_handle(context.get(), &primary));
  THandle handle(primary, heif_image_handle_release);
  const int width = heif_image_handle_get_width(primary);
  const int height = heif_image_handle_get_height(primary);
  CheckImageSize(width, height, kFormat, limits.MaxPixels, kDecodeBytesPerPixel);
  const bool alpha = heif_image_handle_has_alpha_channel(primary) != 0;
  const int bits = heif_image_handle_get_luma_bits_per_pixel(primary);
  heif_image* decoded = nullptr;
  Check(
      heif_decode_image(primary, &decoded, heif_colorspace_RGB, Chroma(bits > 8, alpha), nullptr));
  TImage image(decoded, heif_image_release);
  TImageBitmap bitmap = Convert(*decoded, width, height, alpha);
  io.FileType = TFileType::Heif;
  io.Width = width;
  io.Height = height;
  // Records the depth in the file, such as 10, although the bitmap holds 8 bits; libheif reports
  // an unknown depth as -1, which counts as 8.
  io.BitsPerSample = bits > 0 ? bits : 8;
  io.SamplesPerPixel = alpha ? 4 : 3;
  ReadMetadata(*primary, io);
  MarkUpright(io.Metadata);  // libheif applies the rotation and mirror boxes
  return bitmap;
}

}  // namespace tw
