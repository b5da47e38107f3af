#include "imageops/Blur.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imageops/PixelProcessor.h"
#include "imageops/RowKernels.h"
#include "platform/Parallel.h"

namespace tw {

namespace {

constexpr int kMaxRadius = 100;
constexpr int kBandRows = 128;
constexpr int kMinRowsPerSlice = 4;

// The symmetric kernel from its centre outwards: Weights[t] is the weight of offsets
// t and -t, for t = 0..Radius.
struct TBlurKernel {
  int Radius = 1;
  std::array<std::int32_t, kMaxRadius + 1> Weights{};
};

TBlurKernel MakeKernel(double sigma) {
  std::array<double, 2 * kMaxRadius + 1> g{};
  double sum = 0;
  for (int t = -kMaxRadius; t <= kMaxRadius; ++t) {
    double q = t / sigma;
    g[t + kMaxRadius] = std::exp(-(q * q) / 2);
    sum += g[t + kMaxRadius];
  }
  TBlurKernel kernel;
  // g(t) and g(-t) are computed from exactly negated quotients, so the weights are
  // symmetric and one side describes the kernel.
  for (int t = 0; t <= kMaxRadius; ++t)
    kernel.Weights[t] = static_cast<std::int32_t>(std::nearbyint(g[t + kMaxRadius] * 65536 / sum));
  kernel.Radius = kMaxRadius;
  while (kernel.Radius > 1 && kernel.Weights[kernel.Radius] == 0) --kernel.Radius;
  return kernel;
}

// One output line: out[i] = (32768 + sum over t of w(t) * tap(t)[i]) >> 16, where
// tap(t) points at the line of source values shifted by offset t.
template <class TTap>
void ConvolveLine(const TBlurKernel& kernel, TTap tap, std::size_t n, std::uint8_t* out) {
  const int r = kernel.Radius;
  std::array<const std::uint8_t*, 2 * kMaxRadius + 1> taps;
  for (int t = -r; t <= r; ++t) taps[t + r] = tap(t);
  SymmetricRows(taps.data(), kernel.Weights.data(), r, n, out);
}

// The blur's row pass keeps its rows in a ring: rows y0 .. y1 - 1 at Row(y0) .. Row(y1 - 1)
// while no more than Count rows are held at once.
struct TRowRing {
  int Count;
  std::size_t Bytes;
  std::vector<std::uint8_t> Data;
  TRowRing(int count, std::size_t bytes)
      : Count(count), Bytes(bytes), Data(static_cast<std::size_t>(count) * bytes) {}
  std::uint8_t* Row(int y) { return Data.data() + static_cast<std::size_t>(y % Count) * Bytes; }
};

// Rows begin .. end - 1 of src into the ring, each row extended by Radius edge pixels per
// side.
void BlurRows(const TBlurKernel& kernel, const TImageBitmap& src, int begin, int end,
              TRowRing& ring, int channels) {
  const int width = src.Width();
  const std::size_t n = static_cast<std::size_t>(width) * channels;
  const int r = kernel.Radius;
  ParallelFor(
      end - begin,
      [&](int first, int last) {
        std::vector<std::uint8_t> padded((width + 2 * r) * static_cast<std::size_t>(channels));
        for (int y = begin + first; y < begin + last; ++y) {
          const std::uint8_t* row = src.Row(y).data();
          std::uint8_t* p = padded.data();
          for (int i = 0; i < r; ++i, p += channels) std::memcpy(p, row, channels);
          std::memcpy(p, row, n);
          p += n;
          for (int i = 0; i < r; ++i, p += channels) std::memcpy(p, row + n - channels, channels);
          const std::uint8_t* centre = padded.data() + static_cast<std::size_t>(r) * channels;
          ConvolveLine(
              kernel, [&](int t) { return centre + t * channels; }, n, ring.Row(y));
        }
      },
      kMinRowsPerSlice);
}

// Rows begin .. end - 1 of dst from the columns of the ring's rows, rows beyond the edges
// replaced by the edge rows. Works a whole row of columns at a time to read memory in
// order.
void BlurColumns(const TBlurKernel& kernel, TRowRing& ring, int begin, int end, TImageBitmap& dst) {
  const int height = dst.Height();
  ParallelFor(
      end - begin,
      [&](int first, int last) {
        for (int y = begin + first; y < begin + last; ++y) {
          auto tap = [&](int t) { return ring.Row(std::clamp(y + t, 0, height - 1)); };
          ConvolveLine(kernel, tap, ring.Bytes, dst.Row(y).data());
        }
      },
      kMinRowsPerSlice);
}

// "Blur " and the radius in its shortest exact decimal form ("Blur 3", "Blur 0.2").
std::string BlurCaption(double radius) {
  char text[32];
  char* end = std::to_chars(text, text + sizeof text, radius).ptr;
  return "Blur " + std::string(text, end);
}

}  // namespace

void GaussianBlur(TImageBitmap& bitmap, double radius) {
  if (!(radius > 0) || bitmap.Empty() || bitmap.Layout() == TPixelLayout::Bits1) return;
  const TBlurKernel kernel = MakeKernel(radius);
  const int channels = bitmap.Layout() == TPixelLayout::Rgb24 ? 3 : 1;
  // Bands of rows from the top: a band's column pass reads the row pass of Radius rows
  // on each side, and its results overwrite source rows whose row pass is done, so the
  // ring is all that is held beside the bitmap.
  const int height = bitmap.Height(), r = kernel.Radius;
  TRowRing ring(kBandRows + 2 * r + 1, static_cast<std::size_t>(bitmap.Width()) * channels);
  int rowsDone = 0;
  for (int y0 = 0; y0 < height; y0 += kBandRows) {
    const int y1 = std::min(height, y0 + kBandRows);
    const int needed = std::min(height, y1 + r);
    BlurRows(kernel, bitmap, rowsDone, needed, ring, channels);
    rowsDone = needed;
    BlurColumns(kernel, ring, y0, y1, bitmap);
  }
}

void Blur(TPixelProcessor& proc, double radius) {
  if (!(radius > 0)) return;
  TProcessingFrame frame =
      proc.BeginProcessing({TPixelLayout::Gray8, TPixelLayout::Rgb24}, BlurCaption(radius));
  if (!frame.Ok) return;
  GaussianBlur(*frame.Bitmap, radius);
  proc.EndProcessing(frame);
}

}  // namespace tw
