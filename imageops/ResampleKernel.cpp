// Separable kernel filters: a horizontal pass from the source into a work bitmap of
// the destination's width and the source's height, then a vertical pass into the
// destination. Weights are integers scaled by 256, computed once per destination index.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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

// The runs of the axis for GroupDots.
TQuadTaps QuadRuns(const TAxisWeights& axis) {
  TQuadTaps taps;
  const int count = static_cast<int>(axis.Total.size());
  for (int i = 0; i < count; ++i) {
    const int first = axis.First[i], last = axis.First[i + 1];
    const std::vector<int> weights(axis.Weight.begin() + first, axis.Weight.begin() + last);
    if (axis.Consecutive[i])
      taps.PushRun(axis.Source[first], weights, Divisor(axis.Total[i]));
    else
      taps.PushListed({axis.Source.begin() + first, axis.Source.begin() + last}, weights,
                      Divisor(axis.Total[i]));
  }
  return taps;
}

// Scratch of the horizontal pass for a thread's groups of rows, not cleared first:
// QuadColumns writes all of Columns and GroupDots all of Sums.
struct TGroupScratch {
  int Quads;          // of columns, the last one part full
  std::size_t Bytes;  // of a work row
  std::unique_ptr<std::uint32_t[]> Columns;
  std::unique_ptr<std::uint8_t[]> Sums;
  std::vector<const std::uint8_t*> In;
  std::vector<std::uint8_t*> Out;
  TGroupScratch(int sourceWidth, const TImageBitmap& work, int group)
      : Quads((sourceWidth + 3) / 4),
        Bytes(static_cast<std::size_t>(work.Width()) * Channels(work)),
        Columns(std::make_unique_for_overwrite<std::uint32_t[]>(
            static_cast<std::size_t>(Channels(work)) * Quads * group)),
        Sums(std::make_unique_for_overwrite<std::uint8_t[]>(Bytes * group)),
        In(group),
        Out(group) {}
};

// The count rows (at most a group) of rows from firstRow on, source rows from sourceRow
// on, into the work window.
template <int Ch>
void HorizontalGroup(const TImageBitmap& rows, int firstRow, int count, const TQuadTaps& taps,
                     TImageBitmap& work, int sourceRow, TGroupScratch& scratch) {
  for (int r = 0; r < count; ++r) {
    scratch.In[r] = rows.Row(firstRow + r).data();
    scratch.Out[r] = work.Row((sourceRow + r) % work.Height()).data();
  }
  QuadColumns(scratch.In.data(), count, rows.Width(), Ch, scratch.Quads, scratch.Columns.get());
  GroupDots(scratch.Columns.get(), Ch, scratch.Quads, taps, scratch.Sums.get());
  GroupToRows(scratch.Sums.get(), scratch.Bytes, count, scratch.Out.data());
}

