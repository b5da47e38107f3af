/*
 * Changes the tone and colour of 24-bit pixels, mostly by computing a 256-entry table per channel
 * and mapping the work area through the tables inside one processing frame. The automatic
 * operations first count a histogram, find a low and a high cut in it and turn the cuts into a
 * stretch table; the manual ones build their tables straight from the arguments. The HSL shift
 * mixes the three channels of a pixel, so it has no table and works pixel by pixel. Table sets
 * follow the memory order blue, green, red, while arguments and captions run red, green, blue.
 */
#include "imageops/Tone.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>

#include "imageops/ImageView.h"

namespace tw {

namespace {

constexpr double kTailFraction = 0.001;

// Takes an int so that sums outside the byte range arrive intact and saturate instead of wrapping:
// 300 gives 255, not 44.
std::uint8_t ClampByte(int v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}
// Round to nearest (ties to even, the default rounding mode), then clamp.
std::uint8_t RoundClampByte(double v) {
  // The clamp has to come before the cast, since converting a double that the byte type cannot
  // hold is undefined behaviour.
  return static_cast<std::uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0));
}

// fn runs once per level, whatever the image size, so a costly function such as a power is not
// paid for per pixel.
template <class TFn>
TChannelTable MakeTable(TFn fn) {
  TChannelTable table{};
  for (int v = 0; v < 256; ++v) table[v] = fn(v);
  return table;
}

TChannelTables SameTables(const TChannelTable& table) {
  return {table, table, table};
}

// Opens a 24-bit frame, maps the work area through the tables and closes the frame.
void ApplyTablesInFrame(TPixelProcessor& proc, std::string_view caption,
                        const TChannelTables& tables) {
  TProcessingFrame frame = proc.BeginProcessing({TPixelLayout::Rgb24}, caption);
  if (!frame.Ok) return;
  ApplyChannelTables(frame, tables);
  proc.EndProcessing(frame);
}

// The gray weights add up to 100, so the gray level stays within 0..255 and is a valid index.
void CountPixel(THistogram& h, const std::uint8_t* p) {
  ++h[p[2]].Red;
  ++h[p[1]].Green;
  ++h[p[0]].Blue;
  ++h[GrayLevel(p[2], p[1], p[0])].Gray;
}

// The counts of rows [y1, y2) and columns [x1, x2], only selected pixels when a mask is
// given; rows on the pool, partial histograms summed (order does not matter).
void CountArea(const TImageBitmap& image, int x1, int x2, int y1, int y2,
               const TSelectionMask* mask, THistogram& histogram) {
  std::mutex merge;
  ParallelFor(y2 - y1, [&](int begin, int end) {
    // Each chunk counts into its own histogram and takes the lock once at its end, so threads
    // neither lose counts nor wait for each other at every pixel.
    THistogram local{};
    for (int y = y1 + begin; y < y1 + end; ++y) {
      const std::uint8_t* row = image.Row(y).data();
      for (int x = x1; x <= x2; ++x)
        if (!mask || mask->IsSelected(x, y)) CountPixel(local, row + 3 * x);
    }
    std::lock_guard lock(merge);
    for (int i = 0; i < 256; ++i) {
      histogram[i].Red += local[i].Red;
      histogram[i].Green += local[i].Green;
      histogram[i].Blue += local[i].Blue;
      histogram[i].Gray += local[i].Gray;
    }
  });
}

using TCountOf = std::uint32_t THistogramEntry::*;

// The defaults are crossed: a histogram without counts keeps Low 255 and High 0, which
// StretchTable answers with the identity.
struct TCuts {
  int Low = 255, High = 0;
};

// The low cut is the first occupied level with at least the tail strictly below it; the
// high cut the last occupied level with at least the tail at or above it.
TCuts FindCuts(const THistogram& h, TCountOf count) {
  double total = 0;
  for (const THistogramEntry& e : h) total += e.*count;
  const double tail = total * kTailFraction;
  TCuts cuts;
  double below = 0;
  // A level is tested before its own count is added. With 2000 pixels the tail is 2: if level 0
  // holds 5 pixels and level 10 is the next occupied one, level 0 fails (0 < 2) and level 10
  // becomes the cut (5 >= 2). The lowest occupied level is therefore never the low cut.
  for (int i = 0; i < 256; ++i) {
    if (h[i].*count != 0 && below >= tail) {
      cuts.Low = i;
      break;
    }
    below += h[i].*count;
  }
  double above = 0;
  // Here the level's own count is added first, so the brightest occupied level can be the cut:
  // with a tail of 2, 5 pixels at 255 give High 255, while a single pixel there is passed over.
  for (int j = 255; j >= 0; --j) {
    above += h[j].*count;
    if (h[j].*count != 0 && above >= tail) {
      cuts.High = j;
      break;
    }
  }
  return cuts;
}

