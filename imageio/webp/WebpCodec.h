#pragma once
// WebP through libwebp: lossy and lossless files, with alpha into the alpha plane; of an
// animation the first frame as shown. Saving writes lossy at io's quality or lossless, at
// io's effort, with the alpha plane when io.WriteAlpha asks and with its ICC profile, EXIF
// and XMP.
#include <cstdint>
#include <cstdio>
#include <span>

#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"
#include "imageio/ImageLimits.h"

namespace tw {

bool LooksLikeWebp(std::span<const std::uint8_t> head);

// Fills io's size, depth, whether the file was lossless, and its ICC profile, EXIF and
// XMP. Throws TError "Corrupt or truncated WebP data" on bad input.
TImageBitmap ReadWebp(std::span<const std::uint8_t> file, TIOParams& io,
                      const TDecodeLimits& limits = {});

void WriteWebp(const TImageBitmap& image, const TIOParams& io, std::FILE* out);

}  // namespace tw
