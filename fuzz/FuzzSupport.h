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
#include "platform/Error.h"

namespace tw::fuzz {

inline constexpr std::uint64_t kMaxFuzzPixels = std::uint64_t{1} << 20;
inline constexpr std::int64_t kMaxRoundTripPixels = 1 << 14;

template <typename Read, typename Write>
void DecodeAndRoundTrip(std::span<const std::uint8_t> input, Read read, Write write) {
  TImageBitmap image;
  try {
    TIOParams io;
    image = read(input, io, kMaxFuzzPixels);
  } catch (const TError&) {
    return;
  }
  if (static_cast<std::int64_t>(image.Width()) * image.Height() > kMaxRoundTripPixels) return;
  static constexpr int kDepths[] = {1, 4, 8, 24};
  const int bits = kDepths[input.size() % 4];
  const bool rle = input.size() & 4;
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = ::open_memstream(&buffer, &size);
  write(image, bits, rle, stream);
  std::fclose(stream);
  TIOParams io;
  const TImageBitmap back =
      read(std::span(reinterpret_cast<const std::uint8_t*>(buffer), size), io, kMaxFuzzPixels);
  std::free(buffer);
  if (back.Width() != image.Width() || back.Height() != image.Height()) std::abort();
}

}  // namespace tw::fuzz
