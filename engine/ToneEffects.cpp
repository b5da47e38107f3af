#include "engine/ToneEffects.h"

#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"
#include "imageops/Tone.h"

namespace tw {

namespace {

// A percentage as a channel amount; the division truncates towards zero.
int PercentTo255(const TEffParams& params, std::string_view key) {
  return params.GetInt(key, 0) * 255 / 100;
}

}  // namespace

void EffectBC(TVectorView& view, const TEffParams& params) {
  const int contrast = PercentTo255(params, "Contrast");
  const int brightness = PercentTo255(params, "Brightness");
  if (brightness != 0 || contrast != 0) BrightnessContrast(view, brightness, contrast);
  if (params.GetBool("AutoLevel", false)) AutoLevel(view);
  if (params.GetBool("AutoContrast", false)) AutoContrast(view);
}

void EffectColor(TVectorView& view, const TEffParams& params) {
  const int red = PercentTo255(params, "Red");
  const int green = PercentTo255(params, "Green");
  const int blue = PercentTo255(params, "Blue");
  const int lightness = PercentTo255(params, "Lightness");
  const int hue = params.GetInt("Hue", 0);
  const int saturation = params.GetInt("Saturation", 0);
  const int gamma = params.GetInt("Gamma", 0);
  TPixelProcessor& proc = view.Proc();
  // Lightness has its own operation below; it still makes HSLvar run, with 0 lightness.
  if (hue != 0 || saturation != 0 || lightness != 0) HSLvar(proc, hue, saturation, 0);
  if (lightness != 0) Lightness(view, lightness);
  if (gamma > 0) GammaCorrect(proc, 7, gamma / 10.0);
  if (red != 0 || green != 0 || blue != 0) IntensityRGBall(proc, red, green, blue);
}

}  // namespace tw
