#include "engine/GeometryEffects.h"

#include <cmath>

#include "imageops/Canvas.h"
#include "imageops/Geometry.h"
#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"
#include "imageops/Resample.h"

namespace tw {

namespace {

// Round half to even, as every size computation of the effects does.
int RoundToInt(double value) {
  return static_cast<int>(std::nearbyint(value));
}

// Filter codes outside the known range pick pixels, the plainest resampling.
TResampleFilter FilterFromCode(int code) {
  bool known = code >= 0 && code <= static_cast<int>(TResampleFilter::rfProjectWB);
  return known ? static_cast<TResampleFilter>(code) : TResampleFilter::rfNone;
}

bool IsExactlyTrue(const TEffParams& params, std::string_view key) {
  return params.GetStr(key, "") == "True";
}

}  // namespace

void EffectRotate(TVectorView& view, const TEffParams& params) {
  TPixelProcessor& proc = view.Proc();
  // The operation turns counter-clockwise; users give clockwise angles.
  if (IsExactlyTrue(params, "Rotate")) RotateImage(proc, -params.GetInt("Angle", 0), true, -1);
  if (IsExactlyTrue(params, "HFlip")) Flip(proc, 0);
  if (IsExactlyTrue(params, "VFlip")) Flip(proc, 1);
}

void EffectResize(TVectorView& view, const TEffParams& params) {
  TPixelProcessor& proc = view.Proc();
  const int w = params.GetInt("Width", 0);
  const int h = params.GetInt("Height", 0);
  const TResampleFilter filter = FilterFromCode(params.GetInt("Filter", 0));
  const double cw = view.Bitmap().Width();
  const double ch = view.Bitmap().Height();
  if (!params.GetBool("KeepRatio", false)) {
    Resample(proc, w, h, filter);
  } else if (!params.GetBool("AutoCrop", false)) {
    if (cw > ch) {
      int fitHeight = RoundToInt(ch * w / cw);
      if (h >= fitHeight)
        Resample(proc, w, fitHeight, filter);
      else
        Resample(proc, RoundToInt(cw * h / ch), h, filter);
    } else {
      int fitWidth = RoundToInt(cw * h / ch);
      if (w >= fitWidth)
        Resample(proc, fitWidth, h, filter);
      else
        Resample(proc, w, RoundToInt(ch * w / cw), filter);
    }
  } else if (static_cast<double>(h) / ch >= static_cast<double>(w) / cw) {
    int coverWidth = RoundToInt(cw * h / ch);
    Resample(proc, coverWidth, h, filter);
    int x1 = (coverWidth - w + 1) / 2;
    CropImage(proc, x1, 0, x1 + w - 1, h - 1);
  } else {
    int coverHeight = RoundToInt(ch * w / cw);
    Resample(proc, w, coverHeight, filter);
    int y1 = (coverHeight - h + 1) / 2;
    CropImage(proc, 0, y1, w - 1, y1 + h - 1);
  }
}

void EffectCanvas(TVectorView& view, const TEffParams& params) {
  const int cw = view.Bitmap().Width();
  const int ch = view.Bitmap().Height();
  const int w = params.GetInt("Width", 0);
  const int h = params.GetInt("Height", 0);
  const bool relative = params.GetBool("Relative", false);
  int nw, nh;
  if (params.GetStr("Unit", "") == "Percent") {
    double base = relative ? 1.0 : 0.0;
    nw = RoundToInt(double(cw) * w / 100 + base * cw);
    nh = RoundToInt(double(ch) * h / 100 + base * ch);
  } else {
    nw = relative ? cw + w : w;
    nh = relative ? ch + h : h;
  }
  SetBackground(view.Proc(), params.GetInt("Color", 0));
  ImageResize(view.Proc(), nw, nh, 1, 1);
}

void EffectCrop(TVectorView& view, const TEffParams& params) {
  const int cw = view.Bitmap().Width();
  const int ch = view.Bitmap().Height();
  if (params.GetBool("Relative", false)) {
    CropImage(view.Proc(), params.GetInt("X1", 0), params.GetInt("Y1", 0),
              cw - 1 - params.GetInt("X2", 0), ch - 1 - params.GetInt("Y2", 0));
    return;
  }
  const int w = params.GetInt("Width", 0);
  const int h = params.GetInt("Height", 0);
  const int x1 = (cw - w) / 2 + params.GetInt("XOffset", 0);
  const int y1 = (ch - h) / 2 + params.GetInt("YOffset", 0);
  CropImage(view.Proc(), x1, y1, x1 + w - 1, y1 + h - 1);
}

}  // namespace tw
