// Area coverage: every destination pixel covers a gx × gy rectangle of the source. Both
// axes are cut at every source and destination boundary; each piece adds its area times
// a sample value to its destination pixel. Along an axis that grows (g < 1) the sample
// is interpolated at the piece's end, bilinearly or with the cubic convolution kernel
// (a = -1); along one that shrinks the plain source pixel is used.
#include <algorithm>
#include <cmath>
#include <vector>

#include "imageops/ResampleFamilies.h"
#include "platform/Parallel.h"

namespace tw::resample {

namespace {

// One piece of an axis: its length, the source pixel it lies in and where it ends
// inside that pixel (1 at the pixel's far boundary).
struct TPiece {
  double Length;
  int Source;
  double Fraction;
};

// Pieces of every destination index along one axis: those of index i are
// First[i] .. First[i + 1] - 1.
struct TCutAxis {
  std::vector<TPiece> Pieces;
  std::vector<int> First;
};

// A destination boundary within 0.0001 past a source boundary is taken first; the source
// boundary then follows as a piece of almost zero length.
TCutAxis CutAxis(int sourceSize, int destinationSize, double g) {
  TCutAxis axis;
  axis.First.push_back(0);
  double position = 0;
  int nextSource = 1;
  for (int nextDestination = 1; nextDestination <= destinationSize;) {
    double destinationBoundary = nextDestination * g;
    int pixel = std::min(nextSource - 1, sourceSize - 1);
    if (destinationBoundary <= nextSource + 0.0001) {
      axis.Pieces.push_back({destinationBoundary - position, pixel, destinationBoundary - pixel});
      position = destinationBoundary;
      ++nextDestination;
      axis.First.push_back(static_cast<int>(axis.Pieces.size()));
    } else {
      // A piece of exactly zero length adds nothing; boundaries that coincide make many.
      if (nextSource != position) axis.Pieces.push_back({nextSource - position, pixel, 1.0});
      position = nextSource;
      ++nextSource;
    }
  }
  return axis;
}

// Cubic convolution kernel with a = -1.
double CubicWeight(double d) {
  d = std::fabs(d);
  if (d < 1) return d * d * d - 2 * d * d + 1;
  if (d < 2) return -d * d * d + 5 * d * d - 8 * d + 4;
  return 0;
}

// The source pixels and weights a sample reads along one axis; beyond the edges the
// edge pixel repeats.
struct TTaps {
  int Index[4] = {};
  double Weight[4] = {1, 0, 0, 0};
};

enum class TSampling { Plain, Linear, Cubic };

TTaps TapsOf(TSampling sampling, int pixel, double fraction, int size) {
  TTaps taps;
  auto at = [&](int i) { return std::clamp(i, 0, size - 1); };
  switch (sampling) {
    case TSampling::Plain:
      taps.Index[0] = pixel;
      break;
    case TSampling::Linear:
      taps.Index[0] = pixel;
      taps.Index[1] = at(pixel + 1);
      taps.Weight[0] = 1 - fraction;
      taps.Weight[1] = fraction;
      break;
    case TSampling::Cubic:
      for (int k = 0; k < 4; ++k) {
        taps.Index[k] = at(pixel - 1 + k);
        taps.Weight[k] = CubicWeight(fraction + 1 - k);
      }
      break;
  }
  return taps;
}

std::vector<TTaps> AxisTaps(const TCutAxis& axis, TSampling sampling, int size) {
  std::vector<TTaps> taps;
  taps.reserve(axis.Pieces.size());
  for (const TPiece& piece : axis.Pieces)
    taps.push_back(TapsOf(sampling, piece.Source, piece.Fraction, size));
  return taps;
}

double Clamped(double v) {
  return std::clamp(v, 0.0, 255.0);
}

struct TAreaJob {
  const TImageBitmap& Source;
  TImageBitmap& Destination;
  TCutAxis X, Y;
  std::vector<TTaps> TapsX, TapsY;
  bool Bicubic;
  double InverseArea;
};

// The sample of a piece along a row (the y axis takes the plain source row): bicubic
// values are clamped. NX is the tap count along x, fixed per call so the loops unroll.
template <int Ch, int NX>
void RowSample(const TAreaJob& job, const TTaps& tx, int sourceRow, double* v) {
  const std::uint8_t* row = job.Source.Row(sourceRow).data();
  if constexpr (NX == 1) {  // the plain source pixel, already a whole value in range
    for (int c = 0; c < Ch; ++c) v[c] = row[tx.Index[0] * Ch + c];
    return;
  }
  for (int c = 0; c < Ch; ++c) v[c] = 0;
  for (int m = 0; m < NX; ++m) {
    const std::uint8_t* p = row + tx.Index[m] * Ch;
    for (int c = 0; c < Ch; ++c) v[c] += tx.Weight[m] * p[c];
  }
  if (job.Bicubic)
    for (int c = 0; c < Ch; ++c) v[c] = Clamped(v[c]);
}

// Source rows reduced along x at every x piece, kept for the next destination rows that
// sample them along y. Bicubic values are clamped and cut to whole values before they
// are combined along y. The four rows one sample reads are consecutive, so a ring of
// eight slots keyed by row index always holds them together.
template <int Ch, int NX>
class TReducedRows {
 public:
  explicit TReducedRows(const TAreaJob& job) : job_(job), width_(job.TapsX.size() * Ch) {
    std::fill(std::begin(key_), std::end(key_), -1);
  }

