#pragma once
// Part of the codec module the format table loads on first use (imageio/HeifAvifCodecs.h).
// HEIC and other HEIF files through libheif, read only: the primary image, turned and
// cropped as the file says, with alpha into the alpha plane; 10- and 12-bit samples are
// reduced to 8 bits with rounding.
#include <cstdint>
#include <span>

#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"
#include "imageio/ImageLimits.h"

namespace tw {

// Fills io's size, depth, ICC profile, EXIF and XMP. Throws TError "Corrupt or truncated
// HEIF data" on bad input, and says so when libheif has no decoder for the file's coding.
TImageBitmap ReadHeif(std::span<const std::uint8_t> file, TIOParams& io,
                      const TDecodeLimits& limits = {});

}  // namespace tw
