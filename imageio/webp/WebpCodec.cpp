/*
 * Reads and writes WebP through libwebp, with the whole file held in memory. Reading checks the
 * size given in the header, decodes a still image or the first animation frame into a 24-bit
 * bitmap, with alpha where present, and collects the metadata chunks last. Writing turns the
 * settings into an encoder configuration, imports the pixels, encodes them into a buffer, repacks
 * that with any metadata and sends the result to the stream in one write.
 */
#include "imageio/webp/WebpCodec.h"

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "imageio/CodecSupport.h"
#include "platform/Error.h"

namespace tw {

namespace {

constexpr char kFormat[] = "WebP";
// The decoder's peak per pixel: the bitmap with its alpha plane and libwebp's own
// BGRA or YUV buffers.
constexpr double kDecodeBytesPerPixel = 12;

// The Exif chunk should hold the TIFF data alone; some writers put the JPEG marker's
// "Exif\0\0" in front of it.
std::vector<std::uint8_t> ExifPayload(const WebPData& chunk) {
  constexpr std::uint8_t kExifId[] = {'E', 'x', 'i', 'f', 0, 0};
  std::size_t skip = 0;
  // The size is tested first so that a short chunk is not compared past its end. A chunk of
  // exactly these 6 bytes yields an empty result.
  if (chunk.size >= sizeof kExifId && std::memcmp(chunk.bytes, kExifId, sizeof kExifId) == 0)
    skip = sizeof kExifId;
  return {chunk.bytes + skip, chunk.bytes + chunk.size};
}

void ReadMetadata(const WebPData& data, TIOParams& io) {
  std::unique_ptr<WebPDemuxer, decltype(&WebPDemuxDelete)> demux(WebPDemux(&data), WebPDemuxDelete);
  // Metadata that cannot be parsed does not fail the load; io.Metadata then stays as it was.
  if (!demux) return;
  auto chunk = [&](const char* fourcc, auto store) {
    WebPChunkIterator it;
    // Number 1 is the first chunk of that name. The iterator only points at the bytes, so store
    // copies them; a missing chunk leaves its field untouched.
    if (WebPDemuxGetChunk(demux.get(), fourcc, 1, &it)) store(it.chunk);
    WebPDemuxReleaseChunkIterator(&it);
  };
  chunk("ICCP",
        [&](const WebPData& c) { io.Metadata.IccProfile.assign(c.bytes, c.bytes + c.size); });
  chunk("EXIF", [&](const WebPData& c) { io.Metadata.Exif = ExifPayload(c); });
  chunk("XMP ", [&](const WebPData& c) { io.Metadata.Xmp.assign(c.bytes, c.bytes + c.size); });
}

// The first frame of an animation, composed on its canvas as a viewer shows it.
TImageBitmap ReadFirstFrame(const WebPData& data, int width, int height) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) ThrowCorrupt(kFormat);
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  std::unique_ptr<WebPAnimDecoder, decltype(&WebPAnimDecoderDelete)> decoder(
      WebPAnimDecoderNew(&data, &options), WebPAnimDecoderDelete);
  // The canvas belongs to the decoder and is freed with it, so its rows are copied into the bitmap
  // before returning.
  std::uint8_t* canvas = nullptr;
  int timestamp = 0;
  if (!decoder || !WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp))
    ThrowCorrupt(kFormat);
  WebPAnimInfo info;
  // The loop below reads width x height x 4 bytes of canvas, so the decoder's size must equal the
  // one from the header.
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info) ||
      info.canvas_width != static_cast<std::uint32_t>(width) ||
      info.canvas_height != static_cast<std::uint32_t>(height))
    ThrowCorrupt(kFormat);
  TImageBitmap bitmap(width, height, TPixelLayout::Rgb24, TImageBitmap::TUninitialized{});
  const TInterleavedLayout layout{.Bgr = true, .Alpha = true};
  for (int y = 0; y < height; ++y)
    StoreInterleavedRow(canvas + static_cast<std::size_t>(y) * width * 4, layout, bitmap, y);
  return bitmap;
}

