#include "imageio/quantize/ColorQuantizer.h"

#include <algorithm>
#include <array>
#include <optional>

#include "imageio/quantize/PaletteCodecSupport.h"

namespace tw {

namespace {

using TColorKey = std::uint32_t;  // 0x00RRGGBB

TColorKey KeyOf(const std::uint8_t* bgr) {
  return static_cast<TColorKey>(bgr[2]) << 16 | static_cast<TColorKey>(bgr[1]) << 8 | bgr[0];
}

TPaletteEntry EntryOf(TColorKey key) {
  return {static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8),
          static_cast<std::uint8_t>(key)};
}

// The result's frame: size and one index per pixel, no palette yet.
TPalettedImage EmptyResult(const TImageBitmap& image) {
  TPalettedImage result;
  result.Width = image.Width();
  result.Height = image.Height();
  result.Indices.resize(static_cast<std::size_t>(image.Width()) * image.Height());
  return result;
}

// Open-addressing set of at most 256 colours, each with its palette index.
class TSmallColorTable {
 public:
  // The colour's index, adding it when new; nullopt when the table already holds limit.
  std::optional<std::uint8_t> IndexOf(TColorKey key, int limit) {
    std::size_t slot = (key * 2654435761u) >> (32 - kBits);
    while (used_[slot]) {
      if (keys_[slot] == key) return indices_[slot];
      slot = (slot + 1) & (kSize - 1);
    }
    if (count_ == limit) return std::nullopt;
    used_[slot] = true;
    keys_[slot] = key;
    indices_[slot] = static_cast<std::uint8_t>(count_++);
    return indices_[slot];
  }

 private:
  static constexpr int kBits = 10;
  static constexpr std::size_t kSize = std::size_t{1} << kBits;
  std::array<bool, kSize> used_{};
  std::array<TColorKey, kSize> keys_{};
  std::array<std::uint8_t, kSize> indices_{};
  int count_ = 0;
};

// Fills result with the image's own colours; false when it has more than maxColors.
bool TryExactPalette(const TImageBitmap& image, int maxColors, TPalettedImage& result) {
  TSmallColorTable table;
  std::vector<std::uint8_t> bgr(RowBytes(TPixelLayout::Rgb24, image.Width()));
  std::uint8_t* index = result.Indices.data();
  for (int y = 0; y < image.Height(); ++y) {
    RowToBgr(image, y, bgr);
    for (std::size_t x = 0; x < bgr.size(); x += 3) {
      TColorKey key = KeyOf(&bgr[x]);
      std::optional<std::uint8_t> found = table.IndexOf(key, maxColors);
      if (!found) return false;
      if (*found == result.Palette.size()) result.Palette.push_back(EntryOf(key));
      *index++ = *found;
    }
  }
  return true;
}

// Median cut works on a histogram of 5 bits per channel; each cell also sums its exact
// colours so that a box's palette colour is the true mean of its pixels.
constexpr int kCellBits = 5;
constexpr int kCellsPerAxis = 1 << kCellBits;

struct THistogramCell {
  std::uint64_t Count = 0;
  std::array<std::uint64_t, 3> Sum{};  // R, G, B
};

class THistogram {
 public:
  explicit THistogram(const TImageBitmap& image) : cells_(kCellsPerAxis * kCellsPerAxis * kCellsPerAxis) {
    std::vector<std::uint8_t> bgr(RowBytes(TPixelLayout::Rgb24, image.Width()));
    for (int y = 0; y < image.Height(); ++y) {
      RowToBgr(image, y, bgr);
      for (std::size_t x = 0; x < bgr.size(); x += 3) {
        std::array<int, 3> rgb{bgr[x + 2], bgr[x + 1], bgr[x]};
        THistogramCell& cell = At({rgb[0] >> 3, rgb[1] >> 3, rgb[2] >> 3});
        ++cell.Count;
        for (int c = 0; c < 3; ++c) cell.Sum[c] += rgb[c];
      }
    }
  }
  const THistogramCell& At(const std::array<int, 3>& rgb) const {
    return cells_[(rgb[0] * kCellsPerAxis + rgb[1]) * kCellsPerAxis + rgb[2]];
  }
  THistogramCell& At(const std::array<int, 3>& rgb) {
    return cells_[(rgb[0] * kCellsPerAxis + rgb[1]) * kCellsPerAxis + rgb[2]];
  }

