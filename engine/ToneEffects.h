#pragma once
// Brightness&Contrast and Adjust Color: user percentages become operation arguments
// (× 255 div 100) and decide which operations run, in a fixed order.
#include "engine/EffParams.h"

namespace tw {

class TVectorView;

// BrightnessContrast (when either is non-zero), then AutoLevel, then AutoContrast.
void EffectBC(TVectorView& view, const TEffParams& params);
// HSLvar (when Hue, Saturation or Lightness is set), Lightness, GammaCorrect (Gamma / 10),
// IntensityRGBall, in this order.
void EffectColor(TVectorView& view, const TEffParams& params);

}  // namespace tw
