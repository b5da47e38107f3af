#include "imageops/Geometry.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "imageio/ImageLimits.h"
#include "imageio/PixelBits.h"
#include "imageops/PixelRows.h"
#include "imageops/RowKernels.h"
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

template <std::size_t N>
void Mix(const std::uint8_t* prev, const std::uint8_t* cur, int a, std::uint8_t* out) {
  for (std::size_t c = 0; c < N; ++c) out[c] = BlendChannel(prev[c], cur[c], a);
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
// pixels of out; fills is a line of at least target fill pixels. Only the first placed
// pixel and the one after the line need ShearPixel's edge rules.
template <std::size_t N>
void ShearRow(const std::uint8_t* row, int len, std::uint8_t* out, int target, TLineShift shift,
              bool antialias, const std::uint8_t* fills) {
  auto source = [row](int i) { return row + static_cast<std::size_t>(i) * N; };
  const int first = std::clamp(shift.Offset, 0, target);
  const int last = std::clamp(shift.Offset + len, first, target);  // end of the line
  std::memcpy(out, fills, static_cast<std::size_t>(first) * N);
  int x = first;
  if (x < last) {
    ShearPixel<N>(x, shift, len, antialias, source, fills, out + x * N);
    ++x;
  }
  if (x < last) {
    const std::uint8_t* cur = source(x - shift.Offset);
    if (antialias)
      BlendRows(cur - N, cur, shift.Weight, (last - x) * N, out + x * N);
    else
      std::memcpy(out + x * N, cur, (last - x) * N);
    x = last;
  }
  if (x < target) {
    ShearPixel<N>(x, shift, len, antialias, source, fills, out + x * N);
    ++x;
  }
  std::memcpy(out + x * N, fills, static_cast<std::size_t>(target - x) * N);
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
    const auto [least, most] = std::ranges::minmax(Columns2, {}, &TLineShift::Offset);
    MinOffset2 = least.Offset;
    MaxOffset2 = most.Offset;
    // Neighbouring columns differ by at most one (|sin| < 1), so each offset has a run.
    RunBegin.assign(MaxOffset2 - MinOffset2 + 1, Width1);
    RunEnd.assign(MaxOffset2 - MinOffset2 + 1, 0);
    for (int x = 0; x < Width1; ++x) {
      const int v = Columns2[x].Offset - MinOffset2;
      RunBegin[v] = std::min(RunBegin[v], x);
      RunEnd[v] = std::max(RunEnd[v], x + 1);
    }
  }

  // The columns [begin, end) whose second-shear offsets lie in lo .. hi.
  std::pair<int, int> ColumnsWithOffsets(int lo, int hi) const {
    lo = std::max(lo, MinOffset2) - MinOffset2;
    hi = std::min(hi, MaxOffset2) - MinOffset2;
    if (lo > hi) return {0, 0};
    return {std::min(RunBegin[lo], RunBegin[hi]), std::max(RunEnd[lo], RunEnd[hi])};
  }

  int MinOffset2 = 0, MaxOffset2 = 0;

 private:
  std::vector<int> RunBegin, RunEnd;  // by offset - MinOffset2
};