TImageBitmap ReadStill(std::span<const std::uint8_t> file, int width, int height, bool alpha) {
  TImageBitmap bitmap(width, height, TPixelLayout::Rgb24, TImageBitmap::TUninitialized{});
  const std::size_t size = bitmap.Stride() * static_cast<std::size_t>(height);
  // Without alpha, libwebp writes straight into the bitmap, using its stride. With alpha the
  // channels come interleaved and need the second buffer, from which StoreInterleavedRow fills the
  // bitmap.
  if (!alpha) {
    if (!WebPDecodeBGRInto(file.data(), file.size(), bitmap.Data(), size,
                           static_cast<int>(bitmap.Stride())))
      ThrowCorrupt(kFormat);
    return bitmap;
  }
  const int stride = width * 4;
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(stride) * height);
  if (!WebPDecodeBGRAInto(file.data(), file.size(), bgra.data(), bgra.size(), stride))
    ThrowCorrupt(kFormat);
  const TInterleavedLayout layout{.Bgr = true, .Alpha = true};
  for (int y = 0; y < height; ++y)
    StoreInterleavedRow(bgra.data() + static_cast<std::size_t>(y) * stride, layout, bitmap, y);
  return bitmap;
}

// The encoder's picture, freed with it.
struct TWebpPicture : WebPPicture {
  TWebpPicture() {
    if (!WebPPictureInit(this)) throw TError("Cannot set up the WebP encoder");
  }
  ~TWebpPicture() { WebPPictureFree(this); }
  TWebpPicture(const TWebpPicture&) = delete;
  TWebpPicture& operator=(const TWebpPicture&) = delete;
};

// Buffer that WebPMemoryWrite grows while encoding. The destructor releases it, so the bytes must
// be copied out before then.
struct TWebpMemory : WebPMemoryWriter {
  TWebpMemory() { WebPMemoryWriterInit(this); }
  ~TWebpMemory() { WebPMemoryWriterClear(this); }
  TWebpMemory(const TWebpMemory&) = delete;
  TWebpMemory& operator=(const TWebpMemory&) = delete;
};

WebPConfig EncoderConfig(const TIOParams& io) {
  WebPConfig config;
  if (!WebPConfigInit(&config)) throw TError("Cannot set up the WebP encoder");
  config.lossless = io.WebpLossless ? 1 : 0;
  // Values out of range are pulled in: a quality of 120 becomes 100, a method of -1 becomes 0. In
  // lossless mode libwebp takes quality as effort, not as loss.
  config.quality = static_cast<float>(std::clamp(io.WebpQuality, 0, 100));
  config.method = std::clamp(io.WebpMethod, 0, 6);
  // Lossless keeps the colour of transparent pixels too, so that it stays lossless.
  config.exact = config.lossless;
  if (!WebPValidateConfig(&config)) throw TError("Invalid WebP settings");
  return config;
}

void ImportPixels(const TImageBitmap& image, bool alpha, TWebpPicture& picture) {
  picture.width = image.Width();
  picture.height = image.Height();
  int imported = 0;
  // Rows that are already BGR are imported directly when no alpha is wanted. Otherwise
  // InterleavedBgr builds a packed copy, which can go once the import has converted it into the
  // picture's own planes.
  if (image.Layout() == TPixelLayout::Rgb24 && !alpha) {
    imported = WebPPictureImportBGR(&picture, image.Data(), static_cast<int>(image.Stride()));
  } else {
    const std::vector<std::uint8_t> pixels = InterleavedBgr(image, alpha);
    imported = alpha ? WebPPictureImportBGRA(&picture, pixels.data(), image.Width() * 4)
                     : WebPPictureImportBGR(&picture, pixels.data(), image.Width() * 3);
  }
  if (!imported) throw TError("Out of memory writing a WebP file");
}

