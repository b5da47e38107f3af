/*
 * Turns the stored parameters of four effects into rotate, flip, resample, canvas and crop calls
 * on the view's pixel processor. An effect first reads its parameters into a plain struct, then
 * works out sizes from the picture where it needs them. Resizing is split so that the planning is
 * pure arithmetic: PlanResize decides sizes and cut, then Resample and CutAfterResize carry them
 * out in that order. After a reduced decode, EffectResize plans from the file's recorded size
 * instead of the smaller bitmap.
 */
#include "engine/GeometryEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/ParamTable.h"
#include "imageops/Canvas.h"
#include "imageops/Geometry.h"
#include "imageops/ImageView.h"
#include "imageops/PixelProcessor.h"
#include "imageops/Resample.h"

namespace tw {

namespace {

// Round half to even, as every size computation of the effects does.
int RoundToInt(double value) {
  // nearbyint follows the current rounding mode, by default ties to even: 2.5 gives 2 and 3.5
  // gives 4, where std::round would give 3 and 4.
  return static_cast<int>(std::nearbyint(value));
}

// Filter codes outside the known range pick pixels, the plainest resampling.
TResampleFilter FilterFromCode(int code) {
  // rfProjectWB serves as the upper bound, so a filter placed after it in the enum would read as
  // rfNone until this line changes.
  bool known = code >= 0 && code <= static_cast<int>(TResampleFilter::rfProjectWB);
  return known ? static_cast<TResampleFilter>(code) : TResampleFilter::rfNone;
}

struct TRotateParams {
  bool Rotate, HFlip, VFlip;
  int Angle;
};

TRotateParams ReadRotateParams(const TEffParams& params) {
  namespace key = RotateKeys;
  return {key::Rotate.ReadBool(params), key::HFlip.ReadBool(params), key::VFlip.ReadBool(params),
          key::Angle.ReadInt(params)};
}

struct TResizeParams {
  int Width, Height;
  bool KeepRatio, AutoCrop;
  TResampleFilter Filter;
};

TResizeParams ReadResizeParams(const TEffParams& params) {
  namespace key = ResizeKeys;
  return {key::Width.ReadInt(params), key::Height.ReadInt(params), key::KeepRatio.ReadBool(params),
          key::AutoCrop.ReadBool(params), FilterFromCode(key::Filter.ReadInt(params))};
}

struct TCanvasParams {
  bool Relative, Percent;
  int Width, Height;
  TColor Color;
};

TCanvasParams ReadCanvasParams(const TEffParams& params) {
  namespace key = CanvasKeys;
  // Any unit text other than PercentUnit means pixels.
  return {key::Relative.ReadBool(params), key::Unit.ReadText(params) == key::PercentUnit,
          key::Width.ReadInt(params), key::Height.ReadInt(params), key::Color.ReadInt(params)};
}

struct TCropParams {
  bool Relative;
  int X1, Y1, X2, Y2, Width, Height, XOffset, YOffset;
};

TCropParams ReadCropParams(const TEffParams& params) {
  namespace key = CropKeys;
  return {
      key::Relative.ReadBool(params), key::X1.ReadInt(params),      key::Y1.ReadInt(params),
      key::X2.ReadInt(params),        key::Y2.ReadInt(params),      key::Width.ReadInt(params),
      key::Height.ReadInt(params),    key::XOffset.ReadInt(params), key::YOffset.ReadInt(params)};
}

}  // namespace

void EffectRotate(TVectorView& view, const TEffParams& params) {
  const TRotateParams p = ReadRotateParams(params);
  TPixelProcessor& proc = view.Proc();
  // The operation turns counter-clockwise; users give clockwise angles.
  if (p.Rotate) RotateImage(proc, -p.Angle, true, -1);
  // The flips act on the picture as already turned; after a quarter turn, flipping first would
  // give a different result.
  if (p.HFlip) Flip(proc, TFlipDirection::LeftRight);
  if (p.VFlip) Flip(proc, TFlipDirection::UpsideDown);
}

bool ResizeAllowsFastDecode(const TEffParams& params) {
  return ResizeKeys::FastDecode.ReadBool(params);
}

std::pair<int, int> ResizeDecodeMinimum(const TEffParams& params, int width, int height) {
  const TResizeParams p = ReadResizeParams(params);
  // Without KeepRatio the sides are independent: Width 300 and Height 0 for a 4000 × 3000 file
  // give 600 × 3000.
  if (p.Width <= 0 || p.Height <= 0) {
    if (p.KeepRatio) return {width, height};
    return {p.Width > 0 ? 2 * p.Width : width, p.Height > 0 ? 2 * p.Height : height};
  }
  if (!p.KeepRatio) return {2 * p.Width, 2 * p.Height};
  // Fitting scales by the smaller factor, covering (AutoCrop) by the larger.
  const double fx = static_cast<double>(p.Width) / width;
  const double fy = static_cast<double>(p.Height) / height;
  // For a 4000 × 3000 file and a 1000 × 1500 box the factors are 0.25 and 0.5: fitting needs 2000
  // × 1500, covering 4000 × 3000.
  const double f = p.AutoCrop ? std::max(fx, fy) : std::min(fx, fy);
  return {static_cast<int>(std::ceil(2 * f * width)), static_cast<int>(std::ceil(2 * f * height))};
}

TResampleFilter ResizeFilter(const TEffParams& params) {
  return ReadResizeParams(params).Filter;
}

TResizePlan PlanResize(const TEffParams& params, double cw, double ch) {
  const TResizeParams p = ReadResizeParams(params);
  const int w = p.Width;
  const int h = p.Height;
  TResizePlan plan{w, h, p.Filter};
  if (!p.KeepRatio) return plan;
  if (!p.AutoCrop) {
    // Fitting 4000 × 3000 into 800 × 800 gives fitHeight 600, which fits, so the plan is 800 ×
    // 600. Into 800 × 500 it does not, so the width becomes 4000 × 500 / 3000, rounded to 667.
    if (cw > ch) {
      int fitHeight = RoundToInt(ch * w / cw);
      if (h >= fitHeight)
        plan.Height = fitHeight;
      else
        plan.Width = RoundToInt(cw * h / ch);
    } else {
      int fitWidth = RoundToInt(cw * h / ch);
      if (w >= fitWidth)
        plan.Width = fitWidth;
      else
        plan.Height = RoundToInt(ch * w / cw);
    }
    return plan;
  }
  plan.Crop = true;
  // Covering takes the larger scale, so one side matches the box and the other reaches or passes
  // it.
  if (static_cast<double>(h) / ch >= static_cast<double>(w) / cw) {
    plan.Width = RoundToInt(cw * h / ch);
    // For 4000 × 3000 covering 800 × 800 the width is 1067 and x1 is 134. The corners are
    // inclusive, so columns 134 to 933 stay; the odd spare pixel is lost on the left.
    const int x1 = (plan.Width - w + 1) / 2;
    plan.Cut = {x1, 0, x1 + w - 1, h - 1};
  } else {
    plan.Height = RoundToInt(ch * w / cw);
    const int y1 = (plan.Height - h + 1) / 2;
    plan.Cut = {0, y1, w - 1, y1 + h - 1};
  }
  return plan;
}

void CutAfterResize(TPixelProcessor& proc, const TResizePlan& plan) {
  if (plan.Crop) CropImage(proc, plan.Cut[0], plan.Cut[1], plan.Cut[2], plan.Cut[3]);
}

void EffectResize(TVectorView& view, const TEffParams& params) {
  TPixelProcessor& proc = view.Proc();
  // After a reduced decode the sizes follow from the file's own, as after a full one.
  const bool reduced = view.IO().ReducedOnLoad;
  // The flag serves one resize; a second one on this view must plan from the bitmap as the first
  // left it.
  view.IO().ReducedOnLoad = false;
  const double cw = reduced ? view.IO().Width : view.Bitmap().Width();
  const double ch = reduced ? view.IO().Height : view.Bitmap().Height();
  const TResizePlan plan = PlanResize(params, cw, ch);
  Resample(proc, plan.Width, plan.Height, plan.Filter);
  CutAfterResize(proc, plan);
}

void EffectCanvas(TVectorView& view, const TEffParams& params) {
  const TCanvasParams p = ReadCanvasParams(params);
  const int cw = view.Bitmap().Width();
  const int ch = view.Bitmap().Height();
  int nw, nh;
  if (p.Percent) {
    // Relative percentages are added to the whole side: 10 on a width of 1000 gives 1100, while
    // absolute gives 100.
    double base = p.Relative ? 1.0 : 0.0;
    nw = RoundToInt(double(cw) * p.Width / 100 + base * cw);
    nh = RoundToInt(double(ch) * p.Height / 100 + base * ch);
  } else {
    nw = p.Relative ? cw + p.Width : p.Width;
    nh = p.Relative ? ch + p.Height : p.Height;
  }
  // ImageResize is given no colour, so the background has to be set before it.
  SetBackground(view.Proc(), p.Color);
  ImageResize(view.Proc(), nw, nh, TAlign::Centre, TAlign::Centre);
}

void EffectCrop(TVectorView& view, const TEffParams& params) {
  const TCropParams p = ReadCropParams(params);
  const int cw = view.Bitmap().Width();
  const int ch = view.Bitmap().Height();
  if (p.Relative) {
    // X2 and Y2 count inwards from the right and bottom edges: with cw 1000, X2 = 10 makes column
    // 989 the last one kept.
    CropImage(view.Proc(), p.X1, p.Y1, cw - 1 - p.X2, ch - 1 - p.Y2);
    return;
  }
  // Here an odd spare pixel falls on the right: cw 1001 and Width 500 keep columns 250 to 749,
  // dropping 250 on the left and 251 on the right.
  const int x1 = (cw - p.Width) / 2 + p.XOffset;
  const int y1 = (ch - p.Height) / 2 + p.YOffset;
  CropImage(view.Proc(), x1, y1, x1 + p.Width - 1, y1 + p.Height - 1);
}

}  // namespace tw
