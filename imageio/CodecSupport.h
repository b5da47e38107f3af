#pragma once
// Helpers every codec shares: the size check, the error texts, and the row adapters that
// let encoders take any bitmap layout without converting the whole image first.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"
#include "imageio/ImageLimits.h"

namespace tw {

// Throws the "Corrupt or truncated <format> data" error for an image that stated
// non-positive dimensions, CheckPixelLimit's error for one above maxPixels, and
// CheckMemoryBudget's for one whose decoding, at bytesPerPixel at its peak (the bitmap,
// its alpha plane and the decoder's own buffers), would not fit the memory budget.
void CheckImageSize(std::int64_t width, std::int64_t height, std::string_view format,
                    std::uint64_t maxPixels, double bytesPerPixel);

[[noreturn]] void ThrowCorrupt(std::string_view format);

// Whether a black-and-white image is to be stored with one bit per pixel: its saved depth
// is 1 x 1 bit, as its loading recorded for a black-and-white file (recipes save 24-bit).
bool IsBilevelSave(const TImageBitmap& image, const TIOParams& io);

// Whether an ISO base media file (HEIF, AVIF) starts with a file-type box whose major or
// compatible brands include one of brands (four characters each).
bool HasIsoBrand(std::span<const std::uint8_t> head, std::span<const std::string_view> brands);

// How a decoder hands over its rows: interleaved red, green, blue (or blue, green, red),
// then alpha when Alpha is set; up to 8 bits one byte per sample, deeper samples as
// native 16-bit words holding Bits bits.
struct TInterleavedLayout {
  bool Bgr = false;
  bool Alpha = false;
  int Bits = 8;
};

// Stores one such row into row y of a 24-bit bitmap (and its alpha plane when the layout
// has alpha), reducing deeper samples to 8 bits with rounding.
void StoreInterleavedRow(const std::uint8_t* row, const TInterleavedLayout& layout,
                         TImageBitmap& bitmap, int y);

// The image as one block of rows of blue, green, red (and its alpha plane when withAlpha),
// stride Width x 3 (or 4), for encoders that take a whole picture.
std::vector<std::uint8_t> InterleavedBgr(const TImageBitmap& image, bool withAlpha);

// Whether a two-entry palette is pure black and white (in either order).
bool IsBlackWhitePair(TRgb8 first, TRgb8 second);

// Rows of any bitmap as 24-bit colour, in blue-green-red or red-green-blue order. A
// 24-bit bitmap's rows in its own order come straight from the bitmap; other rows are
// converted into one reused scratch row.
class TColorRows {
 public:
  TColorRows(const TImageBitmap& image, bool rgbOrder);
  // Valid until the next call.
  const std::uint8_t* Row(int y);

 private:
  const TImageBitmap& image_;
  bool rgbOrder_;
  std::vector<std::uint8_t> scratch_;
};

// Rows of any bitmap as 1 bit per pixel (set bit white); colour and gray pixels become
// white when their luminance reaches mid-gray (128).
class TBilevelRows {
 public:
  explicit TBilevelRows(const TImageBitmap& image);
  const std::uint8_t* Row(int y);

 private:
  const TImageBitmap& image_;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace tw