// Destination row y: the weighted sum of its contributor rows of the work window, which
// holds source row j in its row j modulo its height.
void VerticalRow(const TImageBitmap& work, std::uint8_t* dst, const TAxisWeights& axis, int y,
                 std::vector<const std::uint8_t*>& rows, std::vector<std::int32_t>& weights) {
  rows.clear();
  weights.clear();
  for (int k = axis.First[y]; k < axis.First[y + 1]; ++k) {
    if (axis.Weight[k] == 0) continue;
    rows.push_back(work.Row(axis.Source[k] % work.Height()).data());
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

// Rows first .. first + count - 1 of rows, source rows from sourceRow on, into the work
// window.
template <int Ch>
void HorizontalRows(const TImageBitmap& rows, int first, int count, const TQuadTaps& taps,
                    TImageBitmap& work, int sourceRow) {
  const int group = GroupRows();
  ParallelFor((count + group - 1) / group,
              [&](int begin, int end) {
                TGroupScratch scratch(rows.Width(), work, group);
                for (int g = begin; g < end; ++g) {
                  const int y = g * group;
                  HorizontalGroup<Ch>(rows, first + y, std::min(group, count - y), taps, work,
                                      sourceRow + y, scratch);
                }
              },
              1);
}

// The horizontal pass of count rows from first into work, row sourceRow on.
void HorizontalInto(const TImageBitmap& rows, int first, int count, const TQuadTaps& taps,
                    TImageBitmap& work, int sourceRow) {
  if (Channels(work) == 3)
    HorizontalRows<3>(rows, first, count, taps, work, sourceRow);
  else
    HorizontalRows<1>(rows, first, count, taps, work, sourceRow);
}

// For each destination row of the axis, the last source row that it or an earlier row
// reads: the source rows must have come that far before the row can be made.
std::vector<int> LastRowsRead(const TAxisWeights& axis) {
  std::vector<int> last;
  int most = 0;
  for (std::size_t y = 0; y + 1 < axis.First.size(); ++y) {
    for (int k = axis.First[y]; k < axis.First[y + 1]; ++k)
      if (axis.Weight[k] != 0) most = std::max(most, axis.Source[k]);
    last.push_back(most);
  }
  return last;
}

// For each destination row, the first source row that it or a later row reads.
std::vector<int> FirstRowsStillRead(const TAxisWeights& axis) {
  const int height = static_cast<int>(axis.First.size()) - 1;
  std::vector<int> first(height);
  int least = std::numeric_limits<int>::max();
  for (int y = height - 1; y >= 0; --y) {
    for (int k = axis.First[y]; k < axis.First[y + 1]; ++k)
      if (axis.Weight[k] != 0) least = std::min(least, axis.Source[k]);
    first[y] = least;
  }
  return first;
}

// The rows the work window needs when source rows come in pieces that end on multiples
// of piece: those still to be read by a destination row not made yet, and the piece
// coming in. Smaller pieces never need more.
int WindowRows(const std::vector<int>& lastRead, const std::vector<int>& firstStillRead,
               int sourceHeight, int piece) {
  int rows = 1, next = 0;
  const int height = static_cast<int>(lastRead.size());
  for (int added = 0; added < sourceHeight; added += piece) {
    while (next < height && lastRead[next] < added) ++next;
    const int oldest = next < height ? std::min(firstStillRead[next], added) : added;
    rows = std::max(rows, std::min(added + piece, sourceHeight) - oldest);
  }
  return rows;
}

}  // namespace

// The horizontal pass goes from the source rows into a work window of the destination's
// width, a ring of source rows; the vertical pass makes each destination row as soon as
// the rows it reads are in, so the window holds only rows still to be read.
struct TKernelPasses::TState {
  TAxisWeights Horizontal, Vertical;
  TQuadTaps Taps;  // of the horizontal pass
  std::vector<int> LastRead, FirstStillRead;
  int Piece;  // the most source rows taken at once, up to a multiple of it
  TImageBitmap Work, Destination;
  int Added = 0, Made = 0;  // source rows in, destination rows out
  bool OnlyPixel;

  TState(int sourceWidth, int sourceHeight, TPixelLayout layout, int width, int height,
         const TKernelShape& shape)
      : Horizontal(Contributors(sourceWidth, width, shape)),
        Vertical(Contributors(sourceHeight, height, shape)),
        Taps(QuadRuns(Horizontal)),
        LastRead(LastRowsRead(Vertical)),
        FirstStillRead(FirstRowsStillRead(Vertical)),
        // Enough groups of rows at once for every thread of the pool.
        Piece(std::max(64, 2 * GroupRows() * PoolThreadCount())),
        // Every row is made before it is read.
        Destination(width, height, layout, TImageBitmap::TUninitialized{}),
        OnlyPixel(sourceWidth == 1 && sourceHeight == 1) {
    const int window = WindowRows(LastRead, FirstStillRead, sourceHeight, Piece);
    Work = OnlyPixel ? TImageBitmap(1, 1, layout)
                     : TImageBitmap(width, window, layout, TImageBitmap::TUninitialized{});
  }

  // The destination rows whose source rows are all in.
  void MakeReadyRows() {
    int ready = Made;
    while (ready < Destination.Height() && LastRead[ready] < Added) ++ready;
    ParallelFor(
        ready - Made,
        [&](int begin, int end) {
          std::vector<const std::uint8_t*> rows;
          std::vector<std::int32_t> weights;
          for (int y = Made + begin; y < Made + end; ++y)
            VerticalRow(Work, Destination.Row(y).data(), Vertical, y, rows, weights);
        },
        4);
    Made = ready;
  }

  // Source rows into the window, rows of destination width from put(done, piece, to):
  // in pieces that end on multiples of Piece, as the window's size allows for.
  template <typename TPut>
  void AddInPieces(int count, TPut put) {
    for (int done = 0; done < count;) {
      const int piece = std::min(count - done, Piece - Added % Piece);
      put(done, piece, Added);
      Added += piece;
      MakeReadyRows();
      done += piece;
    }
  }
};

TKernelPasses::TKernelPasses(int sourceWidth, int sourceHeight, TPixelLayout layout, int width,
                             int height, TResampleFilter filter)
    : state_(std::make_unique<TState>(sourceWidth, sourceHeight, layout, width, height,
                                      ShapeOf(filter))) {}

TKernelPasses::~TKernelPasses() = default;

void TKernelPasses::AddRows(const TImageBitmap& rows, int count) {
  TState& s = *state_;
  if (s.OnlyPixel) {
    std::memcpy(s.Work.Row(0).data(), rows.Row(0).data(), Channels(s.Work));
    return;
  }
  s.AddInPieces(count, [&](int done, int piece, int added) {
    HorizontalInto(rows, done, piece, s.Taps, s.Work, added);
  });
}

TImageBitmap TKernelPasses::HorizontalPass(const TImageBitmap& rows, int count) const {
  const TState& s = *state_;
  TImageBitmap result(s.Work.Width(), count, s.Work.Layout(), TImageBitmap::TUninitialized{});
  HorizontalInto(rows, 0, count, s.Taps, result, 0);
  return result;
}

void TKernelPasses::AddHorizontalRows(const TImageBitmap& rows, int count) {
  TState& s = *state_;
  const std::size_t bytes = static_cast<std::size_t>(s.Work.Width()) * Channels(s.Work);
  s.AddInPieces(count, [&](int done, int piece, int added) {
    for (int y = 0; y < piece; ++y)
      std::memcpy(s.Work.Row((added + y) % s.Work.Height()).data(), rows.Row(done + y).data(),
                  bytes);
  });
}

TImageBitmap TKernelPasses::Finish() {
  TState& s = *state_;
  if (s.OnlyPixel) FillWithOnlyPixel(s.Work, s.Destination);
  return std::move(s.Destination);
}

void Kernel(const TImageBitmap& source, TImageBitmap& destination, TResampleFilter filter) {
  TKernelPasses passes(source.Width(), source.Height(), source.Layout(), destination.Width(),
                       destination.Height(), filter);
  passes.AddRows(source, source.Height());
  destination = passes.Finish();
}

}  // namespace tw::resample
