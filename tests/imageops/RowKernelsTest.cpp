#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "imageops/KernelDispatch.h"
#include "imageops/RowKernels.h"

namespace tw {
namespace {

// Runs check once for every instruction set compiled in that this processor runs.
void ForEachTarget(const std::function<void()>& check) {
  for (TKernelTarget target : RunnableKernelTargets()) {
    SCOPED_TRACE(KernelTargetName(target));
    ForceKernelTargetForTest(target);
    check();
  }
  ForceKernelTargetForTest(std::nullopt);
}

// A forced target is the one the kernels then run: the group of rows is its vector's
// 32-bit lanes. Without this the checks below could test one target five times.
TEST(RowKernels, ForcedTargetsAreTheOnesUsed) {
  const std::vector<TKernelTarget> targets = RunnableKernelTargets();
  ASSERT_EQ(targets.back(), TKernelTarget::Baseline);
  const int best = GroupRows();
  const std::map<TKernelTarget, int> lanes = {{TKernelTarget::Avx3, 16},
                                              {TKernelTarget::Avx2, 8},
                                              {TKernelTarget::Sse4, 4},
                                              {TKernelTarget::Ssse3, 4}};
  for (auto [target, expected] : lanes)
    if (std::find(targets.begin(), targets.end(), target) != targets.end()) {
      ForceKernelTargetForTest(target);
      EXPECT_EQ(GroupRows(), expected) << KernelTargetName(target);
    }
  ForceKernelTargetForTest(std::nullopt);
  EXPECT_EQ(GroupRows(), best);
}

std::vector<std::uint8_t> RandomBytes(std::size_t n, std::mt19937& random) {
  std::vector<std::uint8_t> bytes(n);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random() & 0xFF);
  return bytes;
}

std::uint8_t ClampedQuotient(std::int32_t sum, std::int32_t divisor) {
  return static_cast<std::uint8_t>(std::clamp(sum / divisor, 0, 255));
}

// Sizes that leave every remainder of a vector's width.
const std::vector<int> kLengths = {1, 2, 7, 8, 9, 15, 16, 17, 31, 33, 64, 70};

std::uint32_t Pair(int low, int high) {
  return static_cast<std::uint16_t>(low) |
         static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16;
}

// The channels of a group of rows with their pairs of columns laid out for GroupDots, and
// the plain sum of a run over one channel of one of its rows.
struct TGroup {
  int Rows = GroupRows(), Channels, Pairs;
  std::vector<std::uint32_t> Columns;
  TGroup(int channels, int pairs, const std::function<std::uint32_t(int pair, int row)>& value)
      : Channels(channels), Pairs(pairs), Columns(std::size_t(channels) * pairs * Rows) {
    for (int c = 0; c < channels; ++c)
      for (int j = 0; j < pairs; ++j)
        for (int r = 0; r < Rows; ++r) Columns[At(c, j, r)] = value(j, r);
  }
  std::size_t At(int c, int j, int r) const { return (std::size_t(c) * Pairs + j) * Rows + r; }
  std::int32_t Sum(const TPairedTaps& taps, std::size_t i, int c, int r) const {
    std::int32_t sum = 0;
    for (int k = 0; k < taps.Count[i]; ++k) {
      const std::uint32_t v = Columns[At(c, taps.StartPair[i] + k, r)];
      const std::uint32_t w = taps.Pairs[taps.Offset[i] + k];
      sum += std::int16_t(v & 0xFFFF) * std::int16_t(w & 0xFFFF) +
             std::int16_t(v >> 16) * std::int16_t(w >> 16);
    }
    return sum;
  }
};

void PushRun(TPairedTaps& taps, int startPair, const std::vector<std::uint32_t>& pairs,
             std::int32_t divisor) {
  taps.StartPair.push_back(startPair);
  taps.Offset.push_back(static_cast<int>(taps.Pairs.size()));
  taps.Count.push_back(static_cast<int>(pairs.size()));
  taps.Pairs.insert(taps.Pairs.end(), pairs.begin(), pairs.end());
  taps.PushDivisor(divisor);
}

// Checks every byte GroupDots writes against the plain sum; the bytes of indices without a
// run stay as they were.
void ExpectGroupDots(const TGroup& group, const TPairedTaps& taps) {
  const std::size_t n = taps.Offset.size();
  std::vector<std::uint8_t> sums(n * group.Channels * group.Rows, 7);
  GroupDots(group.Columns.data(), group.Channels, group.Pairs, taps, sums.data());
  for (std::size_t i = 0; i < n; ++i)
    for (int c = 0; c < group.Channels; ++c)
      for (int r = 0; r < group.Rows; ++r) {
        const std::uint8_t expected =
            taps.Offset[i] >= 0 ? ClampedQuotient(group.Sum(taps, i, c, r), taps.Divisor[i]) : 7;
        ASSERT_EQ(sums[(i * group.Channels + c) * group.Rows + r], expected)
            << "index " << i << ", channel " << c << ", row " << r;
      }
}

// Widths that end inside a vector of pairs and on its edge, a group full and part full,
// one channel and three.
TEST(RowKernels, PairColumnsLayOutEveryChannelColumnByColumn) {
  std::mt19937 random(3);
  ForEachTarget([&] {
    const int group = GroupRows();
    for (int channels : {1, 3})
      for (int width : {1, 2, 4 * group - 1, 4 * group, 4 * group + 3})
        for (int count : {group, 1}) {
          std::vector<std::vector<std::uint8_t>> lines;
          std::vector<const std::uint8_t*> rows;
          for (int r = 0; r < count; ++r) {
            lines.push_back(RandomBytes(static_cast<std::size_t>(width) * channels, random));
            rows.push_back(lines.back().data());
          }
          const int pairs = width / 2 + 1;
          std::vector<std::uint32_t> columns(static_cast<std::size_t>(channels) * pairs * group, 7);
          PairColumns(rows.data(), count, width, channels, pairs, columns.data());
          for (int c = 0; c < channels; ++c)
            for (int j = 0; j < pairs; ++j)
              for (int r = 0; r < group; ++r) {
                auto value = [&](int x) {
                  return r < count && x < width ? lines[r][x * channels + c] : 0;
                };
                ASSERT_EQ(columns[(static_cast<std::size_t>(c) * pairs + j) * group + r],
                          Pair(value(2 * j), value(2 * j + 1)))
                    << channels << " channels, width " << width << ", " << count
                    << " rows: channel " << c << ", pair " << j << ", row " << r;
              }
        }
  });
}

TEST(RowKernels, GroupDotsSumEveryRunWithSignedWeights) {
  std::mt19937 random(5);
  ForEachTarget([&] {
    for (int channels : {1, 3}) {
      const TGroup group(channels, 160,
                         [&](int, int) { return Pair(random() & 0xFF, random() & 0xFF); });
      TPairedTaps taps;
      for (int length : {1, 2, 3, 8, 19, 40}) {
        for (std::int32_t divisor : {1, 7, 256, 700, -3}) {
          std::vector<std::uint32_t> pairs;
          for (int k = 0; k < length; ++k)
            pairs.push_back(Pair(int(random() % 1200) - 400, int(random() % 1200) - 400));
          PushRun(taps, static_cast<int>(random() % (group.Pairs - length + 1)), pairs, divisor);
        }
      }
      // An index without a run is left alone.
      taps.StartPair.push_back(0);
      taps.Offset.push_back(-1);
      taps.Count.push_back(0);
      taps.PushDivisor(1);
      ExpectGroupDots(group, taps);
    }
  });
}

// Sums at exact multiples of the divisor and one off either way, where a quotient from the
// reciprocal could round the wrong way.
TEST(RowKernels, GroupDotsTruncateAtMultiplesOfTheDivisor) {
  ForEachTarget([&] {
    // Row r of pair j: the quotient j + r in the low half, 1 in the high half.
    const TGroup group(1, 256, [](int j, int r) { return Pair(std::min(j + r, 255), 1); });
    TPairedTaps taps;
    for (std::int32_t divisor : {1, 3, 255, 256, 257, 699, 700})
      for (int off : {-1, 0, 1})
        for (int j : {0, 1, 100, 254, 255}) PushRun(taps, j, {Pair(divisor, off)}, divisor);
    ExpectGroupDots(group, taps);
  });
}

// Counts that end inside a square block of bytes and on its edge, a group full and one row.
TEST(RowKernels, GroupToRowsPutsEachRowsBytesBack) {
  std::mt19937 random(13);
  ForEachTarget([&] {
    const int group = GroupRows();
    for (std::size_t n : {std::size_t(1), std::size_t(group), std::size_t(3 * group + 5)})
      for (int count : {group, 1}) {
        const std::vector<std::uint8_t> sums = RandomBytes(n * group, random);
        std::vector<std::vector<std::uint8_t>> lines(group, std::vector<std::uint8_t>(n + 1, 7));
        std::vector<std::uint8_t*> rows;
        for (auto& line : lines) rows.push_back(line.data());
        GroupToRows(sums.data(), n, count, rows.data());
        for (int r = 0; r < group; ++r)
          for (std::size_t k = 0; k <= n; ++k)
            ASSERT_EQ(lines[r][k], r < count && k < n ? sums[k * group + r] : 7)
                << n << " bytes, " << count << " rows: row " << r << ", byte " << k;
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
