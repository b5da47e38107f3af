#pragma once
// Copies of pixel runs within rows of any layout, shared by the operations.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "imageio/ImageBitmap.h"
#include "imageio/PixelBits.h"

namespace tw {

// Bytes per pixel of a byte layout; 0 for the 1-bit layout.
inline std::size_t PixelBytes(TPixelLayout layout) {
  return layout == TPixelLayout::Rgb24 ? 3 : layout == TPixelLayout::Gray8 ? 1 : 0;
}

// Copies count pixels of a row starting at srcX into a row of the same layout at dstX.
inline void CopyRun(TPixelLayout layout, const std::uint8_t* src, int srcX, std::uint8_t* dst,
                    int dstX, int count) {
  if (count <= 0) return;
  std::size_t bpp = PixelBytes(layout);
  if (bpp == 0) {
    for (int i = 0; i < count; ++i) SetBit(dst, dstX + i, GetBit(src, srcX + i));
    return;
  }
  std::memcpy(dst + dstX * bpp, src + srcX * bpp, count * bpp);
}

}  // namespace tw
