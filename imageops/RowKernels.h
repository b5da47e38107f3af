#pragma once
// The inner loops of the resampler and the blur as SIMD row kernels, compiled for several
// instruction sets and picked at run time for the processor at hand. Every kernel works
// in exact integer arithmetic, so each instruction set gives the same bytes as the plain
// loops they replace.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tw {

// The tap count that packed weight runs are padded to: the number of 16-bit lanes of the
// widest vector this processor runs. Planes read by PackedDots need as many values of
// room past their end.
int TapMultiple();

// Weight runs of consecutive source values, one per destination index, each padded with
// zero weights to a multiple of TapMultiple().
struct TPackedTaps {
  std::vector<std::int16_t> Weights;
  std::vector<int> Start;   // first source index of each run
  std::vector<int> Offset;  // into Weights; -1 for an index with no run
  std::vector<int> Length;  // padded tap count
};

// sums[i × stride] = Σ plane[Start[i] + k] × Weights[Offset[i] + k] for every index i
// that has a run; the others are left alone.
void PackedDots(const std::int16_t* plane, const TPackedTaps& taps, int* sums, int stride);

// Divisors for DivideToBytes: each positive, with its reciprocal.
struct TDivisors {
  std::vector<std::int32_t> Value;
  std::vector<float> Inverse;
  void Push(std::int32_t divisor);
};

// out[i] = clamp(sums[i] / divisors.Value[i], 0, 255), the quotient truncated as C does.
// The sums stay below 2^24 in magnitude.
void DivideToBytes(const std::int32_t* sums, const TDivisors& divisors, std::size_t n,
                   std::uint8_t* out);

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
