// The Resample frame (target size, undo, alpha handling) and the dispatch to the
// families, plus the two that need no pass structure: pixel picking and the 1-bit
// projections.
#include "imageops/Resample.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imageio/ImageLimits.h"
#include "imageio/PixelBits.h"
#include "imageops/Canvas.h"
#include "imageops/PixelProcessor.h"
#include "imageops/ResampleFamilies.h"
#include "platform/Parallel.h"

namespace tw {

namespace {

using resample::Channels;

bool IsProjection(TResampleFilter f) {
  return f == TResampleFilter::rfProjectBW || f == TResampleFilter::rfProjectWB;
}

// Source index of every destination index: Trunc(i × (source / destination)).
std::vector<int> PickedIndices(int sourceSize, int destinationSize) {
  double ratio = static_cast<double>(sourceSize) / destinationSize;
  std::vector<int> indices(destinationSize);
  for (int i = 0; i < destinationSize; ++i)
    indices[i] = std::min(static_cast<int>(i * ratio), sourceSize - 1);
  return indices;
}

void PickPixels(const TImageBitmap& source, TImageBitmap& destination) {
  std::vector<int> columns = PickedIndices(source.Width(), destination.Width());
  std::vector<int> rows = PickedIndices(source.Height(), destination.Height());
  ParallelFor(destination.Height(), [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::uint8_t* src = source.Row(rows[y]).data();
      std::uint8_t* dst = destination.Row(y).data();
      if (source.Layout() == TPixelLayout::Bits1) {
        for (int x = 0; x < destination.Width(); ++x) SetBit(dst, x, GetBit(src, columns[x]));
        continue;
      }
      int bpp = Channels(source);
      for (int x = 0; x < destination.Width(); ++x)
        std::memcpy(dst + x * bpp, src + columns[x] * bpp, bpp);
    }
  });
}

// Source range [First, Last] that destination index i covers, at least one pixel.
struct TCover {
  int First, Last;
};

std::vector<TCover> Covers(int sourceSize, int destinationSize) {
  std::vector<TCover> covers(destinationSize);
  for (int i = 0; i < destinationSize; ++i) {
    auto first = static_cast<int>(static_cast<long long>(i) * sourceSize / destinationSize);
    auto end = static_cast<int>((static_cast<long long>(i + 1) * sourceSize + destinationSize - 1) /
                                destinationSize);
    covers[i] = {first, std::max(first, end - 1)};
  }
  return covers;
}

// 1-bit to 1-bit: a destination pixel takes the winning colour when any source pixel
// it covers has it, so thin lines of that colour survive a reduction.
void Project(const TImageBitmap& source, TImageBitmap& destination, bool blackWins) {
  std::vector<TCover> columns = Covers(source.Width(), destination.Width());
  std::vector<TCover> rows = Covers(source.Height(), destination.Height());
  bool winner = !blackWins;  // the bit value of the winning colour
  ParallelFor(destination.Height(), [&](int begin, int end) {
    std::vector<char> found(source.Width());
    for (int y = begin; y < end; ++y) {
      std::fill(found.begin(), found.end(), 0);
      for (int r = rows[y].First; r <= rows[y].Last; ++r) {
        const std::uint8_t* src = source.Row(r).data();
        for (int x = 0; x < source.Width(); ++x) found[x] |= GetBit(src, x) == winner;
      }
      std::uint8_t* dst = destination.Row(y).data();
      for (int x = 0; x < destination.Width(); ++x) {
        bool any = std::any_of(found.begin() + columns[x].First,
                               found.begin() + columns[x].Last + 1, [](char f) { return f; });
        SetBit(dst, x, any ? winner : !winner);
      }
    }
  });
}

// Hidden colour would bleed into the visible pixels next to it; mid-gray bleeds least.
void SetTransparentToMidGray(TImageBitmap& color, const TImageBitmap& alpha) {
  int bpp = Channels(color);
  ParallelFor(color.Height(), [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::uint8_t* a = alpha.Row(y).data();
      std::uint8_t* p = color.Row(y).data();
      for (int x = 0; x < color.Width(); ++x)
        if (a[x] == 0) std::memset(p + x * bpp, 128, bpp);
    }
  });
}

// A 24-bit or gray plane by the filter's family. The projections, which only have a
// meaning for 1-bit images, pick pixels here.
TImageBitmap ResamplePlane(const TImageBitmap& source, int width, int height,
                           TResampleFilter filter) {
  TImageBitmap result(width, height, source.Layout());
  if (IsKernelFilter(filter))
    resample::Kernel(source, result, filter);
  else if (filter == TResampleFilter::rfFastLinear)
    resample::FastLinear(source, result);
  else if (filter == TResampleFilter::rfBilinear || filter == TResampleFilter::rfBicubic)
    resample::AreaCoverage(source, result, filter == TResampleFilter::rfBicubic);
  else
    PickPixels(source, result);
  return result;
}

