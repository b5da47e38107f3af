#pragma once
// What our palette-image codecs (BMP, PCX) share beyond imageio/CodecSupport.h:
// little-endian fields, turning palette indices into bitmap rows, padded palettes and
// checked writes.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"
#include "imageio/quantize/ColorQuantizer.h"

namespace tw {

// 1, 4, 8 or 24 bits per pixel for BMP and PCX from the saved depth: samples times bits,
// rounded up to the next depth those formats store.
int PaletteFormatDepth(const TIOParams& io);

// Little-endian fields; the caller has checked that the bytes are there.
inline std::uint16_t LoadLe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t LoadLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void AppendLe16(std::vector<std::uint8_t>& out, std::uint32_t value);
void AppendLe32(std::vector<std::uint8_t>& out, std::uint32_t value);

// Turns rows of palette indices into bitmap rows. A two-entry black-and-white palette
// gives the 1-bit layout (set bit white) when bilevel is allowed; anything else 24-bit.
// Indices beyond the palette show black.
class TPaletteExpander {
 public:
  TPaletteExpander(std::vector<TPaletteEntry> palette, bool allowBilevel);
  TPixelLayout Layout() const { return layout_; }
  void ExpandRow(std::span<const std::uint8_t> indices, std::span<std::uint8_t> row) const;

 private:
  std::vector<TPaletteEntry> palette_;
  TPixelLayout layout_;
  std::uint8_t whiteIndex_ = 1;
};

// Entry i of a palette, black beyond its end (palettes are padded to the depth's size).
inline TPaletteEntry PaletteAt(const std::vector<TPaletteEntry>& palette, std::size_t i) {
  return i < palette.size() ? palette[i] : TPaletteEntry{0, 0, 0};
}

// Writes bytes to out; throws TError naming the format when the stream fails.
void WriteChecked(std::FILE* out, std::span<const std::uint8_t> bytes, std::string_view format);

}  // namespace tw