// The linear stretch that maps the low cut to 0 and the high cut to 255; the identity
// when the cuts leave no range to stretch.
TChannelTable StretchTable(TCuts cuts) {
  if (cuts.Low >= cuts.High) return IdentityTable();
  const double scale = 255.0 / (cuts.High - cuts.Low);
  // Cuts of 50 and 200 give a scale of 1.7: level 100 becomes 85, levels up to 50 become 0 and
  // levels from 200 on become 255.
  return MakeTable([&](int v) { return RoundClampByte(scale * std::max(0, v - cuts.Low)); });
}

std::string Numbers(int a, int b, int c) {
  return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c);
}

// ---- HSL ----

struct THsl {
  double H, S, L;
};

// Takes channels in 0..1; the hue comes back as a fraction of a full turn, not in degrees.
THsl ToHsl(double r, double g, double b) {
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double l = (mx + mn) / 2;
  // Equal channels have no hue. Leaving here also avoids dividing by zero below: delta is 0 for
  // every gray, and one of the saturation divisors is 0 for black and for white.
  if (mx == mn) return {0, 0, l};
  const double delta = mx - mn;
  const double s = l >= 0.5 ? delta / (2 - mx - mn) : delta / (mx + mn);
  double h;
  if (mx == r)
    h = (g - b) / delta;
  else if (mx == b)
    h = (r - g) / delta + 4;
  else
    h = (b - r) / delta + 2;
  h = h / 6;
  // Reds with more blue than green come out negative: (1, 0, 0.5) gives -0.5 / 6, about -0.083,
  // and wraps to 0.917.
  if (h < 0) h += 1;
  return {h, s, l};
}

// Moves t by one turn at most, so the result lies in 0..1 only for t from -1 to 2.
double WrapOnce(double t) {
  if (t < 0) return t + 1;
  if (t > 1) return t - 1;
  return t;
}

// The curve rises from p to q over the first sixth of the turn, stays at q up to the half, falls
// back to p at two thirds and stays there. With p = 0 and q = 1, t = 7/12 gives 0.5.
double HueToChannel(double p, double q, double t) {
  t = WrapOnce(t);
  if (6 * t < 1) return p + (q - p) * 6 * t;
  if (2 * t < 1) return q;
  if (3 * t < 2) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

void ShiftHsl(std::uint8_t* bgr, double hueShift, double saturationShift, double lightnessShift) {
  THsl hsl = ToHsl(bgr[2] / 255.0, bgr[1] / 255.0, bgr[0] / 255.0);
  const double h = WrapOnce(hsl.H + hueShift);
  // A gray pixel has hue 0, so raising its saturation without a hue shift tints it red.
  const double s = std::clamp(hsl.S + saturationShift, 0.0, 1.0);
  const double l = std::clamp(hsl.L + lightnessShift, 0.0, 1.0);
  if (s == 0) {
    bgr[0] = bgr[1] = bgr[2] = RoundClampByte(l * 255);
    return;
  }
  const double q = l > 0.5 ? s + l - s * l : l * (1 + s);
  const double p = 2 * l - q;
  // The channels read the same curve a third of a turn apart. Pure red shifted by 120 degrees has
  // h = 1/3: green reads the curve at 1/3 and gets 255, red at 2/3 and blue at 0 both get 0.
  bgr[2] = RoundClampByte(HueToChannel(p, q, h + 1.0 / 3) * 255);
  bgr[1] = RoundClampByte(HueToChannel(p, q, h) * 255);
  bgr[0] = RoundClampByte(HueToChannel(p, q, h - 1.0 / 3) * 255);
}

}  // namespace

TChannelTable IdentityTable() {
  return MakeTable([](int v) { return static_cast<std::uint8_t>(v); });
}

void ApplyChannelTables(const TProcessingFrame& frame, const TChannelTables& tables) {
  // X2 of a frame is one past the last column, unlike X2 of a selection mask, which is the last
  // column itself.
  const int width = frame.X2 - frame.X1;
  ForEachWorkRow(frame, [&](std::uint8_t* p, int) {
    for (int x = 0; x < width; ++x, p += 3) {
      p[0] = tables[0][p[0]];
      p[1] = tables[1][p[1]];
      p[2] = tables[2][p[2]];
    }
  });
}