// A 1-bit image through the filters that make it 24-bit: the kernels work on its 0/255
// values; the linear and area codes interpolate when either axis grows and take centred
// box means otherwise.
TImageBitmap ResampleBitsAsGray(const TImageBitmap& bits, const TImageBitmap* alpha, int width,
                                int height, TResampleFilter filter) {
  TImageBitmap gray = resample::ExpandedToRgb24(bits);
  if (alpha) SetTransparentToMidGray(gray, *alpha);
  if (IsKernelFilter(filter)) return ResamplePlane(gray, width, height, filter);
  TImageBitmap result(width, height, TPixelLayout::Rgb24);
  if (width <= bits.Width() && height <= bits.Height())
    resample::CentredBox(gray, result);
  else
    resample::FastLinear(gray, result, true);
  return result;
}

TImageBitmap ResampleBits(const TImageBitmap& bits, const TImageBitmap* alpha, int width,
                          int height, TResampleFilter filter) {
  bool keepsBits = filter == TResampleFilter::rfNone || IsProjection(filter) ||
                   (!IsKernelFilter(filter) && width == bits.Width() && height == bits.Height());
  if (!keepsBits) return ResampleBitsAsGray(bits, alpha, width, height, filter);
  TImageBitmap result(width, height, TPixelLayout::Bits1);
  if (IsProjection(filter))
    Project(bits, result, filter == TResampleFilter::rfProjectBW);
  else if (filter == TResampleFilter::rfNone)
    PickPixels(bits, result);
  else
    result = bits;
  return result;
}

// The alpha plane follows the colour's family, except that the linear, area and
// projection codes all use the fast linear rules on it.
TImageBitmap ResampleAlpha(const TImageBitmap& alpha, int width, int height,
                           TResampleFilter filter) {
  bool linear = filter >= TResampleFilter::rfFastLinear;
  return ResamplePlane(alpha, width, height, linear ? TResampleFilter::rfFastLinear : filter);
}

// A target side: -1 follows the other side's ratio (computed by the caller), 0 keeps
// the current size, anything else counts as its absolute value; at least 1.
std::int64_t TargetSide(int argument, int current) {
  std::int64_t side = argument == 0 ? current : std::llabs(static_cast<long long>(argument));
  return std::max<std::int64_t>(side, 1);
}

}  // namespace

namespace resample {

TImageBitmap ExpandedToRgb24(const TImageBitmap& image) {
  if (image.Layout() == TPixelLayout::Rgb24) {
    TImageBitmap copy = image;
    copy.RemoveAlpha();
    return copy;
  }
  TImageBitmap result(image.Width(), image.Height(), TPixelLayout::Rgb24);
  bool bits = image.Layout() == TPixelLayout::Bits1;
  ParallelFor(image.Height(), [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::uint8_t* src = image.Row(y).data();
      std::uint8_t* dst = result.Row(y).data();
      for (int x = 0; x < image.Width(); ++x)
        std::memset(dst + 3 * x, bits ? (GetBit(src, x) ? 255 : 0) : src[x], 3);
    }
  });
  return result;
}

}  // namespace resample

bool IsKernelFilter(TResampleFilter f) {
  return f >= TResampleFilter::rfTriangle && f <= TResampleFilter::rfLinear;
}

TImageBitmap ResampleBitmap(const TImageBitmap& source, int width, int height,
                            TResampleFilter filter) {
  // Only the alpha rules change the source's pixels: without alpha it is read in place.
  if (source.HasAlpha()) return ResampleBitmap(TImageBitmap(source), width, height, filter);
  return source.Layout() == TPixelLayout::Bits1
             ? ResampleBits(source, nullptr, width, height, filter)
             : ResamplePlane(source, width, height, filter);
}

TImageBitmap ResampleBitmap(TImageBitmap&& source, int width, int height, TResampleFilter filter) {
  if (!source.HasAlpha()) return ResampleBitmap(std::as_const(source), width, height, filter);
  const TImageBitmap alpha = std::move(*source.AlphaPlane());
  source.RemoveAlpha();
  TImageBitmap result;
  if (source.Layout() == TPixelLayout::Bits1) {
    result = ResampleBits(source, &alpha, width, height, filter);
  } else {
    SetTransparentToMidGray(source, alpha);
    result = ResamplePlane(source, width, height, filter);
  }
  result.SetAlpha(ResampleAlpha(alpha, width, height, filter));
  return result;
}

std::optional<std::pair<int, int>> ResampleSize(int newWidth, int newHeight, int w, int h) {
  if (newWidth < 0 && newHeight < 0) return std::nullopt;
  // A derived width follows the target height, so (-1, 0) keeps the size.
  std::int64_t width = newWidth == -1 ? std::max<std::int64_t>(TargetSide(newHeight, h) * w / h, 1)
                                      : TargetSide(newWidth, w);
  std::int64_t height =
      newHeight == -1 ? std::max<std::int64_t>(width * h / w, 1) : TargetSide(newHeight, h);
  CheckPixelLimit(width, height);
  return std::pair{static_cast<int>(width), static_cast<int>(height)};
}

void Resample(TPixelProcessor& processor, int newWidth, int newHeight, TResampleFilter filter) {
  TImageBitmap& image = processor.Image();
  if (image.Empty() || !processor.EnsureLayout({})) return;
  if (processor.AutoUndo)
    processor.SaveUndo("Resample " + std::to_string(newWidth) + "," + std::to_string(newHeight));
  const auto size = ResampleSize(newWidth, newHeight, image.Width(), image.Height());
  if (!size) return;
  image = ResampleBitmap(std::move(image), size->first, size->second, filter);
  processor.Changed();
}

}  // namespace tw
