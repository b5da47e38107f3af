// Compiled once per instruction set that Highway targets (foreach_target re-includes this
// file); the exported entry points use the one KernelDispatch picked for the processor.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "imageops/RowKernels.cpp"
#include "imageops/RowKernels.h"

#include <hwy/cache_control.h>
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "imageops/KernelDispatch.h"

HWY_BEFORE_NAMESPACE();
namespace tw::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D32 = hn::ScalableTag<std::int32_t>;
using DBytes = hn::Rebind<std::uint8_t, D32>;
using V32 = hn::Vec<D32>;
// Four vectors of sums in flight hide the latency of the multiplies.
constexpr int kUnroll = 4;

inline int ScalarQuotientByte(std::int32_t sum, std::int32_t divisor) {
  const std::int32_t q = sum / divisor;
  return q < 0 ? 0 : q > 255 ? 255 : q;
}

int LanesOf32() {
  return static_cast<int>(hn::Lanes(D32()));
}

#if HWY_TARGET == HWY_AVX3
// The lanes truncated to integers without ConvertTo's care for values past 2^31, which the
// quotients here never reach.
inline V32 Truncated(hn::Vec<hn::Rebind<float, D32>> v) {
  return V32{_mm512_cvttps_epi32(v.raw)};
}

// Lanes of 0 .. 255 stored as bytes, in one instruction.
inline void StoreBytes(V32 v, std::uint8_t* out) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm512_cvtepi32_epi8(v.raw));
}
#else
inline V32 Truncated(hn::Vec<hn::Rebind<float, D32>> v) {
  return hn::ConvertTo(D32(), v);
}

inline void StoreBytes(V32 v, std::uint8_t* out) {
  const DBytes db;
  hn::StoreU(hn::DemoteTo(db, v), db, out);
}
#endif

// The largest divisor for which the reciprocal alone gives the exact quotient below.
constexpr std::int32_t kExactReciprocal = 8192;

// floor(max(sum, 0) / divisor) capped at 255, for sums below 2^24 and divisors from 1 up.
// Up to kExactReciprocal: (s + 1/2) / d lies at least 1 / (2d) from every integer, and the
// two roundings of (s + 1/2) × (1 / d) in floats move it by less than 2^-23 of itself, below
// 1 / (2d) while it is under 256, so truncating gives the quotient; from 256 on the result
// is 255 either way, and s + 1/2 is exact in a float below 2^23, where that matters. Above,
// the estimate from the reciprocal is off by at most one, and one step each way corrects it.
inline V32 QuotientBytes(V32 sum, std::int32_t divisor, float inverse) {
  const D32 d;
  const hn::Rebind<float, D32> df;
  sum = hn::Max(sum, hn::Zero(d));
  const auto sumF = hn::ConvertTo(df, sum);
  const auto inverseV = hn::Set(df, inverse);
  if (divisor <= kExactReciprocal)
    return hn::Min(Truncated(hn::Mul(hn::Add(sumF, hn::Set(df, 0.5f)), inverseV)), hn::Set(d, 255));
  V32 q = Truncated(hn::Mul(sumF, inverseV));
  const V32 one = hn::Set(d, 1), divisorV = hn::Set(d, divisor);
  const V32 rest = hn::Sub(sum, hn::Mul(q, divisorV));
  q = hn::IfThenElse(hn::Lt(rest, hn::Zero(d)), hn::Sub(q, one), q);
  q = hn::IfThenElse(hn::Gt(rest, hn::Sub(divisorV, one)), hn::Add(q, one), q);
  return hn::Min(q, hn::Set(d, 255));
}

// The weight of byte b (0 .. 3) of quad k of a run's paired weights w.
inline int QuadWeight(const std::uint32_t* w, int k, int b) {
  return static_cast<std::int16_t>(w[2 * k + (b & 1)] >> (16 * (b >> 1)));
}

#if HWY_TARGET == HWY_SCALAR
// The plain forms for the one-lane target: a group of one row.
void QuadColumnsImpl(const std::uint8_t* const* rows, int count, int width, int channels, int quads,
                     std::uint32_t* columns) {
  for (int c = 0; c < channels; ++c)
    for (int q = 0; q < quads; ++q) {
      std::uint32_t v = 0;
      for (int b = 0, x = 4 * q; b < 4; ++b, ++x)
        if (count > 0 && x < width) v |= std::uint32_t{rows[0][x * channels + c]} << (8 * b);
      columns[static_cast<std::size_t>(c) * quads + q] = v;
    }
}

void GroupDotsImpl(const std::uint32_t* columns, int channels, int quads, const TQuadTaps& taps,
                   std::uint8_t* sums) {
  auto byte = [&](int c, int column) {
    return static_cast<int>(
        columns[static_cast<std::size_t>(c) * quads + column / 4] >> (8 * (column % 4)) & 0xFF);
  };
  const std::size_t count = taps.Offset.size();
  for (std::size_t i = 0; i < count; ++i)
    for (int c = 0; c < channels; ++c) {
      std::int32_t sum = 0;
      if (taps.Offset[i] >= 0) {
        const std::uint32_t* w = taps.Pairs.data() + 2 * static_cast<std::size_t>(taps.Offset[i]);
        for (int k = 0; k < taps.Count[i]; ++k)
          for (int b = 0; b < 4; ++b)
            sum += byte(c, 4 * (taps.StartQuad[i] + k) + b) * QuadWeight(w, k, b);
      } else {
        for (int k = taps.ListedAt[i]; k < taps.ListedAt[i] + taps.Count[i]; ++k)
          sum += byte(c, taps.ListedColumns[k]) * taps.ListedWeights[k];
      }
      sums[i * channels + c] = static_cast<std::uint8_t>(ScalarQuotientByte(sum, taps.Divisor[i]));
    }
}

