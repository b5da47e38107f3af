#pragma once
// The image data (the IDAT stream) of a non-interlaced 8-bit RGB PNG, made on the thread
// pool: rows are filtered and deflated in bands of about 256 KiB and the bands are joined
// into one zlib stream, as parallel gzip tools do. Levels 4 and up go through
// libdeflate band by band (or Huffman coding alone where that is smaller), levels 1 to 3
// through zlib, each band's compressor primed with the 32 KiB before it. Files come out
// within a percent or two of a single zlib stream's size, and the bytes do not depend on
// the thread count.
#include <cstdint>
#include <functional>
#include <span>

#include "imageio/ImageBitmap.h"

namespace tw {

// Hands the zlib stream of image's rows at deflate level 0 to 9 (0 = stored) to write
// in pieces, in order, one for each IDAT chunk; only a few bands are held at a time.
// write is called from the pool's threads as the bands are done, one call at a time,
// while later bands are still compressed; what it throws reaches the caller.
// filter: 0 None, 1 Sub, 2 Paeth; anything else picks a filter per row by the usual
// smallest-sum rule over all five.
void CompressPngRows(const TImageBitmap& image, int level, int filter,
                     const std::function<void(std::span<const std::uint8_t>)>& write);

}  // namespace tw
