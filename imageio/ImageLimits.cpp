/*
 * Compares an image's dimensions with a pixel limit and words the error for those above it.
 */
#include "imageio/ImageLimits.h"

#include "platform/Error.h"

namespace tw {

std::string TooLargeMessage(std::int64_t width, std::int64_t height, std::uint64_t maxPixels) {
  const std::string limit =
      maxPixels == kMaxImagePixels ? "1 gigapixel" : std::to_string(maxPixels) + " pixels";
  return "Image is too large: " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels (more than " + limit + ")";
}

void CheckPixelLimit(std::int64_t width, std::int64_t height, std::uint64_t maxPixels) {
  // Also keeps zero out of the division. At one gigapixel and height 30,000 the quotient is
  // 33,333: that width passes, 33,334 throws.
  if (width <= 0 || height <= 0) return;
  // Divided, not multiplied, so that no product overflows.
  if (static_cast<std::uint64_t>(width) > maxPixels / static_cast<std::uint64_t>(height))
    throw TError(TooLargeMessage(width, height, maxPixels));
}

}  // namespace tw
