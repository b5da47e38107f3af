#pragma once
// Our BMP codec.
//
// Reads Windows v3/v4/v5 and OS/2 v1/v2 headers at 1, 4, 8, 16, 24 and 32 bits per pixel,
// uncompressed, RLE4, RLE8 and bit fields, bottom-up and top-down. A 1-bit file whose two
// colours are black and white comes out in the 1-bit layout, everything else as 24-bit;
// 32-bit files get an alpha plane when their alpha channel is not all zero.
//
// Writes a Windows v3 file at 1, 4, 8 or 24 bits per pixel; palettes come from the colour
// quantiser, 1-bit files are black and white.
#include <cstdint>
#include <cstdio>
#include <span>

#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"
#include "imageio/ImageLimits.h"

namespace tw {

// True when head (the first bytes of a file, at least 2) starts like a BMP file.
bool LooksLikeBmp(std::span<const std::uint8_t> head);

// Decodes a whole BMP file held in memory and records its type, size, depth and resolution
// in io. Throws TError ("Corrupt or truncated BMP data", "Unsupported BMP ...", or the
// too-large message when the image has more than maxPixels pixels).
TImageBitmap ReadBmp(std::span<const std::uint8_t> file, TIOParams& io,
                     const TDecodeLimits& limits = {});

// Encodes image (any layout) at PaletteFormatDepth(io) bits per pixel (1, 4, 8 or 24).
// io.BmpCompression 1 selects RLE8 for 8 bits and RLE4 for 4 bits and is ignored
// otherwise. A resolution of 0 is not written. Throws TError when the stream fails or the
// image cannot be stored in a BMP.
void WriteBmp(const TImageBitmap& image, const TIOParams& io, std::FILE* out);

}  // namespace tw