void GroupToRowsImpl(const std::uint8_t* sums, std::size_t n, int count,
                     std::uint8_t* const* rows) {
  if (count > 0) std::copy(sums, sums + n, rows[0]);
}
#else
using DQuads = hn::RebindToUnsigned<D32>;
using VQuads = hn::Vec<DQuads>;

// The square of vectors v[0 .. lanes - 1] transposed: lane j of vector r becomes lane r of
// vector j. Each round of unzipping moves the lowest bit of the lane index to the top of
// the vector index; as many rounds as the lane index has bits make the transpose. The
// rounds go back and forth between v and w, so that no round copies.
template <class D>
HWY_INLINE void Transpose(D d, hn::Vec<D>* v, hn::Vec<D>* w) {
  const std::size_t lanes = hn::Lanes(d);
  hn::Vec<D>* from = v;
  hn::Vec<D>* to = w;
  for (std::size_t round = 1; round < lanes; round *= 2) {
    for (std::size_t i = 0; i < lanes / 2; ++i) {
      to[i] = hn::ConcatEven(d, from[2 * i + 1], from[2 * i]);
      to[i + lanes / 2] = hn::ConcatOdd(d, from[2 * i + 1], from[2 * i]);
    }
    std::swap(from, to);
  }
  if (from != v) std::copy(from, from + lanes, v);
}

// Row r of a block: the 4 × lanes pixels at row, one vector of quads a channel.
HWY_INLINE void LoadQuads(const std::uint8_t* row, int channels, std::size_t r,
                          VQuads (*block)[HWY_MAX_BYTES / 4]) {
  const hn::Repartition<std::uint8_t, DQuads> d8;
  if (channels == 1) {
    block[0][r] = hn::BitCast(DQuads(), hn::LoadU(d8, row));
    return;
  }
  hn::Vec<decltype(d8)> b, g, red;
  hn::LoadInterleaved3(d8, row, b, g, red);
  block[0][r] = hn::BitCast(DQuads(), b);
  block[1][r] = hn::BitCast(DQuads(), g);
  block[2][r] = hn::BitCast(DQuads(), red);
}

using BlockRows = const std::uint8_t* const*;
using Block = VQuads (*)[HWY_MAX_BYTES / 4];

// The block's rows from at[r], each 4 × lanes pixels.
void LoadBlock(BlockRows at, int channels, Block block) {
  for (std::size_t r = 0; r < hn::Lanes(DQuads()); ++r) LoadQuads(at[r], channels, r, block);
}

#if HWY_TARGET == HWY_AVX3
// The same with the byte permutes of processors that have them: each channel of a row's 64
// pixels from its 192 bytes in two instructions, byte 3p + c of the first 128 bytes, then
// of the last 64 (the same index, modulo 64) where 3p + c reaches 128.
__attribute__((target(HWY_TARGET_STR ",avx512vbmi"))) void LoadBlockByPermutes(BlockRows at,
                                                                               int channels,
                                                                               Block block) {
  if (channels != 3) return LoadBlock(at, channels, block);
  alignas(64) static constexpr auto index = [] {
    std::array<std::array<std::uint8_t, 64>, 3> index{};
    for (int c = 0; c < 3; ++c)
      for (int p = 0; p < 64; ++p) index[c][p] = static_cast<std::uint8_t>((3 * p + c) & 0x7F);
    return index;
  }();
  const __m512i indices[3] = {_mm512_load_si512(index[0].data()),
                              _mm512_load_si512(index[1].data()),
                              _mm512_load_si512(index[2].data())};
  const __mmask64 fromLast[3] = {~0ull << 43, ~0ull << 43, ~0ull << 42};
  for (int r = 0; r < 16; ++r) {
    const __m512i first = _mm512_loadu_si512(at[r]), second = _mm512_loadu_si512(at[r] + 64),
                  last = _mm512_loadu_si512(at[r] + 128);
    for (int c = 0; c < 3; ++c)
      block[c][r].raw = _mm512_mask_permutexvar_epi8(
          _mm512_permutex2var_epi8(first, indices[c], second), fromLast[c], indices[c], last);
  }
}
#endif

// Blocks of lanes quads by lanes rows, each channel transposed in registers; a row's
// columns past the last whole block are read from a zero-padded copy, the rows past count
// as zeros.
void QuadColumnsImpl(const std::uint8_t* const* rows, int count, int width, int channels, int quads,
                     std::uint32_t* columns) {
  const DQuads d;
  const int lanes = static_cast<int>(hn::Lanes(d));
  const int span = 4 * lanes;  // pixels of a block's row
  void (*load)(BlockRows, int, Block) = &LoadBlock;
#if HWY_TARGET == HWY_AVX3
  if (KernelTargetIndex() == static_cast<int>(TKernelTarget::Avx3Dl)) load = &LoadBlockByPermutes;
#endif
  std::uint8_t padded[HWY_MAX_BYTES / 4][3 * HWY_MAX_BYTES];
  const std::uint8_t zeros[3 * HWY_MAX_BYTES] = {};
  const std::uint8_t* at[HWY_MAX_BYTES / 4];
  VQuads block[3][HWY_MAX_BYTES / 4], scratch[HWY_MAX_BYTES / 4];
  for (int q0 = 0; q0 < quads; q0 += lanes) {
    const int x = 4 * q0;
    for (int r = 0; r < lanes; ++r) {
      at[r] = zeros;
      if (r < count && x + span <= width) {
        at[r] = rows[r] + x * channels;
        if (x + 3 * span <= width)
          for (int line = 0; line < span * channels; line += 64)
            hwy::Prefetch(at[r] + 2 * span * channels + line);
      } else if (r < count && x < width) {
        std::fill_n(padded[r], span * channels, std::uint8_t{0});
        std::copy_n(rows[r] + x * channels, (width - x) * channels, padded[r]);
        at[r] = padded[r];
      }
    }
    load(at, channels, block);
    const int stored = std::min(lanes, quads - q0);
    for (int c = 0; c < channels; ++c) {
      Transpose(d, block[c], scratch);
      std::uint32_t* out = columns + (static_cast<std::size_t>(c) * quads + q0) * lanes;
      if (stored == lanes)
        for (int j = 0; j < lanes; ++j) hn::StoreU(block[c][j], d, out + j * lanes);
      else
        for (int j = 0; j < stored; ++j) hn::StoreU(block[c][j], d, out + j * lanes);
    }
  }
}

