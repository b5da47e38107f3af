#pragma once
// Helpers shared by the BMP, PCX and colour quantiser tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"
#include "platform/Error.h"

namespace tw::test {

using TBytes = std::vector<std::uint8_t>;

// What a writer puts into a stream.
template <typename Write>
TBytes WriteToMemory(Write write) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = ::open_memstream(&buffer, &size);
  auto release = [&] {
    std::fclose(stream);
    std::free(buffer);
  };
  try {
    write(stream);
  } catch (...) {
    release();
    throw;
  }
  std::fflush(stream);
  TBytes bytes(buffer, buffer + size);
  release();
  return bytes;
}

// Save parameters for a BMP or PCX file of bitsPerPixel 1, 4, 8 or 24, run-length encoded
// when rle.
inline TIOParams PaletteSaveParams(int bitsPerPixel, bool rle, double dpiX = 0, double dpiY = 0) {
  TIOParams io;
  io.SamplesPerPixel = bitsPerPixel > 8 ? 3 : 1;
  io.BitsPerSample = bitsPerPixel / io.SamplesPerPixel;
  io.BmpCompression = io.PcxCompression = rle ? 1 : 0;
  io.DpiX = dpiX;
  io.DpiY = dpiY;
  return io;
}

// A 24-bit image of at most `colors` colours laid out as runs of varying length (1 to 300
// pixels) mixed with stretches where every pixel differs from the next, so run-length
// encoders meet long runs, short runs and literals.
inline TImageBitmap MakeRunsAndNoise(int width, int height, int colors) {
  TImageBitmap image(width, height, TPixelLayout::Rgb24);
  std::uint32_t state = 12345;
  auto next = [&] { return state = state * 1103515245u + 12345u, state >> 16; };
  auto color = [&](std::uint32_t i, std::uint8_t* p) {
    i %= static_cast<std::uint32_t>(colors);
    p[0] = static_cast<std::uint8_t>(i * 37);
    p[1] = static_cast<std::uint8_t>(i * 91 + 7);
    p[2] = static_cast<std::uint8_t>(i * 13 + i / 7);
  };
  for (int y = 0; y < height; ++y) {
    std::uint8_t* p = image.Row(y).data();
    for (int x = 0; x < width;) {
      const int length = std::min<int>(width - x, 1 + static_cast<int>(next() % 300));
      const bool run = next() % 2;
      const std::uint32_t first = next();
      for (int i = 0; i < length; ++i, ++x, p += 3) color(run ? first : first + i, p);
    }
  }
  return image;
}

inline int CountColors(const TImageBitmap& image) {
  std::set<std::uint32_t> colors;
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* p = image.Row(y).data();
    for (int x = 0; x < image.Width(); ++x, p += 3) colors.insert(p[0] | p[1] << 8 | p[2] << 16);
  }
  return static_cast<int>(colors.size());
}

// The message of the TError that call throws, or "(no error)".
template <typename Call>
std::string ErrorOf(Call call) {
  try {
    call();
  } catch (const TError& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace tw::test
