/*
 * Writes test pictures whose every sample follows from its position, component and precision. A
 * test passes a case to the encoder, loads the file and calls the same formula for the expected
 * values.
 */
#pragma once
// Small JPEG 2000 files made by OpenJPEG itself, for the decoder's tests.
#include <gtest/gtest.h>
#include <openjpeg.h>

#include <filesystem>
#include <vector>

namespace tw::test {

inline constexpr int kJp2Width = 33, kJp2Height = 21;

// For x 2, y 3, c 1 and 8 bits: 58 + 159 + 71 + 6 = 294, and 294 % 256 = 38. The x * y term keeps
// rows from being shifted copies of each other.
inline int Jp2Sample(int x, int y, int c, int precision) {
  return (x * 29 + y * 53 + c * 71 + x * y) % (1 << precision);
}

struct TJp2Case {
  const char* Name;
  OPJ_CODEC_FORMAT Codec;
  int Components;
  int Precision;
  OPJ_COLOR_SPACE Space;
  int TileSide = 0;  // 0: one tile
};

// Encodes losslessly with OpenJPEG itself.
inline void EncodeJp2(const std::filesystem::path& path, const TJp2Case& c) {
  std::vector<opj_image_cmptparm_t> parms(c.Components);
  for (auto& p : parms) {
    p = {};
    p.dx = p.dy = 1;
    p.w = kJp2Width;
    p.h = kJp2Height;
    p.prec = static_cast<OPJ_UINT32>(c.Precision);
  }
  opj_image_t* image =
      opj_image_create(static_cast<OPJ_UINT32>(c.Components), parms.data(), c.Space);
  // The picture's extent is set apart from the component sizes above, and both must agree.
  image->x1 = kJp2Width;
  image->y1 = kJp2Height;
  for (int i = 0; i < c.Components; ++i)
    for (int y = 0; y < kJp2Height; ++y)
      for (int x = 0; x < kJp2Width; ++x)
        image->comps[i].data[y * kJp2Width + x] = Jp2Sample(x, y, i, c.Precision);
  if (c.Components == 4 || c.Components == 2) image->comps[c.Components - 1].alpha = 1;
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.numresolution = 3;  // the image must be at least 2^(n-1) pixels high
  parameters.tcp_numlayers = 1;
  // The default parameters use the reversible wavelet, so rate 0 discards nothing.
  parameters.tcp_rates[0] = 0;  // lossless
  parameters.cp_disto_alloc = 1;
  if (c.TileSide > 0) {
    parameters.tile_size_on = OPJ_TRUE;
    parameters.cp_tdx = parameters.cp_tdy = c.TileSide;
  }
  opj_codec_t* codec = opj_create_compress(c.Codec);
  ASSERT_TRUE(opj_setup_encoder(codec, &parameters, image));
  opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
  ASSERT_TRUE(opj_start_compress(codec, image, stream));
  ASSERT_TRUE(opj_encode(codec, stream));
  ASSERT_TRUE(opj_end_compress(codec, stream));
  // Destroying the stream closes the file, so the caller can read it back at once.
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
}

}  // namespace tw::test
