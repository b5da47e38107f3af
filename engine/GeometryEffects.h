#pragma once
// Rotate&Flip, Resize Image, Resize Canvas and Crop.
#include <array>
#include <utility>

#include "engine/EffParams.h"
#include "imageops/PixelProcessor.h"
#include "imageops/Resample.h"

namespace tw {

class TVectorView;

// Rotate (clockwise Angle) when Rotate is exactly "True", then HFlip, then VFlip.
void EffectRotate(TVectorView& view, const TEffParams& params);
// Resample to Width × Height, or fit inside it (KeepRatio), or cover it and cut the
// overflow centred (KeepRatio and AutoCrop).
void EffectResize(TVectorView& view, const TEffParams& params);
// What EffectResize does to a cw × ch picture: Resample with Width, Height and Filter,
// then, with Crop, CropImage with the corners in Cut (CutAfterResize).
struct TResizePlan {
  int Width, Height;
  TResampleFilter Filter;
  bool Crop = false;
  std::array<int, 4> Cut{};
};
TResizePlan PlanResize(const TEffParams& params, double cw, double ch);
TResampleFilter ResizeFilter(const TEffParams& params);
void CutAfterResize(TPixelProcessor& proc, const TResizePlan& plan);
// Whether Resize with these parameters lets a JPEG source be decoded at a reduced scale
// (FastDecode), and the least size such a decode of a width × height file must keep:
// twice the size Resize resamples to, or the whole of a side it keeps or derives.
bool ResizeAllowsFastDecode(const TEffParams& params);
std::pair<int, int> ResizeDecodeMinimum(const TEffParams& params, int width, int height);
// A new canvas size in pixels or percent, absolute or added, the picture centred on Color.
void EffectCanvas(TVectorView& view, const TEffParams& params);
// Relative margins, or a fixed Width × Height rectangle centred and shifted by offsets.
void EffectCrop(TVectorView& view, const TEffParams& params);

}  // namespace tw
