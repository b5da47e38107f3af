#pragma once
// TIFF through libtiff: the first page of strip or tile images, bilevel, gray, palette,
// RGB, RGBA and CMYK, 8 or 16 bits, with any compression libtiff decodes. Saving writes
// 24-bit colour, or 1 bit for the CCITT schemes.
#include <cstdint>
#include <cstdio>
#include <span>

#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"
#include "imageio/ImageLimits.h"

namespace tw {

bool LooksLikeTiff(std::span<const std::uint8_t> head);

// Fills io's size, depth, compression, resolution, ICC profile, XMP and description.
// Throws TError "Corrupt or truncated TIFF data" on bad input, "Unsupported TIFF image:
// ..." for a valid layout libtiff cannot turn into colour.
TImageBitmap ReadTiff(std::span<const std::uint8_t> file, TIOParams& io,
                      const TDecodeLimits& limits = {});

// Writes with io.TiffCompression (JPEG at io.TiffJpegQuality). The CCITT schemes store
// one bit per pixel: colour pixels become white from mid-gray luminance (128) upwards;
// other schemes store a black-and-white image saved at 1 x 1 bit (IsBilevelSave) so too.
// libtiff seeks back to rewrite its directory, so out must be seekable.
void WriteTiff(const TImageBitmap& image, const TIOParams& io, std::FILE* out);

}  // namespace tw
