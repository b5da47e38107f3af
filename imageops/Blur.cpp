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

// Rows of src into dst (same stride), each row extended by Radius edge pixels per side.
void BlurRows(const TBlurKernel& kernel, const TImageBitmap& src, std::uint8_t* dst, int channels) {
  const int width = src.Width();
  const std::size_t n = static_cast<std::size_t>(width) * channels;
  const int r = kernel.Radius;
  ParallelFor(src.Height(), [&](int begin, int end) {
    std::vector<std::uint8_t> padded((width + 2 * r) * static_cast<std::size_t>(channels));
    for (int y = begin; y < end; ++y) {
      const std::uint8_t* row = src.Row(y).data();
      std::uint8_t* p = padded.data();
      for (int i = 0; i < r; ++i, p += channels) std::memcpy(p, row, channels);
      std::memcpy(p, row, n);
      p += n;
      for (int i = 0; i < r; ++i, p += channels) std::memcpy(p, row + n - channels, channels);
      const std::uint8_t* centre = padded.data() + static_cast<std::size_t>(r) * channels;
      ConvolveLine(
          kernel, [&](int t) { return centre + t * channels; }, n,
          dst + static_cast<std::size_t>(y) * src.Stride());
    }
  });
}

// Columns of src (rows of the given stride) into dst, rows beyond the edges replaced by
// the edge rows. Works a whole row of columns at a time to read memory in order.
void BlurColumns(const TBlurKernel& kernel, const std::uint8_t* src, TImageBitmap& dst) {
  const int height = dst.Height();
  const std::size_t stride = dst.Stride();
  ParallelFor(height, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      auto tap = [&](int t) { return src + std::clamp(y + t, 0, height - 1) * stride; };
      ConvolveLine(kernel, tap, stride, dst.Row(y).data());
    }
  });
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
  // Written in full by the row pass.
  TImageBitmap horizontal(bitmap.Width(), bitmap.Height(), bitmap.Layout(),
                          TImageBitmap::TUninitialized{});
  BlurRows(kernel, bitmap, horizontal.Data(), channels);
  BlurColumns(kernel, horizontal.Data(), bitmap);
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
