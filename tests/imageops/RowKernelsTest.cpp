#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <utility>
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
  const std::map<TKernelTarget, int> lanes = {{TKernelTarget::Avx3Dl, 16},
                                              {TKernelTarget::Avx3, 16},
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

// A group of rows of pixel bytes, channel c of column x in row r from value(c, x, r), laid
// out by quads of columns for GroupDots, and the indices pushed with their columns and
// weights, so that each byte GroupDots writes can be checked against the plain sum.
struct TGroup {
  int Rows = GroupRows(), Channels, Quads;
  std::function<int(int c, int x, int r)> Value;
  std::vector<std::uint32_t> Columns;
  TQuadTaps Taps;
  std::vector<std::pair<std::vector<int>, std::vector<int>>> Indices;  // columns, weights
  TGroup(int channels, int quads, std::function<int(int c, int x, int r)> value)
      : Channels(channels),
        Quads(quads),
        Value(std::move(value)),
        Columns(std::size_t(channels) * quads * Rows) {
    for (int c = 0; c < channels; ++c)
      for (int q = 0; q < quads; ++q)
        for (int r = 0; r < Rows; ++r) {
          std::uint32_t quad = 0;
          for (int b = 0; b < 4; ++b) quad |= std::uint32_t(Value(c, 4 * q + b, r)) << (8 * b);
          Columns[(std::size_t(c) * quads + q) * Rows + r] = quad;
        }
  }
  void PushRun(int first, const std::vector<int>& weights, std::int32_t divisor) {
    Taps.PushRun(first, weights, divisor);
    std::vector<int> columns(weights.size());
    std::iota(columns.begin(), columns.end(), first);
    Indices.emplace_back(columns, weights);
  }
  void PushListed(const std::vector<int>& columns, const std::vector<int>& weights,
                  std::int32_t divisor) {
    Taps.PushListed(columns, weights, divisor);
    Indices.emplace_back(columns, weights);
  }
  // GroupDots' bytes against the plain sums.
  void ExpectGroupDots() const {
    const std::size_t n = Indices.size();
    std::vector<std::uint8_t> sums(n * Channels * Rows);
    GroupDots(Columns.data(), Channels, Quads, Taps, sums.data());
    for (std::size_t i = 0; i < n; ++i)
      for (int c = 0; c < Channels; ++c)
        for (int r = 0; r < Rows; ++r) {
          const auto& [columns, weights] = Indices[i];
          std::int32_t sum = 0;
          for (std::size_t k = 0; k < columns.size(); ++k)
            sum += weights[k] * Value(c, columns[k], r);
          ASSERT_EQ(sums[(i * Channels + c) * Rows + r], ClampedQuotient(sum, Taps.Divisor[i]))
              << "index " << i << ", channel " << c << ", row " << r;
        }
  }
};

// Widths that end inside a block of a vector of quads a row and on its edge, more quads
// than the width fills, a group full and part full, one channel and three.
TEST(RowKernels, QuadColumnsLayOutEveryChannelColumnByColumn) {
  std::mt19937 random(3);
  ForEachTarget([&] {
    const int group = GroupRows();
    for (int channels : {1, 3})
      for (int width : {1, 2, 5, 4 * group - 1, 4 * group, 8 * group + 7})
        for (int count : {group, 1})
          for (int quads : {(width + 3) / 4, width / 4 + group + 1}) {
            std::vector<std::vector<std::uint8_t>> lines;
            std::vector<const std::uint8_t*> rows;
            for (int r = 0; r < count; ++r) {
              lines.push_back(RandomBytes(static_cast<std::size_t>(width) * channels, random));
              rows.push_back(lines.back().data());
            }
            std::vector<std::uint32_t> columns(
                static_cast<std::size_t>(channels) * quads * group + 1, 7);
            QuadColumns(rows.data(), count, width, channels, quads, columns.data());
            for (int c = 0; c < channels; ++c)
              for (int q = 0; q < quads; ++q)
                for (int r = 0; r < group; ++r) {
                  std::uint32_t quad = 0;
                  for (int b = 0, x = 4 * q; b < 4; ++b, ++x)
                    if (r < count && x < width)
                      quad |= std::uint32_t(lines[r][x * channels + c]) << (8 * b);
                  ASSERT_EQ(columns[(static_cast<std::size_t>(c) * quads + q) * group + r], quad)
                      << channels << " channels, width " << width << ", " << count << " rows, "
                      << quads << " quads: channel " << c << ", quad " << q << ", row " << r;
                }
            EXPECT_EQ(columns.back(), 7u) << "written past " << quads << " quads";
          }
  });
}

// Runs from every column modulo 4, of lengths that end anywhere in a quad, and listed
// columns, with weights that fit bytes (the 8-bit dot products where the processor has
// them) and with weights that do not.
TEST(RowKernels, GroupDotsSumEveryRunWithSignedWeights) {
  std::mt19937 random(5);
  ForEachTarget([&] {
    for (int channels : {1, 3})
      for (auto [least, most] : {std::pair(-128, 127), std::pair(-400, 800)}) {
        std::vector<std::uint8_t> pixels = RandomBytes(channels * 640 * GroupRows(), random);
        TGroup group(channels, 160, [&, channels](int c, int x, int r) {
          return pixels[(std::size_t(r) * 640 + x) * channels + c];
        });
        for (int length : {1, 2, 3, 5, 8, 19, 40})
          for (std::int32_t divisor : {1, 7, 256, 700, -3}) {
            std::vector<int> weights;
            for (int k = 0; k < length; ++k)
              weights.push_back(least + static_cast<int>(random() % (most - least + 1)));
            weights[random() % length] = random() % 2 ? least : most;
            group.PushRun(static_cast<int>(random() % (640 - length + 1)), weights, divisor);
          }
        // Columns in any order, repeated, as a border mirrors them.
        for (int length : {1, 7, 40}) {
          std::vector<int> columns, weights;
          for (int k = 0; k < length; ++k) {
            columns.push_back(static_cast<int>(random() % 640));
            weights.push_back(least + static_cast<int>(random() % (most - least + 1)));
          }
          columns.back() = columns.front();
          group.PushListed(columns, weights, 1 + static_cast<std::int32_t>(random() % 700));
        }
        EXPECT_EQ(group.Taps.Bytes.empty(), most > 127);
        group.ExpectGroupDots();
      }
  });
}

// Sums at exact multiples of the divisor and one off either way, where a quotient from the
// reciprocal could round the wrong way; divisors that fit bytes and larger ones.
TEST(RowKernels, GroupDotsTruncateAtMultiplesOfTheDivisor) {
  ForEachTarget([&] {
    for (std::int32_t divisor : {1, 3, 127, 255, 256, 257, 699, 700, 8191, 8192, 8193, 32767}) {
      // Row r at even column 2j: the quotient j + r; every odd column: 1.
      TGroup group(1, 128, [](int, int x, int r) { return x % 2 ? 1 : std::min(x / 2 + r, 255); });
      for (int off : {-1, 0, 1})
        for (int j : {0, 1, 100, 254, 255}) group.PushRun(2 * j, {divisor, off}, divisor);
      group.ExpectGroupDots();
    }
  });
}

// Counts that end inside a square block of bytes and on its edge, and after several blocks,
// a group full and one row.
TEST(RowKernels, GroupToRowsPutsEachRowsBytesBack) {
  std::mt19937 random(13);
  ForEachTarget([&] {
    const int group = GroupRows();
    for (std::size_t n : {std::size_t(1), std::size_t(group), std::size_t(3 * group + 5),
                          std::size_t(8 * group + 3)})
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

// Tap counts that leave every remainder of four rows, weights that fit bytes (the 8-bit dot
// products where the processor has them) and weights that do not.
TEST(RowKernels, WeightedRowsDivideTheWeightedSumOfEveryColumn) {
  std::mt19937 random(9);
  const std::size_t n = 211;
  std::vector<std::vector<std::uint8_t>> lines;
  for (int k = 0; k < 9; ++k) lines.push_back(RandomBytes(n, random));
  ForEachTarget([&] {
    for (auto [least, most] : {std::pair(-128, 127), std::pair(-120, 379)})
      for (int taps : {1, 2, 3, 4, 5, 9}) {
        std::vector<const std::uint8_t*> rows;
        std::vector<std::int32_t> weights;
        for (int k = 0; k < taps; ++k) {
          rows.push_back(lines[k].data());
          weights.push_back(least + static_cast<std::int32_t>(random() % (most - least + 1)));
        }
        weights[random() % taps] = most;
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
    // Offsets go in pairs: odd and even radii; the centre weight passes 2^15 up to radius 2.
    for (int radius : {0, 1, 2, 4, 13}) {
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
