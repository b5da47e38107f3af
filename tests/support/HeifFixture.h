#pragma once
// HEIC files made in the tests with libheif's own HEVC encoder (x265), since Tarnwell only
// reads HEIF; and forged sizes in HEIF and AVIF headers.
#include <cstdint>
#include <vector>

namespace tw::test {

// Sample c (red, green, blue, alpha) of pixel (x, y) at that depth: a smooth picture that
// HEVC at high quality keeps close, with the channels far apart; up to 64 x 64 pixels.
int HeifSample(int x, int y, int c, int depth);

struct THeifPicture {
  int Width, Height;
  int Depth = 8;
  bool Alpha = false;
};

struct THeifMetadata {
  std::vector<std::uint8_t> Exif, Xmp, Icc;
};

// A HEIC file holding the pictures of HeifSample; the last one is the primary image and
// carries the metadata. Throws std::runtime_error when libheif fails.
std::vector<std::uint8_t> HeicFile(const std::vector<THeifPicture>& pictures,
                                   const THeifMetadata& metadata = {});

// Rewrites the size that the first image-extent box of a HEIF or AVIF file states.
void StateImageSize(std::vector<std::uint8_t>& file, std::uint32_t width, std::uint32_t height);

}  // namespace tw::test
