#include "imageio/CodecSupport.h"

#include <cstring>
#include <string>

#include "imageio/PixelBits.h"
#include "platform/Error.h"
#include "platform/MemoryBudget.h"

namespace tw {

void CheckImageSize(std::int64_t width, std::int64_t height, std::string_view format,
                    std::uint64_t maxPixels, double bytesPerPixel) {
  if (width <= 0 || height <= 0) ThrowCorrupt(format);
  CheckPixelLimit(width, height, maxPixels);
  CheckMemoryBudget(width, height, bytesPerPixel);
  // A side beyond this would overflow the int offsets of a 24-bit row.
  if (width > INT32_MAX / 4 || height > INT32_MAX / 4)
    throw TError("Image is too large: " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels");
}

void ThrowCorrupt(std::string_view format) {
  throw TError("Corrupt or truncated " + std::string(format) + " data");
}

bool IsBilevelSave(const TImageBitmap& image, const TIOParams& io) {
  return image.Layout() == TPixelLayout::Bits1 && io.SamplesPerPixel == 1 && io.BitsPerSample == 1;
}

bool IsBlackWhitePair(TRgb8 first, TRgb8 second) {
  constexpr TRgb8 black{0, 0, 0}, white{255, 255, 255};
  return (first == black && second == white) || (first == white && second == black);
}

namespace {

// Gray with the weights of Rec. 601, the usual luminance of 8-bit photographs.
int Luminance(int b, int g, int r) {
  return (r * 299 + g * 587 + b * 114 + 500) / 1000;
}

}  // namespace

TColorRows::TColorRows(const TImageBitmap& image, bool rgbOrder)
    : image_(image), rgbOrder_(rgbOrder) {
  if (image.Layout() != TPixelLayout::Rgb24 || rgbOrder)
    scratch_.resize(static_cast<std::size_t>(image.Width()) * 3);
}

const std::uint8_t* TColorRows::Row(int y) {
  const std::uint8_t* src = image_.Row(y).data();
  std::uint8_t* out = scratch_.data();
  const int width = image_.Width();
  switch (image_.Layout()) {
    case TPixelLayout::Rgb24:
      if (!rgbOrder_) return src;
      for (int x = 0; x < width; ++x, src += 3, out += 3) {
        out[0] = src[2];
        out[1] = src[1];
        out[2] = src[0];
      }
      break;
    case TPixelLayout::Gray8:
      for (int x = 0; x < width; ++x, out += 3) out[0] = out[1] = out[2] = src[x];
      break;
    case TPixelLayout::Bits1:
      for (int x = 0; x < width; ++x, out += 3) out[0] = out[1] = out[2] = GetBit(src, x) ? 255 : 0;
      break;
  }
  return scratch_.data();
}

TBilevelRows::TBilevelRows(const TImageBitmap& image) : image_(image) {
  if (image.Layout() != TPixelLayout::Bits1)
    scratch_.resize(RowBytes(TPixelLayout::Bits1, image.Width()));
}

const std::uint8_t* TBilevelRows::Row(int y) {
  const std::uint8_t* src = image_.Row(y).data();
  if (image_.Layout() == TPixelLayout::Bits1) return src;
  std::memset(scratch_.data(), 0, scratch_.size());
  const bool color = image_.Layout() == TPixelLayout::Rgb24;
  for (int x = 0; x < image_.Width(); ++x) {
    int gray = color ? Luminance(src[3 * x], src[3 * x + 1], src[3 * x + 2]) : src[x];
    if (gray >= 128) SetBit(scratch_.data(), x, true);
  }
  return scratch_.data();
}

}  // namespace tw
