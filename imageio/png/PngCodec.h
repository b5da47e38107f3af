#pragma once
// PNG through libpng: every colour type and bit depth decodes (16-bit reduced to 8,
// transparency to an alpha plane, 1-bit black and white to the 1-bit layout); saving
// writes 24-bit colour with io's deflate level, row filter, interlace and background.
#include <cstdint>
#include <cstdio>
#include <span>

#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"
#include "imageio/ImageLimits.h"

namespace tw {

bool LooksLikePng(std::span<const std::uint8_t> head);

// Fills io's size, depth, interlace, background, resolution and ICC profile. Throws
// TError "Corrupt or truncated PNG data" on bad input.
TImageBitmap ReadPng(std::span<const std::uint8_t> file, TIOParams& io,
                     const TDecodeLimits& limits = {});

void WritePng(const TImageBitmap& image, const TIOParams& io, std::FILE* out);

}  // namespace tw
