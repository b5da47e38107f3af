#pragma once
// Colour reduction for palette formats (GIF, BMP, PCX): median cut over the image's
// colour histogram, optionally with Floyd-Steinberg error diffusion.
#include <cstdint>
#include <vector>

#include "imageio/ImageBitmap.h"

namespace tw {

struct TPaletteEntry {
  std::uint8_t R, G, B;
  friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

struct TPalettedImage {
  int Width = 0, Height = 0;
  std::vector<TPaletteEntry> Palette;
  std::vector<std::uint8_t> Indices;  // one index per pixel, rows top to bottom
};

// Reduces image (24-bit, 1-bit or 8-bit gray) to at most maxColors colours (2 to 256).
// An image with no more distinct colours than that keeps every colour exactly (and is not
// dithered). dither spreads each pixel's error over its neighbours (Floyd-Steinberg).
TPalettedImage QuantizeColors(const TImageBitmap& image, int maxColors, bool dither);

}  // namespace tw
