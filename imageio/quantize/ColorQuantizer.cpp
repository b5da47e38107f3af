#include "imageio/quantize/ColorQuantizer.h"

#include <algorithm>
#include <array>
#include <optional>

#include "imageio/CodecSupport.h"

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
  TColorRows rows(image, false);
  const int width = image.Width();
  std::uint8_t* index = result.Indices.data();
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* bgr = rows.Row(y);
    for (int x = 0; x < 3 * width; x += 3) {
      TColorKey key = KeyOf(&bgr[x]);
      std::optional<std::uint8_t> found = table.IndexOf(key, maxColors);
      if (!found) return false;
      if (*found == result.Palette.size()) result.Palette.push_back(EntryOf(key));
      *index++ = *found;
    }
  }
  return true;
}

// Median cut works on the occupied cells of a histogram of 5 bits per channel; each cell
// also sums its exact colours so that a box's palette colour is the true mean of its pixels.
constexpr int kCellBits = 5;
constexpr int kCellsPerAxis = 1 << kCellBits;

struct TCell {
  std::array<int, 3> Pos{};  // red, green, blue cell coordinates
  std::uint64_t Count = 0;
  std::array<std::uint64_t, 3> Sum{};  // red, green, blue
};

std::vector<TCell> OccupiedCells(const TImageBitmap& image) {
  std::vector<TCell> dense(kCellsPerAxis * kCellsPerAxis * kCellsPerAxis);
  TColorRows rows(image, false);
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* bgr = rows.Row(y);
    for (int x = 0; x < 3 * image.Width(); x += 3) {
      const std::array<int, 3> rgb{bgr[x + 2], bgr[x + 1], bgr[x]};
      TCell& cell =
          dense[(rgb[0] >> 3) << 2 * kCellBits | (rgb[1] >> 3) << kCellBits | rgb[2] >> 3];
      ++cell.Count;
      for (int c = 0; c < 3; ++c) cell.Sum[c] += rgb[c];
    }
  }
  std::vector<TCell> occupied;
  for (std::size_t i = 0; i < dense.size(); ++i) {
    if (!dense[i].Count) continue;
    const int index = static_cast<int>(i);
    dense[i].Pos = {index >> 2 * kCellBits, (index >> kCellBits) & (kCellsPerAxis - 1),
                    index & (kCellsPerAxis - 1)};
    occupied.push_back(dense[i]);
  }
  return occupied;
}

// A run [Begin, End) of the cell list, with the bounds, pixel count and sums of its cells.
struct TColorBox {
  std::size_t Begin = 0, End = 0;
  std::array<int, 3> Lo{kCellsPerAxis, kCellsPerAxis, kCellsPerAxis}, Hi{-1, -1, -1};
  std::uint64_t Count = 0;
  std::array<std::uint64_t, 3> Sum{};

  int Extent(int axis) const { return Hi[axis] - Lo[axis] + 1; }
  std::uint64_t Volume() const {
    return static_cast<std::uint64_t>(Extent(0)) * Extent(1) * Extent(2);
  }
  bool Splittable() const { return End - Begin > 1; }
  int LongestAxis() const {
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (Extent(a) > Extent(axis)) axis = a;
    return axis;
  }
};

TColorBox MakeBox(const std::vector<TCell>& cells, std::size_t begin, std::size_t end) {
  TColorBox box;
  box.Begin = begin;
  box.End = end;
  for (std::size_t i = begin; i < end; ++i) {
    const TCell& cell = cells[i];
    box.Count += cell.Count;
    for (int c = 0; c < 3; ++c) {
      box.Sum[c] += cell.Sum[c];
      box.Lo[c] = std::min(box.Lo[c], cell.Pos[c]);
      box.Hi[c] = std::max(box.Hi[c], cell.Pos[c]);
    }
  }
  return box;
}

// Splits box along its longest axis where half of its pixels lie on either side; each
// half keeps at least one cell.
std::pair<TColorBox, TColorBox> Split(const TColorBox& box, std::vector<TCell>& cells) {
  const int axis = box.LongestAxis();
  std::sort(cells.begin() + box.Begin, cells.begin() + box.End,
            [axis](const TCell& a, const TCell& b) { return a.Pos[axis] < b.Pos[axis]; });
  std::uint64_t below = 0;
  std::size_t cut = box.Begin;
  while (cut + 2 < box.End && 2 * (below + cells[cut].Count) < box.Count)
    below += cells[cut++].Count;
  return {MakeBox(cells, box.Begin, cut + 1), MakeBox(cells, cut + 1, box.End)};
}

std::vector<TPaletteEntry> MedianCut(std::vector<TCell> cells, int maxColors) {
  std::vector<TColorBox> boxes{MakeBox(cells, 0, cells.size())};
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
    auto [lower, upper] = Split(*best, cells);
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
  TColorRows rows(image, false);
  const int width = image.Width();
  std::uint8_t* index = result.Indices.data();
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* bgr = rows.Row(y);
    for (int x = 0; x < 3 * width; x += 3) *index++ = nearest.Find(bgr[x + 2], bgr[x + 1], bgr[x]);
  }
}

// Floyd-Steinberg: 7/16 of each pixel's error to the right, 3/16, 5/16 and 1/16 to the
// pixels below left, below and below right. Errors are kept in sixteenths.
void MapDithered(const TImageBitmap& image, TPalettedImage& result) {
  TNearestColor nearest(result.Palette);
  const int width = image.Width();
  TColorRows rows(image, false);
  // One guard pixel on each side, so the kernel needs no edge tests.
  std::vector<int> current(3 * (width + 2)), next(3 * (width + 2));
  std::uint8_t* index = result.Indices.data();
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* bgr = rows.Row(y);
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
  result.Palette = MedianCut(OccupiedCells(image), maxColors);
  if (dither)
    MapDithered(image, result);
  else
    MapNearest(image, result);
  return result;
}

}  // namespace tw
