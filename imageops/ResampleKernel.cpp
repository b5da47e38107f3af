// Separable kernel filters: a horizontal pass from the source into a work bitmap of
// the destination's width and the source's height, then a vertical pass into the
// destination. Weights are integers scaled by 256, computed once per destination index.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "imageops/ResampleFamilies.h"
#include "imageops/RowKernels.h"
#include "platform/Parallel.h"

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

double Lanczos3(double x) {
  return std::fabs(x) < 3 ? Sinc(x) * Sinc(x / 3) : 0;
}

double Mitchell(double x) {
  double a = std::fabs(x);
  if (a < 1) return (7 * a * a * a - 12 * a * a + 16.0 / 3) / 6;
  if (a < 2) return (-7.0 / 3 * a * a * a + 12 * a * a - 20 * a + 32.0 / 3) / 6;
  return 0;
}

// Nearest and Linear are asymmetric at their edges, so they test the signed distance.
double Nearest(double x) {
  return x > -0.5 && x <= 0.5 ? 1 : 0;
}

double Linear(double x) {
  return x >= -1 && x < 1 ? 1 - std::fabs(x) : 0;
}

TKernelShape ShapeOf(TResampleFilter filter) {
  switch (filter) {
    case TResampleFilter::rfHermite:
      return {Hermite, 1.0};
    case TResampleFilter::rfBell:
      return {Bell, 1.5};
    case TResampleFilter::rfBSpline:
      return {BSpline, 2.0};
    case TResampleFilter::rfLanczos3:
      return {Lanczos3, 3.0};
    case TResampleFilter::rfMitchell:
      return {Mitchell, 2.0};
    case TResampleFilter::rfNearest:
      return {Nearest, 1.0};
    case TResampleFilter::rfLinear:
      return {Linear, 1.0};
    default:
      return {Triangle, 1.0};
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
  std::vector<int> Total;  // sum of the weights of each destination index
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
      double weight =
          shrinking ? shape.Value(distance * scale) * 256 * scale : shape.Value(distance) * 256;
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

// The divisor of a weighted sum: the weight total, or the ×256 scale when that is 0.
inline int Divisor(int total) {
  return total != 0 ? total : 256;
}

// Weighted sum over the weight total, truncated.
inline std::uint8_t Normalised(int sum, int total) {
  return ClampByte(sum / Divisor(total));
}

// The runs of the axis in pairs of columns for GroupDots; a run that begins at an odd
// column gets a zero weight before it.
TPairedTaps PairRuns(const TAxisWeights& axis) {
  TPairedTaps taps;
  const int count = static_cast<int>(axis.Total.size());
  for (int i = 0; i < count; ++i) {
    taps.PushDivisor(Divisor(axis.Total[i]));
    if (!axis.Consecutive[i]) {
      taps.StartPair.push_back(0);
      taps.Offset.push_back(-1);
      taps.Count.push_back(0);
      continue;
    }
    const int first = axis.First[i], n = axis.First[i + 1] - first;
    const int lead = axis.Source[first] % 2;
    auto weight = [&](int t) {
      return static_cast<std::uint16_t>(t >= 0 && t < n ? axis.Weight[first + t] : 0);
    };
    taps.StartPair.push_back(axis.Source[first] / 2);
    taps.Offset.push_back(static_cast<int>(taps.Pairs.size()));
    taps.Count.push_back((lead + n + 1) / 2);
    for (int t = -lead; t < n; t += 2)
      taps.Pairs.push_back(weight(t) | static_cast<std::uint32_t>(weight(t + 1)) << 16);
  }
  return taps;
}

// What the horizontal pass needs of its axis, built once for all rows.
struct THorizontalPass {
  const TAxisWeights& Axis;
  TPairedTaps Taps;
};

// The indices without a run (their contributors mirrored at a border) of one row.
template <int Ch>
void BorderPixels(const std::uint8_t* src, std::uint8_t* dst, const THorizontalPass& pass) {
  const TAxisWeights& axis = pass.Axis;
  const int width = static_cast<int>(axis.Total.size());
  for (int x = 0; x < width; ++x) {
    if (pass.Taps.Offset[x] >= 0) continue;
    int sum[Ch] = {};
    for (int k = axis.First[x]; k < axis.First[x + 1]; ++k) {
      const std::uint8_t* p = src + axis.Source[k] * Ch;
      for (int c = 0; c < Ch; ++c) sum[c] += axis.Weight[k] * p[c];
    }
    for (int c = 0; c < Ch; ++c) dst[x * Ch + c] = Normalised(sum[c], axis.Total[x]);
  }
}

// Per-thread scratch of the horizontal pass.
struct TGroupScratch {
  std::vector<std::uint32_t> Columns;
  std::vector<std::uint8_t> Sums;
  std::vector<const std::uint8_t*> In;
  std::vector<std::uint8_t*> Out;
};

// The count rows (at most a group) of rows from firstRow on into the work rows from
// workRow on.
template <int Ch>
void HorizontalGroup(const TImageBitmap& rows, int firstRow, int count, const THorizontalPass& pass,
                     TImageBitmap& work, int workRow, TGroupScratch& scratch) {
  const int group = GroupRows();
  // One pair more than the whole ones: a run ending on the last column reads the next.
  const int pairs = rows.Width() / 2 + 1;
  const std::size_t bytes = static_cast<std::size_t>(work.Width()) * Ch;
  scratch.Columns.resize(static_cast<std::size_t>(Ch) * pairs * group);
  scratch.Sums.resize(bytes * group);
  scratch.In.resize(group);
  scratch.Out.resize(group);
  for (int r = 0; r < count; ++r) {
    scratch.In[r] = rows.Row(firstRow + r).data();
    scratch.Out[r] = work.Row(workRow + r).data();
  }
  PairColumns(scratch.In.data(), count, rows.Width(), Ch, pairs, scratch.Columns.data());
  GroupDots(scratch.Columns.data(), Ch, pairs, pass.Taps, scratch.Sums.data());
  GroupToRows(scratch.Sums.data(), bytes, count, scratch.Out.data());
  // The indices without a run last: GroupToRows left stale bytes there.
  for (int r = 0; r < count; ++r) BorderPixels<Ch>(scratch.In[r], scratch.Out[r], pass);
}

// Destination row y: the weighted sum of its contributor rows of the work bitmap.
void VerticalRow(const TImageBitmap& work, std::uint8_t* dst, const TAxisWeights& axis, int y,
                 std::vector<const std::uint8_t*>& rows, std::vector<std::int32_t>& weights) {
  rows.clear();
  weights.clear();
  for (int k = axis.First[y]; k < axis.First[y + 1]; ++k) {
    if (axis.Weight[k] == 0) continue;
    rows.push_back(work.Row(axis.Source[k]).data());
    weights.push_back(axis.Weight[k]);
  }
  const std::size_t n = static_cast<std::size_t>(work.Width()) * Channels(work);
  const int divisor = Divisor(axis.Total[y]);
  if (divisor > 0) {
    WeightedRows(rows.data(), weights.data(), static_cast<int>(rows.size()), n, divisor, dst);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    int sum = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) sum += weights[k] * rows[k][i];
    dst[i] = ClampByte(sum / divisor);
  }
}

// A single source pixel has no neighbours to weigh: the result is that pixel throughout.
void FillWithOnlyPixel(const TImageBitmap& source, TImageBitmap& destination) {
  const std::uint8_t* p = source.Row(0).data();
  if (Channels(source) == 3)
    destination.Fill(p[0], p[1], p[2]);
  else
    destination.Fill(p[0], p[0], p[0]);
}

template <int Ch>
void HorizontalRows(const TImageBitmap& rows, int count, const THorizontalPass& pass,
                    TImageBitmap& work, int first) {
  const int group = GroupRows();
  ParallelFor((count + group - 1) / group,
              [&](int begin, int end) {
                TGroupScratch scratch;
                for (int g = begin; g < end; ++g) {
                  const int y = g * group;
                  HorizontalGroup<Ch>(rows, y, std::min(group, count - y), pass, work, first + y,
                                      scratch);
                }
              },
              1);
}

}  // namespace