// The first shear's pixels that rows y0 .. y0 + rows - 1 of the second shear read, made
// straight from the source: line j of the strip holds in column x the pixel of first-shear
// row y0 - Columns2[x].Offset - 1 + j, the fill where that row is outside the source. So
// second-shear row y0 + j blends strip lines j and j + 1 with the column weights, and
// neither intermediate image exists in full.
template <std::size_t N>
void FirstShearStrip(const TImageBitmap& src, const TThreeShears& shears, int y0, int rows,
                     bool antialias, const std::uint8_t* fill, std::uint8_t* strip,
                     std::uint8_t* segment) {
  const int w = src.Width(), h = src.Height(), width = shears.Width1;
  const std::size_t line = static_cast<std::size_t>(width) * N;
  auto at = [&](int j, int x) { return strip + j * line + static_cast<std::size_t>(x) * N; };
  for (int x = 0; x < width; ++x) {
    const int top = y0 - shears.Columns2[x].Offset - 1;
    for (int j = 0; j <= rows && top + j < 0; ++j) std::memcpy(at(j, x), fill, N);
    for (int j = std::max(0, h - top); j <= rows; ++j) std::memcpy(at(j, x), fill, N);
  }
  // Each source row the band reads lands in a run of columns, one strip line lower each
  // time the column offset grows: made along the row, then spread over the lines.
  const int first = std::max(0, y0 - 1 - shears.MaxOffset2);
  const int last = std::min(h - 1, y0 + rows - 1 - shears.MinOffset2);
  for (int i = first; i <= last; ++i) {
    const std::pair<int, int> columns = shears.ColumnsWithOffsets(y0 - 1 - i, y0 - 1 - i + rows);
    const int begin = columns.first, end = columns.second;
    const TLineShift shift = shears.Rows1[i];
    const std::uint8_t* row = src.Row(i).data();
    auto source = [row](int k) { return row + static_cast<std::size_t>(k) * N; };
    // Inside, each pixel blends two source pixels; ShearPixel keeps the edges' rules.
    const int inBegin = std::clamp(std::max(1, shift.Offset + 1), begin, end);
    const int inEnd = std::clamp(shift.Offset + w, inBegin, end);
    auto out = [&](int x) { return segment + static_cast<std::size_t>(x - begin) * N; };
    for (int x = begin; x < inBegin; ++x)
      ShearPixel<N>(x, shift, w, antialias, source, fill, out(x));
    if (inBegin < inEnd) {
      const std::uint8_t* cur = source(inBegin - shift.Offset);
      const std::size_t bytes = static_cast<std::size_t>(inEnd - inBegin) * N;
      if (antialias)
        BlendRows(cur - N, cur, shift.Weight, bytes, out(inBegin));
      else
        std::memcpy(out(inBegin), cur, bytes);
    }
    for (int x = inEnd; x < end; ++x) ShearPixel<N>(x, shift, w, antialias, source, fill, out(x));
    for (int x = begin; x < end; ++x)
      std::memcpy(at(i - y0 + 1 + shears.Columns2[x].Offset, x), out(x), N);
  }
}

// Second-shear row y from strip lines prev and cur (ShearPixel down each column): row 0
// blends with the fill above; a column whose weight is below 0 has plain fill in the row
// just past its line, where the blend of a negative weight would not give it.
template <std::size_t N>
void SecondShearRow(const TThreeShears& shears, int y, const std::uint8_t* prev,
                    const std::uint8_t* cur, const std::vector<std::int16_t>& weights,
                    int sourceHeight, bool antialias, const std::vector<std::uint8_t>& fillLine,
                    std::uint8_t* out) {
  const std::size_t n = weights.size();
  if (!antialias) {
    std::memcpy(out, cur, n);
    return;
  }
  BlendRows(y == 0 ? fillLine.data() : prev, cur, weights.data(), n, out);
  const auto [begin, end] = shears.ColumnsWithOffsets(y - sourceHeight, y - sourceHeight);
  for (int x = begin; x < end; ++x)
    if (shears.Columns2[x].Weight < 0)
      std::memcpy(out + static_cast<std::size_t>(x) * N, fillLine.data(), N);
}

// The column weights of the second shear for each byte.
template <std::size_t N>
std::vector<std::int16_t> ByteWeights(const std::vector<TLineShift>& shifts) {
  std::vector<std::int16_t> weights;
  weights.reserve(shifts.size() * N);
  for (const TLineShift& shift : shifts)
    weights.insert(weights.end(), N, static_cast<std::int16_t>(shift.Weight));
  return weights;
}

// A line of pixels of the fill.
std::vector<std::uint8_t> FillLine(const std::uint8_t* fill, std::size_t n, std::size_t pixels) {
  std::vector<std::uint8_t> line(n * pixels);
  for (std::size_t i = 0; i < line.size(); ++i) line[i] = fill[i % n];
  return line;
}

