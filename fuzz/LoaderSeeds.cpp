// Writes small seed files of every format the loader reads, each saver option that changes
// the file's structure once, into the folder given as the only argument.
#include <libheif/heif.h>
#include <openjpeg.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "imageio/ImageLoader.h"
#include "platform/Error.h"

namespace {

namespace fs = std::filesystem;
using tw::TIOParams;

constexpr int kWidth = 24, kHeight = 16;

tw::TImageBitmap Picture() {
  tw::TImageBitmap image(kWidth, kHeight, tw::TPixelLayout::Rgb24);
  // x counts bytes, three to a pixel. The cast wraps the sum modulo 256: the last byte of the last
  // row is 71 * 7 + 15 * 13 = 692, stored as 180.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < 3 * kWidth; ++x)
      image.Row(y)[x] = static_cast<std::uint8_t>(x * 7 + y * 13);
  return image;
}

tw::TImageBitmap PictureWithAlpha() {
  tw::TImageBitmap image = Picture();
  // Alpha rises from 0 to 23 * 10 = 230 along each row, so it does not wrap.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) image.Alpha().Row(y)[x] = static_cast<std::uint8_t>(x * 10);
  return image;
}

// No tweak names a format, so the extension in name decides which one is written. The tweak is a
// plain function pointer: a lambda passed here cannot capture anything.
void Save(const fs::path& folder, const std::string& name, void (*tweak)(TIOParams&),
          bool alpha = false) {
  TIOParams io;
  tweak(io);
  tw::SaveImageFile(alpha ? PictureWithAlpha() : Picture(), folder / name, io);
}

// HEIF is read only too: its seed comes from libheif's HEVC encoder.
void SaveHeic(const fs::path& path) {
  heif_context* context = heif_context_alloc();
  // Both start as null because the chain of calls below stops at its first failure, and the
  // release code must be able to tell what was made.
  heif_encoder* encoder = nullptr;
  heif_image* image = nullptr;
  bool ok =
      heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code ==
          heif_error_Ok &&
      heif_image_create(kWidth, kHeight, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, &image)
              .code == heif_error_Ok &&
      heif_image_add_plane(image, heif_channel_interleaved, kWidth, kHeight, 8).code ==
          heif_error_Ok;
  if (ok) {
    // libheif may pad its rows beyond the 4 * 24 = 96 bytes of pixels, so each row is found by the
    // stride it reports.
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // The pattern runs through all four channels, so alpha varies too.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < 4 * kWidth; ++x)
        plane[y * stride + x] = static_cast<std::uint8_t>(x * 7 + y * 13);
    // The context has an image to write only once encoding has succeeded, hence the order.
    ok = heif_context_encode_image(context, image, encoder, nullptr, nullptr).code ==
             heif_error_Ok &&
         heif_context_write_to_file(context, path.c_str()).code == heif_error_Ok;
  }
  // Everything is released before the throw below, so a failure leaks nothing.
  if (image) heif_image_release(image);
  if (encoder) heif_encoder_release(encoder);
  heif_context_free(context);
  if (!ok) throw tw::TError("libheif could not write " + path.string());
}

// JPEG 2000 is read only, so its seeds come from OpenJPEG's encoder.
void SaveJpeg2000(const fs::path& path, OPJ_CODEC_FORMAT format, int components) {
  // One entry per component: steps of 1 mean no subsampling, so each component holds the full 24 x
  // 16 samples, at 8 bits.
  std::vector<opj_image_cmptparm_t> parms(components);
  for (auto& p : parms) {
    p = {};
    p.dx = p.dy = 1;
    p.w = kWidth;
    p.h = kHeight;
    p.prec = 8;
  }
  opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(components), parms.data(),
                                        components == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
  // opj_image_create sizes the components but leaves the image's own extent on the reference grid
  // to the caller; its origin stays at 0, 0.
  image->x1 = kWidth;
  image->y1 = kHeight;
  // Samples are ints in one array per component, so the remainder keeps them within 8 bits. The
  // step of 40 sets components apart: the first pixel of three is 0, 40, 80.
  for (int c = 0; c < components; ++c)
    for (int i = 0; i < kWidth * kHeight; ++i) image->comps[c].data[i] = (i * 5 + c * 40) % 256;
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  // Two resolutions mean one wavelet split, from 24 x 16 down to 12 x 8.
  parameters.numresolution = 2;
  parameters.tcp_numlayers = 1;
  // Rate 0 puts no size limit on the single layer.
  parameters.tcp_rates[0] = 0;
  parameters.cp_disto_alloc = 1;
  opj_codec_t* codec = opj_create_compress(format);
  opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
  // The encoder needs these calls in this order; the first that fails stops the rest.
  const bool ok = opj_setup_encoder(codec, &parameters, image) &&
                  opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                  opj_end_compress(codec, stream);
  // Destroying the stream also closes the file.
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  if (!ok) throw tw::TError("OpenJPEG could not write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path folder = argv[1];
  fs::create_directories(folder);
  // The first failure ends the run with status 1; seeds already written stay in the folder.
  try {
    Save(folder, "baseline.jpg", [](TIOParams&) {});
    Save(folder, "progressive.jpg", [](TIOParams& io) { io.JpegProgressive = true; });
    Save(folder, "plain.png", [](TIOParams&) {});
    Save(folder, "adam7.png", [](TIOParams& io) { io.PngInterlaced = true; });
    Save(folder, "none.tif", [](TIOParams&) {});
    Save(folder, "lzw.tif", [](TIOParams& io) { io.TiffCompression = tw::TTiffCompression::Lzw; });
    Save(folder, "jpeg.tif",
         [](TIOParams& io) { io.TiffCompression = tw::TTiffCompression::Jpeg; });
    Save(folder, "packbits.tif",
         [](TIOParams& io) { io.TiffCompression = tw::TTiffCompression::PackBits; });
    Save(folder, "huffman.tif",
         [](TIOParams& io) { io.TiffCompression = tw::TTiffCompression::CcittHuffman; });
    // GIF pixels are palette indexes, hence one sample per pixel.
    Save(folder, "plain.gif", [](TIOParams& io) { io.SamplesPerPixel = 1; });
    Save(folder, "interlaced.gif", [](TIOParams& io) {
      io.SamplesPerPixel = 1;
      io.BitsPerSample = 4;
      io.GifInterlaced = true;
    });
    Save(folder, "lossy.webp", [](TIOParams&) {});
    Save(
        folder, "lossless-alpha.webp", [](TIOParams& io) { io.WebpLossless = true; }, true);
    Save(folder, "420.avif", [](TIOParams&) {});
    Save(
        folder, "444-alpha.avif", [](TIOParams& io) { io.AvifSubsampling = 444; }, true);
    SaveHeic(folder / "alpha.heic");
    // J2K is the bare codestream and JP2 the same coding inside a file of boxes, so the two seeds
    // start with different bytes.
    SaveJpeg2000(folder / "gray.j2k", OPJ_CODEC_J2K, 1);
    SaveJpeg2000(folder / "rgb.jp2", OPJ_CODEC_JP2, 3);
  } catch (const tw::TError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