  const double* Row(int sourceRow) {
    if (data_.empty()) data_.resize(kSlots * width_);
    int slot = sourceRow % kSlots;
    double* out = data_.data() + slot * width_;
    if (key_[slot] == sourceRow) return out;
    key_[slot] = sourceRow;
    for (std::size_t px = 0; px < job_.TapsX.size(); ++px) {
      RowSample<Ch, NX>(job_, job_.TapsX[px], sourceRow, out + px * Ch);
      if (job_.Bicubic)
        for (int c = 0; c < Ch; ++c) out[px * Ch + c] = std::trunc(out[px * Ch + c]);
    }
    return out;
  }

 private:
  static constexpr int kSlots = 8;
  const TAreaJob& job_;
  std::size_t width_;
  std::vector<double> data_;
  int key_[kSlots];
};

// Per-thread state of the row loop: the destination row's accumulators and, when the y
// axis samples, the reduced source rows.
template <int Ch, int NX>
struct TAreaScratch {
  std::vector<double> Acc;
  TReducedRows<Ch, NX> Reduced;
  explicit TAreaScratch(const TAreaJob& job)
      : Acc(static_cast<std::size_t>(job.Destination.Width()) * Ch), Reduced(job) {}
};

// Adds area × sample of every piece of destination row y, then writes the row. Along y
// the sample combines NY reduced rows with the y taps (clamped again for bicubic).
template <int Ch, int NX, int NY>
void AreaRow(const TAreaJob& job, int y, TAreaScratch<Ch, NX>& scratch) {
  std::vector<double>& acc = scratch.Acc;
  std::fill(acc.begin(), acc.end(), 0.0);
  int dstW = job.Destination.Width();
  for (int py = job.Y.First[y]; py < job.Y.First[y + 1]; ++py) {
    double h = job.Y.Pieces[py].Length;
    const TTaps& ty = job.TapsY[py];
    const double* rows[NY];
    if constexpr (NY > 1)
      for (int k = 0; k < NY; ++k) rows[k] = scratch.Reduced.Row(ty.Index[k]);
    for (int x = 0; x < dstW; ++x) {
      double* a = acc.data() + x * Ch;
      for (int px = job.X.First[x]; px < job.X.First[x + 1]; ++px) {
        double v[Ch];
        if constexpr (NY == 1) {
          RowSample<Ch, NX>(job, job.TapsX[px], ty.Index[0], v);
        } else {
          for (int c = 0; c < Ch; ++c) v[c] = 0;
          for (int k = 0; k < NY; ++k)
            for (int c = 0; c < Ch; ++c) v[c] += ty.Weight[k] * rows[k][px * Ch + c];
          if (job.Bicubic)
            for (int c = 0; c < Ch; ++c) v[c] = Clamped(v[c]);
        }
        double area = job.X.Pieces[px].Length * h;
        for (int c = 0; c < Ch; ++c) a[c] += area * v[c];
      }
    }
  }
  std::uint8_t* dst = job.Destination.Row(y).data();
  for (int i = 0; i < dstW * Ch; ++i)
    dst[i] = static_cast<std::uint8_t>(Clamped(std::trunc(acc[i] * job.InverseArea)));
}

template <int Ch, int NX, int NY>
void AreaRows(const TAreaJob& job) {
  ParallelFor(
      job.Destination.Height(),
      [&](int begin, int end) {
        TAreaScratch<Ch, NX> scratch(job);
        for (int y = begin; y < end; ++y) AreaRow<Ch, NX, NY>(job, y, scratch);
      },
      4);
}

using TAreaRows = void (*)(const TAreaJob&);

template <int Ch, int NX>
TAreaRows RowsFor(int ny) {
  switch (ny) {
    case 1:
      return AreaRows<Ch, NX, 1>;
    case 2:
      return AreaRows<Ch, NX, 2>;
    default:
      return AreaRows<Ch, NX, 4>;
  }
}

template <int Ch>
TAreaRows RowsFor(int nx, int ny) {
  switch (nx) {
    case 1:
      return RowsFor<Ch, 1>(ny);
    case 2:
      return RowsFor<Ch, 2>(ny);
    default:
      return RowsFor<Ch, 4>(ny);
  }
}

int TapCount(TSampling sampling) {
  return sampling == TSampling::Plain ? 1 : sampling == TSampling::Linear ? 2 : 4;
}

}  // namespace

void AreaCoverage(const TImageBitmap& source, TImageBitmap& destination, bool bicubic) {
  int srcW = source.Width(), srcH = source.Height();
  int dstW = destination.Width(), dstH = destination.Height();
  double gx = static_cast<double>(srcW) / dstW;
  double gy = static_cast<double>(srcH) / dstH;
  TSampling interpolated = bicubic ? TSampling::Cubic : TSampling::Linear;
  TSampling samplingX = gx < 1 ? interpolated : TSampling::Plain;
  TSampling samplingY = gy < 1 ? interpolated : TSampling::Plain;
  TAreaJob job{source,  destination,  CutAxis(srcW, dstW, gx), CutAxis(srcH, dstH, gy), {}, {},
               bicubic, 1 / (gx * gy)};
  job.TapsX = AxisTaps(job.X, samplingX, srcW);
  job.TapsY = AxisTaps(job.Y, samplingY, srcH);
  int channels = Channels(source);
  int nx = TapCount(samplingX), ny = TapCount(samplingY);
  (channels == 3 ? RowsFor<3>(nx, ny) : RowsFor<1>(nx, ny))(job);
}

}  // namespace tw::resample
