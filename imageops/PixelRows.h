#pragma once
// Pixel access within rows, shared by the operations: the bits of 1-bit rows and copies
// of pixel runs in any layout.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "imageio/ImageBitmap.h"

namespace tw {

// Pixel x of a 1-bit row: true for white (a set bit, most significant bit leftmost).
inline bool GetBit(const std::uint8_t* row, int x) {
  return row[x >> 3] & (0x80 >> (x & 7));
}

inline void SetBit(std::uint8_t* row, int x, bool white) {
  auto bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
  row[x >> 3] = static_cast<std::uint8_t>(white ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
}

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
