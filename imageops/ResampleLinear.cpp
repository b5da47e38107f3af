// The fast linear / box method in 17-bit fixed point, and the centred box means used
// for shrinking 1-bit sources. Both run a horizontal pass into a work bitmap of the
// destination's width and the source's height, then a vertical pass.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imageops/ResampleFamilies.h"
#include "platform/Parallel.h"

namespace tw::resample {

namespace {

constexpr int kFractionBits = 17;
constexpr double kOne = 1 << kFractionBits;

// How one destination index reads its axis: interpolation between First and Last with
// Weight / 2^17, or the integer mean of First .. Last inclusive.
struct TLinearStep {
  int First = 0;
  int Last = 0;
  int Weight = 0;
};

struct TLinearAxis {
  bool Interpolate = false;
  std::vector<TLinearStep> Steps;
};

// endEpsilon guards the box end against a ratio that lands just below a whole number;
// the horizontal axis uses it, the vertical one does not.
TLinearAxis LinearAxis(int sourceSize, int destinationSize, bool interpolate, double endEpsilon) {
  double s = static_cast<double>(destinationSize) / sourceSize;
  TLinearAxis axis{interpolate, std::vector<TLinearStep>(destinationSize)};
  for (int i = 0; i < destinationSize; ++i) {
    double f = i / s;
    TLinearStep& step = axis.Steps[i];
    step.First = std::min(static_cast<int>(f), sourceSize - 1);
    if (interpolate) {
      step.Weight = static_cast<int>((f - step.First) * kOne);
      step.Last = std::min(step.First + 1, sourceSize - 1);
    } else {
      int end = static_cast<int>(std::min(i + 1, destinationSize - 1) / s + endEpsilon);
      step.Last = std::clamp(end, step.First, sourceSize - 1);
    }
  }
  return axis;
}

// a + floor((b - a) × weight / 2^17); the arithmetic shift floors negative differences.
inline std::uint8_t Interpolated(int a, int b, int weight) {
  return static_cast<std::uint8_t>(a + (((b - a) * weight) >> kFractionBits));
}

template <int Ch>
void HorizontalRow(const std::uint8_t* src, std::uint8_t* dst, const TLinearAxis& axis) {
  int width = static_cast<int>(axis.Steps.size());
  for (int x = 0; x < width; ++x) {
    const TLinearStep& step = axis.Steps[x];
    const std::uint8_t* a = src + step.First * Ch;
    if (axis.Interpolate) {
      const std::uint8_t* b = src + step.Last * Ch;
      for (int c = 0; c < Ch; ++c) dst[x * Ch + c] = Interpolated(a[c], b[c], step.Weight);
      continue;
    }
    int sum[Ch] = {};
    for (const std::uint8_t* p = a; p <= src + step.Last * Ch; p += Ch)
      for (int c = 0; c < Ch; ++c) sum[c] += p[c];
    int count = step.Last - step.First + 1;
    for (int c = 0; c < Ch; ++c) dst[x * Ch + c] = static_cast<std::uint8_t>(sum[c] / count);
  }
}

void VerticalRow(const TImageBitmap& work, std::uint8_t* dst, const TLinearStep& step,
                 bool interpolate, std::vector<int>& sum) {
  const int n = static_cast<int>(sum.size());
  const std::uint8_t* a = work.Row(step.First).data();
  if (interpolate) {
    const std::uint8_t* b = work.Row(step.Last).data();
    for (int i = 0; i < n; ++i) dst[i] = Interpolated(a[i], b[i], step.Weight);
    return;
  }
  std::fill(sum.begin(), sum.end(), 0);
  for (int r = step.First; r <= step.Last; ++r) {
    const std::uint8_t* row = work.Row(r).data();
    for (int i = 0; i < n; ++i) sum[i] += row[i];
  }
  int count = step.Last - step.First + 1;
  for (int i = 0; i < n; ++i) dst[i] = static_cast<std::uint8_t>(sum[i] / count);
}

template <int Ch>
void LinearPasses(const TImageBitmap& source, TImageBitmap& destination,
                  const TLinearAxis& horizontal, const TLinearAxis& vertical) {
  int dstW = destination.Width();
  TImageBitmap work(dstW, source.Height(), source.Layout());
  ParallelFor(source.Height(), [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
      HorizontalRow<Ch>(source.Row(y).data(), work.Row(y).data(), horizontal);
  });
  ParallelFor(
      destination.Height(),
      [&](int begin, int end) {
        std::vector<int> sum(static_cast<std::size_t>(dstW) * Ch);
        for (int y = begin; y < end; ++y)
          VerticalRow(work, destination.Row(y).data(), vertical.Steps[y], vertical.Interpolate,
                      sum);
      },
      4);
}

// Inclusive source range of a box centred on destination index i, clamped to the axis.
struct TRange {
  int First, Last;
};

TRange CentredRange(double ratio, double halfAfter, int i, int sourceSize) {
  int first = static_cast<int>(ratio * i - ratio / 2);
  int last = static_cast<int>(halfAfter + ratio * i);
  return {std::clamp(first, 0, sourceSize - 1), std::clamp(last, 0, sourceSize - 1)};
}

template <int Ch>
void CentredBoxPasses(const TImageBitmap& source, TImageBitmap& destination) {
  int srcW = source.Width(), srcH = source.Height();
  int dstW = destination.Width();
  double fx = static_cast<double>(srcW) / dstW;
  double fy = static_cast<double>(srcH) / destination.Height();
  std::vector<TRange> columns(dstW);
  for (int j = 0; j < dstW; ++j) columns[j] = CentredRange(fx, fx / 2, j, srcW);
  // The row box reaches half the whole part of the ratio below its centre.
  double rowsAfter = std::trunc(fy) / 2;
  ParallelFor(
      destination.Height(),
      [&](int begin, int end) {
        std::vector<int> columnSums(static_cast<std::size_t>(srcW) * Ch);
        for (int i = begin; i < end; ++i) {
          TRange rows = CentredRange(fy, rowsAfter, i, srcH);
          std::fill(columnSums.begin(), columnSums.end(), 0);
          for (int r = rows.First; r <= rows.Last; ++r) {
            const std::uint8_t* row = source.Row(r).data();
            for (int k = 0; k < srcW * Ch; ++k) columnSums[k] += row[k];
          }
          std::uint8_t* dst = destination.Row(i).data();
          for (int j = 0; j < dstW; ++j) {
            int sum[Ch] = {};
            for (int x = columns[j].First; x <= columns[j].Last; ++x)
              for (int c = 0; c < Ch; ++c) sum[c] += columnSums[x * Ch + c];
            int count = (columns[j].Last - columns[j].First + 1) * (rows.Last - rows.First + 1);
            for (int c = 0; c < Ch; ++c)
              dst[j * Ch + c] = static_cast<std::uint8_t>(sum[c] / count);
          }
        }
      },
      4);
}

}  // namespace

void FastLinear(const TImageBitmap& source, TImageBitmap& destination, bool interpolateAlways) {
  int srcW = source.Width(), srcH = source.Height();
  int dstW = destination.Width(), dstH = destination.Height();
  if (srcW == dstW && srcH == dstH && !interpolateAlways) {
    std::memcpy(destination.Data(), source.Data(), source.Stride() * srcH);
    return;
  }
  TLinearAxis horizontal = LinearAxis(srcW, dstW, interpolateAlways || dstW > srcW, 1e-10);
  TLinearAxis vertical = LinearAxis(srcH, dstH, interpolateAlways || dstH > srcH, 0);
  if (Channels(source) == 3)
    LinearPasses<3>(source, destination, horizontal, vertical);
  else
    LinearPasses<1>(source, destination, horizontal, vertical);
}

void CentredBox(const TImageBitmap& source, TImageBitmap& destination) {
  if (Channels(source) == 3)
    CentredBoxPasses<3>(source, destination);
  else
    CentredBoxPasses<1>(source, destination);
}

}  // namespace tw::resample