// The quotient bytes of one vector of sums, a row a lane, at out.
inline void StoreQuotients(V32 sum, std::int32_t divisor, float inverse, std::uint8_t* out) {
  const D32 d;
  if (divisor > 0) {
    StoreBytes(QuotientBytes(sum, divisor, inverse), out);
    return;
  }
  std::int32_t lanes[HWY_MAX_BYTES / 4];
  hn::StoreU(sum, d, lanes);
  for (std::size_t r = 0; r < hn::Lanes(d); ++r)
    out[r] = static_cast<std::uint8_t>(ScalarQuotientByte(lanes[r], divisor));
}

// The sums of the runs of indices begin .. end - 1 over every channel, a row a lane, those
// of index i at sums[(i - begin) × Ch]: plane is the distance between channels. Even and
// odd bytes of the quads widen to 16 bits apart and take their pairs of weights by 16-bit
// multiply-adds.
template <int Ch>
void RunSums(const std::uint32_t* columns, std::size_t plane, const TQuadTaps& taps,
             std::size_t begin, std::size_t end, V32* sums) {
  const D32 d;
  const DQuads du;
  const hn::Repartition<std::int16_t, D32> d16;
  const hn::Repartition<std::uint16_t, D32> du16;
  const std::size_t lanes = hn::Lanes(d);
  const VQuads evenBytes = hn::Set(du, 0x00FF00FFu);
  for (std::size_t i = begin; i < end; ++i, sums += Ch) {
    const std::uint32_t* v = columns + static_cast<std::size_t>(taps.StartQuad[i]) * lanes;
    const std::uint32_t* w = taps.Pairs.data() + 2 * static_cast<std::size_t>(taps.Offset[i]);
    V32 sum0[Ch], sum1[Ch];
    for (int c = 0; c < Ch; ++c) sum0[c] = sum1[c] = hn::Zero(d);
    for (int k = 0; k < taps.Count[i]; ++k, v += lanes) {
      const auto evenWeights = hn::BitCast(d16, hn::Set(du, w[2 * k]));
      const auto oddWeights = hn::BitCast(d16, hn::Set(du, w[2 * k + 1]));
      for (int c = 0; c < Ch; ++c) {
        const VQuads quad = hn::LoadU(du, v + c * plane);
        const auto even = hn::BitCast(d16, hn::And(quad, evenBytes));
        const auto odd = hn::BitCast(d16, hn::ShiftRight<8>(hn::BitCast(du16, quad)));
        sum0[c] = hn::ReorderWidenMulAccumulate(d, even, evenWeights, sum0[c], sum1[c]);
        sum0[c] = hn::ReorderWidenMulAccumulate(d, odd, oddWeights, sum0[c], sum1[c]);
      }
    }
    for (int c = 0; c < Ch; ++c) sums[c] = hn::RearrangeToOddPlusEven(sum0[c], sum1[c]);
  }
}

#if HWY_TARGET == HWY_AVX3
// The same from the weights in bytes, with the 8-bit dot products of processors that have
// them: four products into a 32-bit lane, without saturation, in one instruction.
template <int Ch>
__attribute__((target(HWY_TARGET_STR ",avx512vnni"))) void RunSumsOfBytes(
    const std::uint32_t* columns, std::size_t plane, const TQuadTaps& taps, std::size_t begin,
    std::size_t end, V32* sums) {
  for (std::size_t i = begin; i < end; ++i, sums += Ch) {
    const std::uint32_t* v = columns + static_cast<std::size_t>(taps.StartQuad[i]) * 16;
    const std::uint32_t* w = taps.Bytes.data() + taps.Offset[i];
    __m512i sum[Ch];
    for (int c = 0; c < Ch; ++c) sum[c] = _mm512_setzero_si512();
    for (int k = 0; k < taps.Count[i]; ++k, v += 16) {
      const __m512i weights = _mm512_set1_epi32(static_cast<int>(w[k]));
      for (int c = 0; c < Ch; ++c)
        sum[c] = _mm512_dpbusd_epi32(sum[c], _mm512_loadu_si512(v + c * plane), weights);
    }
    for (int c = 0; c < Ch; ++c) sums[c].raw = sum[c];
  }
}
#endif

using RunSumsFunction = void (*)(const std::uint32_t*, std::size_t, const TQuadTaps&, std::size_t,
                                 std::size_t, V32*);

