#pragma once
// GIF through giflib: the first frame with its global or local palette, transparency as
// an alpha plane, interlaced or not. Saving reduces the picture to 2^BitsPerSample
// colours (median cut with Floyd-Steinberg dithering) and writes one frame.
#include <cstdint>
#include <cstdio>
#include <span>

#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"
#include "imageio/ImageLimits.h"

namespace tw {

bool LooksLikeGif(std::span<const std::uint8_t> head);

// Fills io's size, palette depth and interlace flag. A frame smaller than the logical
// screen sits at its offset; the rest of the screen is transparent. Throws TError
// "Corrupt or truncated GIF data" on bad input.
TImageBitmap ReadGif(std::span<const std::uint8_t> file, TIOParams& io,
                     const TDecodeLimits& limits = {});

// Writes with a palette of 2^io.BitsPerSample colours (1 to 8 bits) and io.GifInterlaced.
void WriteGif(const TImageBitmap& image, const TIOParams& io, std::FILE* out);

}  // namespace tw