// The horizontal pass goes from the source rows into a work bitmap of the destination's
// width and the source's height; the vertical pass from there into the destination.
struct TKernelPasses::TState {
  TAxisWeights Horizontal, Vertical;
  THorizontalPass Pass;
  TImageBitmap Work;
  bool OnlyPixel;

  TState(int sourceWidth, int sourceHeight, TPixelLayout layout, int width, int height,
         const TKernelShape& shape)
      : Horizontal(Contributors(sourceWidth, width, shape)),
        Vertical(Contributors(sourceHeight, height, shape)),
        Pass{Horizontal, PairRuns(Horizontal)},
        OnlyPixel(sourceWidth == 1 && sourceHeight == 1) {
    // Written in full by the horizontal pass (or the only pixel's copy).
    Work = OnlyPixel ? TImageBitmap(1, 1, layout)
                     : TImageBitmap(width, sourceHeight, layout, TImageBitmap::TUninitialized{});
  }
};

TKernelPasses::TKernelPasses(int sourceWidth, int sourceHeight, TPixelLayout layout, int width,
                             int height, TResampleFilter filter)
    : state_(std::make_unique<TState>(sourceWidth, sourceHeight, layout, width, height,
                                      ShapeOf(filter))) {}

TKernelPasses::~TKernelPasses() = default;

void TKernelPasses::AddRows(const TImageBitmap& rows, int count, int first) {
  TState& s = *state_;
  if (s.OnlyPixel) {
    std::memcpy(s.Work.Row(0).data(), rows.Row(0).data(), Channels(s.Work));
  } else if (Channels(s.Work) == 3) {
    HorizontalRows<3>(rows, count, s.Pass, s.Work, first);
  } else {
    HorizontalRows<1>(rows, count, s.Pass, s.Work, first);
  }
}

void TKernelPasses::Finish(TImageBitmap& destination) {
  const TState& s = *state_;
  if (s.OnlyPixel) {
    FillWithOnlyPixel(s.Work, destination);
    return;
  }
  ParallelFor(
      destination.Height(),
      [&](int begin, int end) {
        std::vector<const std::uint8_t*> rows;
        std::vector<std::int32_t> weights;
        for (int y = begin; y < end; ++y)
          VerticalRow(s.Work, destination.Row(y).data(), s.Vertical, y, rows, weights);
      },
      4);
}

void Kernel(const TImageBitmap& source, TImageBitmap& destination, TResampleFilter filter) {
  TKernelPasses passes(source.Width(), source.Height(), source.Layout(), destination.Width(),
                       destination.Height(), filter);
  passes.AddRows(source, source.Height(), 0);
  passes.Finish(destination);
}

}  // namespace tw::resample