// The sums of an index's listed columns over every channel, a row a lane: each column's
// byte taken out of its quad and multiplied in 32 bits.
template <int Ch>
void ListedSums(const std::uint32_t* columns, std::size_t plane, const TQuadTaps& taps,
                std::size_t i, V32* sums) {
  const D32 d;
  const DQuads du;
  const std::size_t lanes = hn::Lanes(d);
  for (int c = 0; c < Ch; ++c) sums[c] = hn::Zero(d);
  for (int k = taps.ListedAt[i]; k < taps.ListedAt[i] + taps.Count[i]; ++k) {
    const int column = taps.ListedColumns[k];
    const std::uint32_t* v = columns + static_cast<std::size_t>(column / 4) * lanes;
    const V32 weight = hn::Set(d, taps.ListedWeights[k]);
    for (int c = 0; c < Ch; ++c) {
      const VQuads quad = hn::ShiftRightSame(hn::LoadU(du, v + c * plane), 8 * (column % 4));
      sums[c] =
          hn::Add(sums[c], hn::Mul(weight, hn::BitCast(d, hn::And(quad, hn::Set(du, 0xFFu)))));
    }
  }
}

// All channels of an index at once, so that each quad of weights is read once; the runs
// in batches, so that a call to runSums sums many.
template <int Ch>
void GroupDotsOf(const std::uint32_t* columns, std::size_t plane, const TQuadTaps& taps,
                 RunSumsFunction runSums, std::uint8_t* sums) {
  constexpr std::size_t kBatch = 32;
  const std::size_t lanes = hn::Lanes(D32());
  const std::size_t count = taps.Offset.size();
  V32 batch[kBatch * Ch];
  for (std::size_t i = 0; i < count;) {
    std::size_t end = i + 1;
    if (taps.Offset[i] >= 0) {
      while (end < count && end < i + kBatch && taps.Offset[end] >= 0) ++end;
      runSums(columns, plane, taps, i, end, batch);
    } else {
      ListedSums<Ch>(columns, plane, taps, i, batch);
    }
    for (const V32* sum = batch; i < end; ++i)
      for (int c = 0; c < Ch; ++c, ++sum)
        StoreQuotients(*sum, taps.Divisor[i], taps.Inverse[i], sums + (i * Ch + c) * lanes);
  }
}

// The weights in bytes where they fit and the processor has the dot products for them.
template <int Ch>
RunSumsFunction RunSumsFor(const TQuadTaps& taps) {
#if HWY_TARGET == HWY_AVX3
  if (!taps.Bytes.empty() && KernelTargetIndex() == static_cast<int>(TKernelTarget::Avx3Dl))
    return &RunSumsOfBytes<Ch>;
#endif
  (void)taps;
  return &RunSums<Ch>;
}

void GroupDotsImpl(const std::uint32_t* columns, int channels, int quads, const TQuadTaps& taps,
                   std::uint8_t* sums) {
  const std::size_t plane = static_cast<std::size_t>(quads) * hn::Lanes(D32());
  if (channels == 3)
    GroupDotsOf<3>(columns, plane, taps, RunSumsFor<3>(taps), sums);
  else
    GroupDotsOf<1>(columns, plane, taps, RunSumsFor<1>(taps), sums);
}

#if HWY_TARGET == HWY_AVX3
// The first whole runs of 64 bytes of GroupToRows: four square blocks of 16 bytes side by
// side in the 128-bit blocks of 16 vectors, transposed at once by four rounds of
// interleaving within the blocks (each moves the top bit of the vector index to the bottom
// of the byte's index and the top bit of that to the bottom of the vector index). Returns
// the bytes done.
std::size_t GroupToRowsByFours(const std::uint8_t* sums, std::size_t n, int count,
                               std::uint8_t* const* rows) {
  auto piece = [&](std::size_t k) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + k * 16));
  };
  std::size_t k0 = 0;
  for (; k0 + 64 <= n; k0 += 64) {
    __m512i v[16], w[16];
    for (std::size_t j = 0; j < 16; ++j) {
      v[j] = _mm512_castsi128_si512(piece(k0 + j));
      v[j] = _mm512_inserti32x4(v[j], piece(k0 + 16 + j), 1);
      v[j] = _mm512_inserti32x4(v[j], piece(k0 + 32 + j), 2);
      v[j] = _mm512_inserti32x4(v[j], piece(k0 + 48 + j), 3);
    }
    for (int round = 0; round < 4; ++round) {
      for (int i = 0; i < 8; ++i) {
        w[2 * i] = _mm512_unpacklo_epi8(v[i], v[i + 8]);
        w[2 * i + 1] = _mm512_unpackhi_epi8(v[i], v[i + 8]);
      }
      std::copy(w, w + 16, v);
    }
    for (int r = 0; r < count; ++r) _mm512_storeu_si512(rows[r] + k0, v[r]);
  }
  return k0;
}
#endif

// Square blocks of a vector of bytes a side, transposed in registers, then the bytes past
// the last whole block one by one.
void GroupToRowsImpl(const std::uint8_t* sums, std::size_t n, int count,
                     std::uint8_t* const* rows) {
  const DBytes db;
  const std::size_t lanes = hn::Lanes(db);
  hn::Vec<DBytes> block[HWY_MAX_BYTES / 4], scratch[HWY_MAX_BYTES / 4];
  std::size_t k0 = 0;
#if HWY_TARGET == HWY_AVX3
  k0 = GroupToRowsByFours(sums, n, count, rows);
#endif
  for (; k0 + lanes <= n; k0 += lanes) {
    for (std::size_t j = 0; j < lanes; ++j) block[j] = hn::LoadU(db, sums + (k0 + j) * lanes);
    Transpose(db, block, scratch);
    for (int r = 0; r < count; ++r) hn::StoreU(block[r], db, rows[r] + k0);
  }
  for (; k0 < n; ++k0)
    for (int r = 0; r < count; ++r) rows[r][k0] = sums[k0 * lanes + r];
}
#endif

