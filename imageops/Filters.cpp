#include "imageops/Filters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imageio/PixelBits.h"
#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"
#include "imageops/Tone.h"
#include "platform/Parallel.h"

namespace tw {

namespace {

// ---- Sharpen ----

// The neighbourhood of a pixel: columns [max(0, x - r), min(W - 1, x + r)) and rows
// max(0, y - r) .. min(H - 1, y + r) without row y. The column range stops one short of
// the right edge and of x + r; this asymmetric window is the established result.
struct TSpan {
  int Begin, End;  // [Begin, End)
};
TSpan ColumnSpan(int x, int r, int width) {
  int begin = std::max(0, x - r);
  return {begin, std::max(begin, std::min(width - 1, x + r))};
}

// v' = clamp(Trunc(v + (v - mean) × k)) for every value and mean; a pixel without
// neighbours takes its own value as the mean and so stays unchanged.
std::vector<std::uint8_t> SharpenTable(double k) {
  std::vector<std::uint8_t> table(256 * 256);
  for (int v = 0; v < 256; ++v)
    for (int mean = 0; mean < 256; ++mean)
      table[v * 256 + mean] =
          static_cast<std::uint8_t>(std::clamp(std::trunc(v + (v - mean) * k), 0.0, 255.0));
  return table;
}

// Sharpens the rows [begin, end) of the work area from the unchanged source copy.
// Per row: the column sums of the neighbourhood rows, then a running prefix over
// pixels, so each pixel's sum costs the same whatever the size.
void SharpenRows(const std::vector<std::uint8_t>& source, std::size_t stride, std::uint8_t* target,
                 int width, int height, int r, const std::vector<std::uint8_t>& table, int begin,
                 int end) {
  const std::size_t n = static_cast<std::size_t>(width) * 3;
  std::vector<std::int64_t> prefix(n + 3);
  for (int y = begin; y < end; ++y) {
    const int top = std::max(0, y - r), bottom = std::min(height - 1, y + r);
    const int rows = bottom - top;  // row y itself is left out
    std::fill(prefix.begin(), prefix.end(), 0);
    for (int row = top; row <= bottom; ++row) {
      if (row == y) continue;
      const std::uint8_t* p = source.data() + row * stride;
      for (std::size_t i = 0; i < n; ++i) prefix[i + 3] += p[i];
    }
    for (std::size_t i = 3; i < n + 3; ++i) prefix[i] += prefix[i - 3];
    const std::uint8_t* src = source.data() + y * stride;
    std::uint8_t* dst = target + y * stride;
    for (int x = 0; x < width; ++x) {
      const TSpan span = ColumnSpan(x, r, width);
      const std::int64_t count = static_cast<std::int64_t>(span.End - span.Begin) * rows;
      for (int c = 0; c < 3; ++c) {
        const int v = src[3 * x + c];
        const std::int64_t sum = prefix[3 * span.End + c] - prefix[3 * span.Begin + c];
        const int mean = count > 0 ? static_cast<int>(sum / count) : v;
        dst[3 * x + c] = table[v * 256 + mean];
      }
    }
  }
}

// ---- Negative ----

// Flips the bits of pixels [x1, x2) of a 1-bit row, whole bytes at a time where possible.
void InvertBits(std::uint8_t* row, int x1, int x2) {
  for (int x = x1; x < x2;) {
    if (x % 8 == 0 && x + 8 <= x2) {
      row[x / 8] = static_cast<std::uint8_t>(~row[x / 8]);
      x += 8;
    } else {
      SetBit(row, x, !GetBit(row, x));
      ++x;
    }
  }
}

// ---- BumpMapping ----

// Light intensity over the gradient plane: 256 at the centre falling to 0 on the circle
// of radius 128, capped at 255.
std::vector<std::uint8_t> MakeLightTable() {
  std::vector<std::uint8_t> table(256 * 256);
  for (int u = 0; u < 256; ++u)
    for (int v = 0; v < 256; ++v) {
      const double a = (u - 128) / 128.0, b = (v - 128) / 128.0;
      const double z = std::max(0.0, 1 - std::sqrt(a * a + b * b));
      table[u * 256 + v] = static_cast<std::uint8_t>(std::min(255.0, std::trunc(z * 256)));
    }
  return table;
}

// Trunc((i - light) / radius × 128) for every position of one axis.
std::vector<int> LightOffsets(int count, int light, int radius) {
  std::vector<int> offsets(count);
  for (int i = 0; i < count; ++i)
    offsets[i] = static_cast<int>(std::trunc(static_cast<double>(i - light) / radius * 128));
  return offsets;
}

std::vector<std::uint8_t> GrayCopy(const TProcessingFrame& frame) {
  const int width = frame.X2 - frame.X1;
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(width) * (frame.Y2 - frame.Y1));
  ForEachWorkRow(frame, [&](std::uint8_t* p, int y) {
    std::uint8_t* g = gray.data() + static_cast<std::size_t>(y - frame.Y1) * width;
    for (int x = 0; x < width; ++x, p += 3)
      g[x] = static_cast<std::uint8_t>(GrayLevel(p[2], p[1], p[0]));
  });
  return gray;
}

// ---- Emboss ----

// One row against its reference row: three columns to the right, directly there in
// the last three columns.
void EmbossRow(std::uint8_t* row, const std::uint8_t* reference, int width) {
  for (int x = 0; x < width; ++x) {
    const int nx = x < width - 3 ? x + 3 : x;
    for (int c = 0; c < 3; ++c)
      row[3 * x + c] =
          static_cast<std::uint8_t>((row[3 * x + c] + 255 - reference[3 * nx + c]) >> 1);
  }
}

}  // namespace

