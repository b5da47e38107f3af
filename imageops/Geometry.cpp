#include "imageops/Geometry.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "imageio/ImageLimits.h"
#include "imageio/PixelBits.h"
#include "imageops/PixelRows.h"
#include "platform/Parallel.h"

namespace tw {

namespace {

int Round(double v) {
  return static_cast<int>(std::nearbyint(v));
}
int Trunc(double v) {
  return static_cast<int>(std::trunc(v));
}

// The fill bytes of uncovered pixels: blue, green, red for the image, 0 for alpha.
using TFill = std::array<std::uint8_t, 3>;

TFill ColorFill(TColor color) {
  TRGBTriple rgb = ColorToRGBTriple(color);
  return {rgb.b, rgb.g, rgb.r};
}

// The same change for the image and, when it has one, its alpha plane: make(plane,
// isAlpha) turns each plane into its new content.
void Replace(TImageBitmap& image,
             const std::function<TImageBitmap(TImageBitmap plane, bool isAlpha)>& make) {
  std::optional<TImageBitmap> alpha;
  if (image.HasAlpha()) {
    alpha = std::move(*image.AlphaPlane());
    image.RemoveAlpha();
  }
  TImageBitmap result = make(std::move(image), false);
  if (alpha) result.SetAlpha(make(std::move(*alpha), true));
  image = std::move(result);
}

// A plane that the caller overwrites completely. Byte layouts are not zeroed first, so
// that the writing threads fault its pages in parallel; 1-bit rows keep their unused bits
// clear.
TImageBitmap NewPlane(int width, int height, TPixelLayout layout) {
  if (layout == TPixelLayout::Bits1) return TImageBitmap(width, height, layout);
  return TImageBitmap(width, height, layout, TImageBitmap::TUninitialized{});
}

// ---- Exact copies: quarter turns and mirrors ------------------------------------------

// Square tiles keep both the rows read and the rows written of a transposition in cache.
constexpr int turnTile = 32;

// dst(k, r) = src(W - 1 - r, k) counter-clockwise, src(r, H - 1 - k) clockwise.
template <std::size_t N>
void QuarterTurnBytes(const TImageBitmap& src, TImageBitmap& dst, bool counterClockwise) {
  const int w = src.Width(), h = src.Height();
  const auto stride = static_cast<std::ptrdiff_t>(src.Stride());
  // Walking down a source column: down the rows counter-clockwise, up them clockwise.
  const std::ptrdiff_t step = counterClockwise ? stride : -stride;
  ParallelFor((w + turnTile - 1) / turnTile,
              [&](int begin, int end) {
                for (int r0 = begin * turnTile; r0 < std::min(w, end * turnTile); r0 += turnTile) {
                  const int r1 = std::min(w, r0 + turnTile);
                  for (int k0 = 0; k0 < h; k0 += turnTile) {
                    const int k1 = std::min(h, k0 + turnTile);
                    const int firstRow = counterClockwise ? k0 : h - 1 - k0;
                    for (int r = r0; r < r1; ++r) {
                      std::uint8_t* out = dst.Row(r).data() + static_cast<std::size_t>(k0) * N;
                      const int sx = counterClockwise ? w - 1 - r : r;
                      const std::uint8_t* in =
                          src.Row(firstRow).data() + static_cast<std::size_t>(sx) * N;
                      for (int k = k0; k < k1; ++k, out += N, in += step)
                        for (std::size_t c = 0; c < N; ++c) out[c] = in[c];
                    }
                  }
                }
              },
              1);
}

void QuarterTurnBits(const TImageBitmap& src, TImageBitmap& dst, bool counterClockwise) {
  const int w = src.Width(), h = src.Height();
  ParallelFor(w, [&](int begin, int end) {
    for (int r = begin; r < end; ++r) {
      std::uint8_t* out = dst.Row(r).data();
      int sx = counterClockwise ? w - 1 - r : r;
      for (int k = 0; k < h; ++k)
        SetBit(out, k, GetBit(src.Row(counterClockwise ? k : h - 1 - k).data(), sx));
    }
  });
}

TImageBitmap QuarterTurn(const TImageBitmap& src, bool counterClockwise) {
  TImageBitmap dst = NewPlane(src.Height(), src.Width(), src.Layout());
  switch (src.Layout()) {
    case TPixelLayout::Rgb24:
      QuarterTurnBytes<3>(src, dst, counterClockwise);
      break;
    case TPixelLayout::Gray8:
      QuarterTurnBytes<1>(src, dst, counterClockwise);
      break;
    case TPixelLayout::Bits1:
      QuarterTurnBits(src, dst, counterClockwise);
      break;
  }
  return dst;
}

template <std::size_t N>
void ReverseBytes(const std::uint8_t* src, std::uint8_t* dst, int width) {
  const std::uint8_t* from = src + static_cast<std::size_t>(width - 1) * N;
  for (int x = 0; x < width; ++x, from -= N, dst += N) std::memcpy(dst, from, N);
}

// Only the picture's bits move; the unused bits of the last byte stay clear.
void ReverseBits(const std::uint8_t* src, std::uint8_t* dst, int width) {
  for (int x = 0; x < width; ++x) SetBit(dst, x, GetBit(src, width - 1 - x));
}

void ReversePixels(TPixelLayout layout, const std::uint8_t* src, std::uint8_t* dst, int width) {
  switch (layout) {
    case TPixelLayout::Rgb24:
      ReverseBytes<3>(src, dst, width);
      break;
    case TPixelLayout::Gray8:
      ReverseBytes<1>(src, dst, width);
      break;
    case TPixelLayout::Bits1:
      ReverseBits(src, dst, width);
      break;
  }
}

// Reverses the pixel order of every row and/or the row order, in place: row y and its
// partner swap through two row buffers.
void Mirror(TImageBitmap& image, bool leftRight, bool upsideDown) {
  const int h = image.Height();
  const std::size_t stride = image.Stride();
  ParallelFor(upsideDown ? (h + 1) / 2 : h, [&](int begin, int end) {
    std::vector<std::uint8_t> first(stride), second(stride);
    for (int y = begin; y < end; ++y) {
      const int partner = upsideDown ? h - 1 - y : y;
      std::uint8_t* top = image.Row(y).data();
      std::uint8_t* bottom = image.Row(partner).data();
      if (!leftRight) {
        std::swap_ranges(top, top + stride, bottom);
        continue;
      }
      ReversePixels(image.Layout(), top, first.data(), image.Width());
      if (partner != y) {
        ReversePixels(image.Layout(), bottom, second.data(), image.Width());
        std::memcpy(top, second.data(), stride);
      }
      std::memcpy(bottom, first.data(), stride);
    }
  });
}

// Turns counter-clockwise by quarter turns (any sign, any count).
TImageBitmap Turned(TImageBitmap src, int quarterTurns) {
  switch (((quarterTurns % 4) + 4) % 4) {
    case 1:
      return QuarterTurn(src, true);
    case 2:
      Mirror(src, true, true);
      return src;
    case 3:
      return QuarterTurn(src, false);
    default:
      return src;
  }
}

// ---- Three-shear rotation of 24-bit images and alpha planes ---------------------------

// Where a line's source pixels land in the target line, and the weight of the previous
// source pixel in 1/4096.
struct TLineShift {
  int Offset = 0;
  int Weight = 0;
};

// (prev × a + cur × (4096 - a)) / 4096 rounded to nearest, ties to even, clamped; in
// integers, which gives exactly what rounding the double quotient would. Adding 2047 plus
// the parity of the floor rounds a remainder of exactly one half up only from odd.
inline std::uint8_t MixChannel(int prev, int cur, int a) {
  int v = prev * a + cur * (4096 - a);
  int q = (v + 2047 + ((v >> 12) & 1)) >> 12;  // arithmetic shifts: floor, also below 0
  return static_cast<std::uint8_t>(std::clamp(q, 0, 255));
}

template <std::size_t N>
void Mix(const std::uint8_t* prev, const std::uint8_t* cur, int a, std::uint8_t* out) {
  for (std::size_t c = 0; c < N; ++c) out[c] = MixChannel(prev[c], cur[c], a);
}

// Target pixel pos of a line of len source pixels (fetched by source(i)) shifted into a
// target line. Equivalent to walking the source in order, skipping pixels that land
// outside the target (they never become the previous pixel), blending each with the
// previous one, and blending the last one with the fill into the pixel after the line.
template <std::size_t N, typename Source>
void ShearPixel(int pos, TLineShift shift, int len, bool antialias, const Source& source,
                const std::uint8_t* fill, std::uint8_t* out) {
  int i = pos - shift.Offset;
  if (i >= 0 && i < len) {
    const std::uint8_t* cur = source(i);
    if (!antialias) {
      std::memcpy(out, cur, N);
      return;
    }
    Mix<N>(i >= 1 && pos >= 1 ? source(i - 1) : fill, cur, shift.Weight, out);
  } else if (i == len && antialias && shift.Weight > 0) {
    Mix<N>(pos >= 1 ? source(len - 1) : fill, fill, shift.Weight, out);
  } else {
    std::memcpy(out, fill, N);
  }
}

// Shears one row: the len source pixels of row land shifted by shift in the target
// pixels of out. Only the first placed pixel and the one after the line need
// ShearPixel's edge rules.
template <std::size_t N>
void ShearRow(const std::uint8_t* row, int len, std::uint8_t* out, int target, TLineShift shift,
              bool antialias, const std::uint8_t* fill) {
  auto source = [row](int i) { return row + static_cast<std::size_t>(i) * N; };
  const int first = std::clamp(shift.Offset, 0, target);
  const int last = std::clamp(shift.Offset + len, first, target);  // end of the line
  int x = 0;
  for (; x < first; ++x) std::memcpy(out + x * N, fill, N);
  if (x < last) {
    ShearPixel<N>(x, shift, len, antialias, source, fill, out + x * N);
    ++x;
  }
  if (x < last) {
    const std::uint8_t* cur = source(x - shift.Offset);
    if (antialias) {
      for (; x < last; ++x, cur += N) Mix<N>(cur - N, cur, shift.Weight, out + x * N);
    } else {
      std::memcpy(out + x * N, cur, (last - x) * N);
      x = last;
    }
  }
  for (; x < target; ++x) ShearPixel<N>(x, shift, len, antialias, source, fill, out + x * N);
}

// The shift of each of count lines: F = factor × (positive ? line : reference - line),
// placed at Round(F) - base with weight (F - Round(F)) × 4096, truncated or rounded.
std::vector<TLineShift> LineShifts(int count, double factor, bool positive, int reference, int base,
                                   bool truncateWeight) {
  std::vector<TLineShift> shifts(count);
  for (int line = 0; line < count; ++line) {
    double f = factor * (positive ? line : reference - line);
    int n = Round(f);
    double weight = (f - n) * 4096;
    shifts[line] = {n - base, truncateWeight ? Trunc(weight) : Round(weight)};
  }
  return shifts;
}

// The shifts and sizes of the three shears that rotate a w × h image by c degrees,
// 0 < |c| <= 45: rows into Width1 × h, columns into Width1 × Height2, rows into
// Width3 × Height2 (W3 × H2' as the size table gives).
struct TThreeShears {
  int Width1 = 0, Height2 = 0, Width3 = 0;
  std::vector<TLineShift> Rows1, Columns2, Rows3;