#if HWY_TARGET == HWY_AVX3
// The bytes at column i of rows k .. k + 3 interleaved for the 8-bit dot products: each
// 32-bit lane of quads[j] holds one column's four bytes. Past the taps rows the last row
// stands in, read with a weight of zero and so without a branch per row. Interleaving
// works within 128-bit blocks; packing the four vectors' results back to bytes with
// unsigned saturation, 32 to 16 bits and then 16 to 8, undoes its order.
__attribute__((target(HWY_TARGET_STR ",avx512vnni"))) inline void InterleaveFourRows(
    const std::uint8_t* const* rows, int k, int taps, std::size_t i, __m512i* quads) {
  __m512i row[4];
  for (int t = 0; t < 4; ++t) row[t] = _mm512_loadu_si512(rows[std::min(k + t, taps - 1)] + i);
  const __m512i low01 = _mm512_unpacklo_epi8(row[0], row[1]);
  const __m512i high01 = _mm512_unpackhi_epi8(row[0], row[1]);
  const __m512i low23 = _mm512_unpacklo_epi8(row[2], row[3]);
  const __m512i high23 = _mm512_unpackhi_epi8(row[2], row[3]);
  quads[0] = _mm512_unpacklo_epi16(low01, low23);
  quads[1] = _mm512_unpackhi_epi16(low01, low23);
  quads[2] = _mm512_unpacklo_epi16(high01, high23);
  quads[3] = _mm512_unpackhi_epi16(high01, high23);
}

__attribute__((target(HWY_TARGET_STR ",avx512vnni"))) inline __m512i PackBytes(const __m512i* q) {
  return _mm512_packus_epi16(_mm512_packus_epi32(q[0], q[1]), _mm512_packus_epi32(q[2], q[3]));
}

// The whole blocks of 64 columns of WeightedRows from the 8-bit dot products, for weights
// that fit bytes: each 32-bit lane takes its column's four products in one instruction.
// Returns the columns done.
__attribute__((target(HWY_TARGET_STR ",avx512vnni"))) std::size_t WeightedRowsOfBytes(
    const std::uint8_t* const* rows, const std::int32_t* weights, int taps, std::size_t n,
    std::int32_t divisor, float inverse, std::uint8_t* out) {
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    __m512i sum[4] = {_mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512(),
                      _mm512_setzero_si512()};
    for (int k = 0; k < taps; k += 4) {
      std::uint32_t quad = 0;
      for (int t = 0; t < 4 && k + t < taps; ++t)
        quad |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(weights[k + t])) << (8 * t);
      __m512i quads[4];
      InterleaveFourRows(rows, k, taps, i, quads);
      const __m512i w = _mm512_set1_epi32(static_cast<int>(quad));
      for (int j = 0; j < 4; ++j) sum[j] = _mm512_dpbusd_epi32(sum[j], quads[j], w);
    }
    __m512i q[4];
    for (int j = 0; j < 4; ++j) q[j] = QuotientBytes(V32{sum[j]}, divisor, inverse).raw;
    _mm512_storeu_si512(out + i, PackBytes(q));
  }
  return i;
}
#endif

// Whether every weight lies in -128..127.
inline bool FitBytes(const std::int32_t* weights, int taps) {
  return std::all_of(weights, weights + taps, [](std::int32_t w) { return w >= -128 && w <= 127; });
}

void WeightedRowsImpl(const std::uint8_t* const* rows, const std::int32_t* weights, int taps,
                      std::size_t n, std::int32_t divisor, std::uint8_t* out) {
  const D32 d;
  const DBytes db;
  const std::size_t lanes = hn::Lanes(d);
  const float inverse = 1.0f / static_cast<float>(divisor);
  std::size_t i = 0;
#if HWY_TARGET == HWY_AVX3
  if (KernelTargetIndex() == static_cast<int>(TKernelTarget::Avx3Dl) && FitBytes(weights, taps))
    i = WeightedRowsOfBytes(rows, weights, taps, n, divisor, inverse, out);
#endif
  for (; i + kUnroll * lanes <= n; i += kUnroll * lanes) {
    V32 acc[kUnroll];
    for (auto& a : acc) a = hn::Zero(d);
    for (int k = 0; k < taps; ++k) {
      const V32 w = hn::Set(d, weights[k]);
      for (int u = 0; u < kUnroll; ++u) {
        const V32 pixels = hn::PromoteTo(d, hn::LoadU(db, rows[k] + i + u * lanes));
        acc[u] = hn::Add(acc[u], hn::Mul(w, pixels));
      }
    }
    for (int u = 0; u < kUnroll; ++u)
      StoreBytes(QuotientBytes(acc[u], divisor, inverse), out + i + u * lanes);
  }
  for (; i < n; ++i) {
    std::int32_t sum = 0;
    for (int k = 0; k < taps; ++k) sum += weights[k] * rows[k][i];
    out[i] = static_cast<std::uint8_t>(ScalarQuotientByte(sum, divisor));
  }
}

// SymmetricRows one byte at a time: bytes i0 .. n - 1.
void SymmetricRowsFrom(const std::uint8_t* const* mid, const std::int32_t* weights, int radius,
                       std::size_t i0, std::size_t n, std::uint8_t* out) {
  for (std::size_t i = i0; i < n; ++i) {
    std::int32_t acc = 32768 + weights[0] * mid[0][i];
    for (int t = 1; t <= radius; ++t) acc += weights[t] * (mid[-t][i] + mid[t][i]);
    out[i] = static_cast<std::uint8_t>(acc >> 16);
  }
}