void Sharpen(TPixelProcessor& proc, int amount, int size) {
  TProcessingFrame frame = proc.BeginProcessing({TPixelLayout::Rgb24}, "Sharpen");
  if (!frame.Ok) return;
  TImageBitmap& bitmap = *frame.Bitmap;
  const int width = frame.X2 - frame.X1, height = frame.Y2 - frame.Y1;
  const std::size_t stride = bitmap.Stride();
  std::uint8_t* area = bitmap.Row(frame.Y1).data() + frame.X1 * 3;
  // The sums read the unchanged picture while the result is written in place.
  std::vector<std::uint8_t> source(area, bitmap.Data() + bitmap.Stride() * bitmap.Height());
  const int r = std::max(0, size / 2);
  const std::vector<std::uint8_t> table = SharpenTable(amount / 10.0);
  ParallelFor(height, [&](int begin, int end) {
    SharpenRows(source, stride, area, width, height, r, table, begin, end);
  });
  proc.EndProcessing(frame);
}

void ConvertToGray(TPixelProcessor& proc) {
  TProcessingFrame frame = proc.BeginProcessing({}, "ConvertToGray");
  if (!frame.Ok) return;
  if (frame.Bitmap->Layout() == TPixelLayout::Rgb24)
    ForEachRgbPixel(frame, [](std::uint8_t* p) {
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(GrayLevel(p[2], p[1], p[0]));
    });
  proc.EndProcessing(frame);
}

