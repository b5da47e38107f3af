// Separable kernel filters: a horizontal pass from the source into a work bitmap of
// the destination's width and the source's height, then a vertical pass into the
// destination. Weights are integers scaled by 256, computed once per destination index.
#include <cmath>
#include <numbers>
#include <vector>

#include "imageops/Parallel.h"
#include "imageops/ResampleFamilies.h"

namespace tw::resample {

namespace {

struct TKernelShape {
  double (*Value)(double x);
  double Support;  // half-width within which the kernel may be non-zero
};

double Triangle(double x) {
  double a = std::fabs(x);
  return a < 1 ? 1 - a : 0;
}

double Hermite(double x) {
  double a = std::fabs(x);
  return a < 1 ? (2 * a - 3) * a * a + 1 : 0;
}

double Bell(double x) {
  double a = std::fabs(x);
  if (a < 0.5) return 0.75 - a * a;
  if (a < 1.5) return 0.5 * (a - 1.5) * (a - 1.5);
  return 0;
}

double BSpline(double x) {
  double a = std::fabs(x);
  if (a < 1) return a * a * a / 2 - a * a + 2.0 / 3;
  if (a < 2) return (2 - a) * (2 - a) * (2 - a) / 6;
  return 0;
}

double Sinc(double x) {
  if (x == 0) return 1;
  x *= std::numbers::pi;
  return std::sin(x) / x;
}

double Lanczos3(double x) { return std::fabs(x) < 3 ? Sinc(x) * Sinc(x / 3) : 0; }

double Mitchell(double x) {
  double a = std::fabs(x);
  if (a < 1) return (7 * a * a * a - 12 * a * a + 16.0 / 3) / 6;
  if (a < 2) return (-7.0 / 3 * a * a * a + 12 * a * a - 20 * a + 32.0 / 3) / 6;
  return 0;
}

// Nearest and Linear are asymmetric at their edges, so they test the signed distance.
double Nearest(double x) { return x > -0.5 && x <= 0.5 ? 1 : 0; }

double Linear(double x) { return x >= -1 && x < 1 ? 1 - std::fabs(x) : 0; }

TKernelShape ShapeOf(TResampleFilter filter) {
  switch (filter) {
    case TResampleFilter::rfHermite: return {Hermite, 1.0};
    case TResampleFilter::rfBell: return {Bell, 1.5};
    case TResampleFilter::rfBSpline: return {BSpline, 2.0};
    case TResampleFilter::rfLanczos3: return {Lanczos3, 3.0};
    case TResampleFilter::rfMitchell: return {Mitchell, 2.0};
    case TResampleFilter::rfNearest: return {Nearest, 1.0};
    case TResampleFilter::rfLinear: return {Linear, 1.0};
    default: return {Triangle, 1.0};
  }
}

// The contributors of every destination index along one axis, stored flat: those of
// index i are First[i] .. First[i + 1] - 1.
// Away from the borders the contributors are consecutive source pixels (zero weights
// kept, as they add nothing), so a row pass can step through them without indices.
struct TAxisWeights {
  std::vector<int> First;
  std::vector<int> Source;  // source index, mirrored into the axis
  std::vector<int> Weight;
  std::vector<int> Total;   // sum of the weights of each destination index
  std::vector<char> Consecutive;
};

int MirroredIndex(long long j, int n) {
  if (j < 0) j = -j;
  if (j >= n) j = 2LL * n - 1 - j;
  return static_cast<int>(j < 0 ? 0 : j >= n ? n - 1 : j);
}

TAxisWeights Contributors(int sourceSize, int destinationSize, const TKernelShape& shape) {
  // The first and last destination pixels sit exactly on the first and last source ones.
  double scale = sourceSize == 1 || destinationSize == 1
                     ? static_cast<double>(destinationSize) / sourceSize
                     : static_cast<double>(destinationSize - 1) / (sourceSize - 1);
  bool shrinking = scale < 1;
  double halfWidth = shrinking ? shape.Support / scale : shape.Support;
  TAxisWeights axis;
  axis.First.reserve(destinationSize + 1);
  axis.Total.reserve(destinationSize);
  for (int i = 0; i < destinationSize; ++i) {
    axis.First.push_back(static_cast<int>(axis.Source.size()));
    double centre = i / scale;
    int total = 0;
    auto first = static_cast<long long>(std::floor(centre - halfWidth));
    auto last = static_cast<long long>(std::ceil(centre + halfWidth));
    bool consecutive = first >= 0 && last < sourceSize;
    axis.Consecutive.push_back(consecutive);
    for (auto j = first; j <= last; ++j) {
      double distance = centre - static_cast<double>(j);
      // A shrinking kernel is stretched over 1 / scale source pixels and scaled down.
      double weight = shrinking ? shape.Value(distance * scale) * 256 * scale
                                : shape.Value(distance) * 256;
      int rounded = static_cast<int>(std::nearbyint(weight));
      if (rounded == 0 && !consecutive) continue;
      axis.Source.push_back(MirroredIndex(j, sourceSize));
      axis.Weight.push_back(rounded);
      total += rounded;
    }
    axis.Total.push_back(total);
  }
  axis.First.push_back(static_cast<int>(axis.Source.size()));
  return axis;
}

// Weighted sum over the weight total; a total of 0 falls back to the ×256 scale.
inline std::uint8_t Normalised(int sum, int total) {
  return ClampByte(total != 0 ? sum / total : sum / 256);
}

template <int Ch>
void HorizontalRow(const std::uint8_t* src, std::uint8_t* dst, const TAxisWeights& axis,
                   int width) {
  const int* source = axis.Source.data();
  const int* weight = axis.Weight.data();
  for (int x = 0; x < width; ++x) {
    int sum[Ch] = {};
    int begin = axis.First[x], end = axis.First[x + 1];
    if (axis.Consecutive[x]) {
      const std::uint8_t* p = src + source[begin] * Ch;
      for (int k = begin; k < end; ++k, p += Ch)
        for (int c = 0; c < Ch; ++c) sum[c] += weight[k] * p[c];
    } else {
      for (int k = begin; k < end; ++k) {
        const std::uint8_t* p = src + source[k] * Ch;
        for (int c = 0; c < Ch; ++c) sum[c] += weight[k] * p[c];
      }
    }
    for (int c = 0; c < Ch; ++c) dst[x * Ch + c] = Normalised(sum[c], axis.Total[x]);
  }
}

void VerticalRow(const TImageBitmap& work, std::uint8_t* dst, const TAxisWeights& axis,
                 int y, std::vector<int>& sum) {
  std::fill(sum.begin(), sum.end(), 0);
  const int n = static_cast<int>(sum.size());
  for (int k = axis.First[y]; k < axis.First[y + 1]; ++k) {
    const std::uint8_t* src = work.Row(axis.Source[k]).data();
    const int weight = axis.Weight[k];
    if (weight == 0) continue;
    int* acc = sum.data();
    for (int i = 0; i < n; ++i) acc[i] += weight * src[i];
  }
  for (int i = 0; i < n; ++i) dst[i] = Normalised(sum[i], axis.Total[y]);
}

template <int Ch>
void SeparablePasses(const TImageBitmap& source, TImageBitmap& destination,
                     const TKernelShape& shape) {
  int dstW = destination.Width(), dstH = destination.Height();
  TAxisWeights horizontal = Contributors(source.Width(), dstW, shape);
  TAxisWeights vertical = Contributors(source.Height(), dstH, shape);
  TImageBitmap work(dstW, source.Height(), source.Layout());
  ParallelFor(source.Height(), [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
      HorizontalRow<Ch>(source.Row(y).data(), work.Row(y).data(), horizontal, dstW);
  });
  ParallelFor(dstH, [&](int begin, int end) {
    std::vector<int> sum(static_cast<std::size_t>(dstW) * Ch);
    for (int y = begin; y < end; ++y) VerticalRow(work, destination.Row(y).data(), vertical, y, sum);
  }, 4);
}

// A single source pixel has no neighbours to weigh: the result is that pixel throughout.
void FillWithOnlyPixel(const TImageBitmap& source, TImageBitmap& destination) {
  const std::uint8_t* p = source.Row(0).data();
  if (Channels(source) == 3)
    destination.Fill(p[0], p[1], p[2]);
  else
    destination.Fill(p[0], p[0], p[0]);
}

}  // namespace

void Kernel(const TImageBitmap& source, TImageBitmap& destination, TResampleFilter filter) {
  if (source.Width() == 1 && source.Height() == 1) {
    FillWithOnlyPixel(source, destination);
    return;
  }
  TKernelShape shape = ShapeOf(filter);
  if (Channels(source) == 3)
    SeparablePasses<3>(source, destination, shape);
  else
    SeparablePasses<1>(source, destination, shape);
}

}  // namespace tw::resample
