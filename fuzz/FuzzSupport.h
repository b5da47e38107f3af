#pragma once
// What every decoder fuzzer does with an input: decode it with a pixel limit small enough
// for the fuzzer's memory budget, and when that works on a small image, write the image
// back at a depth chosen by the input and check that the file decodes to the same size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"
#include "imageio/ImageFormats.h"
#include "platform/Error.h"

namespace tw::fuzz {

inline constexpr TDecodeLimits kFuzzLimits{.MaxPixels = std::uint64_t{1} << 20};
inline constexpr std::int64_t kMaxRoundTripPixels = 1 << 14;

inline void DecodeAndRoundTrip(std::span<const std::uint8_t> input, TReadImage read,
                               TWriteImage write) {
  TImageBitmap image;
  try {
    TIOParams io;
    image = read(input, io, kFuzzLimits);
  } catch (const TError&) {
    return;
  }
  if (static_cast<std::int64_t>(image.Width()) * image.Height() > kMaxRoundTripPixels) return;
  static constexpr int kDepths[] = {1, 4, 8, 24};
  TIOParams saved;
  const int bits = kDepths[input.size() % 4];
  saved.SamplesPerPixel = bits > 8 ? 3 : 1;
  saved.BitsPerSample = bits / saved.SamplesPerPixel;
  saved.BmpCompression = saved.PcxCompression = (input.size() & 4) ? 1 : 0;
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = ::open_memstream(&buffer, &size);
  write(image, saved, stream);
  std::fclose(stream);
  TIOParams io;
  const TImageBitmap back =
      read(std::span(reinterpret_cast<const std::uint8_t*>(buffer), size), io, kFuzzLimits);
  std::free(buffer);
  if (back.Width() != image.Width() || back.Height() != image.Height()) std::abort();
}

}  // namespace tw::fuzz