void Negative(TPixelProcessor& proc) {
  TProcessingFrame frame = proc.BeginProcessing({}, "Negative");
  if (!frame.Ok) return;
  if (frame.Bitmap->Layout() == TPixelLayout::Bits1) {
    ParallelFor(frame.Y2 - frame.Y1, [&](int begin, int end) {
      for (int y = frame.Y1 + begin; y < frame.Y1 + end; ++y)
        InvertBits(frame.Bitmap->Row(y).data(), frame.X1, frame.X2);
    });
  } else {
    const std::size_t bytes = RowBytes(frame.Bitmap->Layout(), frame.X2 - frame.X1);
    ForEachWorkRow(frame, [&](std::uint8_t* p, int) {
      for (std::size_t i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(255 - p[i]);
    });
  }
  proc.EndProcessing(frame);
}

void BumpMapping(TPixelProcessor& proc, int lightX, int lightY, int radiusX, int radiusY,
                 int mixPercent, TRGBTriple colour) {
  if (radiusX == 0 || radiusY == 0) return;
  TProcessingFrame frame = proc.BeginProcessing({TPixelLayout::Rgb24}, "BumpMapping");
  if (!frame.Ok) return;
  const int width = frame.X2 - frame.X1, height = frame.Y2 - frame.Y1;
  const std::vector<std::uint8_t> light = MakeLightTable();
  const std::vector<std::uint8_t> gray = GrayCopy(frame);
  const std::vector<int> offsetX = LightOffsets(width, lightX, radiusX);
  const std::vector<int> offsetY = LightOffsets(height, lightY, radiusY);
  const int tint[3] = {colour.b, colour.g, colour.r};
  auto g = [&](int x, int y) {
    return int(gray[static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * width +
                    std::clamp(x, 0, width - 1)]);
  };
  ForEachWorkRow(frame, [&](std::uint8_t* p, int row) {
    const int y = row - frame.Y1;
    for (int x = 0; x < width; ++x, p += 3) {
      const int gx = g(x + 1, y) - g(x - 1, y), gy = g(x, y + 1) - g(x, y - 1);
      const int u = std::clamp(gx - offsetX[x] + 128, 0, 255);
      const int v = std::clamp(gy - offsetY[y] + 128, 0, 255);
      const double lit = static_cast<double>(light[u * 256 + v]) * (100 - mixPercent) / 100;
      for (int c = 0; c < 3; ++c)
        p[c] = static_cast<std::uint8_t>(std::clamp(
            std::nearbyint(static_cast<double>(p[c]) * mixPercent / 100 + lit * tint[c] / 255), 0.0,
            255.0));
    }
  });
  proc.EndProcessing(frame);
}

void Emboss(TImageView& view) {
  TPixelProcessor& proc = view.Proc();
  TProcessingFrame frame = proc.BeginProcessing({TPixelLayout::Rgb24}, "Emboss");
  if (!frame.Ok) return;
  const int width = frame.X2 - frame.X1, height = frame.Y2 - frame.Y1;
  auto row = [&](int y) { return frame.Bitmap->Row(frame.Y1 + y).data() + frame.X1 * 3; };
  if (height >= 2) {
    // Every row but the last reads the row below as it was. Bands of rows run on the
    // pool in place; the row after each band is saved first, because the next band
    // changes it while the band's last row still needs it.
    const int rows = height - 1;
    const int bands = std::min(rows, 4 * PoolThreadCount());
    auto bandStart = [&](int b) {
      return static_cast<int>(static_cast<long long>(rows) * b / bands);
    };
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> saved(rowBytes * bands);
    for (int b = 0; b < bands; ++b)
      std::copy_n(row(bandStart(b + 1)), rowBytes, saved.data() + b * rowBytes);
    ParallelFor(
        bands,
        [&](int begin, int end) {
          for (int b = begin; b < end; ++b) {
            const int last = bandStart(b + 1) - 1;
            for (int y = bandStart(b); y < last; ++y) EmbossRow(row(y), row(y + 1), width);
            EmbossRow(row(last), saved.data() + b * rowBytes, width);
          }
        },
        1);
    // The last row reads the row above as embossed.
    EmbossRow(row(height - 1), row(height - 2), width);
  }
  proc.EndProcessing(frame);
}

void Mosaic(TImageView& view, int size) {
  if (size < 2) return;
  TPixelProcessor& proc = view.Proc();
  TProcessingFrame frame = proc.BeginProcessing({TPixelLayout::Rgb24}, "Mosaic");
  if (!frame.Ok) return;
  const int height = frame.Y2 - frame.Y1, width = frame.X2 - frame.X1;
  const int blockRows = (height + size - 1) / size;
  // Each block row reads only its own first row, so block rows run in parallel.
  ParallelFor(
      blockRows,
      [&](int begin, int end) {
        for (int by = begin; by < end; ++by) {
          const int top = frame.Y1 + by * size, bottom = std::min(top + size, frame.Y2);
          for (int left = 0; left < width; left += size) {
            const int right = std::min(left + size, width);
            const std::uint8_t* corner = frame.Bitmap->Row(top).data() + (frame.X1 + left) * 3;
            const std::uint8_t b = corner[0], g = corner[1], r = corner[2];
            for (int y = top; y < bottom; ++y) {
              std::uint8_t* p = frame.Bitmap->Row(y).data() + (frame.X1 + left) * 3;
              for (int x = left; x < right; ++x, p += 3) {
                p[0] = b;
                p[1] = g;
                p[2] = r;
              }
            }
          }
        }
      },
      1);
  proc.EndProcessing(frame);
}

}  // namespace tw
