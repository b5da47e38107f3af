#pragma once
// Tone and colour operations: they change pixel values without moving pixels, work on
// 24-bit pixels (a 1-bit or gray image is converted first) and run inside the
// processor's frame, so only the work area and, with a selection, only selected pixels
// change. Fixed per-channel functions go through 256-entry tables; rows are split over
// the shared pool, and results do not depend on the thread count.
//
// Also here: the row and table kernels the other pixel families reuse.
#include <array>
#include <cstdint>

#include "imageops/PixelProcessor.h"
#include "platform/Parallel.h"

namespace tw {

class TImageView;

// The gray level of a pixel, shared by the histogram and the filters.
constexpr int GrayLevel(int red, int green, int blue) {
  return (21 * red + 71 * green + 8 * blue) / 100;
}

struct THistogramEntry {
  std::uint32_t Red = 0, Green = 0, Blue = 0, Gray = 0;
};
using THistogram = std::array<THistogramEntry, 256>;

// Counts the levels of the work area (the whole image, or the selected pixels of the
// selection) after converting the image to 24-bit. No undo snapshot.
void ComputeHistogram(TPixelProcessor& proc, THistogram& histogram);

// Stretches each channel between its own cuts, found where a thousandth of the pixels
// lies beyond them. A channel whose low cut is not below its high cut (one or two
// occupied levels) is left unchanged. Caption "AutoLevel".
void AutoLevel(TImageView& view);
// The same stretch with one pair of cuts from the gray levels, applied to all three
// channels, which keeps hues. Caption "AutoContrast".
void AutoContrast(TImageView& view);
// Adds brightness to every channel after moving it away from 127 (contrast > 0, scaled
// by 10) or towards it (contrast < 0; -255 collapses everything to 127).
// Caption "Brightness&Contrast".
void BrightnessContrast(TImageView& view, int brightness, int contrast);
// v + amount × (255 - v) div 255 per channel; amount in -255..255. Caption "Lightness".
void Lightness(TImageView& view, int amount);
// Shifts hue (degrees), saturation and lightness (percent) in HSL space; every pixel is
// converted there and back even when all shifts are 0. Caption "HSLvar h,s,l".
void HSLvar(TPixelProcessor& proc, int hue, int saturation, int lightness);
// Adds an offset to each channel. Caption "IntensityRGBall r,g,b".
void IntensityRGBall(TPixelProcessor& proc, int red, int green, int blue);
// A set of colour channels, with the numeric codes of its bits; combine with |.
enum class TChannels : int { Red = 1, Green = 2, Blue = 4, All = 7 };
constexpr TChannels operator|(TChannels a, TChannels b) {
  return static_cast<TChannels>(static_cast<int>(a) | static_cast<int>(b));
}

// Gamma correction of the channels in the set; gamma above 1 brightens the mid-tones. A
// 1-bit or gray image becomes 24-bit first, since the channels of a colour are what the
// set selects. Caption "GammaCorrect".
void GammaCorrect(TPixelProcessor& proc, TChannels channels, double gamma);

// ---- Kernels shared by the pixel families ----

// One table per stored channel, in memory order blue, green, red.
using TChannelTable = std::array<std::uint8_t, 256>;
using TChannelTables = std::array<TChannelTable, 3>;
TChannelTable IdentityTable();

// Calls rowFn(first byte of the work area in row y, y) for every work-area row of a
// 24-bit or 8-bit gray bitmap, rows on the shared pool; rowFn must touch only its row.
template <class TRowFn>
void ForEachWorkRow(const TProcessingFrame& frame, TRowFn rowFn) {
  const std::size_t bytesPerPixel = frame.Bitmap->Layout() == TPixelLayout::Rgb24 ? 3 : 1;
  ParallelFor(frame.Y2 - frame.Y1, [&](int begin, int end) {
    for (int y = frame.Y1 + begin; y < frame.Y1 + end; ++y)
      rowFn(frame.Bitmap->Row(y).data() + frame.X1 * bytesPerPixel, y);
  });
}

// Calls pixelFn(bgr) for every 24-bit pixel of the work area.
template <class TPixelFn>
void ForEachRgbPixel(const TProcessingFrame& frame, TPixelFn pixelFn) {
  const int width = frame.X2 - frame.X1;
  ForEachWorkRow(frame, [&](std::uint8_t* p, int) {
    for (int x = 0; x < width; ++x, p += 3) pixelFn(p);
  });
}

// Replaces every channel of every 24-bit work-area pixel through its table.
void ApplyChannelTables(const TProcessingFrame& frame, const TChannelTables& tables);

}  // namespace tw