 private:
  std::vector<THistogramCell> cells_;
};

// An axis-aligned box of histogram cells, bounds inclusive, shrunk to its occupied cells.
struct TColorBox {
  std::array<int, 3> Lo{}, Hi{};
  std::uint64_t Count = 0;
  std::array<std::uint64_t, 3> Sum{};

  int Extent(int axis) const { return Hi[axis] - Lo[axis] + 1; }
  std::uint64_t Volume() const {
    return static_cast<std::uint64_t>(Extent(0)) * Extent(1) * Extent(2);
  }
  bool Splittable() const { return Volume() > 1; }
  int LongestAxis() const {
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (Extent(a) > Extent(axis)) axis = a;
    return axis;
  }
};

template <typename Visit>
void ForEachCell(const TColorBox& box, Visit visit) {
  std::array<int, 3> p;
  for (p[0] = box.Lo[0]; p[0] <= box.Hi[0]; ++p[0])
    for (p[1] = box.Lo[1]; p[1] <= box.Hi[1]; ++p[1])
      for (p[2] = box.Lo[2]; p[2] <= box.Hi[2]; ++p[2]) visit(p);
}

// Recomputes count and sums and shrinks the bounds to the occupied cells.
void Measure(TColorBox& box, const THistogram& histogram) {
  std::array<int, 3> lo{kCellsPerAxis, kCellsPerAxis, kCellsPerAxis}, hi{-1, -1, -1};
  box.Count = 0;
  box.Sum = {};
  ForEachCell(box, [&](const std::array<int, 3>& p) {
    const THistogramCell& cell = histogram.At(p);
    if (cell.Count == 0) return;
    box.Count += cell.Count;
    for (int c = 0; c < 3; ++c) {
      box.Sum[c] += cell.Sum[c];
      lo[c] = std::min(lo[c], p[c]);
      hi[c] = std::max(hi[c], p[c]);
    }
  });
  if (box.Count) {
    box.Lo = lo;
    box.Hi = hi;
  }
}

// Splits box along its longest axis where half of its pixels lie on either side.
std::pair<TColorBox, TColorBox> Split(const TColorBox& box, const THistogram& histogram) {
  const int axis = box.LongestAxis();
  std::vector<std::uint64_t> perSlice(box.Extent(axis));
  ForEachCell(box, [&](const std::array<int, 3>& p) {
    perSlice[p[axis] - box.Lo[axis]] += histogram.At(p).Count;
  });
  // The last slice always goes to the upper box, so both halves hold pixels.
  std::uint64_t below = 0;
  std::size_t cut = 0;
  while (cut + 2 < perSlice.size() && 2 * (below + perSlice[cut]) < box.Count)
    below += perSlice[cut++];
  TColorBox lower = box, upper = box;
  lower.Hi[axis] = box.Lo[axis] + static_cast<int>(cut);
  upper.Lo[axis] = lower.Hi[axis] + 1;
  Measure(lower, histogram);
  Measure(upper, histogram);
  return {lower, upper};
}

std::vector<TPaletteEntry> MedianCut(const THistogram& histogram, int maxColors) {
  TColorBox all;
  all.Hi = {kCellsPerAxis - 1, kCellsPerAxis - 1, kCellsPerAxis - 1};
  Measure(all, histogram);
  std::vector<TColorBox> boxes{all};
  // Splitting the most populous boxes first, then the ones that are also large, gives
  // crowded regions several colours without starving sparse but distinct ones.
  const std::size_t byCountOnly = static_cast<std::size_t>(maxColors) * 3 / 4;
  while (boxes.size() < static_cast<std::size_t>(maxColors)) {
    const bool weighVolume = boxes.size() >= byCountOnly;
    auto priority = [&](const TColorBox& b) -> std::uint64_t {
      if (!b.Splittable()) return 0;
      return weighVolume ? b.Count * b.Volume() : b.Count;
    };
    auto best = std::max_element(boxes.begin(), boxes.end(), [&](const auto& a, const auto& b) {
      return priority(a) < priority(b);
    });
    if (priority(*best) == 0) break;
    auto [lower, upper] = Split(*best, histogram);
    *best = lower;
    boxes.push_back(upper);
  }
  std::vector<TPaletteEntry> palette;
  for (const TColorBox& box : boxes) {
    auto mean = [&](int c) {
      return static_cast<std::uint8_t>((box.Sum[c] + box.Count / 2) / box.Count);
    };
    palette.push_back({mean(0), mean(1), mean(2)});
  }
  return palette;
}

// Nearest palette entry of a colour, cached per cell of 6 bits per channel.
class TNearestColor {
 public:
  explicit TNearestColor(const std::vector<TPaletteEntry>& palette)
      : palette_(palette), cache_(std::size_t{1} << 18, -1) {}