  TThreeShears(int w, int h, double c) {
    const double theta = c * std::numbers::pi / 180;
    const double t = std::fabs(std::sin(theta / 2) / std::cos(theta / 2));
    const double s = std::fabs(std::sin(theta));
    const bool positive = theta > 0;
    Width1 = Round(h * t + w + 1);
    const int d1 = Round((Width1 - w) * s);
    const int h2 = Round(Width1 * s + h + 1);
    const int d2 = Round((h2 - h - d1) * t);
    Height2 = h2 - 2 * d1;
    Width3 = Round(Height2 * t + Width1 + 1 - 2 * d2);
    Rows1 = LineShifts(h, t, positive, h, 0, true);
    Columns2 = LineShifts(Width1, s, !positive, Width1, d1, false);
    Rows3 = LineShifts(Height2, t, positive, Height2, d2, false);
  }
};

// Rows y0 .. y0 + rows - 1 of the second shear's image, made straight from the source:
// each column takes the rows + 1 pixels of the first shear that it reads, so neither
// intermediate image exists in full.
template <std::size_t N>
void SecondShearBand(const TImageBitmap& src, const TThreeShears& shears, int y0, int rows,
                     bool antialias, const std::uint8_t* fill, std::uint8_t* band) {
  const int w = src.Width(), h = src.Height(), width = shears.Width1;
  std::vector<std::uint8_t> column(static_cast<std::size_t>(rows + 1) * N);
  for (int x = 0; x < width; ++x) {
    const TLineShift shift = shears.Columns2[x];
    const int top = y0 - shift.Offset - 1;  // the first-shear row in column[0]
    for (int j = 0; j <= rows; ++j) {
      const int i = top + j;
      if (i < 0 || i >= h) continue;  // never read: the vertical shear fills there
      const std::uint8_t* row = src.Row(i).data();
      ShearPixel<N>(
          x, shears.Rows1[i], w, antialias,
          [row](int k) { return row + static_cast<std::size_t>(k) * N; }, fill,
          column.data() + static_cast<std::size_t>(j) * N);
    }
    auto source = [&](int k) { return column.data() + static_cast<std::size_t>(k - top) * N; };
    for (int y = y0; y < y0 + rows; ++y)
      ShearPixel<N>(y, shift, h, antialias, source, fill,
                    band + (static_cast<std::size_t>(y - y0) * width + x) * N);
  }
}

// Rotates by c degrees, 0 < |c| <= 45, with a horizontal, a vertical and a horizontal
// shear, in bands of result rows: beside the source and the result only a band of the
// second shear's rows per thread is held.
template <std::size_t N>
TImageBitmap ThreeShear(const TImageBitmap& src, double c, bool antialias, const TFill& fill) {
  constexpr int kBand = 32;
  const TThreeShears shears(src.Width(), src.Height(), c);
  const int height = shears.Height2;
  TImageBitmap result = NewPlane(shears.Width3, height, src.Layout());
  ParallelFor((height + kBand - 1) / kBand,
              [&](int begin, int end) {
                std::vector<std::uint8_t> band(static_cast<std::size_t>(kBand) * shears.Width1 * N);
                for (int b = begin; b < end; ++b) {
                  const int y0 = b * kBand, rows = std::min(kBand, height - y0);
                  SecondShearBand<N>(src, shears, y0, rows, antialias, fill.data(), band.data());
                  for (int y = y0; y < y0 + rows; ++y)
                    ShearRow<N>(band.data() + static_cast<std::size_t>(y - y0) * shears.Width1 * N,
                                shears.Width1, result.Row(y).data(), shears.Width3, shears.Rows3[y],
                                antialias, fill.data());
                }
              },
              1);
  return result;
}

// 24-bit images and alpha planes: cut to thousandths, exact quarter turns while more than
// 45 degrees remain, then the three shears.
TImageBitmap RotateBytes(TImageBitmap src, double angle, bool antialias, const TFill& fill) {
  double c = std::fmod(std::trunc(angle * 1000), 360000.0) / 1000;
  int quarterTurns = 0;
  for (; c > 45; c -= 90) ++quarterTurns;
  for (; c < -45; c += 90) --quarterTurns;
  TImageBitmap turned = Turned(std::move(src), quarterTurns);
  if (c == 0) return turned;
  if (turned.Layout() == TPixelLayout::Gray8) return ThreeShear<1>(turned, c, antialias, fill);
  return ThreeShear<3>(turned, c, antialias, fill);
}

// 1-bit images at angles that are not whole quarter turns: nearest-pixel sampling about
// the centre with sine and cosine cut to four decimals. Also used for the alpha plane of
// such an image (fill 0) so that it keeps the image's size.
TImageBitmap RotateNearest(const TImageBitmap& src, double angle, bool fillWhite) {
  const double p = -angle / 57.295779513082320877;
  const double cs = std::trunc(std::cos(p) * 10000) / 10000;
  const double sn = std::trunc(std::sin(p) * 10000) / 10000;
  const int w = src.Width(), h = src.Height();
  const int newW = Trunc(std::fabs(w * cs) + std::fabs(h * sn));
  const int newH = Trunc(std::fabs(w * sn) + std::fabs(h * cs));
  TImageBitmap dst(newW, newH, src.Layout());
  const bool bits = src.Layout() == TPixelLayout::Bits1;
  ParallelFor(newH, [&](int begin, int end) {
    for (int r = begin; r < end; ++r) {
      std::uint8_t* out = dst.Row(r).data();
      double u = r - (newH / 2.0 - 0.5);
      for (int k = 0; k < newW; ++k) {
        double v = k - (newW / 2.0 - 0.5);
        int sx = Trunc((w / 2.0 - 0.5) + sn * u) + Trunc(cs * v);
        int sy = Trunc((h / 2.0 - 0.5) + cs * u) + Trunc(-sn * v);
        if (sx >= 0 && sx < w && sy >= 0 && sy < h)
          CopyRun(src.Layout(), src.Row(sy).data(), sx, out, k, 1);
        else if (bits)
          SetBit(out, k, fillWhite);
      }
    }
  });
  return dst;
}

std::string AngleText(double angle) {
  std::array<char, 32> text{};
  auto result = std::to_chars(text.data(), text.data() + text.size(), angle);
  return std::string(text.data(), result.ptr);
}

bool FillsWhite(const TFill& fill) {
  return fill[0] && fill[1] && fill[2];
}

}  // namespace

void RotateImage(TPixelProcessor& proc, double angle, bool antialias, TColor background) {
  if (angle == 0 || !std::isfinite(angle)) return;
  if (!proc.EnsureLayout({TPixelLayout::Rgb24, TPixelLayout::Bits1})) return;
  if (proc.AutoUndo) proc.SaveUndo("Rotate " + AngleText(angle));
  const TFill fill = ColorFill(background == -1 ? proc.Background() : background);
  const TFill transparent{};
  TImageBitmap& image = proc.Image();
  if (image.Layout() == TPixelLayout::Rgb24) {
    Replace(image, [&](TImageBitmap plane, bool isAlpha) {
      return RotateBytes(std::move(plane), angle, antialias, isAlpha ? transparent : fill);
    });
  } else if (std::fmod(angle, 90.0) == 0) {
    int quarterTurns = static_cast<int>(std::fmod(angle / 90, 4.0));
    Replace(image,
            [&](TImageBitmap plane, bool) { return Turned(std::move(plane), quarterTurns); });
  } else {
    Replace(image, [&](TImageBitmap plane, bool isAlpha) {
      return RotateNearest(plane, angle, !isAlpha && FillsWhite(fill));
    });
  }
  proc.Changed();
}

void Flip(TPixelProcessor& proc, TFlipDirection direction) {
  const bool leftRight = direction == TFlipDirection::LeftRight;
  if (!leftRight && direction != TFlipDirection::UpsideDown) return;
  if (!proc.EnsureLayout({})) return;
  if (proc.AutoUndo) proc.SaveUndo("Flip");
  Replace(proc.Image(), [&](TImageBitmap plane, bool) {
    Mirror(plane, leftRight, !leftRight);
    return plane;
  });
  proc.Changed();
}

void CropImage(TPixelProcessor& proc, int x1, int y1, int x2, int y2) {
  const long long width = static_cast<long long>(x2) - x1 + 1;
  const long long height = static_cast<long long>(y2) - y1 + 1;
  if (width <= 0 || height <= 0) return;
  CheckPixelLimit(width, height);
  if (!proc.EnsureLayout({})) return;
  if (proc.AutoUndo) proc.SaveUndo("Crop");
  const TFill fill = ColorFill(proc.Background());
  TImageBitmap& image = proc.Image();
  const int fromX = std::max(x1, 0), toX = std::min<long long>(x2, image.Width() - 1);
  const int fromY = std::max(y1, 0), toY = std::min<long long>(y2, image.Height() - 1);
  Replace(image, [&](TImageBitmap plane, bool isAlpha) {
    TImageBitmap cropped(static_cast<int>(width), static_cast<int>(height), plane.Layout());
    // A new alpha plane starts at 0: transparent outside the image.
    if (!isAlpha && plane.Layout() == TPixelLayout::Bits1)
      cropped.Fill(FillsWhite(fill), 0, 0);
    else if (!isAlpha)
      cropped.Fill(fill[0], fill[1], fill[2]);
    for (int y = fromY; y <= toY; ++y)
      CopyRun(plane.Layout(), plane.Row(y).data(), fromX, cropped.Row(y - y1).data(), fromX - x1,
              toX - fromX + 1);
    return cropped;
  });
  proc.Changed();
}

}  // namespace tw
