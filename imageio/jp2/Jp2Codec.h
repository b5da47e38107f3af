#pragma once
// JPEG 2000 reading through OpenJPEG: the .jp2 box format and raw code streams (.j2k,
// .j2c). Gray, gray + alpha, RGB, RGBA, sYCC and CMYK components of any precision become
// 24-bit colour (1-bit gray becomes the 1-bit layout); subsampled components are
// stretched to the image grid.
#include <cstdint>
#include <span>

#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"
#include "imageio/ImageLimits.h"

namespace tw {

bool LooksLikeJpeg2000(std::span<const std::uint8_t> head);

// Fills io's size, depth and ICC profile. Throws TError "Corrupt or truncated JPEG 2000
// data" on bad input.
TImageBitmap ReadJpeg2000(std::span<const std::uint8_t> file, TIOParams& io,
                          const TDecodeLimits& limits = {});

}  // namespace tw
