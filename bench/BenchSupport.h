#pragma once
// The test picture every benchmark works on: a smooth photo-like gradient with fine
// texture, so that codecs, level stretches and filters see realistic content.
#include <cstdint>

#include "imageio/ImageBitmap.h"

namespace tw::bench {

inline constexpr int PhotoWidth = 6000, PhotoHeight = 4000;  // 24 megapixels

inline TImageBitmap Photo(int width = PhotoWidth, int height = PhotoHeight) {
  TImageBitmap image(width, height, TPixelLayout::Rgb24);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* p = image.Row(y).data();
    for (int x = 0; x < width; ++x, p += 3) {
      p[0] = static_cast<std::uint8_t>(20 + x * 200 / width + (x * 7 + y) % 13);
      p[1] = static_cast<std::uint8_t>(30 + y * 180 / height + (x + y * 3) % 11);
      p[2] = static_cast<std::uint8_t>(40 + (x + y) * 150 / (width + height));
    }
  }
  return image;
}

}  // namespace tw::bench
