#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "imageops/RowKernels.h"

namespace tw {
namespace {

// Runs check once for every instruction set compiled in that this processor runs.
void ForEachTarget(const std::function<void()>& check) {
  for (std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    SCOPED_TRACE(hwy::TargetName(target));
    hwy::SetSupportedTargetsForTest(target);
    check();
  }
  hwy::SetSupportedTargetsForTest(0);
}

std::vector<std::uint8_t> RandomBytes(std::size_t n, std::mt19937& random) {
  std::vector<std::uint8_t> bytes(n);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random() & 0xFF);
  return bytes;
}

std::uint8_t ClampedQuotient(std::int32_t sum, std::int32_t divisor) {
  return static_cast<std::uint8_t>(std::clamp(sum / divisor, 0, 255));
}

// Sizes that leave every remainder of a vector's width, and lengths past the plane's end.
const std::vector<int> kLengths = {1, 2, 7, 8, 9, 15, 16, 17, 31, 33, 64, 70};

TEST(RowKernels, PackedDotsSumEveryRunWithSignedWeights) {
  std::mt19937 random(5);
  const int width = 300;
  std::vector<std::int16_t> plane(width + 64, 0);
  for (int x = 0; x < width; ++x) plane[x] = static_cast<std::int16_t>(random() & 0xFF);
  ForEachTarget([&] {
    TPackedTaps taps;
    std::vector<int> expected;
    for (int length : kLengths) {
      const int start = static_cast<int>(random() % (width - length + 1));
      taps.Start.push_back(start);
      taps.Offset.push_back(static_cast<int>(taps.Weights.size()));
      const int padded = (length + TapMultiple() - 1) / TapMultiple() * TapMultiple();
      taps.Length.push_back(padded);
      int sum = 0;
      for (int k = 0; k < padded; ++k) {
        const auto w = static_cast<std::int16_t>(k < length ? int(random() % 1200) - 400 : 0);
        taps.Weights.push_back(w);
        sum += w * plane[start + k];
      }
      expected.push_back(sum);
    }
    // An index without a run keeps its value.
    taps.Start.push_back(0);
    taps.Offset.push_back(-1);
    taps.Length.push_back(0);
    expected.push_back(-12345);
    std::vector<int> sums(2 * expected.size(), -12345);
    PackedDots(plane.data(), taps, sums.data(), 2);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(sums[2 * i], expected[i]) << i;
  });
}

TEST(RowKernels, DivisionTruncatesAndClampsLikeIntegerDivision) {
  std::mt19937 random(7);
  std::vector<std::int32_t> sums;
  TDivisors divisors;
  for (int i = 0; i < 4000; ++i) {
    const std::int32_t divisor = 1 + static_cast<std::int32_t>(random() % 700);
    // Exact multiples and their neighbours, then anything in the range sums take.
    const std::int32_t sum = i % 2 ? divisor * static_cast<std::int32_t>(random() % 300) +
                                         static_cast<std::int32_t>(i % 3) - 1
                                   : static_cast<std::int32_t>(random() % 400000) - 100000;
    sums.push_back(sum);
    divisors.Push(divisor);
  }
  ForEachTarget([&] {
    for (int n : kLengths) {
      std::vector<std::uint8_t> out(sums.size());
      DivideToBytes(sums.data(), divisors, sums.size() - n, out.data());
      for (std::size_t i = 0; i + n < sums.size(); ++i)
        ASSERT_EQ(out[i], ClampedQuotient(sums[i], divisors.Value[i]))
            << sums[i] << " / " << divisors.Value[i];
    }
  });
}

TEST(RowKernels, WeightedRowsDivideTheWeightedSumOfEveryColumn) {
  std::mt19937 random(9);
  const std::size_t n = 211;
  std::vector<std::vector<std::uint8_t>> lines;
  for (int k = 0; k < 9; ++k) lines.push_back(RandomBytes(n, random));
  ForEachTarget([&] {
    for (int taps : {1, 2, 9}) {
      std::vector<const std::uint8_t*> rows;
      std::vector<std::int32_t> weights;
      for (int k = 0; k < taps; ++k) {
        rows.push_back(lines[k].data());
        weights.push_back(static_cast<std::int32_t>(random() % 500) - 120);
      }
      const std::int32_t divisor = 1 + static_cast<std::int32_t>(random() % 300);
      std::vector<std::uint8_t> out(n);
      WeightedRows(rows.data(), weights.data(), taps, n, divisor, out.data());
      for (std::size_t i = 0; i < n; ++i) {
        std::int32_t sum = 0;
        for (int k = 0; k < taps; ++k) sum += weights[k] * rows[k][i];
        ASSERT_EQ(out[i], ClampedQuotient(sum, divisor)) << taps << " taps, column " << i;
      }
    }
  });
}

TEST(RowKernels, SymmetricRowsRoundTheFixedPointSum) {
  std::mt19937 random(11);
  const std::size_t n = 211;
  std::vector<std::vector<std::uint8_t>> lines;
  for (int k = 0; k < 2 * 13 + 1; ++k) lines.push_back(RandomBytes(n, random));
  ForEachTarget([&] {
    for (int radius : {1, 4, 13}) {
      std::vector<const std::uint8_t*> rows;
      for (int k = 0; k < 2 * radius + 1; ++k) rows.push_back(lines[k].data());
      // Weights of a normalised kernel: they sum to 65536, the centre may exceed 16 bits.
      std::vector<std::int32_t> weights(radius + 1);
      std::int32_t rest = 65536;
      for (int t = radius; t >= 1; --t) rest -= 2 * (weights[t] = rest / (4 * t + 2));
      weights[0] = rest;
      std::vector<std::uint8_t> out(n);
      SymmetricRows(rows.data(), weights.data(), radius, n, out.data());
      for (std::size_t i = 0; i < n; ++i) {
        std::int32_t acc = 32768;
        for (int t = -radius; t <= radius; ++t) acc += weights[std::abs(t)] * rows[radius + t][i];
        ASSERT_EQ(out[i], acc >> 16) << radius << " radius, column " << i;
      }
    }
  });
}

// The shear blend from its definition: the quotient in doubles rounded to nearest, ties
// to even, then clamped.
std::uint8_t BlendByRounding(int prev, int cur, int a) {
  const double v = std::nearbyint((prev * a + cur * (4096.0 - a)) / 4096);
  return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

TEST(RowKernels, BlendRowsRoundHalvesToEvenAndClampForEveryWeight) {
  std::mt19937 random(13);
  const std::size_t n = 301;
  // Halves (weight ±2048 with an odd sum), the ends of the range, and anything between.
  const std::vector<int> special = {-4096, -2048, -1, 0, 1, 2048, 4096};
  std::vector<std::int16_t> weights(n);
  for (std::size_t i = 0; i < n; ++i)
    weights[i] = static_cast<std::int16_t>(i % 3 ? int(random() % 8193) - 4096
                                                 : special[i / 3 % special.size()]);
  const std::vector<std::uint8_t> prev = RandomBytes(n, random), cur = RandomBytes(n, random);
  ForEachTarget([&] {
    for (int length : kLengths) {
      std::vector<std::uint8_t> out(n, 0xAB);
      BlendRows(prev.data(), cur.data(), weights.data(), length, out.data());
      for (int i = 0; i < length; ++i)
        ASSERT_EQ(out[i], BlendByRounding(prev[i], cur[i], weights[i]))
            << int(prev[i]) << ", " << int(cur[i]) << " by " << weights[i];
      EXPECT_EQ(out[length], 0xAB) << "written past " << length;
    }
    // One weight for a whole line, the previous pixel three bytes back as a shear reads it.
    for (int weight : special) {
      std::vector<std::uint8_t> out(n - 3);
      BlendRows(cur.data(), cur.data() + 3, weight, n - 3, out.data());
      for (std::size_t i = 0; i < n - 3; ++i)
        ASSERT_EQ(out[i], BlendByRounding(cur[i], cur[i + 3], weight)) << weight << " at " << i;
    }
  });
}

}  // namespace
}  // namespace tw
