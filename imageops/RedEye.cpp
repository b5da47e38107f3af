#include "imageops/RedEye.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imageops/PixelProcessor.h"
#include "imageops/Tone.h"

namespace tw {

namespace {

constexpr double kMinRatio = 0.5, kMaxRatio = 1.5;
constexpr double kRednessThreshold = 0.7;

// Red against green plus blue, weighted by how blue the pixel is (bluish reds are the
// flash reflections, yellowish ones skin).
double Redness(double r, double g, double b) {
  const double s = std::max(g + b, 1.0);
  const double x = g >= 2 ? b / g : b;
  const double k = std::max(std::min(std::sqrt(x), kMaxRatio), kMinRatio);
  return r / s * k;
}

std::uint8_t Scaled(double v, double factor) {
  return static_cast<std::uint8_t>(std::nearbyint(v * factor));
}

void FixPixel(std::uint8_t* bgr) {
  const double r = bgr[2], g = bgr[1], b = bgr[0];
  const double redness = Redness(r, g, b);
  if (redness <= kRednessThreshold) return;
  const double m = std::max(1.775 - (redness * 0.75 + 0.25), 0.0);
  const double a = m * m;  // below 1 whenever the threshold is passed
  bgr[2] = Scaled(r, a);
  bgr[1] = Scaled(g, 1 - (1 - a) / 4);
  bgr[0] = Scaled(b, 1 - (1 - a) / 2);
}

}  // namespace

void RemoveRedEyes(TPixelProcessor& proc) {
  TProcessingFrame frame = proc.BeginProcessing({TPixelLayout::Rgb24}, "RemoveRedEyes");
  if (!frame.Ok) return;
  ForEachRgbPixel(frame, FixPixel);
  proc.EndProcessing(frame);
}

}  // namespace tw
