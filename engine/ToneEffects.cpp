/*
 * Each effect reads its parameters into a struct, scales the percentages once, and then calls the
 * operations whose arguments ask for a change. The order of the calls is part of the result, since
 * each one works on what the previous one left.
 */
#include "engine/ToneEffects.h"

#include "engine/ParamTable.h"
#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"
#include "imageops/Tone.h"

namespace tw {

namespace {

// A percentage as a channel amount; the division truncates towards zero.
int PercentTo255(int percent) {
  // Multiplying first keeps the fraction: 50 gives 12750 / 100 = 127 and -50 gives -127, while 50
  // / 100 would already be 0.
  return percent * 255 / 100;
}

struct TBCParams {
  int Brightness, Contrast;
  bool AutoLevel, AutoContrast;
};

TBCParams ReadBCParams(const TEffParams& params) {
  namespace key = BCKeys;
  // Filled by position, in the order of the fields of TBCParams.
  return {key::Brightness.ReadInt(params), key::Contrast.ReadInt(params),
          key::AutoLevel.ReadBool(params), key::AutoContrast.ReadBool(params)};
}

struct TColorParams {
  int Red, Green, Blue, Hue, Saturation, Lightness, Gamma;
};

TColorParams ReadColorParams(const TEffParams& params) {
  namespace key = ColorKeys;
  return {key::Red.ReadInt(params),        key::Green.ReadInt(params),
          key::Blue.ReadInt(params),       key::Hue.ReadInt(params),
          key::Saturation.ReadInt(params), key::Lightness.ReadInt(params),
          key::Gamma.ReadInt(params)};
}

}  // namespace

void EffectBC(TVectorView& view, const TEffParams& params) {
  const TBCParams p = ReadBCParams(params);
  const int contrast = PercentTo255(p.Contrast);
  const int brightness = PercentTo255(p.Brightness);
  if (brightness != 0 || contrast != 0) BrightnessContrast(view, brightness, contrast);
  if (p.AutoLevel) AutoLevel(view);
  if (p.AutoContrast) AutoContrast(view);
}

// Hue and Saturation are passed on as read; the colour amounts and Lightness are scaled to 255
// first.
void EffectColor(TVectorView& view, const TEffParams& params) {
  const TColorParams p = ReadColorParams(params);
  const int red = PercentTo255(p.Red);
  const int green = PercentTo255(p.Green);
  const int blue = PercentTo255(p.Blue);
  const int lightness = PercentTo255(p.Lightness);
  TPixelProcessor& proc = view.Proc();
  // Lightness has its own operation below; it still makes HSLvar run, with 0 lightness.
  if (p.Hue != 0 || p.Saturation != 0 || lightness != 0) HSLvar(proc, p.Hue, p.Saturation, 0);
  if (lightness != 0) Lightness(view, lightness);
  // Gamma counts tenths, so 22 means 2.2; zero or less skips the step, while 10 still runs it with
  // 1.0.
  if (p.Gamma > 0) GammaCorrect(proc, TChannels::All, p.Gamma / 10.0);
  if (red != 0 || green != 0 || blue != 0) IntensityRGBall(proc, red, green, blue);
}

}  // namespace tw
