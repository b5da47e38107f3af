#pragma once
// Part of the codec module the format table loads on first use (imageio/HeifAvifCodecs.h).
// AVIF through libavif: 8-, 10- and 12-bit colour or gray with alpha into the alpha plane,
// deeper samples reduced to 8 bits with rounding, turned and mirrored as the file says; of
// a sequence the first image. Saving
// writes 8-bit colour at io's quality, speed and chroma subsampling, with the alpha plane
// when io.WriteAlpha asks and with its ICC profile, EXIF and XMP.
#include <cstdint>
#include <cstdio>
#include <span>

#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"
#include "imageio/ImageLimits.h"

namespace tw {

// Fills io's size, depth, ICC profile, EXIF and XMP. Throws TError "Corrupt or truncated
// AVIF data" on bad input, and says so when no AV1 decoder is installed.
TImageBitmap ReadAvif(std::span<const std::uint8_t> file, TIOParams& io,
                      const TDecodeLimits& limits = {});

void WriteAvif(const TImageBitmap& image, const TIOParams& io, std::FILE* out);

}  // namespace tw
