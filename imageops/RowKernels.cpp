// Compiled once per instruction set that Highway targets (foreach_target re-includes this
// file); the exported entry points pick the best one the processor supports.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "imageops/RowKernels.cpp"
#include "imageops/RowKernels.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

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

int LanesOf16() {
  return static_cast<int>(hn::Lanes(hn::ScalableTag<std::int16_t>()));
}

void PackedDotsImpl(const std::int16_t* plane, const TPackedTaps& taps, int* sums, int stride) {
  const hn::ScalableTag<std::int16_t> d16;
  const hn::Repartition<std::int32_t, decltype(d16)> d32;
  const std::size_t lanes = hn::Lanes(d16);
  const std::size_t count = taps.Offset.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (taps.Offset[i] < 0) continue;
    const std::int16_t* p = plane + taps.Start[i];
    const std::int16_t* w = taps.Weights.data() + taps.Offset[i];
    auto sum0 = hn::Zero(d32);
    auto sum1 = hn::Zero(d32);
    for (std::size_t k = 0; k < static_cast<std::size_t>(taps.Length[i]); k += lanes)
      sum0 = hn::ReorderWidenMulAccumulate(d32, hn::LoadU(d16, p + k), hn::LoadU(d16, w + k), sum0,
                                           sum1);
    sums[i * stride] = hn::GetLane(hn::SumOfLanes(d32, hn::Add(sum0, sum1)));
  }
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

void DivideToBytesImpl(const std::int32_t* sums, const TDivisors& divisors, std::size_t n,
                       std::uint8_t* out) {
  const D32 d;
  const DBytes db;
  const hn::Rebind<float, D32> df;
  const std::size_t lanes = hn::Lanes(d);
  std::size_t i = 0;
  for (; i + lanes <= n; i += lanes) {
    const V32 q = QuotientBytes(hn::LoadU(d, sums + i), hn::LoadU(d, divisors.Value.data() + i),
                                hn::LoadU(df, divisors.Inverse.data() + i));
    hn::StoreU(hn::DemoteTo(db, q), db, out + i);
  }
  for (; i < n; ++i)
    out[i] = static_cast<std::uint8_t>(ScalarQuotientByte(sums[i], divisors.Value[i]));
}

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

HWY_EXPORT(LanesOf16);
HWY_EXPORT(PackedDotsImpl);
HWY_EXPORT(DivideToBytesImpl);
HWY_EXPORT(WeightedRowsImpl);
HWY_EXPORT(SymmetricRowsImpl);
HWY_EXPORT(BlendRowsEachImpl);
HWY_EXPORT(BlendRowsOneImpl);

int TapMultiple() {
  return HWY_DYNAMIC_DISPATCH(LanesOf16)();
}

void PackedDots(const std::int16_t* plane, const TPackedTaps& taps, int* sums, int stride) {
  HWY_DYNAMIC_DISPATCH(PackedDotsImpl)(plane, taps, sums, stride);
}

void TDivisors::Push(std::int32_t divisor) {
  Value.push_back(divisor);
  Inverse.push_back(1.0f / static_cast<float>(divisor));
}

void DivideToBytes(const std::int32_t* sums, const TDivisors& divisors, std::size_t n,
                   std::uint8_t* out) {
  HWY_DYNAMIC_DISPATCH(DivideToBytesImpl)(sums, divisors, n, out);
}

void WeightedRows(const std::uint8_t* const* rows, const std::int32_t* weights, int taps,
                  std::size_t n, std::int32_t divisor, std::uint8_t* out) {
  HWY_DYNAMIC_DISPATCH(WeightedRowsImpl)(rows, weights, taps, n, divisor, out);
}

void SymmetricRows(const std::uint8_t* const* rows, const std::int32_t* weights, int radius,
                   std::size_t n, std::uint8_t* out) {
  HWY_DYNAMIC_DISPATCH(SymmetricRowsImpl)(rows, weights, radius, n, out);
}

void BlendRows(const std::uint8_t* prev, const std::uint8_t* cur, const std::int16_t* weights,
               std::size_t n, std::uint8_t* out) {
  HWY_DYNAMIC_DISPATCH(BlendRowsEachImpl)(prev, cur, weights, n, out);
}

void BlendRows(const std::uint8_t* prev, const std::uint8_t* cur, int weight, std::size_t n,
               std::uint8_t* out) {
  HWY_DYNAMIC_DISPATCH(BlendRowsOneImpl)(prev, cur, weight, n, out);
}

}  // namespace tw
#endif  // HWY_ONCE
