// Compiled once per instruction set that Highway targets (foreach_target re-includes this
// file); the exported entry points use the one KernelDispatch picked for the processor.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "imageops/RowKernels.cpp"
#include "imageops/RowKernels.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>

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

// floor(max(sum, 0) / divisor) capped at 255: the reciprocal's estimate is off by at most
// one for sums below 2^24, and one step each way corrects it.
inline V32 QuotientBytes(V32 sum, V32 divisor, hn::Vec<hn::Rebind<float, D32>> inverse) {
  const D32 d;
  const hn::Rebind<float, D32> df;
  sum = hn::Max(sum, hn::Zero(d));
  V32 q = hn::ConvertTo(d, hn::Mul(hn::ConvertTo(df, sum), inverse));
  const V32 one = hn::Set(d, 1);
  const V32 rest = hn::Sub(sum, hn::Mul(q, divisor));
  q = hn::IfThenElse(hn::Lt(rest, hn::Zero(d)), hn::Sub(q, one), q);
  q = hn::IfThenElse(hn::Gt(rest, hn::Sub(divisor, one)), hn::Add(q, one), q);
  return hn::Min(q, hn::Set(d, 255));
}

// Pairs j0 .. pairs - 1 of every channel, one at a time: the columns past the whole
// vectors.
void PairColumnsTail(const std::uint8_t* const* rows, int count, int width, int channels, int pairs,
                     int j0, int group, std::uint32_t* columns) {
  for (int c = 0; c < channels; ++c)
    for (int j = j0; j < pairs; ++j)
      for (int r = 0; r < group; ++r) {
        auto value = [&](int x) -> std::uint32_t {
          return r < count && x < width ? rows[r][x * channels + c] : 0;
        };
        columns[(static_cast<std::size_t>(c) * pairs + j) * group + r] =
            value(2 * j) | value(2 * j + 1) << 16;
      }
}

#if HWY_TARGET == HWY_SCALAR
void PairColumnsImpl(const std::uint8_t* const* rows, int count, int width, int channels, int pairs,
                     std::uint32_t* columns) {
  PairColumnsTail(rows, count, width, channels, pairs, 0, 1, columns);
}
#else
using DPairs = hn::RebindToUnsigned<D32>;
using VPairs = hn::Vec<DPairs>;

// The square of vectors v[0 .. lanes - 1] transposed: lane j of vector r becomes lane r of
// vector j. Each round of unzipping moves the lowest bit of the lane index to the top of
// the vector index; as many rounds as the lane index has bits make the transpose.
template <class D>
void Transpose(D d, hn::Vec<D>* v) {
  const std::size_t lanes = hn::Lanes(d);
  hn::Vec<D> w[HWY_MAX_BYTES / 4];
  for (std::size_t round = 1; round < lanes; round *= 2) {
    for (std::size_t i = 0; i < lanes / 2; ++i) {
      w[i] = hn::ConcatEven(d, v[2 * i + 1], v[2 * i]);
      w[i + lanes / 2] = hn::ConcatOdd(d, v[2 * i + 1], v[2 * i]);
    }
    std::copy(w, w + lanes, v);
  }
}

// The 2 × lanes columns from x of one row, one vector of pairs a channel.
void LoadPairs(const std::uint8_t* row, int x, int channels, VPairs* pairs) {
  const hn::Repartition<std::uint16_t, DPairs> d16;
  const hn::Rebind<std::uint8_t, decltype(d16)> d8;
  if (channels == 1) {
    pairs[0] = hn::BitCast(DPairs(), hn::PromoteTo(d16, hn::LoadU(d8, row + x)));
    return;
  }
  hn::Vec<decltype(d8)> b, g, r;
  hn::LoadInterleaved3(d8, row + 3 * x, b, g, r);
  pairs[0] = hn::BitCast(DPairs(), hn::PromoteTo(d16, b));
  pairs[1] = hn::BitCast(DPairs(), hn::PromoteTo(d16, g));
  pairs[2] = hn::BitCast(DPairs(), hn::PromoteTo(d16, r));
}

void PairColumnsImpl(const std::uint8_t* const* rows, int count, int width, int channels, int pairs,
                     std::uint32_t* columns) {
  const DPairs d;
  const int lanes = static_cast<int>(hn::Lanes(d));
  VPairs block[3][HWY_MAX_BYTES / 4];
  int j0 = 0;
  for (; 2 * (j0 + lanes) <= width; j0 += lanes) {
    for (int r = 0; r < lanes; ++r) {
      VPairs loaded[3];
      if (r < count) LoadPairs(rows[r], 2 * j0, channels, loaded);
      for (int c = 0; c < channels; ++c) block[c][r] = r < count ? loaded[c] : hn::Zero(d);
    }
    for (int c = 0; c < channels; ++c) {
      Transpose(d, block[c]);
      std::uint32_t* out = columns + (static_cast<std::size_t>(c) * pairs + j0) * lanes;
      for (int j = 0; j < lanes; ++j) hn::StoreU(block[c][j], d, out + j * lanes);
    }
  }
  PairColumnsTail(rows, count, width, channels, pairs, j0, lanes, columns);
}
#endif