#if HWY_TARGET == HWY_SCALAR
void SymmetricRowsImpl(const std::uint8_t* const* rows, const std::int32_t* weights, int radius,
                       std::size_t n, std::uint8_t* out) {
  SymmetricRowsFrom(rows + radius, weights, radius, 0, n, out);
}
#else
using DWords = hn::Repartition<std::uint16_t, D32>;
using VWords = hn::Vec<DWords>;
using DWeights = hn::Repartition<std::int16_t, D32>;

// The sums of the lines at offsets -t and t (the centre line alone for t = 0) over a
// vector of bytes, split so that they fit 16-bit lanes: the bytes read as little-endian
// 16-bit lanes, Even[m] is the sum of bytes 2m and Odd[m] of bytes 2m + 1.
struct TTapSums {
  VWords Even, Odd;
};

inline TTapSums TapSums(const std::uint8_t* const* mid, int t, std::size_t at) {
  const DWords dw;
  const hn::Repartition<std::uint8_t, D32> db;
  const VWords low = hn::Set(dw, 0x00FF);
  const VWords a = hn::BitCast(dw, hn::LoadU(db, mid[-t] + at));
  if (t == 0) return {hn::And(a, low), hn::ShiftRight<8>(a)};
  const VWords b = hn::BitCast(dw, hn::LoadU(db, mid[t] + at));
  return {hn::Add(hn::And(a, low), hn::And(b, low)),
          hn::Add(hn::ShiftRight<8>(a), hn::ShiftRight<8>(b))};
}

// The sums of two offsets side by side in 32-bit lanes for pairwise multiply-adds:
// LowPairs' lane j holds (u[2j], v[2j]), HighPairs' (u[2j + 1], v[2j + 1]).
inline hn::Vec<DWeights> LowPairs(VWords u, VWords v) {
  const DWords dw;
  const hn::RebindToUnsigned<D32> du;
  return hn::BitCast(DWeights(),
                     hn::OddEven(hn::BitCast(dw, hn::ShiftLeft<16>(hn::BitCast(du, v))), u));
}
inline hn::Vec<DWeights> HighPairs(VWords u, VWords v) {
  const DWords dw;
  const hn::RebindToUnsigned<D32> du;
  return hn::BitCast(DWeights(),
                     hn::OddEven(v, hn::BitCast(dw, hn::ShiftRight<16>(hn::BitCast(du, u)))));
}

// The four outputs of a 32-bit lane come from four sums: sum p, lane j is the sum of byte
// 4j + p. Each pairwise multiply-add takes two offsets at once with their two 16-bit
// weights; its products stay in Products and Rest, in the order the instruction set leaves
// them, until Store rearranges them. Direct holds the rounding half and what the 16-bit
// weights cannot give.
struct TQuadSums {
  V32 Products[4], Rest[4], Direct[4];
  TQuadSums() {
    for (int p = 0; p < 4; ++p) {
      Products[p] = Rest[p] = hn::Zero(D32());
      Direct[p] = hn::Set(D32(), 32768);
    }
  }
  void Add(const TTapSums& u, const TTapSums& v, std::uint32_t weightPair) {
    const D32 d;
    const auto w = hn::BitCast(DWeights(), hn::Set(hn::RebindToUnsigned<D32>(), weightPair));
    const hn::Vec<DWeights> pairs[4] = {LowPairs(u.Even, v.Even), LowPairs(u.Odd, v.Odd),
                                        HighPairs(u.Even, v.Even), HighPairs(u.Odd, v.Odd)};
    for (int p = 0; p < 4; ++p)
      Products[p] = hn::ReorderWidenMulAccumulate(d, pairs[p], w, Products[p], Rest[p]);
  }
  // 65536 × (the first offset's sums), which Add's 16-bit weights cannot give: the centre's
  // weight may exceed them.
  void AddHighCentre(const TTapSums& u) {
    const hn::RebindToUnsigned<D32> du;
    const VWords none = hn::Zero(DWords());
    const hn::Vec<DWeights> pairs[4] = {LowPairs(u.Even, none), LowPairs(u.Odd, none),
                                        HighPairs(u.Even, none), HighPairs(u.Odd, none)};
    for (int p = 0; p < 4; ++p)
      Direct[p] =
          hn::Add(Direct[p], hn::BitCast(D32(), hn::ShiftLeft<16>(hn::BitCast(du, pairs[p]))));
  }
  // The bytes (sum >> 16) back in line order.
  void Store(std::uint8_t* out) const {
    const hn::RebindToUnsigned<D32> du;
    auto byte = [&](int p) {
      const V32 sum = hn::Add(hn::RearrangeToOddPlusEven(Products[p], Rest[p]), Direct[p]);
      return hn::ShiftRight<16>(hn::BitCast(du, sum));
    };
    const auto v = hn::Or(hn::Or(byte(0), hn::ShiftLeft<8>(byte(1))),
                          hn::Or(hn::ShiftLeft<16>(byte(2)), hn::ShiftLeft<24>(byte(3))));
    hn::StoreU(v, du, reinterpret_cast<std::uint32_t*>(out));
  }
};

inline std::uint32_t WeightPair(std::int32_t low, std::int32_t high) {
  return static_cast<std::uint16_t>(low) |
         static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16;
}

