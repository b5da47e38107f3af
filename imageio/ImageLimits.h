#pragma once
// The limits every decoder and every operation that makes a new image obeys, and the one
// message for an image above them.
#include <cstdint>
#include <string>

namespace tw {

// Images above one gigapixel are refused: their bitmaps would not fit in memory anyway.
inline constexpr std::uint64_t kMaxImagePixels = 1'000'000'000;

// What a decoder may allocate for one image.
struct TDecodeLimits {
  std::uint64_t MaxPixels = kMaxImagePixels;
};

// "Image is too large: <width> x <height> pixels (more than 1 gigapixel)"; another limit
// is named in pixels.
std::string TooLargeMessage(std::int64_t width, std::int64_t height,
                            std::uint64_t maxPixels = kMaxImagePixels);

// Throws TError with TooLargeMessage when width x height exceeds maxPixels. Sizes that
// are not both positive pass: what an empty or negative size means is the caller's rule.
void CheckPixelLimit(std::int64_t width, std::int64_t height,
                     std::uint64_t maxPixels = kMaxImagePixels);

}  // namespace tw
