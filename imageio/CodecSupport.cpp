/*
 * Checks stated image sizes, recognises ISO media files by their brands, and converts rows between
 * codec layouts and bitmaps. Decoders push rows in through StoreInterleavedRow; encoders pull them
 * through TColorRows or TBilevelRows, or take a whole block from InterleavedBgr, which itself
 * reads through TColorRows. Colour bitmaps hold blue, green, red, so red-first data is swapped on
 * the way. The row adapters keep a reference to the image, which must outlive them.
 */
#include "imageio/CodecSupport.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "imageio/PixelBits.h"
#include "platform/Error.h"
#include "platform/MemoryBudget.h"

namespace tw {

void CheckImageSize(std::int64_t width, std::int64_t height, std::string_view format,
                    std::uint64_t maxPixels, double bytesPerPixel) {
  // The sign is tested first, so the checks below see only positive sides. With 64-bit parameters,
  // an unsigned 32-bit size from a header does not turn negative.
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

bool HasIsoBrand(std::span<const std::uint8_t> head, std::span<const std::string_view> brands) {
  // Box size (4 bytes, big-endian), "ftyp", major brand, minor version, compatible brands.
  constexpr std::size_t kHeader = 16;
  // At least 16 bytes are required, so the major brand at offset 8 can be read without a further
  // check.
  if (head.size() < kHeader || std::memcmp(head.data() + 4, "ftyp", 4) != 0) return false;
  // The high bytes are widened before shifting: as an int, a first byte of 128 or more would
  // overflow when shifted by 24.
  const std::size_t boxSize =
      std::size_t{head[0]} << 24 | std::size_t{head[1]} << 16 | std::size_t{head[2]} << 8 | head[3];
  // The box may state more than the bytes at hand. A stated size under 20 leaves the loop below
  // nothing to read, and the major brand alone decides.
  const std::size_t end = std::min(boxSize, head.size());
  auto listed = [&](std::size_t at) {
    const std::string_view brand(reinterpret_cast<const char*>(head.data() + at), 4);
    return std::ranges::find(brands, brand) != brands.end();
  };
  if (listed(8)) return true;
  // Offset 12 is the minor version and is skipped. A 24-byte box has compatible brands at 16 and
  // 20; a partial one at the end is not read.
  for (std::size_t at = kHeader; at + 4 <= end; at += 4)
    if (listed(at)) return true;
  return false;
}

void StoreInterleavedRow(const std::uint8_t* row, const TInterleavedLayout& layout,
                         TImageBitmap& bitmap, int y) {
  const int channels = layout.Alpha ? 4 : 3;
  // Positions of red and blue within a source pixel; the output order is fixed.
  const int red = layout.Bgr ? 2 : 0, blue = layout.Bgr ? 0 : 2;
  std::uint8_t* out = bitmap.Row(y).data();
  std::uint8_t* alpha = layout.Alpha ? bitmap.Alpha().Row(y).data() : nullptr;
  const int width = bitmap.Width();
  if (layout.Bits <= 8) {
    for (int x = 0; x < width; ++x, row += channels, out += 3) {
      out[0] = row[blue];
      out[1] = row[1];
      out[2] = row[red];
      if (alpha) alpha[x] = row[3];
    }
    return;
  }
  const std::uint32_t max = (std::uint32_t{1} << layout.Bits) - 1;
  // The word is copied out because row need not be aligned for 16-bit access. Clipping to max
  // keeps the result within 255, and adding max / 2 rounds: with 10 bits, 512 gives (130560 + 511)
  // / 1023 = 128.
  auto reduce = [&](const std::uint8_t* word) {
    std::uint16_t value;
    std::memcpy(&value, word, sizeof value);
    return static_cast<std::uint8_t>((std::min<std::uint32_t>(value, max) * 255 + max / 2) / max);
  };
  for (int x = 0; x < width; ++x, row += 2 * channels, out += 3) {
    out[0] = reduce(row + 2 * blue);
    out[1] = reduce(row + 2);
    out[2] = reduce(row + 2 * red);
    if (alpha) alpha[x] = reduce(row + 6);
  }
}

std::vector<std::uint8_t> InterleavedBgr(const TImageBitmap& image, bool withAlpha) {
  // Null also when the image has no alpha plane: the block then has 3 bytes per pixel even if
  // withAlpha is set, and a caller must work out its stride accordingly.
  const TImageBitmap* alpha = withAlpha ? image.AlphaPlane() : nullptr;
  const std::size_t channels = alpha ? 4 : 3;
  const std::size_t width = static_cast<std::size_t>(image.Width());
  std::vector<std::uint8_t> pixels(width * channels * static_cast<std::size_t>(image.Height()));
  TColorRows rows(image, false);
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* src = rows.Row(y);
    std::uint8_t* out = pixels.data() + static_cast<std::size_t>(y) * width * channels;
    if (!alpha) {
      std::memcpy(out, src, width * 3);
      continue;
    }
    const std::uint8_t* a = alpha->Row(y).data();
    for (std::size_t x = 0; x < width; ++x, src += 3, out += 4) {
      std::memcpy(out, src, 3);
      out[3] = a[x];
    }
  }
  return pixels;
}

bool IsBlackWhitePair(TRgb8 first, TRgb8 second) {
  constexpr TRgb8 black{0, 0, 0}, white{255, 255, 255};
  return (first == black && second == white) || (first == white && second == black);
}

namespace {

// Gray with the weights of Rec. 601, the usual luminance of 8-bit photographs.
int Luminance(int b, int g, int r) {
  // The weights add up to 1000 and the 500 rounds, so white stays 255. Pure green gives 150 and
  // pure red 76, which TBilevelRows turns white and black.
  return (r * 299 + g * 587 + b * 114 + 500) / 1000;
}

}  // namespace

TColorRows::TColorRows(const TImageBitmap& image, bool rgbOrder)
    : image_(image), rgbOrder_(rgbOrder) {
  // Scratch stays empty only when Row returns the bitmap's own row; the two conditions must stay
  // in step.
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
  // Only white bits are set below, so without clearing, white pixels of the previous row would
  // remain.
  std::memset(scratch_.data(), 0, scratch_.size());
  const bool color = image_.Layout() == TPixelLayout::Rgb24;
  for (int x = 0; x < image_.Width(); ++x) {
    // A gray sample is its own luminance; 127 stays black and 128 becomes white.
    int gray = color ? Luminance(src[3 * x], src[3 * x + 1], src[3 * x + 2]) : src[x];
    if (gray >= 128) SetBit(scratch_.data(), x, true);
  }
  return scratch_.data();
}

}  // namespace tw