#if HWY_TARGET == HWY_AVX3
// The whole blocks of 64 bytes of SymmetricRows from the 8-bit dot products, for weights
// below 2^14 over Quads quads of lines: each weight taken as 128 × high + low with both
// digits below 128, the lines four at a time, a sum of highs and a sum of lows per lane.
// The number of quads is a constant of each version so that the sums stay in registers.
// Returns the bytes done.
template <int Quads>
__attribute__((target(HWY_TARGET_STR ",avx512vnni"))) std::size_t SymmetricRowsOfBytes(
    const std::uint8_t* const* rows, const std::int32_t* weights, int radius, std::size_t n,
    std::uint8_t* out) {
  const int taps = 2 * radius + 1;
  std::array<std::uint32_t, Quads> highs{}, lows{};
  for (int row = 0; row < taps; ++row) {
    const std::int32_t w = weights[std::abs(row - radius)];
    highs[row / 4] |= static_cast<std::uint32_t>(w >> 7) << (8 * (row % 4));
    lows[row / 4] |= static_cast<std::uint32_t>(w & 127) << (8 * (row % 4));
  }
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    __m512i high[4], low[4];
    for (int j = 0; j < 4; ++j) high[j] = low[j] = _mm512_setzero_si512();
    for (int q = 0; q < Quads; ++q) {
      __m512i quads[4];
      InterleaveFourRows(rows, 4 * q, taps, i, quads);
      const __m512i wh = _mm512_set1_epi32(static_cast<int>(highs[q]));
      const __m512i wl = _mm512_set1_epi32(static_cast<int>(lows[q]));
      for (int j = 0; j < 4; ++j) {
        high[j] = _mm512_dpbusd_epi32(high[j], quads[j], wh);
        low[j] = _mm512_dpbusd_epi32(low[j], quads[j], wl);
      }
    }
    __m512i q[4];
    const __m512i half = _mm512_set1_epi32(32768);
    for (int j = 0; j < 4; ++j)
      q[j] = _mm512_srli_epi32(
          _mm512_add_epi32(_mm512_add_epi32(_mm512_slli_epi32(high[j], 7), low[j]), half), 16);
    _mm512_storeu_si512(out + i, PackBytes(q));
  }
  return i;
}

// SymmetricRowsOfBytes for 1 .. 16 quads of lines (radii up to 31); wider kernels take the
// pairwise path.
template <std::size_t... Q>
constexpr auto SymmetricQuadVersions(std::index_sequence<Q...>) {
  return std::array{&SymmetricRowsOfBytes<static_cast<int>(Q) + 1>...};
}
constexpr auto kSymmetricQuadVersions = SymmetricQuadVersions(std::make_index_sequence<16>());
#endif

// The offsets go in pairs (0, 1), (2, 3) ... with 16-bit weights; the weights of offsets
// 1 and up are below 2^15 because the kernel's weights fall off from the centre and sum to
// about 65536, and a centre weight above it is taken as weight − 65536 plus 65536 × centre.
void SymmetricRowsImpl(const std::uint8_t* const* rows, const std::int32_t* weights, int radius,
                       std::size_t n, std::uint8_t* out) {
  const std::size_t bytes = hn::Lanes(hn::Repartition<std::uint8_t, D32>());
  const std::uint8_t* const* mid = rows + radius;
  const bool highCentre = weights[0] > 32767;
  const std::uint32_t centrePair =
      WeightPair(highCentre ? weights[0] - 65536 : weights[0], radius >= 1 ? weights[1] : 0);
  const TTapSums none{hn::Zero(DWords()), hn::Zero(DWords())};
  std::size_t i = 0;
#if HWY_TARGET == HWY_AVX3
  const std::size_t quads = static_cast<std::size_t>(radius / 2 + 1);
  if (KernelTargetIndex() == static_cast<int>(TKernelTarget::Avx3Dl) &&
      quads <= kSymmetricQuadVersions.size() &&
      std::all_of(weights, weights + radius + 1, [](std::int32_t w) { return w < 16384; }))
    i = kSymmetricQuadVersions[quads - 1](rows, weights, radius, n, out);
#endif
  for (; i + bytes <= n; i += bytes) {
    TQuadSums sums;
    const TTapSums centre = TapSums(mid, 0, i);
    sums.Add(centre, radius >= 1 ? TapSums(mid, 1, i) : none, centrePair);
    if (highCentre) sums.AddHighCentre(centre);
    int t = 2;
    for (; t < radius; t += 2)
      sums.Add(TapSums(mid, t, i), TapSums(mid, t + 1, i), WeightPair(weights[t], weights[t + 1]));
    if (t == radius) sums.Add(TapSums(mid, t, i), none, WeightPair(weights[t], 0));
    sums.Store(out + i);
  }
  SymmetricRowsFrom(mid, weights, radius, i, n, out);
}
#endif

// BlendChannel over lanes: lanesAt(i) gives the weights of the lanes from i on, at(i) the
// weight of byte i. The demotion to bytes saturates, which is the clamp.
template <typename LaneWeights, typename Weight>
void BlendRowsWith(const std::uint8_t* prev, const std::uint8_t* cur, std::size_t n,
                   std::uint8_t* out, const LaneWeights& lanesAt, const Weight& at) {
  const D32 d;
  const DBytes db;
  const std::size_t lanes = hn::Lanes(d);
  const V32 bias = hn::Set(d, 2047);
  const V32 one = hn::Set(d, 1);
  std::size_t i = 0;
  for (; i + lanes <= n; i += lanes) {
    const V32 c = hn::PromoteTo(d, hn::LoadU(db, cur + i));
    const V32 p = hn::PromoteTo(d, hn::LoadU(db, prev + i));
    const V32 v = hn::Add(hn::ShiftLeft<12>(c), hn::Mul(hn::Sub(p, c), lanesAt(i)));
    const V32 parity = hn::And(hn::ShiftRight<12>(v), one);
    hn::StoreU(hn::DemoteTo(db, hn::ShiftRight<12>(hn::Add(hn::Add(v, bias), parity))), db,
               out + i);
  }
  for (; i < n; ++i) out[i] = BlendChannel(prev[i], cur[i], at(i));
}

