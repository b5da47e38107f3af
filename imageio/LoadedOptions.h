#pragma once
// What an in-place rewrite keeps of the file it replaces. The loader records the file's
// own options in TIOParams (TIFF compression, JPEG quality and sampling, interlacing,
// palette depth); KeepLoadedOptions fits them to the image about to be written back in
// the same format:
// - transparency is written as alpha where the format holds it (PNG, TIFF, GIF);
// - a black-and-white PNG or TIFF stays one bit per pixel (IsBilevelSave);
// - BMP and PCX keep their palette depth while the image's colours still fit in it (a
//   1-bit file stays 1-bit only for a black-and-white image), else they become 24-bit;
// - GIF keeps its palette depth, deepened as far as the colours (and a transparent
//   entry) need, up to 8 bits.
#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"

namespace tw {

void KeepLoadedOptions(const TImageBitmap& image, TIOParams& io);

}  // namespace tw
