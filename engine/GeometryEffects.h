#pragma once
// Rotate&Flip, Resize Image, Resize Canvas and Crop.
#include "engine/EffParams.h"

namespace tw {

class TVectorView;

// Rotate (clockwise Angle) when Rotate is exactly "True", then HFlip, then VFlip.
void EffectRotate(TVectorView& view, const TEffParams& params);
// Resample to Width × Height, or fit inside it (KeepRatio), or cover it and cut the
// overflow centred (KeepRatio and AutoCrop).
void EffectResize(TVectorView& view, const TEffParams& params);
// A new canvas size in pixels or percent, absolute or added, the picture centred on Color.
void EffectCanvas(TVectorView& view, const TEffParams& params);
// Relative margins, or a fixed Width × Height rectangle centred and shifted by offsets.
void EffectCrop(TVectorView& view, const TEffParams& params);

}  // namespace tw