// Products of pairs of 16-bit lanes need pairs: the one-lane target sums the pairs itself.
#if HWY_TARGET == HWY_SCALAR
void GroupDotsImpl(const std::uint32_t* columns, int channels, int pairs, const TPairedTaps& taps,
                   std::uint8_t* sums) {
  auto low = [](std::uint32_t v) { return static_cast<std::int16_t>(v & 0xFFFF); };
  auto high = [](std::uint32_t v) { return static_cast<std::int16_t>(v >> 16); };
  const std::size_t count = taps.Offset.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (taps.Offset[i] < 0) continue;
    const std::uint32_t* w = taps.Pairs.data() + taps.Offset[i];
    for (int c = 0; c < channels; ++c) {  // one row a group
      const std::uint32_t* v = columns + static_cast<std::size_t>(c) * pairs + taps.StartPair[i];
      std::int32_t sum = 0;
      for (int k = 0; k < taps.Count[i]; ++k)
        sum += low(v[k]) * low(w[k]) + high(v[k]) * high(w[k]);
      sums[i * channels + c] = static_cast<std::uint8_t>(ScalarQuotientByte(sum, taps.Divisor[i]));
    }
  }
}

void GroupToRowsImpl(const std::uint8_t* sums, std::size_t n, int count,
                     std::uint8_t* const* rows) {
  if (count > 0) std::copy(sums, sums + n, rows[0]);
}
#else
// The quotient bytes of one vector of sums, a row a lane, at out.
inline void StoreQuotients(V32 sum, std::int32_t divisor, float inverse, std::uint8_t* out) {
  const D32 d;
  const DBytes db;
  if (divisor > 0) {
    const V32 q =
        QuotientBytes(sum, hn::Set(d, divisor), hn::Set(hn::Rebind<float, D32>(), inverse));
    hn::StoreU(hn::DemoteTo(db, q), db, out);
    return;
  }
  std::int32_t lanes[HWY_MAX_BYTES / 4];
  hn::StoreU(sum, d, lanes);
  for (std::size_t r = 0; r < hn::Lanes(d); ++r)
    out[r] = static_cast<std::uint8_t>(ScalarQuotientByte(lanes[r], divisor));
}

// All channels of an index at once, so that each pair of weights is read once.
template <int Ch>
void GroupDotsOf(const std::uint32_t* columns, std::size_t plane, const TPairedTaps& taps,
                 std::uint8_t* sums) {
  const D32 d;
  const hn::RebindToUnsigned<D32> du;
  const hn::Repartition<std::int16_t, D32> d16;
  const std::size_t lanes = hn::Lanes(d);
  const std::size_t count = taps.Offset.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (taps.Offset[i] < 0) continue;
    const std::uint32_t* v = columns + static_cast<std::size_t>(taps.StartPair[i]) * lanes;
    const std::uint32_t* w = taps.Pairs.data() + taps.Offset[i];
    V32 sum0[Ch], sum1[Ch];
    for (int c = 0; c < Ch; ++c) sum0[c] = sum1[c] = hn::Zero(d);
    for (int k = 0; k < taps.Count[i]; ++k, v += lanes) {
      const auto weights = hn::BitCast(d16, hn::Set(du, w[k]));
      for (int c = 0; c < Ch; ++c)
        sum0[c] = hn::ReorderWidenMulAccumulate(d, hn::BitCast(d16, hn::LoadU(du, v + c * plane)),
                                                weights, sum0[c], sum1[c]);
    }
    for (int c = 0; c < Ch; ++c)
      StoreQuotients(hn::RearrangeToOddPlusEven(sum0[c], sum1[c]), taps.Divisor[i], taps.Inverse[i],
                     sums + (i * Ch + c) * lanes);
  }
}

void GroupDotsImpl(const std::uint32_t* columns, int channels, int pairs, const TPairedTaps& taps,
                   std::uint8_t* sums) {
  const std::size_t plane = static_cast<std::size_t>(pairs) * hn::Lanes(D32());
  if (channels == 3)
    GroupDotsOf<3>(columns, plane, taps, sums);
  else
    GroupDotsOf<1>(columns, plane, taps, sums);
}