void ComputeHistogram(TPixelProcessor& proc, THistogram& histogram) {
  // Cleared before the conversion, so a failure leaves zero counts and the automatic operations
  // then get identity tables.
  histogram = {};
  if (!proc.EnsureLayout({TPixelLayout::Rgb24})) return;
  const TImageBitmap& image = proc.Image();
  const TImageView& view = proc.View();
  if (!view.HasSelection()) {
    CountArea(image, 0, image.Width() - 1, 0, image.Height(), nullptr, histogram);
    return;
  }
  const TSelectionMask& mask = *view.Selection;
  // CountArea reads rows directly, so the mask's bounds are cut to the image first. The mask's Y2
  // is its last row, hence the + 1 for the half-open row range.
  CountArea(image, std::max(mask.X1, 0), std::min(mask.X2, image.Width() - 1), std::max(mask.Y1, 0),
            std::min(mask.Y2 + 1, image.Height()), &mask, histogram);
}

void AutoLevel(TImageView& view) {
  THistogram h;
  ComputeHistogram(view.Proc(), h);
  ApplyTablesInFrame(view.Proc(), "AutoLevel",
                     {StretchTable(FindCuts(h, &THistogramEntry::Blue)),
                      StretchTable(FindCuts(h, &THistogramEntry::Green)),
                      StretchTable(FindCuts(h, &THistogramEntry::Red))});
}

void AutoContrast(TImageView& view) {
  THistogram h;
  ComputeHistogram(view.Proc(), h);
  ApplyTablesInFrame(view.Proc(), "AutoContrast",
                     SameTables(StretchTable(FindCuts(h, &THistogramEntry::Gray))));
}

void BrightnessContrast(TImageView& view, int brightness, int contrast) {
  const int k = contrast > 0 ? contrast * 10 : contrast;
  const TChannelTable table = MakeTable([&](int v) {
    // The distance from 127 is scaled and truncated before it gets its sign, so levels equally far
    // on both sides move equally. Contrast 20 gives k = 200: level 97 moves by 30 * 200 / 255 = 23
    // down to 74, level 157 up to 180.
    int delta = std::abs(v - 127) * k / 255;
    if (v <= 127) delta = -delta;
    return ClampByte(v + delta + brightness);
  });
  ApplyTablesInFrame(view.Proc(), "Brightness&Contrast", SameTables(table));
}

void Lightness(TImageView& view, int amount) {
  // The step shrinks towards white, and 255 stays put: an amount of 51 lifts level 100 by 51 * 155
  // / 255 = 31 to 131, and -51 lowers it to 69.
  const TChannelTable table =
      MakeTable([&](int v) { return ClampByte(v + amount * (255 - v) / 255); });
  ApplyTablesInFrame(view.Proc(), "Lightness", SameTables(table));
}

void HSLvar(TPixelProcessor& proc, int hue, int saturation, int lightness) {
  TProcessingFrame frame =
      proc.BeginProcessing({TPixelLayout::Rgb24}, "HSLvar " + Numbers(hue, saturation, lightness));
  if (!frame.Ok) return;
  // Hue becomes a fraction of a turn, the unit ToHsl returns: 90 degrees is 0.25.
  const double hueShift = hue / 360.0, saturationShift = saturation / 100.0,
               lightnessShift = lightness / 100.0;
  ForEachRgbPixel(
      frame, [&](std::uint8_t* bgr) { ShiftHsl(bgr, hueShift, saturationShift, lightnessShift); });
  proc.EndProcessing(frame);
}

void IntensityRGBall(TPixelProcessor& proc, int red, int green, int blue) {
  auto offset = [](int by) { return MakeTable([&](int v) { return ClampByte(v + by); }); };
  ApplyTablesInFrame(proc, "IntensityRGBall " + Numbers(red, green, blue),
                     {offset(blue), offset(green), offset(red)});
}

void GammaCorrect(TPixelProcessor& proc, TChannels channels, double gamma) {
  // For a positive gamma, levels 0 and 255 keep their values; with gamma 2, level 64 becomes 128.
  const double exponent = 1 / gamma;
  const TChannelTable corrected =
      MakeTable([&](int i) { return RoundClampByte(std::pow(i / 255.0, exponent) * 255); });
  auto tableFor = [&](TChannels channel) {
    // A channel outside the set still needs a table, because all three channels are mapped; the
    // identity leaves it as it is.
    return (static_cast<int>(channels) & static_cast<int>(channel)) ? corrected : IdentityTable();
  };
  ApplyTablesInFrame(
      proc, "GammaCorrect",
      {tableFor(TChannels::Blue), tableFor(TChannels::Green), tableFor(TChannels::Red)});
}

}  // namespace tw