// The encoded image with the metadata chunks added (through the muxer, which writes the
// extended header they need).
std::vector<std::uint8_t> WithMetadata(const TWebpMemory& encoded, const TIOParams& io) {
  const WebPData image{encoded.mem, encoded.size};
  if (io.Metadata.IccProfile.empty() && io.Metadata.Exif.empty() && io.Metadata.Xmp.empty())
    return {image.bytes, image.bytes + image.size};
  std::unique_ptr<WebPMux, decltype(&WebPMuxDelete)> mux(WebPMuxNew(), WebPMuxDelete);
  // The 0 tells the muxer not to copy, so encoded and io.Metadata must stay unchanged until
  // WebPMuxAssemble has run. Once a step fails, ok stays false and add does nothing more.
  bool ok = mux && WebPMuxSetImage(mux.get(), &image, 0) == WEBP_MUX_OK;
  auto add = [&](const char* fourcc, const auto& block) {
    const WebPData chunk{reinterpret_cast<const std::uint8_t*>(block.data()), block.size()};
    if (ok && !block.empty()) ok = WebPMuxSetChunk(mux.get(), fourcc, &chunk, 0) == WEBP_MUX_OK;
  };
  add("ICCP", io.Metadata.IccProfile);
  add("EXIF", io.Metadata.Exif);
  add("XMP ", io.Metadata.Xmp);
  WebPData assembled;
  WebPDataInit(&assembled);
  if (!ok || WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK)
    throw TError("Cannot add the metadata to a WebP file");
  std::vector<std::uint8_t> bytes(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  return bytes;
}

}  // namespace

// Bytes 4 to 7 hold the RIFF length, which differs from file to file and is not compared.
bool LooksLikeWebp(std::span<const std::uint8_t> head) {
  return head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 &&
         std::memcmp(head.data() + 8, "WEBP", 4) == 0;
}

TImageBitmap ReadWebp(std::span<const std::uint8_t> file, TIOParams& io,
                      const TDecodeLimits& limits) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(file.data(), file.size(), &features) != VP8_STATUS_OK) ThrowCorrupt(kFormat);
  CheckImageSize(features.width, features.height, kFormat, limits.MaxPixels, kDecodeBytesPerPixel);
  const WebPData data{file.data(), file.size()};
  TImageBitmap bitmap = features.has_animation
                            ? ReadFirstFrame(data, features.width, features.height)
                            : ReadStill(file, features.width, features.height, features.has_alpha);
  // io is filled only after the decode succeeded, so an image that fails to decode leaves it
  // untouched.
  io.FileType = TFileType::Webp;
  io.Width = features.width;
  io.Height = features.height;
  io.BitsPerSample = 8;
  io.SamplesPerPixel = bitmap.HasAlpha() ? 4 : 3;
  // libwebp reports 2 for lossless, 1 for lossy and 0 for undefined or mixed, so 0 is recorded as
  // not lossless.
  io.WebpLossless = features.format == 2;
  ReadMetadata(data, io);
  return bitmap;
}

void WriteWebp(const TImageBitmap& image, const TIOParams& io, std::FILE* out) {
  if (image.Width() > WEBP_MAX_DIMENSION || image.Height() > WEBP_MAX_DIMENSION)
    throw TError("WebP images cannot be larger than 16383 x 16383 pixels");
  const WebPConfig config = EncoderConfig(io);
  TWebpPicture picture;
  // Must be set before ImportPixels, because the import fills either ARGB or YUV planes by it; the
  // lossless encoder works on ARGB.
  picture.use_argb = config.lossless;
  ImportPixels(image, io.WriteAlpha && image.HasAlpha(), picture);
  TWebpMemory encoded;
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &encoded;
  if (!WebPEncode(&config, &picture)) throw TError("Cannot encode the WebP image");
  // out is not touched until the file is complete, so a failed encode writes nothing to it.
  const std::vector<std::uint8_t> bytes = WithMetadata(encoded, io);
  if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) throw TError("Write Error");
}

}  // namespace tw
