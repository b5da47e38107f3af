// Separable kernel filters: a horizontal pass from the source into a work bitmap of
// the destination's width and the source's height, then a vertical pass into the
// destination. Weights are integers scaled by 256, computed once per destination index.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "imageops/ResampleFamilies.h"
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

// Weighted sum over the weight total; a total of 0 falls back to the ×256 scale.
inline std::uint8_t Normalised(int sum, int total) {
  return ClampByte(total != 0 ? sum / total : sum / 256);
}

// The weights of the consecutive contributor runs as 16-bit integers, each run padded
// with zeros to a multiple of 8 so that it can be summed eight taps at a time.
struct TPackedRuns {
  std::vector<std::int16_t> Weights;
  std::vector<int> Offset;  // per destination index into Weights; -1 for border indices
  std::vector<int> Length;  // padded tap count
};

constexpr int kLanes = 8;

TPackedRuns PackRuns(const TAxisWeights& axis) {
  TPackedRuns runs;
  int count = static_cast<int>(axis.Total.size());
  runs.Offset.assign(count, -1);
  runs.Length.assign(count, 0);
  for (int i = 0; i < count; ++i) {
    if (!axis.Consecutive[i]) continue;
    int n = axis.First[i + 1] - axis.First[i];
    runs.Offset[i] = static_cast<int>(runs.Weights.size());
    runs.Length[i] = (n + kLanes - 1) / kLanes * kLanes;
    for (int k = 0; k < runs.Length[i]; ++k)
      runs.Weights.push_back(static_cast<std::int16_t>(k < n ? axis.Weight[axis.First[i] + k] : 0));
  }
  return runs;
}

// Σ p[k] × w[k] over n taps (a multiple of 8); exact integer arithmetic either way.
inline int Dot(const std::int16_t* p, const std::int16_t* w, int n) {
#ifdef __SSE2__
  __m128i acc = _mm_setzero_si128();
  for (int k = 0; k < n; k += kLanes) {
    __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    __m128i weights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + k));
    acc = _mm_add_epi32(acc, _mm_madd_epi16(pixels, weights));
  }
  acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(1, 0, 3, 2)));
  acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(acc);
#else
  int sum = 0;
  for (int k = 0; k < n; ++k) sum += p[k] * w[k];
  return sum;
#endif
}

// Per-thread scratch: one 16-bit plane per channel of the current source row, with room
// for the zero-weighted padding taps past its end.
template <int Ch>
struct TRowPlanes {
  std::vector<std::int16_t> Plane[Ch];
  explicit TRowPlanes(int width) {
    for (auto& plane : Plane) plane.assign(static_cast<std::size_t>(width) + kLanes, 0);
  }
  void Load(const std::uint8_t* src, int width) {
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < Ch; ++c) Plane[c][x] = src[x * Ch + c];
  }
};

template <int Ch>
void HorizontalRow(const std::uint8_t* src, std::uint8_t* dst, const TAxisWeights& axis,
                   const TPackedRuns& runs, TRowPlanes<Ch>& planes, int sourceWidth) {
  planes.Load(src, sourceWidth);
  int width = static_cast<int>(axis.Total.size());
  for (int x = 0; x < width; ++x) {
    int sum[Ch] = {};
    int begin = axis.First[x], end = axis.First[x + 1];
    if (runs.Offset[x] >= 0) {
      const std::int16_t* w = runs.Weights.data() + runs.Offset[x];
      for (int c = 0; c < Ch; ++c)
        sum[c] = Dot(planes.Plane[c].data() + axis.Source[begin], w, runs.Length[x]);
    } else {
      for (int k = begin; k < end; ++k) {
        const std::uint8_t* p = src + axis.Source[k] * Ch;
        for (int c = 0; c < Ch; ++c) sum[c] += axis.Weight[k] * p[c];
      }
    }
    for (int c = 0; c < Ch; ++c) dst[x * Ch + c] = Normalised(sum[c], axis.Total[x]);
  }
}

// acc[i] += wa × a[i] + wb × b[i]: two contributor rows at a time, sixteen bytes per
// step with SSE2 (the pair of weights multiplies an interleaved pair of pixels).
void AddRowPair(int* acc, const std::uint8_t* a, int wa, const std::uint8_t* b, int wb, int n) {
  int i = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  const __m128i weights =
      _mm_set_epi16(static_cast<short>(wb), static_cast<short>(wa), static_cast<short>(wb),
                    static_cast<short>(wa), static_cast<short>(wb), static_cast<short>(wa),
                    static_cast<short>(wb), static_cast<short>(wa));
  for (; i + 16 <= n; i += 16) {
    __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    __m128i low = _mm_unpacklo_epi8(va, vb), high = _mm_unpackhi_epi8(va, vb);
    __m128i pairs[4] = {_mm_unpacklo_epi8(low, zero), _mm_unpackhi_epi8(low, zero),
                        _mm_unpacklo_epi8(high, zero), _mm_unpackhi_epi8(high, zero)};
    for (int q = 0; q < 4; ++q) {
      auto* target = reinterpret_cast<__m128i*>(acc + i + 4 * q);
      __m128i sum = _mm_add_epi32(_mm_loadu_si128(target), _mm_madd_epi16(pairs[q], weights));
      _mm_storeu_si128(target, sum);
    }
  }
#endif
  for (; i < n; ++i) acc[i] += wa * a[i] + wb * b[i];
}

void VerticalRow(const TImageBitmap& work, std::uint8_t* dst, const TAxisWeights& axis, int y,
                 std::vector<int>& sum) {
  std::fill(sum.begin(), sum.end(), 0);
  const int n = static_cast<int>(sum.size());
  const std::uint8_t* pending = nullptr;  // a row waiting for its partner
  int pendingWeight = 0;
  for (int k = axis.First[y]; k < axis.First[y + 1]; ++k) {
    if (axis.Weight[k] == 0) continue;
    const std::uint8_t* row = work.Row(axis.Source[k]).data();
    if (!pending) {
      pending = row;
      pendingWeight = axis.Weight[k];
      continue;
    }
    AddRowPair(sum.data(), pending, pendingWeight, row, axis.Weight[k], n);
    pending = nullptr;
  }
  if (pending) AddRowPair(sum.data(), pending, pendingWeight, pending, 0, n);
  for (int i = 0; i < n; ++i) dst[i] = Normalised(sum[i], axis.Total[y]);
}

template <int Ch>
void SeparablePasses(const TImageBitmap& source, TImageBitmap& destination,
                     const TKernelShape& shape) {
  int dstW = destination.Width(), dstH = destination.Height();
  TAxisWeights horizontal = Contributors(source.Width(), dstW, shape);
  TAxisWeights vertical = Contributors(source.Height(), dstH, shape);
  TPackedRuns runs = PackRuns(horizontal);
  TImageBitmap work(dstW, source.Height(), source.Layout(), TImageBitmap::TUninitialized{});
  ParallelFor(source.Height(), [&](int begin, int end) {
    TRowPlanes<Ch> planes(source.Width());
    for (int y = begin; y < end; ++y)
      HorizontalRow<Ch>(source.Row(y).data(), work.Row(y).data(), horizontal, runs, planes,
                        source.Width());
  });
  ParallelFor(
      dstH,
      [&](int begin, int end) {
        std::vector<int> sum(static_cast<std::size_t>(dstW) * Ch);
        for (int y = begin; y < end; ++y)
          VerticalRow(work, destination.Row(y).data(), vertical, y, sum);
      },
      4);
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
