/*
 * Fits the options in io to the image that is about to replace the loaded file. KeepLoadedOptions
 * settles WriteAlpha first, because the GIF branch counts a transparent entry from it, and then
 * adjusts the palette depth. Both depth helpers rest on a colour count that gives up as soon as
 * the limit is passed.
 */
#include "imageio/LoadedOptions.h"

#include <algorithm>
#include <bit>
#include <unordered_set>

#include "imageio/CodecSupport.h"
#include "imageio/ImageFormats.h"

namespace tw {

namespace {

// The number of distinct colours in image, counted up to limit + 1 at most.
int CountColorsUpTo(const TImageBitmap& image, int limit) {
  if (image.Layout() == TPixelLayout::Bits1) return std::min(2, limit + 1);
  std::unordered_set<std::uint32_t> colors;
  TColorRows rows(image, false);
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* row = rows.Row(y);
    for (int x = 0; x < image.Width(); ++x, row += 3) {
      colors.insert(std::uint32_t{row[0]} | std::uint32_t{row[1]} << 8 |
                    std::uint32_t{row[2]} << 16);
      // Stopping here keeps the set small on images with many colours: with a limit of 16 the
      // seventeenth colour returns 17.
      if (static_cast<int>(colors.size()) > limit) return limit + 1;
    }
  }
  return static_cast<int>(colors.size());
}

bool IsPaletteDepth(const TIOParams& io) {
  return io.SamplesPerPixel == 1 && io.BitsPerSample >= 1 && io.BitsPerSample <= 8;
}

void KeepBmpPcxDepth(const TImageBitmap& image, TIOParams& io) {
  if (!IsPaletteDepth(io)) return;
  const bool fits = io.BitsPerSample == 1
                        ? image.Layout() == TPixelLayout::Bits1
                        : CountColorsUpTo(image, 1 << io.BitsPerSample) <= 1 << io.BitsPerSample;
  if (fits) return;
  io.SamplesPerPixel = 3;
  io.BitsPerSample = 8;
}

void KeepGifDepth(const TImageBitmap& image, TIOParams& io) {
  const int entries = CountColorsUpTo(image, 256) + (io.WriteAlpha ? 1 : 0);
  // The bit width of the highest index: 17 entries give bit_width(16) = 5. With 256 colours and a
  // transparent entry it is 9, which the clamp below cuts to 8.
  const int needed = std::bit_width(static_cast<unsigned>(std::max(entries - 1, 1)));
  io.SamplesPerPixel = 1;
  io.BitsPerSample = std::clamp(std::max(io.BitsPerSample, needed), 1, 8);
}

}  // namespace

void KeepLoadedOptions(const TImageBitmap& image, TIOParams& io) {
  const TImageFormat* format = FindFormat(io.FileType);
  io.WriteAlpha = format && format->WritesAlpha && image.HasAlpha();
  switch (io.FileType) {
    case TFileType::Bmp:
    case TFileType::Pcx:
      KeepBmpPcxDepth(image, io);
      break;
    case TFileType::Gif:
      KeepGifDepth(image, io);
      break;
    default:
      break;
  }
}

}  // namespace tw