  std::uint8_t Find(int r, int g, int b) {
    std::int16_t& cached = cache_[(r >> 2) << 12 | (g >> 2) << 6 | (b >> 2)];
    if (cached < 0) cached = Search((r & ~3) | 2, (g & ~3) | 2, (b & ~3) | 2);
    return static_cast<std::uint8_t>(cached);
  }

 private:
  std::int16_t Search(int r, int g, int b) const {
    int best = 0;
    int bestDistance = INT32_MAX;
    for (std::size_t i = 0; i < palette_.size(); ++i) {
      int dr = r - palette_[i].R, dg = g - palette_[i].G, db = b - palette_[i].B;
      int distance = dr * dr + dg * dg + db * db;
      if (distance < bestDistance) {
        bestDistance = distance;
        best = static_cast<int>(i);
      }
    }
    return static_cast<std::int16_t>(best);
  }

  const std::vector<TPaletteEntry>& palette_;
  std::vector<std::int16_t> cache_;
};

void MapNearest(const TImageBitmap& image, TPalettedImage& result) {
  TNearestColor nearest(result.Palette);
  std::vector<std::uint8_t> bgr(RowBytes(TPixelLayout::Rgb24, image.Width()));
  std::uint8_t* index = result.Indices.data();
  for (int y = 0; y < image.Height(); ++y) {
    RowToBgr(image, y, bgr);
    for (std::size_t x = 0; x < bgr.size(); x += 3)
      *index++ = nearest.Find(bgr[x + 2], bgr[x + 1], bgr[x]);
  }
}

// Floyd-Steinberg: 7/16 of each pixel's error to the right, 3/16, 5/16 and 1/16 to the
// pixels below left, below and below right. Errors are kept in sixteenths.
void MapDithered(const TImageBitmap& image, TPalettedImage& result) {
  TNearestColor nearest(result.Palette);
  const int width = image.Width();
  std::vector<std::uint8_t> bgr(RowBytes(TPixelLayout::Rgb24, width));
  // One guard pixel on each side, so the kernel needs no edge tests.
  std::vector<int> current(3 * (width + 2)), next(3 * (width + 2));
  std::uint8_t* index = result.Indices.data();
  for (int y = 0; y < image.Height(); ++y) {
    RowToBgr(image, y, bgr);
    std::fill(next.begin(), next.end(), 0);
    for (int x = 0; x < width; ++x) {
      int* err = &current[3 * (x + 1)];
      std::array<int, 3> rgb;
      for (int c = 0; c < 3; ++c)
        rgb[c] = std::clamp(bgr[3 * x + 2 - c] + ((err[c] + 8) >> 4), 0, 255);
      std::uint8_t chosen = nearest.Find(rgb[0], rgb[1], rgb[2]);
      *index++ = chosen;
      const TPaletteEntry& p = result.Palette[chosen];
      const std::array<int, 3> error{rgb[0] - p.R, rgb[1] - p.G, rgb[2] - p.B};
      int* below = &next[3 * (x + 1)];
      for (int c = 0; c < 3; ++c) {
        err[3 + c] += 7 * error[c];
        below[c - 3] += 3 * error[c];
        below[c] += 5 * error[c];
        below[c + 3] += error[c];
      }
    }
    std::swap(current, next);
  }
}

}  // namespace

TPalettedImage QuantizeColors(const TImageBitmap& image, int maxColors, bool dither) {
  maxColors = std::clamp(maxColors, 2, 256);
  TPalettedImage result = EmptyResult(image);
  if (TryExactPalette(image, maxColors, result)) return result;
  result.Palette = MedianCut(THistogram(image), maxColors);
  if (dither)
    MapDithered(image, result);
  else
    MapNearest(image, result);
  return result;
}

}  // namespace tw