void BlendRowsEachImpl(const std::uint8_t* prev, const std::uint8_t* cur,
                       const std::int16_t* weights, std::size_t n, std::uint8_t* out) {
  const D32 d;
  const hn::Rebind<std::int16_t, D32> d16;
  BlendRowsWith(
      prev, cur, n, out,
      [&](std::size_t i) { return hn::PromoteTo(d, hn::LoadU(d16, weights + i)); },
      [&](std::size_t i) { return weights[i]; });
}

void BlendRowsOneImpl(const std::uint8_t* prev, const std::uint8_t* cur, int weight, std::size_t n,
                      std::uint8_t* out) {
  const V32 w = hn::Set(D32(), weight);
  BlendRowsWith(
      prev, cur, n, out, [&](std::size_t) { return w; }, [&](std::size_t) { return weight; });
}

}  // namespace tw::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tw {

TW_EXPORT_KERNEL(LanesOf32);
TW_EXPORT_KERNEL(QuadColumnsImpl);
TW_EXPORT_KERNEL(GroupDotsImpl);
TW_EXPORT_KERNEL(GroupToRowsImpl);
TW_EXPORT_KERNEL(WeightedRowsImpl);
TW_EXPORT_KERNEL(SymmetricRowsImpl);
TW_EXPORT_KERNEL(BlendRowsEachImpl);
TW_EXPORT_KERNEL(BlendRowsOneImpl);

int GroupRows() {
  return TW_DISPATCH_KERNEL(LanesOf32)();
}

void TQuadTaps::PushDivisor(std::int32_t divisor) {
  Divisor.push_back(divisor);
  Inverse.push_back(1.0f / static_cast<float>(divisor));
}

void TQuadTaps::PushListed(const std::vector<int>& columns, const std::vector<int>& weights,
                           std::int32_t divisor) {
  StartQuad.push_back(0);
  Offset.push_back(-1);
  Count.push_back(static_cast<int>(columns.size()));
  ListedAt.push_back(static_cast<int>(ListedColumns.size()));
  ListedColumns.insert(ListedColumns.end(), columns.begin(), columns.end());
  ListedWeights.insert(ListedWeights.end(), weights.begin(), weights.end());
  PushDivisor(divisor);
}

void TQuadTaps::PushRun(int first, const std::vector<int>& weights, std::int32_t divisor) {
  const int lead = first % 4, n = static_cast<int>(weights.size());
  auto weight = [&](int t) { return t >= 0 && t < n ? weights[t] : 0; };
  StartQuad.push_back(first / 4);
  Offset.push_back(static_cast<int>(Pairs.size() / 2));
  Count.push_back((lead + n + 3) / 4);
  ListedAt.push_back(-1);
  for (int t = -lead; t < n; t += 4) {
    auto half = [](int w) { return static_cast<std::uint32_t>(static_cast<std::uint16_t>(w)); };
    Pairs.push_back(half(weight(t)) | half(weight(t + 2)) << 16);
    Pairs.push_back(half(weight(t + 1)) | half(weight(t + 3)) << 16);
    std::uint32_t bytes = 0;
    for (int b = 0; b < 4; ++b) {
      const int w = weight(t + b);
      bytesFit_ = bytesFit_ && w >= -128 && w <= 127;
      bytes |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(w)) << (8 * b);
    }
    if (bytesFit_) Bytes.push_back(bytes);
  }
  if (!bytesFit_) Bytes.clear();
  PushDivisor(divisor);
}

void QuadColumns(const std::uint8_t* const* rows, int count, int width, int channels, int quads,
                 std::uint32_t* columns) {
  TW_DISPATCH_KERNEL(QuadColumnsImpl)(rows, count, width, channels, quads, columns);
}

void GroupDots(const std::uint32_t* columns, int channels, int quads, const TQuadTaps& taps,
               std::uint8_t* sums) {
  TW_DISPATCH_KERNEL(GroupDotsImpl)(columns, channels, quads, taps, sums);
}

void GroupToRows(const std::uint8_t* sums, std::size_t n, int count, std::uint8_t* const* rows) {
  TW_DISPATCH_KERNEL(GroupToRowsImpl)(sums, n, count, rows);
}

void WeightedRows(const std::uint8_t* const* rows, const std::int32_t* weights, int taps,
                  std::size_t n, std::int32_t divisor, std::uint8_t* out) {
  TW_DISPATCH_KERNEL(WeightedRowsImpl)(rows, weights, taps, n, divisor, out);
}

void SymmetricRows(const std::uint8_t* const* rows, const std::int32_t* weights, int radius,
                   std::size_t n, std::uint8_t* out) {
  TW_DISPATCH_KERNEL(SymmetricRowsImpl)(rows, weights, radius, n, out);
}

void BlendRows(const std::uint8_t* prev, const std::uint8_t* cur, const std::int16_t* weights,
               std::size_t n, std::uint8_t* out) {
  TW_DISPATCH_KERNEL(BlendRowsEachImpl)(prev, cur, weights, n, out);
}

void BlendRows(const std::uint8_t* prev, const std::uint8_t* cur, int weight, std::size_t n,
               std::uint8_t* out) {
  TW_DISPATCH_KERNEL(BlendRowsOneImpl)(prev, cur, weight, n, out);
}

}  // namespace tw
#endif  // HWY_ONCE
