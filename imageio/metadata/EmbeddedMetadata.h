#pragma once
// Saving a format whose metadata the metadata library writes (JPEG, TIFF): the codec
// encodes the pixels and the colour profile, the library adds the rest.
#include <cstdio>

#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"

namespace tw {

using TEncodePixels = void (*)(const TImageBitmap& image, const TIOParams& io, std::FILE* out);

// Runs encode into out; when io carries EXIF, XMP, IPTC or a comment, encode writes the
// pixels alone into memory first, and that file with all of io's metadata embedded goes
// to out.
void WriteWithEmbeddedMetadata(const TImageBitmap& image, const TIOParams& io, std::FILE* out,
                               TEncodePixels encode);

}  // namespace tw
