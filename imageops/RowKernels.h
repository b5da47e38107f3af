#pragma once
// The inner loops of the resampler and the blur as SIMD row kernels, compiled for several
// instruction sets and picked at run time for the processor at hand. Every kernel works
// in exact integer arithmetic, so each instruction set gives the same bytes as the plain
// loops they replace.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tw {

// The rows GroupDots takes at once: the 32-bit lanes of the widest vector this processor
// runs.
int GroupRows();

// The weights of the source columns of every destination index. Most read a run of
// consecutive columns, kept by quads of columns that begin at a multiple of 4: quad q of a
// run (columns 4q .. 4q + 3, weights w0 .. w3, zero outside the run) is Pairs[2k] = w0 |
// w2 << 16 and Pairs[2k + 1] = w1 | w3 << 16 (16-bit two's complement) for k = Offset + q -
// StartQuad; while every weight of the runs lies in -128..127, as when shrinking by more
// than two, it is also Bytes[k] = w0 | w1 << 8 | w2 << 16 | w3 << 24 (bytes in two's
// complement), and Bytes is empty once one does not. The others (mirrored at a border)
// list their columns and weights one by one.
struct TQuadTaps {
  std::vector<std::uint32_t> Pairs, Bytes;
  std::vector<int> StartQuad;  // the run's first quad of columns
  std::vector<int> Offset;     // its first quad among all runs; -1 for listed columns
  std::vector<int> Count;      // quads in the run, or columns listed
  std::vector<int> ListedAt;   // the first of the index's listed columns, or -1 for a run
  std::vector<int> ListedColumns, ListedWeights;
  std::vector<std::int32_t> Divisor;  // of every index, never 0
  std::vector<float> Inverse;         // 1 / Divisor
  // The next index: the weights of the columns from first on, over divisor.
  void PushRun(int first, const std::vector<int>& weights, std::int32_t divisor);
  // The next index: weights[k] of columns[k] (16-bit two's complement), over divisor.
  void PushListed(const std::vector<int>& columns, const std::vector<int>& weights,
                  std::int32_t divisor);

 private:
  void PushDivisor(std::int32_t divisor);
  bool bytesFit_ = true;
};

// Lays out the channels (3 of 24-bit pixels, or 1) of a group of rows for GroupDots: quad
// q of channel c at columns[(c × quads + q) × GroupRows() + r] for row r, the bytes of
// columns 4q .. 4q + 3 from the lowest up. rows holds count rows (at most GroupRows()) of
// width pixels; columns past the width and rows past count are zero.
void QuadColumns(const std::uint8_t* const* rows, int count, int width, int channels, int quads,
                 std::uint32_t* columns);

// columns: the channels of a group of GroupRows() rows laid out by QuadColumns with quads
// quads of columns each. For every index i, each channel c and row r of the group:
// sums[(i × channels + c) × GroupRows() + r] = clamp((Σ_k w_k × value_k) / Divisor[i], 0,
// 255), the weighted sum over the index's columns of channel c in row r, the quotient
// truncated as C does. The sums stay below 2^24 in magnitude.
void GroupDots(const std::uint32_t* columns, int channels, int quads, const TQuadTaps& taps,
               std::uint8_t* sums);

// GroupDots' bytes back into the group's rows: rows[r][k] = sums[k × GroupRows() + r] for
// every k below n and each of the first count rows.
void GroupToRows(const std::uint8_t* sums, std::size_t n, int count, std::uint8_t* const* rows);

// out[i] = clamp((Σ_k weights[k] × rows[k][i]) / divisor, 0, 255) over taps rows, the
// quotient truncated as C does; divisor is positive and the sums stay below 2^24 in
// magnitude.
void WeightedRows(const std::uint8_t* const* rows, const std::int32_t* weights, int taps,
                  std::size_t n, std::int32_t divisor, std::uint8_t* out);

// A symmetric 16-bit fixed-point convolution over the 2 × radius + 1 lines of rows, the
// line of offset t at rows[radius + t]: out[i] = (32768 + Σ_t weights[|t|] ×
// rows[radius + t][i]) >> 16. The weights sum to at most 65536 + 101, so each result
// fits a byte.
void SymmetricRows(const std::uint8_t* const* rows, const std::int32_t* weights, int radius,
                   std::size_t n, std::uint8_t* out);

// The blend of a shear: (prev × a + cur × (4096 − a)) / 4096 rounded to nearest, ties to
// even, clamped to 0..255, for a in −4096..4096. Integer arithmetic gives exactly what
// rounding the quotient in doubles would: adding 2047 plus the parity of the floor rounds
// a remainder of exactly one half up only from odd.
inline std::uint8_t BlendChannel(int prev, int cur, int a) {
  const int v = prev * a + cur * (4096 - a);
  const int q = (v + 2047 + ((v >> 12) & 1)) >> 12;  // arithmetic shifts: floor, also below 0
  return static_cast<std::uint8_t>(q < 0 ? 0 : q > 255 ? 255 : q);
}

// out[i] = BlendChannel(prev[i], cur[i], weights[i]) for i < n; prev and cur may overlap
// each other, not out.
void BlendRows(const std::uint8_t* prev, const std::uint8_t* cur, const std::int16_t* weights,
               std::size_t n, std::uint8_t* out);
// The same with one weight for every byte.
void BlendRows(const std::uint8_t* prev, const std::uint8_t* cur, int weight, std::size_t n,
               std::uint8_t* out);

}  // namespace tw
