#pragma once
// Our PCX codec.
//
// Reads 1-bit (one plane), 4-bit (four 1-bit planes or one 4-bit plane, header palette),
// 8-bit (trailing 256-colour palette) and 24-bit (three 8-bit planes) files, run-length
// encoded or uncompressed. A 1-bit file in black and white comes out in the 1-bit layout,
// everything else as 24-bit.
//
// Writes version 5 files at 1, 4 (four planes), 8 or 24 (three planes) bits per pixel;
// palettes come from the colour quantiser, 1-bit files are black and white.
#include <cstdint>
#include <cstdio>
#include <span>

#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"
#include "imageio/ImageLimits.h"

namespace tw {

// True when head (the first bytes of a file, at least 4) starts like a PCX file.
bool LooksLikePcx(std::span<const std::uint8_t> head);

// Decodes a whole PCX file held in memory and records its type, size, depth and resolution
// in io. Throws TError ("Corrupt or truncated PCX data", "Unsupported PCX ...", or the
// too-large message when the image has more than maxPixels pixels).
TImageBitmap ReadPcx(std::span<const std::uint8_t> file, TIOParams& io,
                     const TDecodeLimits& limits = {});

// Encodes image (any layout) at PaletteFormatDepth(io) bits per pixel (1, 4, 8 or 24);
// run-length encoded when io.PcxCompression is 1, otherwise uncompressed. A resolution of
// 0 is not written. Throws TError when the stream fails or the image is wider or higher
// than PCX allows (65535 pixels).
void WritePcx(const TImageBitmap& image, const TIOParams& io, std::FILE* out);

}  // namespace tw