// Square blocks of a vector of bytes a side, transposed in registers, then the bytes past
// the last whole block one by one.
void GroupToRowsImpl(const std::uint8_t* sums, std::size_t n, int count,
                     std::uint8_t* const* rows) {
  const DBytes db;
  const std::size_t lanes = hn::Lanes(db);
  hn::Vec<DBytes> block[HWY_MAX_BYTES / 4];
  std::size_t k0 = 0;
  for (; k0 + lanes <= n; k0 += lanes) {
    for (std::size_t j = 0; j < lanes; ++j) block[j] = hn::LoadU(db, sums + (k0 + j) * lanes);
    Transpose(db, block);
    for (int r = 0; r < count; ++r) hn::StoreU(block[r], db, rows[r] + k0);
  }
  for (; k0 < n; ++k0)
    for (int r = 0; r < count; ++r) rows[r][k0] = sums[k0 * lanes + r];
}
#endif

void WeightedRowsImpl(const std::uint8_t* const* rows, const std::int32_t* weights, int taps,
                      std::size_t n, std::int32_t divisor, std::uint8_t* out) {
  const D32 d;
  const DBytes db;
  const hn::Rebind<float, D32> df;
  const std::size_t lanes = hn::Lanes(d);
  const V32 divisorV = hn::Set(d, divisor);
  const auto inverse = hn::Set(df, 1.0f / static_cast<float>(divisor));
  std::size_t i = 0;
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
      hn::StoreU(hn::DemoteTo(db, QuotientBytes(acc[u], divisorV, inverse)), db,
                 out + i + u * lanes);
  }
  for (; i < n; ++i) {
    std::int32_t sum = 0;
    for (int k = 0; k < taps; ++k) sum += weights[k] * rows[k][i];
    out[i] = static_cast<std::uint8_t>(ScalarQuotientByte(sum, divisor));
  }
}

void SymmetricRowsImpl(const std::uint8_t* const* rows, const std::int32_t* weights, int radius,
                       std::size_t n, std::uint8_t* out) {
  const D32 d;
  const DBytes db;
  const std::size_t lanes = hn::Lanes(d);
  const std::uint8_t* const* mid = rows + radius;
  const V32 half = hn::Set(d, 32768);
  std::size_t i = 0;
  for (; i + kUnroll * lanes <= n; i += kUnroll * lanes) {
    V32 acc[kUnroll];
    const V32 w0 = hn::Set(d, weights[0]);
    for (int u = 0; u < kUnroll; ++u)
      acc[u] = hn::Add(half, hn::Mul(w0, hn::PromoteTo(d, hn::LoadU(db, mid[0] + i + u * lanes))));
    for (int t = 1; t <= radius; ++t) {
      const V32 w = hn::Set(d, weights[t]);
      for (int u = 0; u < kUnroll; ++u) {
        const std::size_t at = i + u * lanes;
        const V32 pair = hn::Add(hn::PromoteTo(d, hn::LoadU(db, mid[-t] + at)),
                                 hn::PromoteTo(d, hn::LoadU(db, mid[t] + at)));
        acc[u] = hn::Add(acc[u], hn::Mul(w, pair));
      }
    }
    for (int u = 0; u < kUnroll; ++u)
      hn::StoreU(hn::DemoteTo(db, hn::ShiftRight<16>(acc[u])), db, out + i + u * lanes);
  }
  for (; i < n; ++i) {
    std::int32_t acc = 32768 + weights[0] * mid[0][i];
    for (int t = 1; t <= radius; ++t) acc += weights[t] * (mid[-t][i] + mid[t][i]);
    out[i] = static_cast<std::uint8_t>(acc >> 16);
  }
}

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
TW_EXPORT_KERNEL(PairColumnsImpl);
TW_EXPORT_KERNEL(GroupDotsImpl);
TW_EXPORT_KERNEL(GroupToRowsImpl);
TW_EXPORT_KERNEL(WeightedRowsImpl);
TW_EXPORT_KERNEL(SymmetricRowsImpl);
TW_EXPORT_KERNEL(BlendRowsEachImpl);
TW_EXPORT_KERNEL(BlendRowsOneImpl);

int GroupRows() {
  return TW_DISPATCH_KERNEL(LanesOf32)();
}

void TPairedTaps::PushDivisor(std::int32_t divisor) {
  Divisor.push_back(divisor);
  Inverse.push_back(1.0f / static_cast<float>(divisor));
}

void PairColumns(const std::uint8_t* const* rows, int count, int width, int channels, int pairs,
                 std::uint32_t* columns) {
  TW_DISPATCH_KERNEL(PairColumnsImpl)(rows, count, width, channels, pairs, columns);
}

void GroupDots(const std::uint32_t* columns, int channels, int pairs, const TPairedTaps& taps,
               std::uint8_t* sums) {
  TW_DISPATCH_KERNEL(GroupDotsImpl)(columns, channels, pairs, taps, sums);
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