// Hands out the bands in order and gives the source's rows back as they finish, in any
// order: the bands from b on read no source row below b × band − reach. A band goes out
// only within window bands of the first unfinished one, so that a thread held up on a
// busy machine cannot keep the whole source in memory while the others run ahead.
class TBandQueue {
 public:
  TBandQueue(TImageBitmap& source, int bands, int band, int reach, int window)
      : source_(source), done_(bands, false), band_(band), reach_(reach), window_(window) {}

  bool AllTaken() {
    std::lock_guard lock(mutex_);
    return taken_ >= static_cast<int>(done_.size());
  }

  // The next band, or -1 when all are taken; every band taken must be Finished.
  int Take() {
    std::unique_lock lock(mutex_);
    const int bands = static_cast<int>(done_.size());
    moved_.wait(lock, [&] { return taken_ >= bands || taken_ < next_ + window_; });
    return taken_ < bands ? taken_++ : -1;
  }

  void Finished(int b) {
    int next = 0;
    {
      std::lock_guard lock(mutex_);
      done_[b] = true;
      const int before = next_;
      while (next_ < static_cast<int>(done_.size()) && done_[next_]) ++next_;
      if (next_ == before) return;
      next = next_;
    }
    moved_.notify_all();
    // Outside the lock: giving pages back interrupts every core that ran this process.
    source_.ReleaseRows(next * band_ - reach_);
  }

 private:
  TImageBitmap& source_;
  std::mutex mutex_;
  std::condition_variable moved_;
  std::vector<bool> done_;
  int taken_ = 0;  // bands handed out
  int next_ = 0;   // the first band not finished
  const int band_, reach_, window_;
};

// Rotates by c degrees, 0 < |c| <= 45, with a horizontal, a vertical and a horizontal
// shear, in bands of result rows: beside the source and the result only a strip of the
// first shear's rows per thread is held, and the source's rows are given back once no
// band still to come reads them (the source is left without content).
template <std::size_t N>
TImageBitmap ThreeShear(TImageBitmap& src, double c, bool antialias, const TFill& fill) {
  constexpr int kBand = 16;
  const TThreeShears shears(src.Width(), src.Height(), c);
  const int height = shears.Height2, bands = (height + kBand - 1) / kBand;
  const std::size_t line = static_cast<std::size_t>(shears.Width1) * N;
  const std::vector<std::int16_t> weights = ByteWeights<N>(shears.Columns2);
  const std::vector<std::uint8_t> fillLine =
      FillLine(fill.data(), N, std::max(shears.Width1, shears.Width3));
  const int reach = shears.MaxOffset2 + 1;
  TBandQueue queue(src, bands, kBand, reach, std::max(16, 2 * PoolThreadCount()));
  TImageBitmap result = NewPlane(shears.Width3, height, src.Layout());
  // Each slice takes bands from the queue, whatever its range, so that the bands in flight
  // stay near one per thread and the source's rows go back early.
  ParallelFor(
      bands,
      [&](int, int) {
        if (queue.AllTaken()) return;
        // Allocated before a band is taken: a throw leaves no band unfinished.
        std::vector<std::uint8_t> strip((kBand + 1) * line), row(line), segment(line);
        for (int b; (b = queue.Take()) >= 0;) {
          const int y0 = b * kBand, rows = std::min(kBand, height - y0);
          FirstShearStrip<N>(src, shears, y0, rows, antialias, fill.data(), strip.data(),
                             segment.data());
          for (int j = 0; j < rows; ++j) {
            SecondShearRow<N>(shears, y0 + j, strip.data() + j * line,
                              strip.data() + (j + 1) * line, weights, src.Height(), antialias,
                              fillLine, row.data());
            ShearRow<N>(row.data(), shears.Width1, result.Row(y0 + j).data(), shears.Width3,
                        shears.Rows3[y0 + j], antialias, fillLine.data());
          }
          queue.Finished(b);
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
  // The shears give the turned image's rows back as they go.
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
